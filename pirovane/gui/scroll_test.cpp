// Scroll bars and list boxes: moves clamped to the range and always told,
// Home and End, keys of the other orientation, arrow clicks, page clicks
// that repeat, thumb drags, missing pictures; list selection by keys,
// scrolling to keep the selection's row, drags, double clicks, the item
// operations and the bounded item copy.
#include "pirovane/gui/scroll.h"

#include <cstring>
#include <string>
#include <vector>

#include "pirovane/testing/gui_fixture.h"
#include "pirovane/gui/listbox.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"
#include "sampledata/pirovane/toolkit_art.h"

namespace pirovane {
namespace {

using testing::Call;
using testing::Recorder;

constexpr int home = 0x47, up = 0x48, pgdn = 0x51, left = 0x4B, right = 0x4D, end = 0x4F, down = 0x50;

// Gives the bars a parent that records the messages it gets. The log is declared before the parent
// that is given its address, so it is destroyed after it.
struct ScrollTest : testing::ToolkitFixture {
    std::vector<Call> log;
    Recorder parent{&log, nullptr, 1, 0, 0, 640, 480};

    void SetUp() override {
        ToolkitFixture::SetUp();
        open(12);
        // The files must be in place before a test makes its first bar, as the constructor loads
        // them and a missing one ends the program.
        put_pictures();
        parent.parent = nullptr;
        testing::toolkit_colours_set();
    }
    void TearDown() override {
        // The pictures are freed only while the machine is still up, but the pointers are cleared
        // in either case, so the next test loads its own and never sees stale ones.
        if (pc::machine_booted())
            for (std::uint8_t* p : {toolkit.scroll_pictures.up, toolkit.scroll_pictures.down, toolkit.scroll_pictures.left,
                                    toolkit.scroll_pictures.right, toolkit.scroll_pictures.thumb})
                mem_delete(p);
        toolkit.scroll_pictures = ScrollPictures{};
        ToolkitFixture::TearDown();
    }
    // The 16 in the names is the character height of the mode opened in SetUp, which the bar takes
    // as its size.
    void put_pictures() {
        put_file("GAME/UpArw16.bin", pvdata::arrow_picture(pvdata::Arrow::up));
        put_file("GAME/DnArw16.bin", pvdata::arrow_picture(pvdata::Arrow::down));
        put_file("GAME/LtArw16.bin", pvdata::arrow_picture(pvdata::Arrow::left));
        put_file("GAME/RtArw16.bin", pvdata::arrow_picture(pvdata::Arrow::right));
        put_file("GAME/YnYng16.bin", pvdata::thumb_picture());
    }
    // Collects the b values of one kind of message in the order they came; for a scroll bar's
    // reports b is the position.
    std::vector<GuiArg> told(int message) const {
        std::vector<GuiArg> v;
        for (const Call& c : log)
            if (c.message == message) v.push_back(c.b);
        return v;
    }
    static std::uint8_t at(int x, int y) {
        std::uint8_t p = 0;
        video_driver_get_image(x, y, &p, 1, 1);
        return p;
    }
};

TEST_F(ScrollTest, MovesStayInTheRangeAndAreAlwaysTold) {
    // With a range of 1 the only position is 0, so all five keys leave the bar where it is, yet
    // each one still sends a report.
    SCROLL one(&parent, 5, 600, 100, 16, 200, 0, 0, 7, 1, 4);
    for (int scan : {down, pgdn, end, up, home}) EXPECT_EQ(gui_send(&one, msg_key_down, scan, 0), 1);
    EXPECT_EQ(one.position, 0);
    EXPECT_EQ(told(msg_changed), (std::vector<GuiArg>{0, 0, 0, 0, 0}));

    SCROLL bar(&parent, 6, 600, 100, 16, 200, 0, 0, 7, 10, 4);
    // The value is set before the log is cleared, so the list checked below holds the four key
    // moves alone.
    gui_send(&bar, msg_set_value, 3, 0);
    EXPECT_EQ(gui_send(&bar, msg_get_value, 0, 0), 3);
    log.clear();
    gui_send(&bar, msg_key_down, end, 0);
    EXPECT_EQ(bar.position, 9);
    gui_send(&bar, msg_key_down, home, 0);
    EXPECT_EQ(bar.position, 0);
    gui_send(&bar, msg_key_down, pgdn, 0);
    // Page Down went from 0 to 4, and this step is again the page of 4 and not 1.
    gui_send(&bar, msg_key_down, down | 0x200, 0);  // Ctrl steps a page
    EXPECT_EQ(bar.position, 8);
    EXPECT_EQ(told(msg_changed), (std::vector<GuiArg>{9, 0, 4, 8}));
    // A vertical bar leaves Left and Right to the dialog.
    EXPECT_EQ(gui_send(&bar, msg_key_down, left, 0), 0);
    EXPECT_EQ(gui_send(&bar, msg_key_down, right, 0), 0);
    // The character 13 is what counts here, not the scan code; the parent gets a command carrying
    // the position.
    EXPECT_EQ(gui_send(&bar, msg_key_down, 0x1C, 13), 1);
    EXPECT_EQ(log.back().message, msg_command);
    EXPECT_EQ(log.back().b, 8);

    SCROLL across(&parent, 7, 100, 400, 200, 16, scroll_horizontal, 0, 7, 10, 4);
    EXPECT_EQ(gui_send(&across, msg_key_down, up, 0), 0);
    EXPECT_EQ(gui_send(&across, msg_key_down, right, 0), 1);
    EXPECT_EQ(across.position, 1);

    // A new range below the position moves the bar to its end.
    gui_send(&bar, msg_setting, 5, 2);
    EXPECT_EQ(bar.position, 4);
    EXPECT_EQ(bar.range, 5);
}

// The bar runs from 100 to 300 with arrows and thumb of 16 pixels, which leaves the thumb 148
// pixels of travel, from offset 18 to 166. The steps build on one another: each starts from the
// position the one before left.
TEST_F(ScrollTest, ArrowsPagesAndTheThumbWorkByMouse) {
    SCROLL bar(&parent, 6, 600, 100, 16, 200, 0, 0, 7, 10, 3);
    bar.show(1);
    // The up arrow steps once, on release, with both clicks.
    gui_send(&bar, msg_set_value, 5, 0);
    gui_send(&bar, msg_left_down, 605, 105);
    // With a null receiver the message goes to the window that holds the capture, here the arrow
    // button.
    gui_send(nullptr, msg_left_up, 605, 105);
    EXPECT_EQ(bar.position, 4);
    EXPECT_EQ(testing::sounds_cached_played(), (std::vector<std::string>{"s\\click1.snd", "s\\click2.snd"}));
    EXPECT_EQ(toolkit.gui_capture_head, &toolkit.gui_desktop);

    // A page click below the thumb, repeated by later events only after
    // more than 7 ticks.
    log.clear();
    // At position 4 the thumb is at offset 83, so it covers 183 to 199 and this point, 209, lies
    // on the track below it. The page of 3 leads to 7.
    int below = 100 + bar.thumb + 16 + 10;
    gui_send(&bar, msg_left_down, 605, below);
    EXPECT_EQ(bar.position, 7);
    // No tick has passed since the press, so the event is turned down and the bar stays.
    EXPECT_EQ(gui_send(&bar, msg_mouse_position, 605, 280), 0);
    platform.timer_ticks += 8;
    // The thumb at offset 133 ends at 249, above the pointer at 280, so another page is due: 7 + 3
    // is clamped to 9.
    EXPECT_EQ(gui_send(&bar, msg_mouse_position, 605, 280), 1);
    EXPECT_EQ(bar.position, 9);
    gui_send(&bar, msg_left_up, 605, 280);
    EXPECT_EQ(bar.repeat_tick, -1);
    EXPECT_EQ(gui_send(&bar, msg_mouse_position, 605, 280), 1);  // no repeat now
    EXPECT_EQ(bar.position, 9);

    // The thumb dragged to the top, then released.
    testing::sounds_cached_clear();
    int on_thumb = 100 + bar.thumb + 8;
    gui_send(&bar, msg_left_down, 605, on_thumb);
    EXPECT_EQ(toolkit.gui_capture_head, &bar);
    // The pointer is above the whole bar: 10 * (90 - 118 - 8) / 149 gives -2, which is clamped to
    // 0. The move to 400 below gives 18 and is clamped to 9.
    gui_send(nullptr, msg_mouse_move, 605, 90);
    EXPECT_EQ(bar.position, 0);
    EXPECT_EQ(bar.thumb, 18);
    gui_send(nullptr, msg_mouse_move, 605, 400);
    EXPECT_EQ(bar.position, 9);
    gui_send(nullptr, msg_left_up, 605, 400);
    EXPECT_EQ(toolkit.gui_capture_head, &toolkit.gui_desktop);
    EXPECT_EQ(testing::sounds_cached_played(), (std::vector<std::string>{"s\\click1.snd", "s\\click2.snd"}));
    // The thumb's picture lies at the bottom of the track.
    EXPECT_EQ(bar.thumb, 200 - 2 * 16 - 2);
    EXPECT_EQ(at(600, 100 + bar.thumb), 147);
}

// Each case takes away one file that a bar of its orientation needs and expects the exit message
// to name it, with the spelling of the thumb's message kept as it is.
TEST_F(ScrollTest, AMissingPictureEndsTheProgramNamingIt) {
    struct Case {
        const char* file;
        std::uint32_t style;
        const char* printed;
    } cases[] = {
        {"GAME/UpArw16.bin", 0, "Missing UpArw16.bin"},
        {"GAME/YnYng16.bin", 0, "MIssing YnYng16.bin"},
        {"GAME/RtArw16.bin", scroll_horizontal, "Missing RtArw16.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The fixture is rebuilt for every case, because pictures loaded by an earlier one would
        // be found in the toolkit and the missing file would not be read.
        TearDown();
        SetUp();
        std::filesystem::remove(dir / c.file);
        int status = exit_status([&] { SCROLL bar(&parent, 6, 600, 100, 16, 200, c.style, 0, 7, 10, 3); });
        EXPECT_NE(status, -1);
        EXPECT_NE(console.find(c.printed), std::string::npos) << console;
    }
}

struct ListTest : ScrollTest {
    // The length passed includes the terminator, so the copies in the list are complete strings.
    PtrList* items(std::initializer_list<const char*> texts) {
        PtrList* l = list_new();
        for (const char* t : texts) list_add_copy(l, t, std::strlen(t) + 1);
        return l;
    }
    PtrList* numbered(int n) {
        PtrList* l = list_new();
        for (int i = 0; i < n; ++i) {
            std::string t = "item " + std::to_string(i);
            list_add_copy(l, t.c_str(), t.size() + 1);
        }
        return l;
    }
};

TEST_F(ListTest, KeysMoveTheSelectionAndScrollToKeepItsRow) {
    LISTBOX three(&parent, 9, 100, 100, 200, 7 * 16, 0, 145, 3, items({"Genoa", "Pisa", "Venice"}));
    three.show(1);
    EXPECT_EQ(three.rows, 7);
    // A page is seven rows, more than the three items, so the selection stops at the last one,
    // index 2.
    gui_send(&three, msg_key_down, pgdn, 0);
    EXPECT_EQ(three.selection, 2);
    gui_send(&three, msg_paint, 0, 0);
    // The rows below the items are background.
    EXPECT_EQ(at(110, 100 + 5 * 16 + 8), 3);
    gui_send(&three, msg_key_down, home, 0);
    EXPECT_EQ(three.selection, 0);

    LISTBOX twenty(&parent, 10, 100, 250, 200, 7 * 16, 0, 145, 3, numbered(20));
    gui_send(&twenty, msg_set_value, 2, 0);
    EXPECT_EQ(twenty.first, 0);
    EXPECT_EQ(gui_send(&twenty, msg_set_value, 12, 0), 1);
    EXPECT_EQ(twenty.selection, 12);
    EXPECT_EQ(twenty.first, 10);  // item 12 on row 2, as the selection was
    EXPECT_EQ(twenty.bar->position, 10);
    EXPECT_EQ(gui_send(&twenty, msg_set_value, 20, 0), 0);
    // Keeping row 2 would put item 17 at the top, but the list doesn't scroll past its end: 20
    // items less 7 rows make 13 the last first item.
    gui_send(&twenty, msg_key_down, end, 0);
    EXPECT_EQ(twenty.selection, 19);
    EXPECT_EQ(twenty.first, 13);
    log.clear();
    gui_send(&twenty, msg_key_down, up | 0x200, 0);  // Ctrl: a page of rows
    // A page is the seven visible rows, so 19 becomes 12, and the parent is told once.
    EXPECT_EQ(twenty.selection, 12);
    EXPECT_EQ(told(msg_changed), std::vector<GuiArg>{12});
}

TEST_F(ListTest, FindCopyAddAndClear) {
    LISTBOX list(&parent, 9, 100, 100, 200, 7 * 16, 0, 145, 3, items({"Cat", "abc", "ABD"}));
    // The search starts at the index in a and ignores case: from 0 "ab" finds "abc", from 2 it
    // finds "ABD". A start at 3, past the last item, finds nothing.
    EXPECT_EQ(gui_send(&list, msg_list_find, 0, gui_arg("ab")), 1);
    EXPECT_EQ(list.selection, 1);
    EXPECT_EQ(gui_send(&list, msg_list_find, 2, gui_arg("ab")), 1);
    EXPECT_EQ(list.selection, 2);
    EXPECT_EQ(gui_send(&list, msg_list_find, 3, gui_arg("ab")), 0);
    EXPECT_EQ(gui_send(&list, msg_list_find, -4, gui_arg("zz")), 0);

    // The copy is bounded by the caller's buffer and always terminated.
    char small[4] = {'x', 'x', 'x', 'x'};
    ListItemCopy copy{small, sizeof small};
    // "Cat" and its terminator just fill the four bytes; the longer name added below is cut to
    // "Con".
    EXPECT_EQ(gui_send(&list, msg_list_item, 0, gui_arg(&copy)), 1);
    EXPECT_STREQ(small, "Cat");
    gui_send(&list, msg_list_add, 0, gui_arg("Constantinople"));
    EXPECT_EQ(gui_send(&list, msg_list_count, 0, 0), 4);
    EXPECT_EQ(gui_send(&list, msg_list_item, 3, gui_arg(&copy)), 1);
    EXPECT_STREQ(small, "Con");
    EXPECT_EQ(gui_send(&list, msg_list_item, 4, gui_arg(&copy)), 0);
    EXPECT_EQ(list.bar->range, 4);

    gui_send(&list, msg_setting, 0, gui_arg(items({"one"})));
    EXPECT_EQ(list.count, 1);
    // A new list starts with nothing selected, and an empty one stays so when a key is pressed.
    EXPECT_EQ(list.selection, -1);
    gui_send(&list, msg_list_clear, 0, 0);
    EXPECT_EQ(list.count, 0);
    gui_send(&list, msg_key_down, down, 0);
    EXPECT_EQ(list.selection, -1);
}

TEST_F(ListTest, ClicksDragsAndDoubleClicks) {
    LISTBOX list(&parent, 9, 100, 100, 200, 7 * 16, 0, 145, 3, numbered(20));
    list.show(1);
    // A point four pixels into the given row of a list whose top is at 100.
    auto row_y = [](int row) { return 100 + row * 16 + 4; };
    gui_send(&list, msg_left_down, 120, row_y(3));
    EXPECT_EQ(list.selection, 3);
    EXPECT_EQ(toolkit.gui_capture_head, &list);
    // Dragging below the list scrolls one item an event.
    gui_send(nullptr, msg_mouse_move, 120, row_y(6));
    EXPECT_EQ(list.selection, 6);
    EXPECT_EQ(list.first, 0);
    // The list ends at 212, so 300 is below it. Each of the two moves takes the selection on by
    // one, from 6 to 8, and the first row follows to 2.
    gui_send(nullptr, msg_mouse_move, 120, 300);
    gui_send(nullptr, msg_mouse_move, 120, 300);
    EXPECT_EQ(list.selection, 8);
    EXPECT_EQ(list.first, 2);
    gui_send(nullptr, msg_left_up, 120, 300);
    EXPECT_EQ(toolkit.gui_capture_head, &toolkit.gui_desktop);

    log.clear();
    // A double click on another item only selects it; on the selected one
    // it is a command.
    gui_send(&list, msg_left_double, 120, row_y(1));
    gui_send(nullptr, msg_left_up, 120, row_y(1));
    EXPECT_EQ(list.selection, 3);
    EXPECT_TRUE(told(msg_command).empty());
    gui_send(&list, msg_left_double, 120, row_y(1));
    gui_send(nullptr, msg_left_up, 120, row_y(1));
    EXPECT_EQ(told(msg_command), std::vector<GuiArg>{3});

    // The scroll bar's down arrow scrolls the list and keeps the selection's
    // row.
    int bar_x = list.bar->x + 4;
    // The click is sent to the list, which passes it to its bar. The bar moves by one, the first
    // item goes from 2 to 3, and the selection, still on row 1, becomes item 4.
    gui_send(&list, msg_left_down, bar_x, list.bar->y + list.bar->height - 4);
    gui_send(nullptr, msg_left_up, bar_x, list.bar->y + list.bar->height - 4);
    EXPECT_EQ(list.first, 3);
    EXPECT_EQ(list.selection, 4);
}

}  // namespace
}  // namespace pirovane
