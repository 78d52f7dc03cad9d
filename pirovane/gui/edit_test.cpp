// Edit fields: focus selecting the text, insert and overwrite, Shift
// selections, Del and Backspace, filters, the masked field's stars (also
// while selected), chained fields keeping the next field's text, and the
// caret's blink.
#include "pirovane/gui/edit.h"

#include <string>
#include <vector>

#include "pirovane/gui/caret.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/testing/gui_fixture.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {
namespace {

using testing::Call;
using testing::Recorder;

// Each is one bit of the field's two-bit masks, which is enough to trigger them; they are combined
// with a scan code by OR.
constexpr int shift = 0x100, ctrl = 0x200;
constexpr int home = 0x47, left = 0x4B, right = 0x4D, end = 0x4F, ins = 0x52, del = 0x53;

// Gives each test a fresh log for Recorder parents, plus helpers that drive a field purely through
// messages.
struct EditTest : testing::ToolkitFixture {
    std::vector<Call> log;
    void SetUp() override {
        ToolkitFixture::SetUp();
        open(12);
        // The insert mode is global and some tests change it, so each test starts from insert.
        toolkit.edit_insert_mode = 1;
    }
    // A character of 0 marks an extended key, for which the field reads the scan code instead.
    static void key(NORMAL* to, int scan, int character = 0) {
        gui_send(to, msg_key_down, scan, character);
        gui_send(to, msg_key_up, scan, character);
    }
    // One scan code serves for all characters, because the field does not read it when a character
    // comes with it.
    static void type(NORMAL* to, const char* text) {
        for (const char* p = text; *p; ++p) key(to, 0x1E, *p);
    }
    static std::string text_of(EDIT& e) { return e.text; }
    // Returns w * h palette bytes, so whole areas of the screen can be compared with ==.
    static std::vector<std::uint8_t> grab(int x, int y, int w, int h) {
        std::vector<std::uint8_t> px(std::size_t(w * h));
        video_driver_get_image(x, y, px.data(), w, h);
        return px;
    }
};

TEST_F(EditTest, FocusSelectsTheWholeTextSoTypingReplacesIt) {
    Recorder parent(&log, nullptr, 1, 0, 0, 640, 480);
    EDIT e(&parent, 7, 100, 100, 20 * 16, 16, 0, 145, 0, 20);
    gui_send(&e, msg_set_value, 0, gui_arg("Venice"));
    gui_send(&e, msg_focus_gain, 0, 0);
    EXPECT_EQ(e.anchor, 0);
    // Setting the value left the cursor at 0; it is the focus that moves it to 6, the length of
    // "Venice".
    EXPECT_EQ(e.cursor, 6);
    type(&e, "R");
    // The selection from 0 to 6 is deleted first, so "R" is appended to an empty text.
    EXPECT_EQ(text_of(e), "R");
    EXPECT_EQ(e.cursor, 1);
    EXPECT_EQ(e.anchor, -1);

    // Enter hands the text to the parent.
    key(&e, 0x1C, 13);
    // The key release follows the command, so finding the command last also shows that the release
    // did not reach the parent.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().message, msg_command);
    EXPECT_EQ(log.back().a, 7);
    // Addresses are compared, not strings: the parent gets the field's own buffer.
    EXPECT_EQ(gui_ptr<const char>(log.back().b), e.text);
}

TEST_F(EditTest, KeysMoveTheCursorAndEditTheText) {
    // Each row is run on a new field, and the defaults at the end cover insert mode and a maximum
    // of 8.
    struct Case {
        const char* name;
        const char* start;
        int cursor;  // before the keys; the field has no selection then
        std::vector<std::pair<int, int>> keys;  // a, character
        const char* text;
        int cursor_after, anchor_after;
        int insert = 1;
        int maximum = 8;
    };
    // To trace "typing over a selection": two Shift+Left from 4 put the cursor at 2 with the
    // anchor at 4, "Z" first cuts the text to "abef" and then goes in at 2, giving "abZef" and
    // cursor 3. Rows with the nine-character "ab  cd ef" need a maximum of 12, or setting the
    // value would cut it to 8.
    const Case cases[] = {
        {"insert drops the last character of a full field", "abcdefgh", 3, {{0x1E, 'X'}}, "abcXdefg", 4, -1},
        {"overwrite replaces", "abcdefgh", 3, {{0x1E, 'X'}}, "abcXefgh", 4, -1, 0},
        {"at the last place insert replaces", "abcdefgh", 7, {{0x1E, 'X'}}, "abcdefgX", 8, -1},
        {"appending", "abc", 3, {{0x1E, 'd'}}, "abcd", 4, -1},
        {"a full field without a chain refuses", "abcdefgh", 8, {{0x1E, 'X'}}, "abcdefgh", 8, -1},
        {"shift and right twice select two", "abcdef", 1, {{right | shift, 0}, {right | shift, 0}}, "abcdef", 3, 1},
        {"right without shift drops it", "abcdef", 1, {{right | shift, 0}, {right | shift, 0}, {right, 0}}, "abcdef", 4,
         -1},
        {"del deletes the selection only", "abcdef", 1, {{right | shift, 0}, {right | shift, 0}, {del, 0}}, "adef", 1,
         -1},
        {"del deletes at the cursor", "abcdef", 1, {{del, 0}}, "acdef", 1, -1},
        {"backspace with a selection deletes one and drops it", "abcdef", 1,
         {{right | shift, 0}, {right | shift, 0}, {0x0E, 8}}, "abdef", 2, -1},
        {"backspace at the start does nothing", "abc", 0, {{0x0E, 8}}, "abc", 0, -1},
        {"typing over a selection", "abcdef", 4, {{left | shift, 0}, {left | shift, 0}, {0x1E, 'Z'}}, "abZef", 3, -1},
        {"home and end", "abcdef", 3, {{home, 0}}, "abcdef", 0, -1},
        {"end", "abcdef", 3, {{end, 0}}, "abcdef", 6, -1},
        {"ctrl right goes past the spaces", "ab  cd ef", 0, {{right | ctrl, 0}}, "ab  cd ef", 4, -1, 1, 12},
        {"ctrl right without a space goes to the end", "ab  cd", 4, {{right | ctrl, 0}}, "ab  cd", 6, -1, 1, 12},
        {"ctrl left to the start of the word", "ab  cd ef", 6, {{left | ctrl, 0}}, "ab  cd ef", 4, -1, 1, 12},
        {"ctrl left over spaces", "ab  cd ef", 4, {{left | ctrl, 0}}, "ab  cd ef", 0, -1, 1, 12},
        {"tilde is ignored", "ab", 2, {{0x29, '~'}}, "ab", 2, -1},
        {"ins toggles overwrite", "abcd", 1, {{ins, 0}, {0x1E, 'X'}}, "aXcd", 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EDIT e(nullptr, 1, 0, 0, 200, 16, 0, 145, 0, c.maximum);
        // The row with the full field relies on this: without a parent the character is swallowed
        // and no text is offered on.
        e.parent = nullptr;
        gui_send(&e, msg_set_value, 0, gui_arg(c.start));
        // The cursor is set by hand after the value, since setting a value never moves it forward.
        e.cursor = c.cursor;
        e.anchor = -1;
        toolkit.edit_insert_mode = c.insert;
        // The field must also claim each key, even one that changes nothing, such as "~".
        for (auto [a, ch] : c.keys) EXPECT_EQ(gui_send(&e, msg_key_down, a, ch), 1);
        EXPECT_EQ(text_of(e), c.text);
        EXPECT_EQ(e.cursor, c.cursor_after);
        EXPECT_EQ(e.anchor, c.anchor_after);
        // The overwrite row and the Ins row leave the global mode changed, which would carry over
        // to later tests.
        toolkit.edit_insert_mode = 1;
    }
}

TEST_F(EditTest, StyleFiltersRefuseCharacters) {
    struct Case {
        std::uint32_t style;
        const char* typed;
        const char* kept;
    } cases[] = {
        {edit_no_letters, "a1B2", "12"},
        {edit_no_digits, "a1B2", "aB"},
        {edit_alphanumeric, "a 1-B", "a1B"},
        {edit_file_name, "c:\\x+y.map?*_ ", "c:\\xy.map?*_"},
        {0, "a+ 1", "a+ 1"},
    };
    // A refused character does not move the cursor, so the kept ones close up: with
    // edit_no_letters "a1B2" leaves "12".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EDIT e(nullptr, 1, 0, 0, 400, 16, c.style, 145, 0, 20);
        e.parent = nullptr;
        type(&e, c.typed);
        EXPECT_EQ(text_of(e), c.kept);
    }
    // Control characters other than Backspace and Enter go back to the
    // dialog; extended keys are always the field's.
    EDIT e(nullptr, 1, 0, 0, 400, 16, 0, 145, 0, 20);
    // 9 is below 32 and neither 8 nor 13, so the field returns 0. The scan code 0x48 has no case
    // of its own, yet with character 0 it still returns 1.
    EXPECT_EQ(gui_send(&e, msg_key_down, 0x0F, 9), 0);
    EXPECT_EQ(gui_send(&e, msg_key_down, 0x48, 0), 1);
}

TEST_F(EditTest, AMaskedFieldShowsOnlyStarsSelectedOrNot) {
    // What three stars look like in the field's colours, plain and inverted.
    screen_clear();
    // The reference images are drawn at the field's own position and grabbed before the field
    // exists, then cleared so that they cannot pass for its output.
    text_draw(100, 100, "***", 3, 145, 0, 145);
    auto plain = grab(100, 100, 3 * 16, 16);
    text_draw(100, 100, "***", 3, 0, 145, 0);
    auto inverted = grab(100, 100, 3 * 16, 16);
    screen_clear();

    EDIT e(nullptr, 1, 100, 100, 10 * 16, 16, edit_masked, 145, 0, 20);
    e.parent = nullptr;
    // A hidden field answers msg_paint without drawing, and the comparisons below need pixels.
    e.visible = 1;
    gui_send(&e, msg_set_value, 0, gui_arg("abc"));
    // Setting the value repaints at once, so no separate paint message is needed.
    EXPECT_EQ(grab(100, 100, 3 * 16, 16), plain);
    EXPECT_EQ(grab(100 + 3 * 16, 100, 16, 16), std::vector<std::uint8_t>(16 * 16, 0));  // nothing past the text

    // Focus selects the whole text: the stars are drawn inverted, never
    // the characters.
    gui_send(&e, msg_focus_gain, 0, 0);
    // The caret stands at column 3, just past the grabbed area, so it cannot disturb the
    // comparison.
    EXPECT_EQ(grab(100, 100, 3 * 16, 16), inverted);
    char real[8];
    // Asking for 7 characters fills all 8 bytes, as the terminator goes to index 7.
    gui_send(&e, msg_get_value, 7, gui_arg(real));
    EXPECT_STREQ(real, "abc");

    // With more text than columns as many stars as characters show.
    EDIT narrow(nullptr, 2, 100, 200, 4 * 16, 16, edit_masked, 145, 0, 20);
    narrow.parent = nullptr;
    narrow.visible = 1;
    // The cursor stays at 0, so nothing scrolls and the 8 characters are clamped to the 4 columns.
    gui_send(&narrow, msg_set_value, 0, gui_arg("abcdefgh"));
    text_draw(100, 300, "****", 4, 145, 0, 145);
    EXPECT_EQ(grab(100, 200, 4 * 16, 16), grab(100, 300, 4 * 16, 16));
    // The first field never loses the focus here, so its show of the shared caret is undone by
    // hand.
    caret_hide();
}

TEST_F(EditTest, ScrollingKeepsTwoCharactersOfContext) {
    // Five columns against a maximum of 20 lets the field scroll; with a maximum of 4 it would
    // never scroll right.
    EDIT e(nullptr, 1, 0, 0, 5 * 16, 16, 0, 145, 0, 20);
    e.parent = nullptr;
    type(&e, "abcdefgh");
    EXPECT_EQ(e.cursor, 8);
    // 8 - 4 is 4, the last of the columns 0 to 4.
    EXPECT_EQ(e.first, 4);  // the cursor in the last column
    gui_send(&e, msg_key_down, home, 0);
    EXPECT_EQ(e.first, 0);
    gui_send(&e, msg_key_down, end, 0);
    for (int i = 0; i < 3; ++i) gui_send(&e, msg_key_down, left, 0);
    EXPECT_EQ(e.cursor, 5);
    // At cursor 7 and 6 first can stay at 4; at 5 only one character would be left of the cursor,
    // so it drops to 3.
    EXPECT_EQ(e.first, 3);
}

TEST_F(EditTest, ChainedFieldsMoveTheLastWordInFrontOfTheNextFieldsText) {
    DIALOG d(nullptr, 1, 0, 0, 640, 480, 0, 0, 0);
    EDIT one(&d, 11, 10, 10, 10 * 16, 16, edit_chained, 145, 0, 10);
    EDIT two(&d, 12, 10, 40, 20 * 16, 16, edit_chained, 145, 0, 20);
    dialog_add(&d, &one);
    dialog_add(&d, &two);
    gui_send(&two, msg_set_value, 0, gui_arg("rest"));
    // The focus is assigned directly, because the keys below go to the dialog and not to the
    // field.
    d.current = d.focus = &one;
    gui_send(&one, msg_focus_gain, 0, 0);
    type(&d, "the doges");
    EXPECT_EQ(text_of(one), "the doges");
    // The space fills the tenth place. At "r" the last space is at 9, so split is 10: an empty
    // tail is offered, and once that is accepted "r" is sent again through the dialog.
    type(&d, " re");
    // "re" did not fit behind the space: the field passed it on.
    EXPECT_EQ(text_of(one), "the doges ");
    EXPECT_EQ(d.focus, &two);
    EXPECT_EQ(std::string(two.text).substr(0, 2), "re");
    EXPECT_NE(std::string(two.text).find("rest"), std::string::npos);

    // A next field too full to take the words: the keystroke is refused.
    EDIT a(&d, 21, 10, 80, 10 * 16, 16, edit_chained, 145, 0, 6);
    EDIT b(&d, 22, 10, 110, 10 * 16, 16, edit_chained, 145, 0, 6);
    DIALOG d2(nullptr, 2, 0, 0, 640, 480, 0, 0, 0);
    // A field offers its tail to its parent, so both must point to the dialog they were added to.
    a.parent = b.parent = &d2;
    dialog_add(&d2, &a);
    dialog_add(&d2, &b);
    // Five of six places are taken, so the three characters "cde" cannot fit.
    gui_send(&b, msg_set_value, 0, gui_arg("xxxxx"));
    d2.current = d2.focus = &a;
    type(&d2, "ab cde");
    type(&d2, "f");
    // The dialog's refusal must leave both texts whole, with "cde" neither cut from one nor added
    // to the other.
    EXPECT_EQ(text_of(a), "ab cde");
    EXPECT_EQ(text_of(b), "xxxxx");
    // A field without the focus returns before hiding the caret, so sending this to both keeps the
    // show count even.
    gui_send(&one, msg_focus_lose, 0, 0);
    gui_send(&two, msg_focus_lose, 0, 0);
}

TEST_F(EditTest, TheCaretBlinksEveryTwentyTicksOnlyWhileShownOnce) {
    screen_clear();
    platform.timer_ticks = 1000;
    caret_reset();
    // The height comes first: the caret is 8 pixels wide and 4 high, as the grabs below expect.
    caret_set_size(4, 8);
    caret_set_position(50, 60);
    caret_set_colour(9);
    EXPECT_FALSE(toolkit.caret.drawn);
    caret_show();  // hidden long enough: drawn at once
    EXPECT_TRUE(toolkit.caret.drawn);
    EXPECT_EQ(grab(50, 60, 8, 4), std::vector<std::uint8_t>(32, 9));
    std::uint32_t t = platform.timer_ticks;
    caret_blink();
    EXPECT_TRUE(toolkit.caret.drawn);  // not yet
    platform.timer_ticks = t + 20;
    caret_blink();
    EXPECT_FALSE(toolkit.caret.drawn);
    EXPECT_EQ(grab(50, 60, 8, 4), std::vector<std::uint8_t>(32, 0));  // what was under it
    platform.timer_ticks = t + 40;
    caret_show();  // shown twice: it stays as it is
    platform.timer_ticks = t + 80;
    // 40 ticks have passed since the last show, yet a count of 2 holds the caret still; hiding it
    // once brings the count back to 1 and blinking resumes.
    caret_blink();
    EXPECT_FALSE(toolkit.caret.drawn);
    caret_hide();
    caret_blink();
    EXPECT_TRUE(toolkit.caret.drawn);

    // A saved caret comes back whole; a reset one is erased and hidden.
    CaretState saved;
    // Saved while drawn and shown once, so the restore has a count of 1 to bring back.
    caret_save(&saved);
    caret_reset();
    EXPECT_FALSE(toolkit.caret.drawn);
    EXPECT_EQ(grab(50, 60, 8, 4), std::vector<std::uint8_t>(32, 0));
    EXPECT_EQ(toolkit.caret.show_count, 0);
    caret_restore(&saved);
    EXPECT_EQ(toolkit.caret.x, 50);
    EXPECT_EQ(toolkit.caret.colour, 9);
    EXPECT_EQ(toolkit.caret.show_count, 1);
    EXPECT_EQ(caret_height(), 4);

    // The shape keeps the bottom edge: an underline a quarter of the
    // character high, a block all of it.
    caret_shape_set(1);
    EXPECT_EQ(toolkit.caret.height, 16);
    // The bottom edge is at 60 + 4 = 64, so a height of 16 puts the top at 48; back at height 4 it
    // returns to 60.
    EXPECT_EQ(toolkit.caret.y, 64 - 16);
    caret_shape_set(0);
    EXPECT_EQ(toolkit.caret.height, 4);
    EXPECT_EQ(toolkit.caret.y, 60);
    // Undoes the one show that came back with the restored state.
    caret_hide();
}

}  // namespace
}  // namespace pirovane
