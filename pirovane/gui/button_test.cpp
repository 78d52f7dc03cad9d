// Buttons in a running dialog, driven by scripted mouse and keys: what each
// style reports to its dialog and which clicks it plays; painting of the
// styles; the poly-button's mask and its exact restore.
#include "pirovane/gui/button.h"

#include "pirovane/gui/dialog.h"
#include "pirovane/testing/gui_fixture.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {
namespace {

using testing::Call;

// The log of the running test, or null when nothing is to be noted. SetUp points it at the
// fixture's vector and TearDown clears it, so noting_proc cannot write into a vector that is gone.
std::vector<Call>* notes = nullptr;

// Notes the notifications the dialog gets from its children.
std::int32_t noting_proc(DIALOG*, int message, GuiArg a, GuiArg b) {
    // The second argument of an owner-draw message is noted as 0, so an expected list can name the
    // message without knowing what that paint passed.
    if (notes && (message == msg_changed || message == msg_command || message == msg_owner_draw))
        notes->push_back(testing::call_of(0, message, a, message == msg_owner_draw ? 0 : b));
    // Zero lets DIALOG::handle go on with its own routing; another answer would end the message
    // here, and a click would not get to the button.
    return 0;
}

struct ButtonTest : testing::ToolkitFixture {
    std::vector<Call> log;
    void SetUp() override {
        ToolkitFixture::SetUp();
        open(12);
        notes = &log;
    }
    void TearDown() override {
        notes = nullptr;
        ToolkitFixture::TearDown();
    }
    static std::uint8_t at(int x, int y) {
        std::uint8_t p = 0;
        video_driver_get_image(x, y, &p, 1, 1);
        return p;
    }
};

// The button at (200, 200), 80 by 30, the first child; Esc ends the run.
TEST_F(ButtonTest, EachStyleReportsItsPressesAndPlaysItsClicks) {
    const std::string on_button = "mouse 240 215\nwait 50\n";
    struct Case {
        const char* what;
        std::uint32_t style;
        int states;
        std::string input;
        std::vector<Call> want;
        int clicks;  // click1/click2 pairs
    } cases[] = {
        {"plain: a quick click", 0, 2, on_button + "press left\nwait 40\nrelease left\n", {{0, msg_command, 7, 0}}, 1},
        {"toggle: two clicks",
         button_toggle,
         2,
         on_button + "click left\nclick left\n",
         {{0, msg_changed, 7, 1}, {0, msg_command, 7, 1}, {0, msg_changed, 7, 0}, {0, msg_command, 7, 0}},
         2},
        {"cycle of three: 1, 2, 0, 1",
         button_cycle,
         3,
         on_button + "click left\nclick left\nclick left\nclick left\n",
         {{0, msg_changed, 7, 1},
          {0, msg_command, 7, 1},
          {0, msg_changed, 7, 2},
          {0, msg_command, 7, 2},
          {0, msg_changed, 7, 0},
          {0, msg_command, 7, 0},
          {0, msg_changed, 7, 1},
          {0, msg_command, 7, 1}},
         4},
        {"owner-drawn: asks its dialog to paint it",
         button_owner_drawn,
         2,
         on_button + "click left\n",
         {{0, msg_owner_draw, 7, 0}, {0, msg_changed, 7, 1}, {0, msg_command, 7, 1}},
         1},
        {"Enter: press on the key, the command on its release", 0, 2, "down enter\nwait 40\nup enter\n", {{0, msg_command, 7, 0}}, 1},
        {"Space as Enter", button_toggle, 2, "key space\n", {{0, msg_changed, 7, 1}, {0, msg_command, 7, 1}}, 1},
        {"another key's release does nothing", 0, 2, "key x\n", {}, 0},
        {"released away from the button: still the click",
         0,
         2,
         on_button + "press left\nwait 30\nmouse 10 10\nwait 10\nrelease left\n",
         {{0, msg_command, 7, 0}},
         1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DIALOG d(nullptr, 1, 100, 100, 400, 300, 0, 0, 3);
        BUTTON b(&d, 7, 200, 200, 80, 30, k.style, 145, 2, "~Go", "Gone");
        // The number of states the value steps through: with 3, four clicks report 1, 2, 0, 1,
        // since the value goes back to 0 after 2.
        gui_send(&b, msg_setting, k.states, 0);
        dialog_add(&d, &b);
        log.clear();
        testing::sounds_cached_clear();
        script("wait 50\n" + k.input + "wait 50\nkey esc\n");
        // Esc makes key_down store 1 as the result, and dialog_run returns one less, so 0 is
        // expected whatever the button did before.
        EXPECT_EQ(dialog_run(&d, noting_proc), 0);
        std::vector<Call> want = k.want;
        if (k.style == button_owner_drawn) {
            // The first paint of the run asks too.
            want.insert(want.begin(), Call{0, msg_owner_draw, 7, 0});
        }
        EXPECT_EQ(log, want);
        // Played by dialog_run itself at the opening, because the dialog has no fade palette; the
        // click sounds follow it.
        std::vector<std::string> sounds = {"s\\start1.snd"};
        for (int i = 0; i < k.clicks; ++i) {
            sounds.push_back("s\\click1.snd");
            sounds.push_back("s\\click2.snd");
        }
        EXPECT_EQ(testing::sounds_cached_played(), sounds);
        // No case may leave the input captured, not even the one whose release comes at 10, 10,
        // outside both the button and the dialog.
        EXPECT_EQ(toolkit.gui_capture_head, &toolkit.gui_desktop);
        pc::test::run_for(2 * pc::ns_per_s);
    }
}

TEST_F(ButtonTest, APlainButtonHeldDownRepeatsAtEveryEventAfterSevenTicks) {
    DIALOG d(nullptr, 1, 100, 100, 400, 300, 0, 0, 3);
    BUTTON arrow(&d, 11, 200, 200, 16, 16, 0, 145, 2, "x");
    dialog_add(&d, &arrow);
    // Static because the member function of a local struct cannot use the test's automatic
    // variables; cleared because it outlives one run of the test.
    static std::vector<std::uint32_t> ticks;
    ticks.clear();
    notes = nullptr;
    script("wait 50\nmouse 205 205\nwait 50\npress left\nwait 300\nrelease left\nwait 50\nkey esc\n");
    std::uint32_t pressed_at = 0;
    struct Watch {
        static std::int32_t proc(DIALOG*, int message, GuiArg, GuiArg) {
            if (message == msg_changed) ticks.push_back(platform.timer_ticks);
            // A 0 marks the command, so the last entry tells that it came after the repeats.
            if (message == msg_command) ticks.push_back(0);
            return 0;
        }
    };
    dialog_run(&d, Watch::proc);
    // Read after the run, so neither a repeat nor the release may change press_tick: a later tick
    // would make the unsigned differences below wrap to huge numbers.
    pressed_at = arrow.press_tick;
    ASSERT_GE(ticks.size(), 6u) << "repeats while held, then the command";
    EXPECT_EQ(ticks.back(), 0u);
    ticks.pop_back();
    // Strictly more than 7 ticks: a press at tick 100 may repeat at 108 at the earliest and has to
    // by 110.
    EXPECT_GT(ticks.front() - pressed_at, button_repeat_ticks);
    EXPECT_LE(ticks.front() - pressed_at, button_repeat_ticks + 3) << "the first event after the wait repeats";
}

TEST_F(ButtonTest, ValuesStatesAndHotKeys) {
    DIALOG d(nullptr, 1, 0, 0, 400, 300, 0, 0, 3);
    BUTTON plain(&d, 1, 10, 10, 80, 30, 0, 145, 2, "~Save");
    BUTTON toggle(&d, 2, 10, 50, 80, 30, button_toggle, 145, 2, "Off", "On");
    BUTTON picture(&d, 3, 10, 90, 2, 2, button_bitmap, 0, 0, "\x01\x02\x03\x04");
    EXPECT_EQ(gui_send(&plain, msg_set_value, 5, 0), 0);
    EXPECT_EQ(gui_send(&plain, msg_get_value, 0, 0), 0) << "a plain button keeps its value";
    EXPECT_EQ(gui_send(&toggle, msg_set_value, 1, 0), 1);
    EXPECT_EQ(gui_send(&toggle, msg_get_value, 0, 0), 1);
    EXPECT_EQ(gui_send(&plain, msg_hotkey_query, 0, 0), 'S');
    // The caption of a picture is pixel bytes, 2 by 2 here, so its hot key has to be given apart
    // from it.
    control_set_hotkey(&picture, 'p');
    EXPECT_EQ(gui_send(&picture, msg_hotkey_query, 0, 0), 'p') << "a picture has no caption letter";
    gui_send(&plain, msg_disable, 1, gui_arg("~Load"));
    EXPECT_EQ(gui_send(&plain, msg_hotkey_query, 0, 0), 'L') << "disabled, it still answers, with its new caption";
    EXPECT_TRUE(plain.has(state_greyed));
    EXPECT_STREQ(plain.class_name(), "BUTTON");
    // Losing the top window ends a press that was never released.
    d.visible = plain.visible = 1;
    // Undoes the msg_disable above; the visible flags are set by hand because no dialog_run has
    // shown the dialog.
    gui_send(&plain, msg_enable, 1, 0);
    gui_send(&plain, msg_left_down, 20, 20);
    EXPECT_TRUE(gui_captured(&plain));
    EXPECT_EQ(gui_send(&plain, msg_left_down, 20, 20), 1) << "already pressed";
    // Losing the focus has to give the capture back and clear button_pressed together, so that the
    // late msg_left_up finds no press to complete.
    gui_send(&plain, msg_focus_lose, 0, 0);
    EXPECT_FALSE(gui_captured(&plain));
    EXPECT_EQ(plain.value & button_pressed, 0u);
    EXPECT_EQ(gui_send(&plain, msg_left_up, 20, 20), 0) << "nothing to release";
}

TEST_F(ButtonTest, PaintingSwapsCycleColoursGreysAndPutsPictures) {
    // The shading table flips the top bit, so a greyed pixel can be told from the plain one and
    // worked out: 50 becomes 178 and 40 becomes 168.
    for (int i = 0; i < 256; ++i) platform.grey_remap_table[i] = std::uint8_t(i ^ 0x80);
    NORMAL parent(nullptr, 9, 0, 0, 640, 480, 0, 0, 0);
    BUTTON cycle(&parent, 1, 10, 10, 80, 30, button_cycle, 40, 50, "A", "B");
    gui_send(&cycle, msg_setting, 3, 0);
    cycle.visible = 1;
    struct Case {
        int value;
        bool greyed;
        int face;
    } cases[] = {{0, false, 50}, {1, false, 40}, {2, false, 40}, {0, true, 50 ^ 0x80}, {2, true, 40 ^ 0x80}};
    for (const Case& k : cases) {
        gui_send(&cycle, msg_set_value, k.value, 0);
        // The low byte, where button_cycle lies, is kept and the states above it are rebuilt for
        // each case, so that greying does not carry over.
        cycle.flags = (cycle.flags & 0xFF) | (k.greyed ? state_greyed | state_disabled : 0);
        gui_send(&cycle, msg_paint, 0, 0);
        EXPECT_EQ(at(12, 12), k.face) << k.value << " greyed " << k.greyed;
    }
    const std::uint8_t pixels[4] = {1, 2, 3, 4};
    BUTTON picture(&parent, 2, 100, 100, 2, 2, button_bitmap, 0, 0, pixels);
    picture.visible = 1;
    gui_send(&picture, msg_paint, 0, 0);
    EXPECT_EQ(at(101, 101), 4);
    gui_send(&picture, msg_disable, 0, 0);  // repaints at once, shaded
    EXPECT_EQ(at(100, 100), 1 ^ 0x80);
    // The bevel: raised, sunken while pressed; a focused button doubles it.
    toolkit.gui_bevel_light = 146;
    toolkit.gui_bevel_dark = 149;
    toolkit.gui_bevel_corner = 148;
    cycle.flags = button_cycle;
    gui_send(&cycle, msg_frame, 0, 0);
    // The bevels lie outside the button, whose left edge is at 10: the first in column 9, the
    // second in column 8.
    EXPECT_EQ(at(9, 20), 146);
    EXPECT_EQ(at(8, 20), 149) << "the second bevel the other way round";
    cycle.value |= button_pressed;
    cycle.flags |= state_focused;
    gui_send(&cycle, msg_frame, 0, 0);
    EXPECT_EQ(at(9, 20), 149);
    EXPECT_EQ(at(8, 20), 149);
}

TEST_F(ButtonTest, APolyButtonHitsOnItsMaskAndRestoresExactlyWhatItCovered) {
    // A 4 by 3 mask with a hole at its centre.
    const std::uint8_t mask[12] = {7, 7, 7, 7,
                                   7, 0, 0, 7,
                                   7, 7, 7, 0};
    DIALOG d(nullptr, 1, 0, 0, 400, 300, 0, 0, 3);
    POLYBUTTON poly(&d, 5, 50, 60, 4, 3, 0x01, 0, 0, mask);
    // Covers the poly-button whole but is added after it, so route_mouse asks it only where the
    // mask says no.
    testing::Recorder behind(nullptr, &d, 6, 40, 50, 30, 30);
    dialog_add(&d, &poly);
    dialog_add(&d, &behind);
    struct Hit {
        int x, y, want;
    } hits[] = {{50, 60, 1}, {51, 61, 0}, {53, 62, 0}, {53, 61, 1}, {54, 60, 0}, {50, 63, 0}, {49, 60, 0}};
    // The mask is read row by row: 51, 61 is byte 1 * 4 + 1 = 5, a zero, and 53, 61 is byte 7, a
    // hit. The last three points lie just outside the rectangle.
    for (const Hit& h : hits) EXPECT_EQ(gui_send(&poly, msg_hit_test, h.x, h.y), h.want) << h.x << "," << h.y;

    // Under it, a pattern; lit, the mask's pixels; dark, the pattern again.
    std::uint8_t pattern[12], after[12];
    // The values 100 to 111 do not occur in the mask, so a pixel left over from the highlight
    // would show.
    for (int i = 0; i < 12; ++i) pattern[i] = std::uint8_t(100 + i);
    image_put(pattern, 50, 60, 4, 3);
    poly.visible = 1;
    gui_send(&poly, msg_focus_gain, 0, 0);
    video_driver_get_image(50, 60, after, 4, 3);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(after[i], mask[i] ? mask[i] : pattern[i]) << i;
    // A second save here would take the highlight for the background, and losing the focus would
    // put the 7s back.
    gui_send(&poly, msg_paint, 0, 0);  // lit again: the first save is kept
    gui_send(&poly, msg_focus_lose, 0, 0);
    video_driver_get_image(50, 60, after, 4, 3);
    EXPECT_EQ(std::vector<std::uint8_t>(after, after + 12), std::vector<std::uint8_t>(pattern, pattern + 12));
    EXPECT_EQ(poly.saved, nullptr);

    // In a dialog, the hole lets the click through to the control behind.
    std::vector<Call> behind_log;
    behind.log = &behind_log;
    script("wait 50\nmouse 51 61\nwait 50\nclick left\nmouse 50 60\nwait 50\nclick left\nwait 50\nkey esc\n");
    log.clear();
    dialog_run(&d, noting_proc);
    int behind_presses = 0;
    // Only presses are counted, because the dialog also sends this child its msg_init, msg_frame
    // and msg_paint.
    for (const Call& c : behind_log) behind_presses += c.message == msg_left_down;
    EXPECT_EQ(behind_presses, 1);
    EXPECT_EQ(log, (std::vector<Call>{{0, msg_command, 5, 1}})) << "the poly-button's own click";
}

}  // namespace
}  // namespace pirovane
