/*
 * Checks how relic lines are parsed, how the list is counted and indexed, and what a find does to
 * the city, the finder's money and the message queue. Each test writes its own list through the
 * fixture, then calls the relic functions on it. Since the count outlives a call, a test that
 * swaps lists midway must forget the old count first.
 */
#include "pirovane/world/relics.h"

#include <cstring>

#include "pirovane/testing/world_fixture.h"
#include "pirovane/world/gamestate.h"

namespace pirovane {
namespace {

// The count is dropped on both sides of a test, so neither an earlier count nor this test's own
// can leak into another.
struct RelicsTest : testing::WorldFixture {
    void SetUp() override {
        WorldFixture::SetUp();
        relics_forget();
    }
    void TearDown() override {
        relics_forget();
        WorldFixture::TearDown();
    }
    void text(const std::string& s) { put("RELICS.TXT", Bytes(s.begin(), s.end())); }
};

TEST_F(RelicsTest, LinesReadAsRecords) {
    struct Case {
        const char* line;
        int value;
        const char* name;
        int plural;
        const char* picture;
    };
    // The texts are cut to their arrays less the closing zero: 39 characters of name, 12 of
    // picture. A value keeps its low 16 bits, so 70000 reads as 4464. With no flag field the relic
    // counts as plural.
    const Case cases[] = {
        {"150 Crown of Thorns | P | CROWN.PCX", 150, "Crown of Thorns", 1, "CROWN.PCX"},
        {"  75   Bones of a Saint|s|bones.pcx  ", 75, "Bones of a Saint", 0, "bones.pcx"},
        {"200 Nameless Cup", 200, "Nameless Cup", 1, ""},
        {"300 | S |", 300, "??", 0, ""},
        {"100 ?? | S | ", 100, "??", 0, ""},
        {"90 A name of well over thirty-nine letters, cut | P | A_FILE_NAME_TOO_LONG.PCX", 90,
         "A name of well over thirty-nine letters", 1, "A_FILE_NAME_"},
        {"70000 Wraps | S | x", 70000 & 0xFFFF, "Wraps", 0, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RelicRecord r = relic_parse(c.line);
        EXPECT_EQ(r.value, c.value);
        EXPECT_STREQ(r.name, c.name);
        EXPECT_EQ(r.plural, c.plural);
        EXPECT_STREQ(r.picture, c.picture);
    }
}

TEST_F(RelicsTest, TheListEndsAtAValueOfNoughtAndIndexesWrap) {
    text("150 Crown | P | CROWN.PCX\r\n80 Cup | S | CUP.PCX\n40 Nail | S | NAIL.PCX\n0 Hidden | S |\n60 Never | S |\n");
    EXPECT_EQ(relics_load(nullptr, -1), 3);
    RelicRecord r{};
    EXPECT_EQ(relics_load(&r, 1), 1);
    EXPECT_STREQ(r.name, "Cup");
    EXPECT_EQ(relics_load(&r, 5), 5);  // 5 mod 3
    EXPECT_STREQ(r.name, "Nail");
    // The count is kept for the run.
    text("150 Crown | P | CROWN.PCX\n");
    EXPECT_EQ(relics_load(nullptr, -1), 3);
}

TEST_F(RelicsTest, AMissingFileGivesNoRelicsAndTheDefaultRecord) {
    EXPECT_EQ(relics_load(nullptr, -1), 0);
    // With a record, -1 is no request for the count: it fills the default too.
    for (int index : {0, 7, -1}) {
        RelicRecord r{};
        relics_load(&r, index);
        EXPECT_EQ(r.value, 100);
        EXPECT_STREQ(r.name, "??");
        EXPECT_EQ(r.plural, 0);
        EXPECT_STREQ(r.picture, "");
    }
}

TEST_F(RelicsTest, FindingARelicPaysItsWorthInTheCity) {
    text("40 Nail | S | NAIL.PCX\n150 Crown of Thorns | P | CROWN.PCX\n");
    map_grids_create(8, 8, 0, 0);
    CityRecord city{};
    std::strcpy(city.name, "Tunis");
    // Numbered from one, so 2 is the Crown line at index 1; 0 means no relic.
    city.relic = 2;
    city.relic_factor = 128;
    city.open_to[1] = 1;
    game.current_player = 1;
    game.families[1].money = 1000;
    // Closed to player 0: nothing happens.
    relic_find(&city, 0, 0);
    EXPECT_EQ(city.relic, 2);
    relic_find(&city, 1, 0);
    EXPECT_EQ(city.relic, 0);
    EXPECT_EQ(game.families[1].money, 1075);  // 150 x 128 / 256
    EXPECT_EQ(msgbox_shown,
              std::vector<std::string>{"You have found\nCrown of Thorns\nhere! They are sent back to\nVenice for a "
                                       "profit of 75."});
    ASSERT_NE(game.msg_queue, nullptr);
    EXPECT_EQ(game.msg_queue->type, 32);
    EXPECT_EQ(game.msg_queue->subject, 1);
    EXPECT_EQ(game.msg_queue->bits, 0x0F & ~2);
    // Four texts at fixed offsets 0, 41, 50 and 70; the last takes 13 bytes, 70 + 13 = 83.
    ASSERT_EQ(game.msg_queue->text_length, 83);
    EXPECT_STREQ(game.msg_queue->text, "Crown of Thorns");
    EXPECT_STREQ(game.msg_queue->text + 41, "75");
    EXPECT_STREQ(game.msg_queue->text + 50, "Tunis");
    EXPECT_STREQ(game.msg_queue->text + 70, "CROWN.PCX");
    // Found once only; quietly, a singular relic worth thousands.
    relic_find(&city, 1, 0);
    EXPECT_EQ(game.families[1].money, 1075);
    relics_forget();
    text("60000 Nail | S | NAIL.PCX\n");
    city.relic = 1;
    city.relic_factor = 200;
    msgbox_shown.clear();
    relic_find(&city, 1, 1);
    // 60000 x 200 is 12,000,000, too big for 16 bits; over 256 it gives 46875.
    EXPECT_EQ(game.families[1].money, 1075 + 60000 * 200 / 256);
    EXPECT_TRUE(msgbox_shown.empty());
    // Quiet holds back only the box: the money and a second queued message still come.
    EXPECT_STREQ(game.msg_queue->next->text + 41, "46,875");
}

}  // namespace
}  // namespace pirovane
