// The toolkit's base: GUI coordinates on the three screen sizes, message
// delivery, the modal stack and the capture chain, the repaint of stacked
// windows, shading, bevels and the base class's own messages.
#include "pirovane/gui/normal.h"

#include "pirovane/testing/gui_fixture.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {
namespace {

using testing::Call;
using testing::Recorder;

// All Recorders of a test write to this one log, so comparing it with an expected vector also
// checks the order of messages between windows.
struct NormalTest : testing::ToolkitFixture {
    std::vector<Call> log;

    // Reads the pixel back from the video driver, so the drawing tests judge what is on the screen
    // and not which calls were made.
    static std::uint8_t at(int x, int y) {
        std::uint8_t p = 0;
        video_driver_get_image(x, y, &p, 1, 1);
        return p;
    }
};

// The three screens separate the doubling rules: 320 by 200 doubles nothing, while 640 by 400 and
// 640 by 480 double layout units both ways. Each has another cell size, so a mix-up of width and
// height or of fonts shows.
TEST_F(NormalTest, GuiValuesBecomePixelsByScreenAndFont) {
    struct Case {
        int index;
        const char* font;
        int width, height, cell_w, cell_h;
    } screens[] = {
        {0, "CHAR68", 320, 200, 6, 8},
        {3, "CHAR1216", 640, 400, 12, 16},
        {12, "CHAR1616", 640, 480, 16, 16},
    };
    for (const Case& s : screens) {
        SCOPED_TRACE(s.index);
        boot("");
        open(s.index, s.font);
        ASSERT_EQ(platform.screen_width, s.width);
        ASSERT_EQ(platform.screen_height, s.height);
        ASSERT_EQ(platform.char_width, s.cell_w);
        ASSERT_EQ(platform.char_height, s.cell_h);
        int twice_x = s.width == 640 ? 2 : 1, twice_y = s.height >= 400 ? 2 : 1;
        // Each base also takes offsets below it, down to but not including -5000. So 15001 is
        // 15001 - 20000 = -4999 cells, 15000 falls to the layout range as 15000 - 10000 = 5000
        // units, and 5000 is already plain pixels.
        struct Value {
            int gui, want_x, want_y;
        } values[] = {
            {20000, 0, 0},
            {20003, 3 * s.cell_w, 3 * s.cell_h},
            {19999, -s.cell_w, -s.cell_h},                  // negative cells are pixels then
            {15000, 5000 * twice_x, 5000 * twice_y},        // not cells: above 5000, a layout value
            {15001, -4999 * s.cell_w, -4999 * s.cell_h},
            {10160, 160 * twice_x, 160 * twice_y},
            {10000, 0, 0},
            {5000, 5000, 5000},
            {150, 150, 150},
            {-1, -1, -1},
        };
        for (const Value& v : values) {
            EXPECT_EQ(gui_x_to_pixels(v.gui), v.want_x) << v.gui;
            EXPECT_EQ(gui_y_to_pixels(v.gui), v.want_y) << v.gui;
        }
        // A control converts once, when it is built.
        NORMAL c(nullptr, 1, 10010, 20001, 20004, 10050, 0, 0, 0);
        // Each argument is converted by its own rule: x 10010 is 10 layout units, 20 pixels on a
        // 640 screen, while y 20001 is one cell high whatever the screen.
        EXPECT_EQ(c.x, 10 * twice_x);
        EXPECT_EQ(c.y, s.cell_h);
        EXPECT_EQ(c.width, 4 * s.cell_w);
        EXPECT_EQ(c.height, 50 * twice_y);
    }
}

// A GuiHandler is a plain function with no context argument, so the log it writes to has to be
// reachable globally. It points at a vector local to a test and must be null again before that
// vector goes.
std::vector<Call>* handler_log = nullptr;
// Adding 1000 to the id tells handler calls from Recorder calls, and the fixed 7 lets a test see
// that the handler's result reaches the sender.
std::int32_t recording_handler(NORMAL* c, int message, GuiArg a, GuiArg b) {
    if (handler_log) handler_log->push_back(testing::call_of(1000 + c->id, message, a, b));
    return 7;
}

TEST_F(NormalTest, DeliveryDropsPaintsOfHiddenControlsAndPrefersTheCustomHandler) {
    open(12);
    Recorder c(&log, nullptr, 5, 10, 10, 20, 20);
    // Either a zero visible byte or state_hidden is enough to stop msg_paint and msg_frame. Other
    // messages arrive all the same, so a control can be initialised or hit-tested before it is
    // shown.
    struct Case {
        std::uint8_t visible;
        std::uint32_t state;
        int message;
        bool arrives;
    } cases[] = {
        {0, 0, msg_paint, false},           {0, 0, msg_frame, false},
        {1, state_hidden, msg_paint, false}, {1, state_hidden, msg_frame, false},
        {1, 0, msg_paint, true},            {1, 0, msg_frame, true},
        {0, 0, msg_init, true},             {1, state_hidden, msg_hit_test, true},
    };
    for (const Case& k : cases) {
        log.clear();
        // The fields are set directly because a show or hide message would itself be logged.
        c.visible = k.visible;
        c.flags = k.state;
        std::int32_t r = gui_send(&c, k.message, 0, 0);
        EXPECT_EQ(log.size(), k.arrives ? 1u : 0u) << k.message << " visible " << int(k.visible);
        if (!k.arrives) {
            EXPECT_EQ(r, 0);
        }
    }
    // A custom handler gets the message instead of the class.
    std::vector<Call> handled;
    handler_log = &handled;
    c.visible = 1;
    c.flags = 0;
    log.clear();
    EXPECT_EQ(control_set_handler(&c, recording_handler), nullptr);
    // The 7 comes from the handler and the Recorder's log stays empty, so the class operation is
    // replaced and not merely preceded.
    EXPECT_EQ(gui_send(&c, msg_hit_test, 1, 2), 7);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(handled, (std::vector<Call>{{1005, msg_hit_test, 1, 2}}));
    // Setting a handler hands back the one it replaces, which lets a caller save and restore it;
    // null returns delivery to the class.
    EXPECT_EQ(control_set_handler(&c, nullptr), recording_handler);
    EXPECT_EQ(control_set_handler(nullptr, recording_handler), nullptr);
    handler_log = nullptr;
}

TEST_F(NormalTest, TheModalStackAndTheCaptureChainRouteWhatNamesNoWindow) {
    open(12);
    std::vector<Call> desktop_log;
    handler_log = &desktop_log;
    // The desktop is no Recorder, so a custom handler is the way to see its messages. They go to a
    // separate log, and their order against the windows' messages is therefore not checked.
    toolkit.gui_desktop.handler = recording_handler;  // id 0: recorded as 1000

    Recorder a(&log, nullptr, 1, 0, 0, 100, 100);
    EXPECT_EQ(a.parent, &toolkit.gui_desktop);
    EXPECT_EQ(a.depth, 0);
    // The push returns the window that was on top, here the desktop, which stays at the bottom of
    // the stack.
    EXPECT_EQ(gui_modal_push(&a), &toolkit.gui_desktop);
    Recorder b(&log, nullptr, 2, 0, 0, 100, 100);
    EXPECT_EQ(b.parent, &a) << "no parent: the top window";
    EXPECT_EQ(b.depth, 1) << "the desktop below does not count; the top as parent does";
    EXPECT_EQ(gui_modal_push(&b), &a);
    Recorder inner(&log, &a, 3, 0, 0, 10, 10);
    EXPECT_EQ(inner.depth, 1) << "one stacked window besides the desktop; its parent is not the top";
    // A push tells the old top that it loses before it tells the new one that it gains, and both
    // messages carry the new window in b.
    EXPECT_EQ(desktop_log, (std::vector<Call>{{1000, msg_focus_lose, 0, gui_arg(&a)}}));
    EXPECT_EQ(log, (std::vector<Call>{{1, msg_focus_gain, 0, gui_arg(&a)},
                                      {1, msg_focus_lose, 0, gui_arg(&b)},
                                      {2, msg_focus_gain, 0, gui_arg(&b)}}));

    // Null goes to the top window, or to the head of the capture chain.
    log.clear();
    // The coordinates number the steps. Step 1 goes to b, the top window; 2 and 3 go to a, the
    // capture head; 4 goes to inner once a is popped; 5 goes to b again.
    gui_send(nullptr, msg_mouse_move, 1, 1);
    gui_capture_push(&inner);
    gui_capture_push(&a);
    gui_send(nullptr, msg_mouse_move, 2, 2);
    gui_capture_pop(&inner);  // not the head: nothing changes
    gui_send(nullptr, msg_mouse_move, 3, 3);
    gui_capture_pop(&a);
    gui_send(nullptr, msg_mouse_move, 4, 4);
    // The earlier pop of inner was ignored and not remembered, so inner is still on the chain
    // after a leaves it.
    EXPECT_TRUE(gui_captured(&inner));
    gui_capture_pop(&inner);
    EXPECT_FALSE(gui_captured(&inner));
    gui_send(nullptr, msg_mouse_move, 5, 5);
    EXPECT_EQ(log, (std::vector<Call>{{2, msg_mouse_move, 1, 1},
                                      {1, msg_mouse_move, 2, 2},
                                      {1, msg_mouse_move, 3, 3},
                                      {3, msg_mouse_move, 4, 4},
                                      {2, msg_mouse_move, 5, 5}}));
    // An empty chain ends at the desktop and not at null; the desktop as head means that nothing
    // has captured the input.
    EXPECT_EQ(toolkit.gui_capture_head, &toolkit.gui_desktop);

    // Popping goes back down to the desktop, and past it stays there.
    log.clear();
    desktop_log.clear();
    // Pops send 0 in b instead of a window. The first takes b off and makes a the top, the second
    // takes a off and uncovers the desktop.
    gui_modal_pop(nullptr);
    gui_modal_pop(nullptr);
    EXPECT_EQ(gui_top_window(), &toolkit.gui_desktop);
    gui_modal_pop(nullptr);
    EXPECT_EQ(gui_top_window(), &toolkit.gui_desktop);
    EXPECT_EQ(log, (std::vector<Call>{{2, msg_focus_lose, 0, 0},
                                      {1, msg_focus_gain, 0, 0},
                                      {1, msg_focus_lose, 0, 0}}));
    // The gain comes from the second pop. The third finds only the desktop, which gets a lose and
    // a gain but is not removed.
    EXPECT_EQ(desktop_log, (std::vector<Call>{{1000, msg_focus_gain, 0, 0},
                                              {1000, msg_focus_lose, 0, 0},
                                              {1000, msg_focus_gain, 0, 0}}));
    handler_log = nullptr;
}

TEST_F(NormalTest, ADestroyedControlLeavesTheCaptureChain) {
    open(12);
    Recorder a(&log, nullptr, 1, 0, 0, 10, 10);
    gui_capture_push(&a);
    {
        Recorder b(&log, nullptr, 2, 0, 0, 10, 10);
        gui_capture_push(&b);
        // A control has a single capture_link, so entering b twice would make it point at itself
        // and cut off a behind it.
        gui_capture_push(&b);  // once only
    }
    // The destructor of b took it off the chain at the end of the block; otherwise the head would
    // still point at a dead object.
    EXPECT_EQ(toolkit.gui_capture_head, &a);
    gui_capture_pop(&a);
    EXPECT_EQ(toolkit.gui_capture_head, &toolkit.gui_desktop);
}

// Paints of stacked windows: each gets only what the windows above it
// leave uncovered; the top window gets the whole area.
TEST_F(NormalTest, RedrawRepaintsOnlyTheUncoveredPiecesOfStackedWindows) {
    // Window 3 covers x 80 to 119, y 20 to 59. Of window 2 that leaves the part below y 60 and the
    // strips left and right of it. Window 1 loses its lower right quarter to window 2, and its
    // upper half is then cut by window 3 into the band above y 20 and the piece left of x 80.
    open(12);
    // A zero-size window in the stack changes nothing of these.
    const std::vector<Call> area_paints = {{3, msg_paint, 1, 0, {0, 0, 200, 200}},
                                           {3, msg_frame, 0, 0},
                                           {2, msg_paint, 1, 0, {50, 60, 100, 90}},
                                           {2, msg_frame, 0, 0},
                                           {2, msg_paint, 1, 0, {50, 50, 30, 10}},
                                           {2, msg_frame, 0, 0},
                                           {2, msg_paint, 1, 0, {120, 50, 30, 10}},
                                           {2, msg_frame, 0, 0},
                                           {1, msg_paint, 1, 0, {0, 0, 100, 20}},
                                           {1, msg_frame, 0, 0},
                                           {1, msg_paint, 1, 0, {0, 20, 80, 30}},
                                           {1, msg_frame, 0, 0},
                                           {1, msg_paint, 1, 0, {0, 50, 50, 50}},
                                           {1, msg_frame, 0, 0}};
    // Every piece is sent as its own msg_paint with a count of 1, followed by its own msg_frame,
    // so a window in three pieces is painted and framed three times.
    struct Case {
        const char* what;
        bool whole_screen;
        bool top_hidden;
        bool zero_window;
        std::vector<Call> want;
    } cases[] = {
        {"an area",
         false,
         false,
         false,
         area_paints},
        {"a zero-size window in the stack covers nothing and is not painted",
         false,
         false,
         true,
         area_paints},
        {"a hidden top window (one closing) covers nothing",
         false,
         true,
         false,
         {{2, msg_paint, 1, 0, {50, 50, 100, 100}},
          {2, msg_frame, 0, 0},
          {1, msg_paint, 1, 0, {0, 0, 100, 50}},
          {1, msg_frame, 0, 0},
          {1, msg_paint, 1, 0, {0, 50, 50, 50}},
          {1, msg_frame, 0, 0}}},
        {"no area: the top whole, the others uncovered",
         true,
         false,
         false,
         {{3, msg_paint, 0, 0},
          {3, msg_frame, 0, 0},
          {2, msg_paint, 1, 0, {50, 60, 100, 90}},
          {2, msg_frame, 0, 0},
          {2, msg_paint, 1, 0, {50, 50, 30, 10}},
          {2, msg_frame, 0, 0},
          {2, msg_paint, 1, 0, {120, 50, 30, 10}},
          {2, msg_frame, 0, 0},
          {1, msg_paint, 1, 0, {0, 0, 100, 20}},
          {1, msg_frame, 0, 0},
          {1, msg_paint, 1, 0, {0, 20, 80, 30}},
          {1, msg_frame, 0, 0},
          {1, msg_paint, 1, 0, {0, 50, 50, 50}},
          {1, msg_frame, 0, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        testing::toolkit_forget(true);
        Recorder a(&log, nullptr, 1, 0, 0, 100, 100);
        Recorder zero(&log, nullptr, 4, 10, 10, 0, 0);
        Recorder b(&log, nullptr, 2, 50, 50, 100, 100);
        Recorder c(&log, nullptr, 3, 80, 20, 40, 40);
        // A new control is not visible, and gui_send would drop every paint to it.
        for (NORMAL* w : {&a, &zero, &b, &c}) w->visible = 1;
        gui_modal_push(&a);
        // The empty window lies at (10, 10), inside a part of window 1 that must be painted. Were
        // it treated as covering something, the expected pieces would be split there.
        if (k.zero_window) gui_modal_push(&zero);
        gui_modal_push(&b);
        gui_modal_push(&c);
        // The window is hidden only after its push, so it is still the top of the stack while the
        // repaint runs.
        if (k.top_hidden) c.visible = 0;
        // The pushes have logged focus messages, which do not belong to the repaint.
        log.clear();
        Rect area{0, 0, 200, 200};
        gui_redraw_area(k.whole_screen ? nullptr : &area);
        EXPECT_EQ(log, k.want);
        EXPECT_EQ(platform.clip_state.enabled, 0) << "the clipping ends with the repaint";
    }
}

TEST_F(NormalTest, ShadingGoesThroughTheGreyingTableAndStaysOnTheScreen) {
    open(12);
    // This table is its own inverse, so a pixel shaded twice would come back to its old value and
    // fail the test. Colour 10 becomes 245 and 20 becomes 235.
    for (int i = 0; i < 256; ++i) platform.grey_remap_table[i] = std::uint8_t(255 - i);
    rect_fill(0, 0, 639, 479, 10);
    rect_fill(0, 0, 3, 3, 20);
    // Of columns and rows -2 to 1 only 0 and 1 are on the screen, so (1, 1) is the last pixel
    // shaded.
    EXPECT_EQ(screen_rect_shade(-2, -2, 4, 4, nullptr), 1);
    EXPECT_EQ(at(0, 0), 235);
    EXPECT_EQ(at(1, 1), 235);
    EXPECT_EQ(at(2, 2), 20) << "outside the rectangle";
    EXPECT_EQ(screen_rect_shade(636, 476, 10, 10, nullptr), 1);
    EXPECT_EQ(at(639, 479), 245);
    EXPECT_EQ(at(635, 479), 10);
    // The screen holds 10 here, which would give 245; 254 and 253 prove that the source was the
    // given pixels.
    const std::uint8_t given[2] = {1, 2};
    EXPECT_EQ(screen_rect_shade(100, 100, 2, 1, given), 1);
    EXPECT_EQ(at(100, 100), 254);
    EXPECT_EQ(at(101, 100), 253);
    // An empty rectangle counts as success, since 0 is kept for a missing buffer.
    EXPECT_EQ(screen_rect_shade(100, 100, 0, 5, nullptr), 1) << "nothing to shade";
}

TEST_F(NormalTest, BevelsAndFramesDrawOutsideTheGivenRectangle) {
    open(12);
    struct Case {
        int inset;
        int left, top, right, bottom;
    } cases[] = {{1, 9, 19, 30, 40}, {2, 8, 18, 31, 41}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.inset);
        rect_fill(0, 0, 100, 100, 0);
        gui_draw_bevel(10, 20, 30, 40, 1, 2, 3, k.inset);
        EXPECT_EQ(at(k.left, k.top + 5), 1);
        EXPECT_EQ(at(k.left + 5, k.top), 1);
        EXPECT_EQ(at(k.left + 5, k.bottom), 2);
        EXPECT_EQ(at(k.right, k.top + 5), 2);
        // The corner colour goes where light meets dark, at bottom left and top right; the top
        // left corner stays light.
        EXPECT_EQ(at(k.left, k.bottom), 3);
        EXPECT_EQ(at(k.right, k.top), 3);
        EXPECT_EQ(at(k.left, k.top), 1);
        EXPECT_EQ(at(k.left + 5, k.top + 5), 0) << "inside untouched";
    }
    rect_fill(0, 0, 100, 100, 0);
    gui_draw_frame(10010, 10, 10020, 20, 5);  // GUI values: doubled on 640
    // Only the x values are layout units, so the frame runs from 20 to 40 across and from 10 to 20
    // down, with both ends drawn.
    EXPECT_EQ(at(20, 10), 5);
    EXPECT_EQ(at(40, 20), 5);
    EXPECT_EQ(at(30, 15), 0);
}

TEST_F(NormalTest, TheBaseClassHitsHidesMovesAndDisables) {
    open(12);
    Recorder parent(&log, nullptr, 1, 0, 0, 300, 300);
    parent.visible = 1;
    NORMAL c(&parent, 2, 10, 20, 30, 40, 0, 0, 0);
    NORMAL flat(&parent, 3, 10, 20, 0, 40, 0, 0, 0);
    struct Hit {
        NORMAL* control;
        int x, y, want;
    } hits[] = {{&c, 10, 20, 1}, {&c, 39, 59, 1}, {&c, 40, 20, 0}, {&c, 10, 60, 0}, {&c, 9, 30, 0},
                {&flat, 10, 20, 0}};
    // The right and bottom edges are exclusive: 10 + 30 = 40 is already outside, and a control of
    // zero width is not hit even at its own corner.
    for (const Hit& h : hits) EXPECT_EQ(gui_send(h.control, msg_hit_test, h.x, h.y), h.want) << h.x << "," << h.y;

    EXPECT_EQ(gui_send(&c, msg_disable, 1, 0), 1);
    // Disabling sets two bits, one to ignore input and one to draw greyed, and enabling has to
    // clear both.
    EXPECT_EQ(c.flags, std::uint32_t(state_disabled | state_greyed));
    gui_send(&c, msg_enable, 1, 0);
    EXPECT_EQ(c.flags, 0u);

    // Hiding a shown control repaints the parent under it and its frame.
    c.visible = 1;
    log.clear();
    gui_send(&c, msg_show_hide, 0, 0);
    EXPECT_EQ(c.visible, 0);
    EXPECT_TRUE(c.has(state_hidden));
    // The parent's rectangle is two pixels larger on every side, 10 - 2 = 8 and 30 + 4 = 34,
    // because frames and bevels are drawn outside the control.
    EXPECT_EQ(log, (std::vector<Call>{{1, msg_paint, 1, 0, {8, 18, 34, 44}}}));
    // Hiding it again repaints nothing.
    log.clear();
    gui_send(&c, msg_show_hide, 0, 0);
    EXPECT_TRUE(log.empty());

    // A move while shown repaints the parent under the old place; GUI values.
    gui_send(&c, msg_show_hide, 1, 0);
    // Drops whatever the showing logged, so that only the move is judged.
    log.clear();
    gui_send(&c, msg_move, 10050, 20002);
    EXPECT_EQ(c.x, 100);
    EXPECT_EQ(c.y, 2 * platform.char_height);
    EXPECT_EQ(c.visible, 1);
    EXPECT_EQ(log, (std::vector<Call>{{1, msg_paint, 1, 0, {8, 18, 34, 44}}}));
    // Values as small as these are plain pixels and are stored unchanged.
    gui_send(&c, msg_resize, 5, 6);
    EXPECT_EQ(c.width, 5);
    EXPECT_EQ(c.height, 6);

    // A right press tells the parent.
    log.clear();
    gui_send(&c, msg_right_down, 1, 1);
    // The press at (1, 1) lies outside the control and is reported even so: a message to a named
    // window is delivered without a hit test.
    EXPECT_EQ(log, (std::vector<Call>{{1, msg_right_pressed, 2, gui_arg(&c)}}));
    // The setter returns the previous key, 0 for a new control, and the query then answers with
    // the new one.
    EXPECT_EQ(control_set_hotkey(&c, 'q'), 0);
    EXPECT_EQ(gui_send(&c, msg_hotkey_query, 0, 0), 'q');
    EXPECT_STREQ(c.class_name(), "NORMAL");
}

}  // namespace
}  // namespace pirovane
