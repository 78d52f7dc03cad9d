// Message boxes: their widths, their answers to keys and buttons, the
// kept screen, and the icon; the file selector over a test drive.
#include "pirovane/gui/msgbox.h"

#include <string>
#include <vector>

#include "pirovane/testing/gui_fixture.h"
#include "pirovane/gui/scroll.h"
#include "pirovane/gui/toolkit_state.h"
#include "sampledata/pirovane/toolkit_art.h"

namespace pirovane {
namespace {

// The rectangle of one box as the open hook received it, in pixels.
struct Opened {
    std::int32_t x, y, width, height;
};
std::vector<Opened> opened;
// The hook gets pointers to the position and size; this one just copies the values and leaves the
// box where it is.
void note_open(std::int32_t* x, std::int32_t* y, std::int32_t* w, std::int32_t* h) { opened.push_back({*x, *y, *w, *h}); }

struct MsgboxTest : testing::ToolkitFixture {
    void SetUp() override {
        ToolkitFixture::SetUp();
        open(12);  // 640 by 480, 16 by 16 characters
        boxes_answered_by_tests = false;
        testing::toolkit_colours_set();
        // Sizes that are not negative leave pick_form off, so the icon's file name keeps its first
        // letter V.
        msgbox_set_icon_size(64, 64);
        opened.clear();
        toolkit.gui_open_hook = note_open;
    }
    void TearDown() override {
        // The icon size is toolkit-wide state and would otherwise carry over into the next test.
        toolkit.msgbox_icon = MsgboxIcon{};
        ToolkitFixture::TearDown();
    }
    static std::vector<std::uint8_t> screen() {
        std::vector<std::uint8_t> px(640 * 480);
        mouse_hide();  // the screen without the pointer
        video_driver_get_image(0, 0, px.data(), 640, 480);
        mouse_show();
        return px;
    }
};

TEST_F(MsgboxTest, AnswersAndWidthsByType) {
    // width_chars is the longest line, raised to 25 for three buttons or 20 for fewer, plus 4 for
    // the margins; an icon adds 5. So "Sail?" gives 24 without an icon and 29 with one, and the
    // long O.K. text breaks after its first 30 characters.
    struct Case {
        int type;
        const char* text;
        const char* keys;
        int answer;
        int width_chars;
    } cases[] = {
        {msgbox_yes_no_cancel, "Twenty-two characters.", "key y\n", 1, 29},
        {msgbox_yes_no_cancel, "Sail to Genoa?", "key c\n", -1, 29},
        {msgbox_yes_no_cancel, "Sail to Genoa?", "key n\n", 0, 29},
        {msgbox_yes_no, "Sail?", "key esc\n", 0, 24},
        {msgbox_yes_no, "Sail?", "key n\n", 0, 24},
        {msgbox_ok_cancel, "Save Roads as is?", "key c\n", 0, 24},
        {msgbox_ok_cancel, "Save Roads as is?", "key o\n", 1, 24},
        {msgbox_ok, "Success!", "key enter\n", 1, 24},
        {msgbox_ok, "A text longer than thirty-four characters wraps", "key esc\n", 0, 30 + 4},
        {msgbox_yes_no | msgbox_question, "Sail?", "key y\n", 1, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.keys);
        opened.clear();
        script(std::string("wait 50\n") + c.keys);
        EXPECT_EQ(msgbox_show(nullptr, c.type, c.text), c.answer);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].width, c.width_chars * 16);
        EXPECT_EQ(opened[0].x, (640 - c.width_chars * 16) / 2);
        pc::test::run_for(pc::ns_per_s);
    }
    // A long text wraps at 85 % of the screen.
    opened.clear();
    script("wait 50\nkey enter\n");
    // Each word of 60 is longer than the 34-character row, so it is cut into 34 and 26.
    std::string long_text(60, 'x');
    msgbox_show(nullptr, msgbox_ok, (long_text + " " + long_text).c_str());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].width, (640 * 85 / 100 / 16 + 4) * 16);
    EXPECT_EQ(opened[0].height, (4 + 4) * 16);  // four lines: two cut words
}

// A window below the boxes that paints itself in one colour.
struct Backdrop : NORMAL {
    // It must be visible, because gui_send drops paint messages to a window that is not.
    Backdrop() : NORMAL(nullptr, 50, 0, 0, 640, 480, 0, 0, 0) { visible = 1; }
    std::int32_t handle(NORMAL* sender, int message, GuiArg a, GuiArg b) override {
        // Paint is answered here because the base class would clear the screen, leaving no colour
        // to compare.
        if (message != msg_paint) return NORMAL::handle(sender, message, a, b);
        rect_fill(0, 0, 639, 479, 5);
        return 1;
    }
};

TEST_F(MsgboxTest, KeepScreenBitsLeaveTheBoxOnTheScreen) {
    Backdrop below;
    // As the top window it lies directly under the boxes and gets the repaint when they close.
    gui_modal_push(&below);
    gui_send(&below, msg_paint, 0, 0);
    const auto before = screen();
    script("wait 50\nkey enter\n");
    msgbox_show(nullptr, msgbox_ok, "Gone again.");
    EXPECT_EQ(screen(), before);  // repainted under it
    pc::test::run_for(pc::ns_per_s);
    script("wait 50\nkey o\n");
    // 0x62 is repaint_all (0x40), keep_on_yes (0x20) and O.K./Cancel (2); the O key answers O.K.,
    // so the keep bit applies.
    EXPECT_EQ(msgbox_show(nullptr, 0x62, "It's not nice to use those keys\non such a fine game.\nDo you really want to exit?"), 1);
    EXPECT_NE(screen(), before);  // the box stays
    pc::test::run_for(pc::ns_per_s);
    // The backdrop is a local object, so it must leave the toolkit before it goes out of scope.
    gui_modal_pop(&below);
}

TEST_F(MsgboxTest, TheIconIsDrawnBesideTheText) {
    // The name is the one msgbox_show_icon picks for the question type.
    put_file("GAME/VQUEST.BIN", pvdata::question_icon());
    script("wait 50\nkey y\n");
    screen_clear();
    EXPECT_EQ(msgbox_show(nullptr, msgbox_yes_no_cancel | msgbox_question, "Ready?"), 1);
    // Ready? fits one line: the box is as tall as the icon needs.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].height, (64 / 16 + 1 + 4) * 16);
    // The six-letter text is raised to the three-button minimum of 25; with 5 for the icon and 4
    // for margins that is 34 characters, or 544 pixels.
    EXPECT_EQ(opened[0].width, (25 + 5 + 4) * 16);
    pc::test::run_for(pc::ns_per_s);
}

}  // namespace
}  // namespace pirovane
