/*
 * Checks the game state's services against fixed numbers: the byte layout of a family record, the
 * random generator, the limits of a popularity change, the pause and the memory notice. The layout
 * is tested twice, once against a hand-built image of the whole record and once by writing a
 * record, looking at single bytes and reading it back.
 */
#include "pirovane/world/gamestate.h"

#include <cstring>

#include "pc/bios_timer.h"
#include "pc/test_record_image.h"
#include "pirovane/testing/world_fixture.h"

namespace pirovane {
namespace {

using testing::WorldFixture;

struct GameStateTest : WorldFixture {};

TEST(FamilyRecordImage, TheStoredFormIsLaidOutAsDescribed) {
    // The image is built in stored order, so each value's place follows from the lengths before
    // it. The signed fields appear in two's complement: 0xFB is type -5 and 0xFFFFFF9C is road
    // money -100.
    pc::testing::ByteImage b;
    b.run(1, 1, 192, 1);         // ratings of turns 1 to 192
    b.u8(0xFB).u8(2);            // type, start option
    b.u32(0x01020304);           // money
    b.u8(55).u8(2).u8(6).u8(3);  // popularity, bribes, villa level, cardinals
    b.u32(0xFFFFFF9C);           // road money
    b.text("Contarini", 15);
    b.u8(3).u8(0x9E).u8(1);      // crest, turn flags, money warning
    FamilyRecord f{};
    // A different value for each turn makes a shifted or repeated rating show up.
    for (int t = 0; t < 192; ++t) f.ratings[t] = std::uint8_t(t + 1);
    f.type = -5;
    f.start_option = 2;
    f.money = 0x01020304;
    f.popularity = 55;
    f.bribes = 2;
    f.villa_level = 6;
    f.cardinals = 3;
    f.road_money = -100;
    std::strcpy(f.name, "Contarini");
    f.crest = 3;
    f.turn_flags = 0x9E;
    f.money_warning = 1;
    EXPECT_TRUE(pc::testing::record_image_matches(family_codec(), b.bytes, f));
}

TEST_F(GameStateTest, FamilyRecordIsStored224BytesLittleEndian) {
    EXPECT_EQ(family_codec().size, 224u);
    EXPECT_TRUE(record_layout_check(family_codec()));
    FamilyRecord f{};
    f.ratings[0] = 7;
    f.ratings[191] = 9;
    f.type = -1;
    f.money = 0x01020304;
    f.road_money = -2;
    std::strcpy(f.name, "Contarini");
    f.money_warning = 1;
    std::uint8_t bytes[224] = {};
    record_write(family_codec(), f, bytes);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[191], 9);
    EXPECT_EQ(bytes[192], 0xFF);
    EXPECT_EQ(bytes[194], 0x04);
    EXPECT_EQ(bytes[197], 0x01);
    EXPECT_EQ(bytes[202], 0xFE);
    EXPECT_EQ(bytes[205], 0xFF);
    // Ten bytes take in the zero that ends the nine letters.
    EXPECT_EQ(std::memcmp(bytes + 206, "Contarini", 10), 0);
    EXPECT_EQ(bytes[223], 1);
    FamilyRecord back{};
    record_read(family_codec(), back, bytes);
    EXPECT_EQ(std::memcmp(&back.ratings, &f.ratings, sizeof f.ratings), 0);
    EXPECT_EQ(back.type, -1);
    EXPECT_EQ(back.money, f.money);
    EXPECT_EQ(back.road_money, -2);
    EXPECT_STREQ(back.name, "Contarini");
}

// player_popularity_change draws from this generator, so another sequence would change how a
// seeded game runs.
TEST_F(GameStateTest, RandomGeneratorFirstValuesForAKnownSeed) {
    pc::crt::srand(1);
    EXPECT_EQ(pc::crt::rand(), 16838);
    EXPECT_EQ(pc::crt::rand(), 5758);
    EXPECT_EQ(pc::crt::rand(), 10113);
    EXPECT_EQ(pc::crt::rand(), 17515);
}

struct PopularityCase {
    int popularity;
    int amount;
    int low, high;
};

TEST_F(GameStateTest, PopularityChangesStayInTheirRange) {
    // The bounds follow from e, a third of it being certain. Popularity 94 with amount 30 gives e
    // = 20, cut to 1, a certain part of 0 and a draw of 0 or 1. Popularity 5 with -10 gives e =
    // -5, cut to 0, so nothing changes.
    const PopularityCase cases[] = {
        {50, 30, 10, 30},   // gains weigh 100 / (p + 50)
        {94, 30, 0, 1},     // capped at 95
        {50, -30, -30, -10},
        {10, -30, -5, -1},  // e = -18 limited to -5
        {50, 0, 0, 0},
        {5, -10, 0, 0},     // nothing left to lose
    };
    for (const auto& c : cases) {
        // The result is random within its bounds, so many seeds are tried, and the popularity is
        // put back before each draw.
        for (unsigned seed = 1; seed < 60; ++seed) {
            pc::crt::srand(seed);
            game.families[1].popularity = std::uint8_t(c.popularity);
            int change = player_popularity_change(1, c.amount);
            SCOPED_TRACE(::testing::Message() << c.popularity << " " << c.amount << " seed " << seed);
            EXPECT_GE(change, c.low);
            EXPECT_LE(change, c.high);
            EXPECT_EQ(game.families[1].popularity, c.popularity + change);
        }
    }
    // Seat 4 has a family record but lies outside the four playing seats, so the call changes
    // nothing.
    EXPECT_EQ(player_popularity_change(4, 30), 0);
}

TEST_F(GameStateTest, PauseWaitsForTheBiosTicks) {
    std::uint32_t start = pc::bios_tick_count();
    pause_start(5);
    pause_wait();
    EXPECT_GE(pc::bios_tick_count() - start, 5u);
    pause_wait();  // no pause running: returns at once
}

TEST_F(GameStateTest, MemoryNoticeShowsItsBox) {
    memory_error_notice();
    ASSERT_EQ(msgbox_shown.size(), 1u);
    EXPECT_EQ(msgbox_shown[0], "Non-critical memory error,\ntask not completed.  Recommend\nimmediate save & exit.");
}

}  // namespace
}  // namespace pirovane
