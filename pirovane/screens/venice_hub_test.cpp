// The Venice hub: where its hot spots answer (the lit outlines' zero bytes
// and the rectangles without them), the labels and the focus that follow
// the pointer, the access codes and what they do, and the "End Turn?"
// question.
#include "pirovane/screens/venice_hub.h"

#include <algorithm>
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "pirovane/platform/drawing.h"
#include "pirovane/screens/access_codes.h"
#include "pirovane/testing/frame_screen_fixture.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/screens/screen_state.h"
#include "sampledata/pirovane/hub_art.h"

namespace pirovane {
namespace {

// The ids run from 1000 in table order, so the id less 1000 is the index: 1006 is entry 6. An id
// outside 1000 to 1009 would read past the table.
const VeniceHotSpot& spot(int id) { return venice_hot_spots[id - 1000]; }


// The size goes along with the bytes, so the empty text of one case is handed over as zero bytes.
AccessCodes codes_of(const std::string& text) {
    return access_codes_parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// A word's place is its code number: QORVENT is 1, TEXUD 5. The hub tests type TEXUD when they
// need a message box to open while the hub is on screen.
const std::string usual_codes = "QORVENT\nPLUNMEX\nVANTOK\nMORLEQUAST\nTEXUD\n";

// A comment or blank line takes no place in the list, but a rejected line does: after ABC (too
// short), a 21-letter word and a word with a blank, GOOD is still the fourth. The digit in X9YZ
// leaves the fifth empty, and a sixth line has nowhere to go.
TEST(AccessCodesSetting, ReadsOneCodeALine) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> words;
    } cases[] = {
        {"five lines", usual_codes, {"QORVENT", "PLUNMEX", "VANTOK", "MORLEQUAST", "TEXUD"}},
        {"CR LF, comments, blank lines and lower case",
         "# codes\r\n\r\nqorvent\r\nPlunmex\r\n#\r\nvantok\r\nmorlequast\r\ntexud",
         {"QORVENT", "PLUNMEX", "VANTOK", "MORLEQUAST", "TEXUD"}},
        {"lines that are no code leave theirs unset", "ABC\nTWENTYONELETTERSLONGX\nBAD CODE\nGOOD\nX9YZ\nSIXTH\n",
         {"", "", "", "GOOD", ""}},
        {"a short file sets what it has", "ONLYONE", {"ONLYONE", "", "", "", ""}},
        {"no text, no codes", "", {"", "", "", "", ""}},
        {"bytes past seven bits", std::string("CAF\xC9X\nLAST\n"), {"", "LAST", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AccessCodes codes = codes_of(c.text);
        std::vector<std::string> words;
        for (const auto& w : codes.words) words.push_back(w);
        EXPECT_EQ(words, c.words);
    }
}

// The matcher sees one character at a time, so the expected list has one entry for each character
// typed, and the number stands only at the letter that completes a code.
TEST(AccessCodesMatcher, FindsACodeAnywhereInWhatWasTyped) {
    struct Case {
        const char* what;
        std::string typed;
        std::vector<int> found;  // the code completed by each character, 0 none
    } cases[] = {
        {"a code", "VANTOK", {0, 0, 0, 0, 0, 3}},
        {"letters before it", "xyVANTOK", {0, 0, 0, 0, 0, 0, 0, 3}},
        {"lower case", "texud", {0, 0, 0, 0, 5}},
        {"the buffer starts empty after a code", "PLUNMEXMEX", {0, 0, 0, 0, 0, 0, 2, 0, 0, 0}},
        {"twice in full", "TEXUDTEXUD", {0, 0, 0, 0, 5, 0, 0, 0, 0, 5}},
        {"begun, broken, begun again", "QORVXQORVENT", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"after more than twenty other keys", "abcdefghijklmnopqrstuvwxyzMORLEQUAST",
         std::vector<int>(35, 0)},
    };
    // The last case types 26 letters and then the 10 of MORLEQUAST: 35 zeros, and this 4 for the
    // 36th. The index is the case's position in the list, so a case put in before it would shift
    // it.
    cases[6].found.push_back(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screens.access_codes = codes_of(usual_codes);
        // The typed letters outlive a case; without clearing them the end of one case could help
        // complete a code in the next.
        typed_code_buffer_clear();
        std::vector<int> found;
        for (char ch : c.typed) found.push_back(access_code_feed(ch));
        EXPECT_EQ(found, c.found);
    }
    // Without the setting no word does anything.
    screens.access_codes = AccessCodes{};
    typed_code_buffer_clear();
    for (char ch : std::string("QORVENT")) EXPECT_EQ(access_code_feed(ch), 0);
    // The codes are shared state, so they are put back to none for the tests that follow.
    screens.access_codes = AccessCodes{};
}

// Runs the real hub against sample art put in the game's directory, with scripted mouse and keys
// as the input. Player 2 is the current one, which decides whose money, map bit and visibility
// mask the codes change.
struct HubTest : testing::FrameScreenFixture {
    void SetUp() override {
        FrameScreenFixture::SetUp();
        boxes_answered_by_tests = true;
        for (const pvdata::NamedFile& f : pvdata::hub_files()) put_file("GAME/" + f.name, f.bytes);
        lights = pvdata::venice_lights();
        game.current_player = 2;
        typed_code_buffer_clear();
    }
    void TearDown() override {
        screens.access_codes = AccessCodes{};
        typed_code_buffer_clear();
        msg_free_all();
        FrameScreenFixture::TearDown();
    }
    // The whole lit-outline file, kept apart from the copy on disk, so that points can still be
    // looked up when a test shortens or removes that copy.
    std::vector<std::uint8_t> lights;

    // The pictures are stored row by row at one byte a pixel, so a screen point becomes an offset
    // from the spot's corner. The point must lie inside the rectangle, and the id must not be
    // 1000, whose picture is -1.
    std::uint8_t light(int id, int x, int y) const {
        const VeniceHotSpot& s = spot(id);
        return lights[std::size_t(s.picture + (y - s.y) * s.width + (x - s.x))];
    }
    // A point of the hot spot whose lit byte is zero (or not).
    std::pair<int, int> point(int id, bool lit) const {
        const VeniceHotSpot& s = spot(id);
        // The scan starts at the middle row and goes down, left to right, and the first fitting
        // point wins.
        for (int y = s.y + s.height / 2; y < s.y + s.height; ++y)
            for (int x = s.x; x < s.x + s.width; ++x)
                if ((light(id, x, y) != 0) == lit) {
                    // Rectangles may overlap, and a click in a shared part could be answered by
                    // the neighbour, so such points are passed over.
                    bool inside_another = false;
                    for (const VeniceHotSpot& o : venice_hot_spots)
                        if (o.id != id && x >= o.x && x < o.x + o.width && y >= o.y && y < o.y + o.height)
                            inside_another = true;
                    if (!inside_another) return {x, y};
                }
        // With no such point the result is off the screen; a test that depends on one checks for
        // it first.
        return {-1, -1};
    }
    // The script has to be in place before the hub is entered, as the call returns only on a pick
    // or Esc. The steps must therefore end in one of the two.
    int run(const std::string& steps) {
        script("wait 300\n" + steps);
        int r = venice_hub_run();
        settle();
        return r;
    }
    static std::string click_at(std::pair<int, int> p) {
        return "mouse " + std::to_string(p.first) + " " + std::to_string(p.second) + "\nwait 100\nclick left\nwait 300\n";
    }
};

// A dark click is followed by Esc, so 0 shows that the click picked nothing; had it hit, the hub
// would have closed with 1004. The same dark point picks the Library once its outline can't be
// read.
TEST_F(HubTest, HotSpotsAnswerWhereTheirOutlineIsLit) {
    auto library_dark = point(1004, false), library_lit = point(1004, true);
    auto galley_lit = point(1006, true);
    ASSERT_GE(library_dark.first, 0);
    ASSERT_GE(library_lit.first, 0);
    std::vector<std::uint8_t> short_file(pvdata::venice_lights());
    // Cutting at the offset where the Library begins removes its picture completely and leaves the
    // earlier ones, the Galley's among them, whole.
    short_file.resize(spot(1004).picture);  // the Library's picture, last in the file, cut off
    struct Case {
        const char* what;
        int file;  // 0 whole, 1 missing, 2 short
        std::string clicks;
        int code;
    } cases[] = {
        {"a zero byte is no hit", 0, click_at(library_dark) + "key esc\n", 0},
        {"a lit byte is", 0, click_at(library_lit), 1004},
        {"without the file the rectangle answers", 1, click_at(library_dark), 1004},
        {"a picture cut off answers by its rectangle", 2, click_at(library_dark), 1004},
        {"the pictures read still answer by their outline", 2, click_at(galley_lit), 1006},
        {"Done", 0, "mouse 450 358\nwait 100\nclick left\nwait 300\n", 1000},
        {"Esc", 0, "key esc\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is set up anew for each case, because the case before may have removed or
        // shortened it.
        if (c.file == 0) put_file("GAME/VEN_LITE.BIN", pvdata::venice_lights());
        if (c.file == 1) std::filesystem::remove(dir / "GAME" / "VEN_LITE.BIN");
        if (c.file == 2) put_file("GAME/VEN_LITE.BIN", short_file);
        EXPECT_EQ(run(c.clicks), c.code);
    }
}

// The pointer visits the Galley, the GuildHall and a point off the hub, and at each stop TEXUD
// opens a box whose driver copies the labels and the Galley from the screen.
TEST_F(HubTest, LabelsAndFocusFollowThePointer) {
    screens.access_codes = codes_of(usual_codes);
    auto galley = point(1006, true), guildhall = point(1003, true);
    struct Seen {
        std::vector<std::uint8_t> labels, galley;
    };
    std::vector<Seen> seen;
    // The skull's box shows while the hub is open: the screen is read then.
    msgbox_driver = [&](const char*) {
        // The label area starts at 152 because the text is centred on 280 in a box 256 wide: 280 -
        // 128. Its 34 rows take in both lines, at 342 and 360.
        const VeniceHotSpot& g = spot(1006);
        seen.push_back({region(152, 342, 256, 34), region(g.x, g.y, g.width, g.height)});
        return 1;
    };
    // Moves without clicking, since a click on a lit spot would close the hub.
    auto at = [](std::pair<int, int> p) {
        return "mouse " + std::to_string(p.first) + " " + std::to_string(p.second) + "\nwait 200\n";
    };
    EXPECT_EQ(run(at(galley) + "type texud\nwait 200\n" + at(guildhall) + "type texud\nwait 200\n" +
                  "mouse 600 20\nwait 200\ntype texud\nwait 200\nkey esc\n"),
              0);
    msgbox_driver = nullptr;
    // The checks below index three snapshots, so a missing one has to stop the test here.
    ASSERT_EQ(seen.size(), 3u);
    // What the labels and the lit Galley look like, drawn here.
    auto labels = [&](int id) {
        mouse_hide();
        text_draw_ex(280, 342, spot(id).place, 256, 145, 0, 145, nullptr, text_centre_x | text_box_width);
        text_draw_ex(280, 360, spot(id).offer, 256, 145, 0, 145, nullptr, text_centre_x | text_box_width);
        mouse_show();
        return region(152, 342, 256, 34);
    };
    EXPECT_EQ(seen[0].labels, labels(1006));
    EXPECT_EQ(seen[1].labels, labels(1003));
    // Away from every hot spot the labels are the focused Galley's again.
    EXPECT_EQ(seen[2].labels, labels(1006));
    // The Galley took the focus and kept it over the GuildHall.
    for (const Seen& s : seen) {
        // Only lit bytes are compared; where the picture holds zero, the painted city shows
        // through. The assertion ends the test at the first wrong pixel, so a wrong picture gives
        // one message and not thousands.
        for (std::size_t i = 0; i < s.galley.size(); ++i) {
            std::uint8_t lit = lights[std::size_t(spot(1006).picture) + i];
            if (lit) {
                ASSERT_EQ(s.galley[i], lit) << "pixel " << i;
            }
        }
    }
    // Another place answers its id.
    EXPECT_EQ(run(click_at(galley)), 1006);
}

TEST_F(HubTest, VillasOfTheFamilies) {
    const auto villas = pvdata::villa_pictures();
    // Level 7 uses the last picture and level 1 the first, the two ends of the range; level 0 is a
    // family without a villa.
    game.families[0].villa_level = 7;
    game.families[1].villa_level = 0;
    game.families[3].villa_level = 1;
    std::vector<std::vector<std::uint8_t>> plots;
    screens.access_codes = codes_of(usual_codes);
    msgbox_driver = [&](const char*) {
        // The left edges of the four plots in family order, each 60 by 20 pixels, the size of a
        // villa picture.
        for (int x : {178, 246, 349, 417}) plots.push_back(region(x, 178, 60, 20));
        return 1;
    };
    run("type texud\nwait 200\nkey esc\n");
    msgbox_driver = nullptr;
    ASSERT_EQ(plots.size(), 4u);
    // Levels count from 1 and a picture takes 60 * 20 = 1200 bytes, so level 7 starts at 7200.
    // Zero bytes are transparent and match anything.
    auto shows = [&](const std::vector<std::uint8_t>& plot, int level) {
        for (std::size_t i = 0; i < plot.size(); ++i) {
            std::uint8_t v = villas[std::size_t(level - 1) * 1200 + i];
            if (v && plot[i] != v) return false;
        }
        return true;
    };
    EXPECT_TRUE(shows(plots[0], 7));
    EXPECT_FALSE(shows(plots[1], 1));
    EXPECT_TRUE(shows(plots[3], 1));
}

// All five codes are typed in one visit, so this also shows that a code leaves the hub open and
// the next one can follow.
TEST_F(HubTest, WhatEachCodeDoes) {
    screens.access_codes = codes_of(usual_codes);
    map_grids_create(40, 30, 1, 0);  // a map smaller than the largest
    MercCompany company{};
    company.available_turn = 9;
    company.first_seat = 3;
    game.merc_list = &company;
    game.families[2].money = 100;
    EXPECT_EQ(run("type qorvent\nwait 100\ntype plunmex\nwait 100\ntype vantok\nwait 100\n"
                  "type morlequast\nwait 100\ntype texud\nwait 200\nkey esc\n"),
              0);
    // The company lives on this test's stack, so the game's list must let go of it before the test
    // returns.
    game.merc_list = nullptr;
    int unexplored = 0;
    // Counts the cells player 2 has not explored, over the map's own 40 by 30 and not the largest
    // size.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 30; ++y) unexplored += !(*grid_cell(world.terrain, x, y) & cell_explored_by(2));
    EXPECT_EQ(unexplored, 0);
    map_grids_free();
    // The 100 from the start plus 50000.
    EXPECT_EQ(game.families[2].money, 50100);
    // Bit 2 alone, for player 2: 1 << 2 is 4.
    EXPECT_EQ(game.all_groups_visible_mask, 4u);
    EXPECT_EQ(company.available_turn, 0);
    EXPECT_EQ(company.first_seat, 0);
    ASSERT_EQ(msgbox_shown.size(), 1u);
    EXPECT_NE(msgbox_shown[0].find("remains of Lord Quorrel"), std::string::npos);
    const std::vector<std::string> played = testing::sounds_cached_played();
    // One bonk for each of the five codes, though only one of them opens a box. File names are
    // compared without regard to case.
    EXPECT_EQ(std::count_if(played.begin(), played.end(), [](const std::string& n) { return strcasecmp(n.c_str(), "S\\BONK.WAV") == 0; }), 5);
}

// Each answer has its letter key; N and Esc both give 0, so a caller can't tell them apart.
TEST_F(HubTest, EndTurnQuestion) {
    struct Case {
        const char* keys;
        int answer;
    } cases[] = {{"key y\n", 1016}, {"key n\n", 0}, {"key v\n", 1100}, {"key esc\n", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        script(std::string("wait 300\n") + c.keys);
        EXPECT_EQ(end_turn_confirm_run(), c.answer);
        settle();
    }
}

}  // namespace
}  // namespace pirovane
