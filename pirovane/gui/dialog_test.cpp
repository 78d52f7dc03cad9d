// The dialog's modal run, driven by scripted keys and mouse: what its
// children and its procedure get, focus by mouse, Tab and hot keys, the
// disabled warning, closing, fades and dispatch by id.
#include "pirovane/gui/dialog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>

#include "pirovane/gui/caret.h"
#include "pirovane/testing/gui_fixture.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {
namespace {

using testing::Call;
using testing::Recorder;

// Runs dialogs to their end and checks the messages they sent, the focus, the pixels and the
// palette. The recording children and recording_proc write to one log, so the order between a
// child and the procedure can be compared as well. A test builds a Screen, clears the log, sets
// proc_behaviour and often a script, and calls dialog_run, which returns only after dialog_end or
// Esc. The checks then filter the log. The procedure reaches the log and its behaviour through two
// globals, which SetUp sets and TearDown clears.
std::vector<Call>* proc_log = nullptr;
// DialogProc is a plain function pointer and cannot carry captures, so a test's lambda is reached
// through this global. When it is empty the procedure answers 0.
std::function<std::int32_t(DIALOG*, int, GuiArg, GuiArg)> proc_behaviour;

// The dialog procedure of these tests: notes what it gets (as id 0) and
// answers what the test asks.
std::int32_t recording_proc(DIALOG* d, int message, GuiArg a, GuiArg b) {
    // Noted before the behaviour runs, so messages which that behaviour causes come later in the
    // log.
    if (proc_log) proc_log->push_back(testing::call_of(0, message, a, b));
    return proc_behaviour ? proc_behaviour(d, message, a, b) : 0;
}

// Position reports, moves and timers come whenever the machine idles.
std::vector<Call> without_noise(const std::vector<Call>& log) {
    // Dropping these three keeps the rest in order, so a whole log can be compared with an exact
    // list.
    std::vector<Call> out;
    for (const Call& c : log)
        if (c.message != msg_mouse_position && c.message != msg_mouse_move && c.message != msg_timer)
            out.push_back(c);
    return out;
}

std::vector<Call> only(const std::vector<Call>& log, std::initializer_list<int> messages) {
    // The result follows the order of the log, not that of the list of messages.
    std::vector<Call> out;
    for (const Call& c : log)
        for (int m : messages)
            if (c.message == m) out.push_back(c);
    return out;
}

struct DialogTest : testing::ToolkitFixture {
    std::vector<Call> log;

    void SetUp() override {
        ToolkitFixture::SetUp();
        // The base fixture must be set up before the screen is opened.
        open(12);
        proc_log = &log;
        proc_behaviour = nullptr;
    }
    void TearDown() override {
        proc_log = nullptr;
        // A behaviour may hold references to locals of the finished test, so it is dropped before
        // the base fixture is torn down.
        proc_behaviour = nullptr;
        ToolkitFixture::TearDown();
    }

    // A dialog at (100, 100), 300 by 200, colour 2 of 9, with children in a
    // row, each 40 by 20 at (110 + 50 i, 150) and id i + 1.
    struct Screen {
        // Declared before the children, so they are destroyed first, while the dialog they name as
        // their parent still exists.
        DIALOG dialog;
        std::vector<std::unique_ptr<Recorder>> children;
        Screen(std::vector<Call>* log, int count, std::uint32_t style = 0)
            : dialog(nullptr, 50, 100, 100, 300, 200, style, 0, 9) {
            for (int i = 0; i < count; ++i) {
                children.push_back(std::make_unique<Recorder>(log, &dialog, i + 1, 110 + 50 * i, 150, 40, 20));
                // The dialog only borrows the child; the vector owns it.
                dialog_add(&dialog, children.back().get());
            }
        }
        // Ids start at 1 and the vector at 0, so id must lie between 1 and the number of children.
        Recorder& child(int id) { return *children[std::size_t(id - 1)]; }
    };

    // Child 2 starts at x = 160 and is 40 wide, so its centre is 180.
    static int centre_x(int id) { return 110 + 50 * (id - 1) + 20; }
};

TEST_F(DialogTest, EndingWhileInitialisingReturnsAfterOneFullPaint) {
    // Code 0 is tried as well as 5: ending with 0 must still end the loop, which works because the
    // dialog's result holds the code plus one and its 0 means running.
    for (int code : {0, 5}) {
        SCOPED_TRACE(code);
        Screen s(&log, 2);
        log.clear();
        testing::sounds_cached_clear();
        proc_behaviour = [code](DIALOG* d, int message, GuiArg, GuiArg) {
            // The end is asked for before anything is painted, yet the list below expects one full
            // paint and the focus messages before the run returns.
            if (message == msg_init) dialog_end(d, code);
            return 0;
        };
        EXPECT_EQ(dialog_run(&s.dialog, recording_proc), code);
        // Id 0 is the procedure. Children are initialised, asked for hot keys and painted from the
        // last to the first, with the procedure's msg_init after theirs. Child 1 then becomes the
        // current one and gets the focus.
        std::vector<Call> want = {
            {2, msg_init, 0, 0},       {2, msg_hotkey_query, 0, 0}, {1, msg_init, 0, 0},
            {1, msg_hotkey_query, 0, 0}, {0, msg_init, 0, 0},
            // the paint: background, children from the last, the procedure
            {0, msg_paint_background, 0, 0}, {2, msg_frame, 0, 0},        {2, msg_paint, 0, 0},
            {1, msg_frame, 0, 0},            {1, msg_paint, 0, 0},        {0, msg_paint, 0, 0},
            {0, msg_frame, 0, 0},
            // on top: the dialog and then its current child gain the focus
            {0, msg_focus_gain, 0, gui_arg(&s.dialog)}, {0, msg_focus_gain, 0, 0}, {1, msg_focus_gain, 0, 0},
            // closing
            {1, msg_focus_lose, 0, 0}, {0, msg_move, 0, 0}, {0, msg_focus_lose, 0, 0},
            {0, msg_focus_lose, 0, 0}, {1, msg_focus_lose, 0, 0},
        };
        EXPECT_EQ(without_noise(log), want);
        EXPECT_EQ(testing::sounds_cached_played(), std::vector<std::string>{"s\\start1.snd"});
        // The run must leave nothing behind: the desktop is the top window again and no dialog
        // counts as running.
        EXPECT_EQ(toolkit.gui_top, &toolkit.gui_desktop);
        EXPECT_EQ(toolkit.gui_running_dialog, nullptr);
        EXPECT_EQ(s.dialog.visible, 0);
        EXPECT_EQ(s.dialog.paint_count, 0);
    }
    // Without children there is nothing to run.
    DIALOG empty(nullptr, 1, 0, 0, 10, 10, 0, 0, 0);
    log.clear();
    // Not even msg_init is sent, and the 0 is the same answer as after Esc.
    EXPECT_EQ(dialog_run(&empty, recording_proc), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(DialogTest, ACaretShownWhileInitialisingKeepsThePaintedPixelsWhenItMoves) {
    // The screen before the dialog: colour 7 where the caret will stand.
    rect_fill(0, 0, 639, 479, 7);
    Screen s(&log, 1);
    // Also serves as a flag: the procedure gets the focus message more than once, and after the
    // first reading, 7 or 9, the later ones are ignored.
    std::uint8_t under_after_move = 0;
    proc_behaviour = [&under_after_move](DIALOG* d, int message, GuiArg, GuiArg) {
        if (message == msg_init) {
            caret_set_size(16, 16);
            // Inside the dialog but above the child, which starts at y = 150, so the pixel under
            // the caret belongs to the background.
            caret_set_position(120, 110);
            toolkit.caret.last_tick = platform.timer_ticks - 100;  // blinks on at once
            caret_show();
        }
        if (message == msg_focus_gain && !under_after_move) {
            // Moving the caret puts back the pixels it had covered. Reading the old position next
            // shows whether they were taken from before or after the dialog's paint.
            caret_set_position(200, 110);
            video_driver_get_image(120, 110, &under_after_move, 1, 1);
            dialog_end(d, 1);
        }
        return 0;
    };
    EXPECT_EQ(dialog_run(&s.dialog, recording_proc), 1);
    // Where the caret stood, the dialog's own background, not the screen
    // from before its paint.
    EXPECT_EQ(under_after_move, 9);
}

TEST_F(DialogTest, TabSkipsDisabledHiddenAndNoTabChildrenBothWays) {
    // In the first case Tab goes from 1 past 2, 3 and 4 to 5, then wraps to 1. Backward from 1 the
    // second case skips 4 and lands on 3, then skips 2 and lands on 1, and the right Shift leads
    // to 3 again.
    struct Case {
        const char* what;
        std::vector<std::uint32_t> states;  // of children 1..n
        const char* keys;
        std::vector<int> focus_gains;  // ids in order, after the first focus
    } cases[] = {
        {"forward and wrapping",
         {0, state_disabled | state_greyed, state_no_tab, state_hidden, 0},
         "key tab\nkey tab\n",
         {5, 1}},
        {"backward with either Shift",
         {0, state_disabled, 0, state_no_tab},
         "down lshift\nkey tab\nkey tab\nup lshift\ndown rshift\nkey tab\nup rshift\n",
         {3, 1, 3}},
        {"nowhere to go: the focus stays", {0, state_disabled, state_no_tab}, "key tab\nkey tab\n", {}},
        {"the first tab stop gets the focus", {state_disabled, state_no_tab, 0, 0}, "key tab\n", {4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Screen s(&log, int(k.states.size()));
        // Set after construction but before the run, so the choice of the first focus sees these
        // states too.
        for (std::size_t i = 0; i < k.states.size(); ++i) s.children[i]->flags = k.states[i];
        log.clear();
        // The wait lets the dialog open before the first key, and Esc ends every case with 0.
        script(std::string("wait 50\n") + k.keys + "key esc\n");
        EXPECT_EQ(dialog_run(&s.dialog, recording_proc), 0) << "Esc";
        std::vector<int> gains;
        // The procedure is told of focus changes as well, so id 0 is left out to count each move
        // once.
        for (const Call& c : log)
            if (c.message == msg_focus_gain && c.id != 0) gains.push_back(c.id);
        ASSERT_FALSE(gains.empty());
        // The first gain belongs to the opening. In the last case it is child 3, the first tab
        // stop, and Tab then gives 4.
        gains.erase(gains.begin());
        EXPECT_EQ(gains, k.focus_gains);
        pc::test::run_for(3 * pc::ns_per_s);  // the script's rest
    }
}

// A child that takes the letter keys, as an edit field does.
struct Field : Recorder {
    using Recorder::Recorder;
    bool takes = false;
    std::int32_t handle(NORMAL* sender, int message, GuiArg a, GuiArg b) override {
        // The recorder notes the key first, so the log shows it even when the field takes it.
        std::int32_t r = Recorder::handle(sender, message, a, b);
        // Only a key with a non-zero b is taken; for any other message the recorder's answer
        // stands.
        return message == msg_key_down && takes && b ? 1 : r;
    }
};

TEST_F(DialogTest, HotKeysGoToTheFirstChildAddedAndAfterTheCurrentChild) {
    using Seen = std::vector<std::pair<int, int>>;  // id, message
    // The field is the current child and sees the key first. Only if it does not take the key do
    // the focus and then msg_activate go to the hot key's owner.
    struct Case {
        const char* what;
        const char* keys;
        bool field_takes_letters;
        Seen want;  // from the first key down on, without key-ups
    } cases[] = {
        {"two children with S: the first added wins",
         "key s\n",
         false,
         {{1, msg_key_down}, {1, msg_focus_lose}, {2, msg_focus_gain}, {2, msg_activate}}},
        {"a field that takes the letter keeps it", "key s\n", true, {{1, msg_key_down}}},
        {"Alt+S reaches the hot key past the field",
         "down alt\nkey s\nup alt\n",
         true,
         {{1, msg_key_down}, {1, msg_focus_lose}, {2, msg_focus_gain}, {2, msg_activate}}},
        {"Alt alone finds no menu bar and goes to the field", "key alt\n", true, {{1, msg_key_down}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // No ready-made children, because the field has to be the first one added.
        Screen s(&log, 0);
        Field field(&log, &s.dialog, 1, 110, 150, 40, 20);
        field.takes = k.field_takes_letters;
        Recorder first(&log, &s.dialog, 2, 160, 150, 40, 20);
        Recorder second(&log, &s.dialog, 3, 210, 150, 40, 20);
        // One is given in upper and one in lower case, and both mean the same key. DIALOG::hotkeys
        // has one slot per letter, so only one of the two can own it.
        control_set_hotkey(&first, 'S');
        control_set_hotkey(&second, 's');
        for (NORMAL* c : std::initializer_list<NORMAL*>{&field, &first, &second}) dialog_add(&s.dialog, c);
        log.clear();
        script("wait 50\n" + std::string(k.keys) + "key esc\n");
        EXPECT_EQ(dialog_run(&s.dialog, recording_proc), 0);
        Seen got;
        for (const Call& c : log) {
            // Esc, whose b is 27, is the script's way out and not part of the case.
            if (c.id == 0 || c.message == msg_key_up || (c.message == msg_key_down && c.b == 27)) continue;
            // Focus messages count only once something has been collected, which leaves out the
            // focus given at the opening.
            if (c.message == msg_key_down || c.message == msg_activate ||
                (!got.empty() && (c.message == msg_focus_gain || c.message == msg_focus_lose)))
                got.emplace_back(c.id, c.message);
        }
        // The closing's focus losses.
        while (!got.empty() && got.back().second == msg_focus_lose) got.pop_back();
        // Trimming the losses at the end hides nothing, since no expected list ends with one.
        EXPECT_EQ(got, k.want);
        pc::test::run_for(2 * pc::ns_per_s);
    }
}

TEST_F(DialogTest, FocusFollowsTheMouseAndDisabledChildrenWarnUnlessTheProcedureTakesIt) {
    // The state is given to the second child; the first stays enabled and has the focus when the
    // dialog opens.
    struct Case {
        const char* what;
        std::uint32_t state;
        bool procedure_answers;
        const char* action;
        std::vector<std::string> boxes;
        bool clicked_gets_press;
    } cases[] = {
        {"an enabled child takes the focus and the press", 0, false, "click left", {}, true},
        {"greyed: the warning", state_disabled | state_greyed, false, "click left", {"That Control Is Disabled."},
         false},
        {"greyed, the procedure answers", state_disabled | state_greyed, true, "click left", {}, false},
        {"disabled, not greyed: silence", state_disabled, false, "click left", {}, false},
        {"greyed and hidden: silence", state_disabled | state_greyed | state_hidden, false, "click left", {}, false},
        {"greyed, only moved over", state_disabled | state_greyed, false, "wait 100", {}, false},
        {"greyed, its hot key", state_disabled | state_greyed, false, "key q", {"That Control Is Disabled."},
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Screen s(&log, 2);
        s.child(2).flags = k.state;
        // Set in every case, though only the last one presses the key.
        control_set_hotkey(&s.child(2), 'Q');
        // Copied so that the behaviour holds the value itself.
        bool answers = k.procedure_answers;
        proc_behaviour = [answers](DIALOG*, int message, GuiArg, GuiArg) {
            return message == msg_disabled_clicked && answers ? 1 : 0;
        };
        // The list of boxes is shared, so one left from the case before would count here.
        msgbox_shown.clear();
        log.clear();
        // The pointer goes to (180, 160), the middle of child 2, and rests there before the
        // action. Without a click, that wait alone shows what moving over a child does.
        script("wait 50\nmouse " + std::to_string(centre_x(2)) + " 160\nwait 50\n" + k.action + "\nwait 50\nkey esc\n");
        dialog_run(&s.dialog, recording_proc);
        EXPECT_EQ(msgbox_shown, k.boxes);
        std::vector<Call> children_log;
        // The procedure sees each message before the dialog does, so its entries would make one
        // press look like two.
        for (const Call& c : log)
            if (c.id != 0) children_log.push_back(c);
        auto presses = only(children_log, {msg_left_down});
        if (k.clicked_gets_press) {
            // Exactly one press, with the position in screen coordinates and not relative to the
            // child.
            EXPECT_EQ(presses, (std::vector<Call>{{2, msg_left_down, centre_x(2), 160}}));
            auto focus = only(log, {msg_focus_gain});
            ASSERT_GE(focus.size(), 1u);
            // The last gain in the whole log must be the child's own, not the procedure's.
            EXPECT_EQ(focus.back().id, 2);
            // The release is not routed: it goes to the current child.
            EXPECT_EQ(only(children_log, {msg_left_up}), (std::vector<Call>{{2, msg_left_up, centre_x(2), 160}}));
        } else {
            EXPECT_TRUE(presses.empty());
        }
        // The procedure is asked with the child's id in a.
        bool asked = false;
        for (const Call& c : log) asked |= c.id == 0 && c.message == msg_disabled_clicked && c.a == 2;
        // It is asked for a click or a hot key on a greyed, visible child, whether or not it then
        // answers. The answer decides only if the box appears.
        EXPECT_EQ(asked, (k.state & state_greyed) && !(k.state & state_hidden) && std::string(k.action) != "wait 100");
        pc::test::run_for(2 * pc::ns_per_s);
    }
}

TEST_F(DialogTest, ClosingRepaintsUnderTheDialogUnlessItKeepsTheScreen) {
    struct Case {
        std::uint32_t style;
        bool below_painted;
        bool everything;
    } cases[] = {{0, true, false}, {dialog_keep_screen, false, false}, {dialog_repaint_all, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.style);
        Recorder below(&log, nullptr, 77, 0, 0, 640, 480);
        // Set by hand because the window is pushed onto the stack without being shown.
        below.visible = 1;
        // Pushed before the dialog runs, so it lies under the dialog and is the one to be
        // repainted.
        gui_modal_push(&below);
        Screen s(&log, 1, k.style);
        // Cleared after the push, so only messages from the run itself are counted.
        log.clear();
        proc_behaviour = [](DIALOG* d, int message, GuiArg, GuiArg) {
            if (message == msg_init) dialog_end(d, 3);
            return 0;
        };
        EXPECT_EQ(dialog_run(&s.dialog, recording_proc), 3);
        auto paints = only(log, {msg_paint});
        std::vector<Call> below_paints;
        for (const Call& c : paints)
            if (c.id == 77) below_paints.push_back(c);
        if (!k.below_painted) {
            EXPECT_TRUE(below_paints.empty());
        } else if (k.everything) {
            // The last field is the rectangle to repaint. Here it is the whole window, while in
            // the plain case it is just the dialog's 300 by 200 at (100, 100).
            EXPECT_EQ(below_paints, (std::vector<Call>{{77, msg_paint, 1, 0, {0, 0, 640, 480}}}));
        } else {
            EXPECT_EQ(below_paints, (std::vector<Call>{{77, msg_paint, 1, 0, {100, 100, 300, 200}}}));
        }
        // The dialog's own picture: its background colour.
        std::uint8_t p = 0;
        video_driver_get_image(101, 101, &p, 1, 1);
        EXPECT_EQ(p, 9);
        // Closing takes only the dialog off the stack.
        EXPECT_EQ(toolkit.gui_top, &below);
        // The window is a local, so it must leave the stack before it goes out of scope.
        gui_modal_pop(&below);
    }
}

std::array<std::uint8_t, 3> dac(int index) {
    // On VGA, 0x3C7 selects the colour to read and three reads of 0x3C9 then give red, green and
    // blue, so element 0 is red.
    pc::outp(0x3C7, std::uint8_t(index));
    std::array<std::uint8_t, 3> rgb{};
    for (auto& c : rgb) c = pc::inp(0x3C9);
    return rgb;
}

// While a dialog runs, a whole repaint of a faded dialog below it fades
// out; it fades back in only when the running dialog has no palette of
// its own, else the running dialog's next paint brings its own palette.
TEST_F(DialogTest, ANestedFadeDialogFadesWhenTheRunningDialogAllows) {
    static std::uint8_t outer_palette[768], inner_palette[768];
    // One grey for each palette, so a single reading tells which is in force: 20 the game's, 40
    // the outer dialog's, 60 the inner one's, and 0 a faded screen.
    for (int i = 0; i < 768; ++i) {
        platform.game_palette[i] = 20;
        outer_palette[i] = 40;
        inner_palette[i] = 60;
    }
    palette_set(platform.game_palette);
    // With an inner palette the readings go from 40 to 60 as it opens, to 0 when the outer dialog
    // is repainted and stays faded out, and back to 60 with the inner dialog's own paint. Without
    // one the outer palette returns at once, so 40 never changes.
    struct Case {
        bool inner_fades;
        std::vector<int> want;  // red of colour 5: outer open, inner open, after the outer's repaint, after the inner's
        std::vector<int> faded;  // gui_stack_plain_palette, then gui_faded after each repaint
    } cases[] = {
        {false, {40, 40, 40, 40}, {0, 0, 0}},  // the outer dialog's own palette: not plain
        {true, {40, 60, 0, 60}, {0, 1, 0}},
    };
    // Static so that the behaviour, which captures only this, can reach them. They are pointed at
    // new objects for each case.
    static Screen* outer_screen;
    static std::vector<int>* seen;
    static std::vector<int>* faded;
    static bool inner_fades;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.inner_fades);
        Screen outer(&log, 1);
        outer.dialog.fade_palette = outer_palette;
        // Both dialogs share one procedure and a Screen's dialog has id 50, so the outer one is
        // renumbered to tell them apart.
        outer.dialog.id = 60;
        std::vector<int> got, got_faded;
        outer_screen = &outer;
        seen = &got;
        faded = &got_faded;
        inner_fades = k.inner_fades;
        proc_behaviour = [this](DIALOG* d, int message, GuiArg, GuiArg) -> std::int32_t {
            // Once dialog_end has set the result, further focus messages must not start the steps
            // again.
            if (message != msg_focus_gain || d->result) return 0;
            // The outer dialog may gain the focus again when the inner one closes, while its
            // result is still 0. By then seen is no longer empty, so no second inner dialog is
            // opened.
            if (d->id == 60 && seen->empty()) {
                seen->push_back(dac(5)[0]);
                Screen inner(&log, 1);
                if (inner_fades) inner.dialog.fade_palette = inner_palette;
                // A nested run inside the outer dialog's procedure: the outer loop waits here
                // until the inner dialog ends.
                dialog_run(&inner.dialog, recording_proc);
                dialog_end(d, 0);
            } else if (d->id == 50) {
                seen->push_back(dac(5)[0]);
                faded->push_back(gui_stack_plain_palette());
                // Sent straight to the outer dialog while the inner one is running and on top.
                gui_send(&outer_screen->dialog, msg_paint, 0, 0);
                seen->push_back(dac(5)[0]);
                faded->push_back(toolkit.gui_faded);
                gui_send(d, msg_paint, 0, 0);
                seen->push_back(dac(5)[0]);
                faded->push_back(toolkit.gui_faded);
                dialog_end(d, 0);
            }
            return 0;
        };
        dialog_run(&outer.dialog, recording_proc);
        EXPECT_EQ(got, k.want);
        EXPECT_EQ(got_faded, k.faded);
        // With both dialogs closed, no foreign palette is left on the stack.
        EXPECT_EQ(gui_stack_plain_palette(), 1);
    }
}

// Grows the rectangle by twice what it moves it, so the centre stays: 300 by 200 at (100, 100)
// becomes 320 by 240 at (90, 80).
void widen(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height) {
    *x -= 10;
    *y -= 20;
    *width += 20;
    *height += 40;
}

TEST_F(DialogTest, TheOpenHookMayMoveADialogUnlessItHasNoFrameStep) {
    toolkit.gui_open_hook = widen;
    for (std::uint32_t state : {0u, std::uint32_t(state_no_frame)}) {
        Screen s(&log, 1);
        // Added to the flags the constructor set rather than replacing them.
        s.dialog.flags |= state;
        proc_behaviour = [](DIALOG* d, int message, GuiArg, GuiArg) {
            if (message == msg_init) dialog_end(d, 0);
            return 0;
        };
        dialog_run(&s.dialog, recording_proc);
        // Read after the run, so the moved rectangle is expected to stay with the dialog once it
        // has closed.
        Rect got{s.dialog.x, s.dialog.y, s.dialog.width, s.dialog.height};
        Rect want = state ? Rect{100, 100, 300, 200} : Rect{90, 80, 320, 240};
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
    }
}

TEST_F(DialogTest, DispatchMovesTheFocusAndReachesChildrenByIdAndRadioGroups) {
    Screen s(&log, 5);
    // Child 2 cannot take the focus at all, whereas child 3 is only left out by Tab. The calls
    // below tell the two apart.
    s.child(2).flags = state_disabled;
    s.child(3).flags = state_no_tab;
    proc_behaviour = [](DIALOG* d, int message, GuiArg, GuiArg) -> std::int32_t {
        // Once the dialog is on top, its focus placed.
        if (message == msg_focus_gain && !d->result) {
            // Looks the focus up anew at each call, since the dispatches in between move it.
            auto focus = [d] { return d->focus->id; };
            EXPECT_EQ(focus(), 1);
            EXPECT_EQ(dialog_dispatch(d, 0, msg_focus_next, 0, 0), 1);
            // From 1 the step passes over the disabled 2 and the no-tab 3.
            EXPECT_EQ(focus(), 4);
            EXPECT_EQ(dialog_dispatch(d, 0, msg_focus_id, 2, 0), 0) << "disabled";
            EXPECT_EQ(dialog_dispatch(d, 0, msg_focus_id, 4, 0), 0) << "already there";
            EXPECT_EQ(dialog_dispatch(d, 0, msg_focus_id, 99, 0), 0) << "missing";
            EXPECT_EQ(focus(), 4);
            EXPECT_EQ(dialog_dispatch(d, 0, msg_focus_id, 3, 0), 1) << "not a tab stop, but enabled";
            EXPECT_EQ(dialog_current_id(d), 3);
            // Ids 3 to 5 form the group and 4 is chosen, so after the run child 4 has the value 1
            // and its neighbours 0.
            radio_group_set(d, 3, 5, 4);
            EXPECT_EQ(radio_group_get(d, 3, 5), 4);
            EXPECT_EQ(radio_group_get(d, 6, 9), 0) << "nobody answers";
            EXPECT_EQ(dialog_dispatch(d, 99, msg_get_value, 0, 0), 0);
            EXPECT_EQ(dialog_find(d, 5)->id, 5);
            dialog_end(d, 1);
        }
        return 0;
    };
    EXPECT_EQ(dialog_run(&s.dialog, recording_proc), 1);
    EXPECT_EQ(s.child(4).value, 1);
    EXPECT_EQ(s.child(3).value, 0);
    EXPECT_EQ(s.child(5).value, 0);
}

}  // namespace
}  // namespace pirovane

namespace pirovane {
namespace {

// A chained text field as far as the dialog sees it: its text through
// 1281 and 1282, at most max characters kept.
struct ChainedField : Recorder {
    std::string text;
    // Plays the part of an edit field's limit; the third case depends on it.
    std::size_t max;
    ChainedField(std::vector<Call>* log, NORMAL* parent, int id, std::size_t max_, std::uint32_t style)
        : Recorder(log, parent, id, 0, 0, 10, 10, style), max(max_) {}
    const char* class_name() const override { return "EDIT"; }
    std::int32_t handle(NORMAL* sender, int message, GuiArg a, GuiArg b) override {
        if (message == msg_get_value) {
            // a is the most characters to copy and the zero comes on top, so the buffer needs a +
            // 1 bytes: a = 3 on "is here" writes four. Neither this message nor msg_set_value
            // reaches the recorder, so they are missing from the log.
            std::size_t n = std::min(std::size_t(a), text.size());
            std::memcpy(gui_ptr<char>(b), text.data(), n);
            gui_ptr<char>(b)[n] = 0;
            return 1;
        }
        if (message == msg_set_value) {
            // Cuts silently. With max 10 the 11 characters of "wor is here" would lose the last
            // one, so the joined text has to be refused before it is set.
            text = std::string(gui_ptr<const char>(b)).substr(0, max);
            return 1;
        }
        return Recorder::handle(sender, message, a, b);
    }
};

TEST_F(DialogTest, AFullChainedFieldHandsItsWordsOnWithoutLosingTheNextFieldsText) {
    // The words go in front of the next field's text with a space between, or stand alone if it
    // was empty. The answer is 1 if they were handed on and 0 if the next field cannot take them.
    struct Case {
        const char* what;
        std::string next_text;
        std::size_t next_max;
        std::uint32_t next_state;
        int answer;
        std::string after;
        std::vector<GuiArg> keys;  // scan codes the next field gets
    } cases[] = {
        {"in front of the kept text", "is here", 20, 0x20, 1, "wor is here", {0x48, 0x47, 0x4D, 0x4D, 0x4D}},
        {"into an empty field", "", 20, 0x20, 1, "wor", {0x48}},
        {"too long together: refused, nothing lost", "is here", 10, 0x20, 0, "is here", {}},
        {"not chained", "x", 20, 0, 0, "x", {}},
        {"disabled", "x", 20, 0x20 | state_disabled, 0, "x", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DIALOG d(nullptr, 1, 0, 0, 100, 100, 0, 0, 0);
        // 0x20 marks a field as chained. The first field always has it, and the next one has it
        // except in the fourth case.
        ChainedField first(&log, &d, 1, 9, 0x20), next(&log, &d, 2, k.next_max, k.next_state);
        next.text = k.next_text;
        dialog_add(&d, &first);
        dialog_add(&d, &next);
        // Placed by hand because this dialog is never run, and the run is what would give the
        // first field the focus.
        d.current = d.focus = &first;
        log.clear();
        EXPECT_EQ(gui_send(&d, msg_setting, 1, gui_arg("wor")), k.answer);
        EXPECT_EQ(next.text, k.after);
        // A refusal must leave the focus where it was, as well as the text.
        EXPECT_EQ(d.focus, k.answer ? &next : &first);
        EXPECT_EQ(d.current, d.focus);
        std::vector<GuiArg> keys;
        // Joined text is followed by Up, Home and then Right three times, once for each letter of
        // "wor", which puts the caret behind the new word. An empty field gets only the first key.
        for (const Call& c : log)
            if (c.id == 2 && c.message == msg_key_down) keys.push_back(c.a);
        EXPECT_EQ(keys, k.keys);
    }
}

}  // namespace
}  // namespace pirovane
