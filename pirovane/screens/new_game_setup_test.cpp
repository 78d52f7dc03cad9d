// The new-game set-up and the identity window, driven by the mouse and the
// keyboard as a player uses them.
#include "pirovane/screens/new_game_setup.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pirovane/screens/identity.h"
#include "pirovane/testing/frame_screen_fixture.h"
#include "sampledata/pirovane/hub_art.h"

namespace pirovane {
namespace {

// Must match the text in setup_proc to the letter, as the tests compare whole message strings.
const char* const security_question =
    "Enable Multi-Player security?\n\nIncludes\nPassword protection and\nCRC checksums on saved games.";

// Puts the portrait file where the screen looks for it before each test; without it the screen
// would run with blank pictures.
struct SetupTest : testing::FrameScreenFixture {
    void SetUp() override {
        FrameScreenFixture::SetUp();
        put_file("GAME/plytypes.bin", pvdata::player_type_portraits());
    }
};

// A click on seat k's portrait, n times.
std::string type_clicks(int seat, int n) {
    // The point lies inside the portrait, which covers 16 to 64 across and 24 to 88 down for seat
    // 0. Seat 2 is clicked at y 256.
    std::string s = "mouse 40 " + std::to_string(56 + 100 * seat) + "\nwait 50\n";
    for (int i = 0; i < n; ++i) s += "click left\nwait 50\n";
    return s;
}
// Inside the Done button, whose top left corner is at 64, 448.
const char* const done_click = "mouse 320 455\nwait 50\nclick left\nwait 200\n";

// Each case runs the whole screen from a reset game and compares the result, the four types, the
// boxes shown and the two security flags.
TEST_F(SetupTest, SeatsHumansAndTheSecurityQuestion) {
    struct Case {
        const char* what;
        bool modem;
        std::string script;
        // Used up one for each box in turn, with 1 for yes. In the modem case the clicks on the
        // disabled seats 0 and 2 take the first two, and the 0 answers the security question.
        std::vector<int> answers;
        int result;
        std::vector<int> types;
        std::vector<std::string> boxes;
        int secured;
    } cases[] = {
        {"one human: no question", false, done_click, {}, 1, {0, 3, 3, 3}, {}, 0},
        {"no human: the window stays until Esc", false, type_clicks(0, 1) + done_click + "key esc\n", {}, 0,
         {1, 3, 3, 3}, {"Must select at least one human."}, 0},
        {"two humans, secured", false, type_clicks(1, 3) + done_click, {1}, 1, {0, 0, 3, 3}, {security_question}, 1},
        {"two humans, not secured", false, type_clicks(1, 3) + done_click, {0}, 1, {0, 0, 3, 3},
         {security_question}, 0},
        {"modem: seat 2 human, seat 1 never human, seats 0 and 2 fixed", true,
         type_clicks(1, 3) + type_clicks(0, 1) + type_clicks(2, 1) + done_click, {1, 1, 0}, 1, {0, 1, 0, 3},
         {security_question}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comes before the modem flag is set, so that the flag isn't lost and nothing carries over
        // from the last case.
        game_state_reset();
        game.modem_game = c.modem;
        msgbox_shown.clear();
        msgbox_answers = c.answers;
        // The steps are queued before the call, because new_game_players_run doesn't return until
        // they have closed the window.
        script("wait 300\n" + c.script);
        EXPECT_EQ(new_game_players_run(), c.result);
        std::vector<int> types;
        for (int k = 0; k < 4; ++k) types.push_back(game.families[k].type);
        EXPECT_EQ(types, c.types);
        // A disabled portrait that is clicked says so; nothing else shows.
        std::vector<std::string> boxes;
        for (const std::string& b : msgbox_shown)
            if (b != "That Control Is Disabled.") boxes.push_back(b);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(game.security.security_on, c.secured);
        EXPECT_EQ(game.security.checksum, c.secured);
        settle();
    }
}

TEST_F(SetupTest, NewGameDefaultsAndTheChoicesOnTheRight) {
    // Values from an earlier game, which the reset must replace: the money has to come back as
    // 1000 and security as off.
    game.families[2].money = 77;
    game.security.security_on = 1;
    // The length bar's up arrow five times: 192 turns; storms twice, pirates
    // once, the random map; then a seat without a human so that the screen
    // can be read while the box shows.
    std::string s = "wait 300\nmouse 343 300\nwait 50\n";
    // The bar starts at position 5, so five steps up take it to position 0, the entry of 192
    // turns.
    for (int i = 0; i < 5; ++i) s += "click left\nwait 100\n";
    // Two clicks take storms from 1 to 2 and round to 0; the one click on pirates below gives 2.
    s += "mouse 460 188\nwait 50\nclick left\nwait 50\nclick left\nwait 50\n";
    s += "mouse 460 252\nwait 50\nclick left\nwait 50\n";
    s += "mouse 343 71\nwait 50\nclick left\nwait 50\n";
    // The first click makes seat 0 a Novice, so Done raises the box that lets the driver read the
    // screen. Five more clicks go through 2, 3, 4 and 5 back to human, and the second Done closes
    // the window.
    s += type_clicks(0, 1) + done_click + type_clicks(0, 5) + done_click;
    script(s);
    std::vector<std::uint8_t> year_box, length_box;
    // Stands in for the message box and copies the two number fields while the set-up screen is
    // still up.
    msgbox_driver = [&](const char*) {
        year_box = region(528, 370, 64, 16);
        length_box = region(368, 338, 64, 16);
        return 1;
    };
    EXPECT_EQ(new_game_players_run(), 1);
    // The driver holds references to this test's variables, so it must be gone before they are.
    msgbox_driver = nullptr;
    EXPECT_EQ(game.settings.game_length, 192);
    EXPECT_EQ(game.settings.storms, 0);
    EXPECT_EQ(game.settings.pirates, 2);
    EXPECT_EQ(game.settings.map_source, 1);
    EXPECT_EQ(game.security.security_on, 0);
    for (int p = 0; p < 5; ++p) {
        const FamilyRecord& f = game.families[p];
        EXPECT_EQ(f.money, 1000);
        EXPECT_EQ(f.start_option, 1);
        EXPECT_EQ(f.popularity, 40);
        EXPECT_EQ(std::string(f.name), "Player " + std::to_string(p + 1));
        // The reset fills just the first 100 ratings with 255; the next one keeps its zero.
        EXPECT_EQ(f.ratings[99], 255);
        EXPECT_EQ(f.ratings[100], 0);
    }
    // The boxes show what the same numbers look like drawn there.
    settle();
    // Draws the expected numbers on an empty screen at the same places, with the pointer hidden so
    // that it can't get into the picture. The blank before 192 comes from the four-character
    // format.
    mouse_hide();
    screen_clear();
    text_draw(528, 370, "1492", 4, 145, 0, 134);
    text_draw(368, 338, " 192", 4, 145, 0, 134);
    mouse_show();
    EXPECT_EQ(year_box, region(528, 370, 64, 16));
    EXPECT_EQ(length_box, region(368, 338, 64, 16));
}

// Seat 1 is the human whose turn it is, so crest, name and password are looked up at index 1. The
// tests change the turn number and the security flag to get the other windows.
struct IdentityTest : testing::FrameScreenFixture {
    void SetUp() override {
        FrameScreenFixture::SetUp();
        put_file("GAME/CREST.BIN", pvdata::crest_pictures());
        new_game_players_reset();
        game.current_player = 1;
        game.families[1].type = player_human;
        game.game_turn = 1;
    }
    // Forgets the boxes of the previous window first, so a test that opens two windows can check
    // each one's messages alone.
    void run(const std::string& steps) {
        msgbox_shown.clear();
        script("wait 300\n" + steps);
        player_identity_run();
        settle();
    }
};

// Positions of the windows' controls: first turn secured, later turn.
const char* const first_password = "mouse 300 307\nwait 50\nclick left\nwait 50\n";
const char* const first_repeat = "mouse 300 351\nwait 50\nclick left\nwait 50\n";
const char* const first_ok_secured = "mouse 320 383\nwait 50\nclick left\nwait 300\n";
const char* const later_password = "mouse 300 299\nwait 50\nclick left\nwait 50\n";

// Each case opens the window twice: on turn 1 to choose a password, then on turn 2 to give it. The
// security block isn't reset in between, so the second window checks against the code the first
// one stored.
TEST_F(IdentityTest, PasswordsChosenOnTheFirstTurnAndAskedLater) {
    struct Case {
        const char* what;
        std::string first, later;  // scripts of the two windows
        std::vector<std::string> first_boxes, later_boxes;
        // Written in capitals, the form in which the code is taken, whatever case was typed.
        const char* code_of;  // the stored code's password
    } cases[] = {
        {"lower case chosen, upper case given",
         std::string(first_password) + "type gondola\n" + first_repeat + "type GONDOLA\n" + first_ok_secured,
         std::string(later_password) + "type GONDOLA\nkey enter\nwait 300\n", {}, {}, "GONDOLA"},
        {"fields that differ, then agree",
         std::string(first_password) + "type abc\n" + first_repeat + "type abd\n" + first_ok_secured + first_repeat +
             "key backspace\ntype c\n" + first_ok_secured,
         std::string(later_password) + "type abc\nkey enter\nwait 300\n", {"ERROR:\nPasswords do not match."}, {},
         "ABC"},
        {"empty password accepted empty", first_ok_secured, "key enter\nwait 300\n", {}, {}, ""},
        {"Esc is swallowed, a wrong password refused",
         std::string(first_password) + "type doge\n" + first_repeat + "type doge\n" + first_ok_secured,
         std::string("key esc\nwait 100\n") + later_password + "type dodge\nkey enter\nwait 300\n" +
             "key backspace\nkey backspace\nkey backspace\nkey backspace\nkey backspace\ntype doge\nkey enter\n" +
             "wait 300\n",
         {}, {"ERROR:\nIncorrect password."}, "DOGE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        new_game_players_reset();
        game.families[1].type = player_human;
        // Drops the code the previous case stored, before security is switched on again.
        game.security = SecurityBlock{};
        game.security.security_on = 1;
        game.game_turn = 1;
        run(c.first);
        EXPECT_EQ(msgbox_shown, c.first_boxes);
        EXPECT_EQ(game.security.password[1], c.code_of[0] ? password_code(c.code_of) : 0);
        EXPECT_LE(game.families[1].crest, 3);  // none picked: one at random
        game.game_turn = 2;
        run(c.later);
        EXPECT_EQ(msgbox_shown, c.later_boxes);
    }
}

TEST_F(IdentityTest, FirstTurnCrestAndName) {
    // Not secured: the window at 120; the third crest picked.
    run("mouse 280 288\nwait 50\nclick left\nwait 100\nmouse 320 335\nwait 50\nclick left\nwait 300\n");
    // Crests count from 0, so the third one is 2.
    EXPECT_EQ(game.families[1].crest, 2);
    EXPECT_TRUE(msgbox_shown.empty());
    // The name dialog gave nothing: the default name stays, and a player
    // who has one gets the later window (its O.K. at 296) even on turn 1.
    EXPECT_EQ(std::string(game.families[1].name), "Player 2");
    // With a name already set, the next run gets the later window although the turn is still 1.
    // That window must leave the chosen crest alone.
    std::snprintf(game.families[1].name, sizeof game.families[1].name, "Tiepolo");
    run("mouse 320 303\nwait 50\nclick left\nwait 300\n");
    EXPECT_EQ(game.families[1].crest, 2);
}

// Types two wrong passwords of seven letters and compares the field's pixels while the error box
// is up. The stored password is X, so typing x afterwards ends the window.
TEST_F(IdentityTest, PasswordsShowOnlyStars) {
    // Two passwords of one length look the same, and not blank.
    std::vector<std::vector<std::uint8_t>> seen;
    for (const char* typed : {"ABCDEFG", "lagoons"}) {
        game.security.security_on = 1;
        game.security.password[1] = password_code("X");
        game.game_turn = 5;
        msgbox_driver = [&](const char*) {
            seen.push_back(region(232, 292, 176, 16));
            return 1;
        };
        // Seven backspaces clear the field because both words have seven letters; a word of
        // another length would need another count.
        run(std::string(later_password) + "type " + typed + "\nkey enter\nwait 300\n" + later_password +
            "key end\nkey backspace\nkey backspace\nkey backspace\nkey backspace\nkey backspace\nkey backspace\n"
            "key backspace\ntype x\nkey enter\nwait 300\n");
        msgbox_driver = nullptr;
    }
    // One picture for each wrong word; a third would mean that the right password was refused too.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
    // 145 is the text colour, so at least one such pixel shows that something was drawn in the
    // field.
    EXPECT_NE(std::count(seen[0].begin(), seen[0].end(), std::uint8_t(145)), 0);
}

TEST_F(IdentityTest, PasswordCodeIsTheCrcOfTheUpperCasedText) {
    // CRC-16, polynomial 1021h, start 0, most significant bit first.
    EXPECT_EQ(password_code(""), 0);
    EXPECT_EQ(password_code("123456789"), 0x31C3);
    EXPECT_EQ(password_code("gondola"), password_code("GONDOLA"));
}

}  // namespace
}  // namespace pirovane
