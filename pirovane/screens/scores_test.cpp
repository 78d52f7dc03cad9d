// The score screen: the rank titles, the order of its rows, and the screen
// itself with a negative worth among the families.
#include "pirovane/screens/scores.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/test_screen.h"
#include "pirovane/testing/gui_fixture.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/palette.h"
#include "pirovane/screens/crest.h"
#include "pirovane/world/gameend.h"
#include "pirovane/world/gamestate.h"
#include "sampledata/pirovane/hub_art.h"
#include "sampledata/pirovane/picture_writer.h"
#include "sampledata/pirovane/toolkit_art.h"

namespace pirovane {
namespace {

// The cases sit on both sides of a boundary: 4 and 5 part the first two titles, 94 and 95 the last
// two. Ratings below 0 and above 95 check that the title stays at the first or last one.
TEST(RankTitle, FiveRatingPointsARankFromGalleySlaveToPrince) {
    struct Case {
        int rating;
        const char* title;
    } cases[] = {
        {-400, "Galley Slave"}, {-1, "Galley Slave"}, {0, "Galley Slave"}, {4, "Galley Slave"},
        {5, "Deck Hand"},       {94, "Doge's Heir"},  {95, "Pirovane Prince"}, {150, "Pirovane Prince"},
    };
    for (const Case& c : cases) EXPECT_STREQ(rank_title(c.rating), c.title) << c.rating;
}

// Places are indexed by seat, the result by row. With places 3, 1, 1, 4 the seats 1 and 2 share
// the first place and come in seat order, then seat 0, then seat 3.
TEST(ScoreRows, ByPlaceThenBySeat) {
    struct Case {
        std::int32_t places[4];
        int seats[4];
    } cases[] = {
        {{1, 2, 3, 4}, {0, 1, 2, 3}},
        {{4, 3, 2, 1}, {3, 2, 1, 0}},
        {{3, 1, 1, 4}, {1, 2, 0, 3}},
        {{1, 1, 1, 1}, {0, 1, 2, 3}},
        {{2, 4, 2, 1}, {3, 0, 2, 1}},
    };
    for (const Case& c : cases) {
        int seats[4];
        score_rows_order(c.places, seats);
        // Copied into vectors because comparing the arrays themselves would compare their
        // addresses, not the four seats.
        EXPECT_EQ(std::vector<int>(seats, seats + 4), std::vector<int>(c.seats, c.seats + 4));
    }
}

struct ScoreScreenTest : testing::ToolkitFixture {
    void SetUp() override {
        ToolkitFixture::SetUp();
        open(12);  // 640 by 480, 16 by 16 characters
        boxes_answered_by_tests = false;
        put_file("GAME/Pirovane.Pal", pvdata::palette_file(pvdata::pirovane_palette().data()));
        put_file("GAME/CREST.BIN", pvdata::crest_pictures());
        // Names with a slash belong to other directories and are passed over.
        for (const pvdata::NamedFile& f : pvdata::toolkit_files())
            if (f.name.find('/') == std::string::npos) put_file("GAME/" + f.name, f.bytes);
        testing::game_look_set();
        // The game state is global, so it is reset here and again in TearDown to keep these
        // families out of other tests.
        game_state_reset();
    }
    void TearDown() override {
        game_state_reset();
        ToolkitFixture::TearDown();
    }
    // Reads the whole screen, one byte a pixel, with the pointer hidden so that it does not cover
    // part of a crest.
    static std::vector<std::uint8_t> screen() {
        std::vector<std::uint8_t> px(640 * 480);
        mouse_hide();
        video_driver_get_image(0, 0, px.data(), 640, 480);
        mouse_show();
        return px;
    }
};

TEST_F(ScoreScreenTest, ShowsEveryFamilyByPlaceUntilDone) {
    struct Family {
        const char* name;
        int type, start_option, crest;
    } families[4] = {
        {"Dandolo", player_human, 1, 2}, {"Venier", 5, 2, 0}, {"Morosini", 2, 0, 3}, {"Tiepolo", 6, 1, 1}};
    for (int p = 0; p < 4; ++p) {
        FamilyRecord& f = game.families[p];
        std::snprintf(f.name, sizeof f.name, "%s", families[p].name);
        f.type = std::int8_t(families[p].type);
        f.start_option = std::int8_t(families[p].start_option);
        f.crest = std::uint8_t(families[p].crest);
    }
    game.settings = GameSettingsRecord{2, 0, 0, 30};
    // Venier is deep in debt: a negative rating, the first rank.
    const std::int32_t worths[4] = {180000, -90000, 180000, 640000};
    const std::int32_t places[4] = {2, 4, 2, 1};
    // Guards the premise: were this rating not negative, the screen would no longer be tried with
    // one.
    ASSERT_LT(turn_rating(1, worths[1]), 0);

    const char* snaps = std::getenv("PC_SNAP_DIR");
    pc::machine().profile.snap_dir = snaps ? snaps : dir.string();
    // The script must be set before the call below, which returns only once the key has pressed
    // "Done".
    script("wait 700\nsnap scores-screen.png\nwait 100\nkey d\n");
    game_scores_show(worths, places);

    // The screen stays as the dialog left it: each row's crest is the
    // crest its family bears, the rows by place and then by seat.
    const std::vector<std::uint8_t> shown = screen();
    const std::vector<std::uint8_t> crests = pvdata::crest_pictures();
    // Places 2, 4, 2, 1 put seat 3 first, then seats 0 and 2, which tie, and seat 1 last.
    const int seats_by_row[4] = {3, 0, 2, 1};
    for (int row = 0; row < 4; ++row) {
        const int seat = seats_by_row[row];
        // The crest pictures lie one after another, so a picture's index times its size in bytes
        // gives its start.
        const std::size_t picture = std::size_t(crest_picture(seat)) * crest_size * crest_size;
        // Differences are counted so that a wrong crest fails once for its row, not once for each
        // pixel. Row 2 is compared from x 54, y 278.
        int differing = 0;
        for (int y = 0; y < crest_size; ++y)
            for (int x = 0; x < crest_size; ++x)
                differing += shown[std::size_t(166 + 56 * row + y) * 640 + std::size_t(54 + x)] !=
                             crests[picture + std::size_t(y * crest_size + x)];
        EXPECT_EQ(differing, 0) << "row " << row;
    }
    // The snapshot was taken while the dialog ran, so a readable picture shows that the script
    // reached it.
    EXPECT_FALSE(pc::test::read_png((std::filesystem::path(pc::machine().profile.snap_dir) / "scores-screen.png")
                                        .string())
                     .rgb.empty());
}

}  // namespace
}  // namespace pirovane
