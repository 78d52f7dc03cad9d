/*
 * Feeds motion and button changes to a simulated mouse driver and checks what the handler makes of
 * them. A test injects input, lets simulated time run so the report is handled, then takes the
 * posted events from the queue or looks at platform.mouse. Double clicks and position reports
 * depend on elapsed ticks, so the waits between steps are part of what is tested. Cursor images
 * are checked by pointer and bytes, not on the screen.
 */
#include "pirovane/platform/mouse.h"

#include "pc/input/mouse.h"
#include "pirovane/platform/gui_message.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {
namespace {

// The defaulted equality lets a test compare a whole event sequence, order included, as one
// vector.
struct Event {
    int message, a, b;
    bool operator==(const Event&) const = default;
};
// Messages print in hexadecimal because they are bits that can combine, as in 0x202; the stream is
// set back to decimal for the coordinates.
std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{0x" << std::hex << e.message << std::dec << ", " << e.a << ", " << e.b << "}";
}

struct MouseTest : testing::PlatformFixture {
    static pc::MouseDriver& driver() { return *pc::find_device<pc::MouseDriver>(); }

    static void move(int x, int y) {
        pc::mouse_move_to_pixel(x, y);
        run_for(2 * pc::ns_per_ms);
    }
    static void buttons(unsigned mask) {
        pc::mouse_buttons(mask);
        run_for(2 * pc::ns_per_ms);
    }
    // Press and release take 2 ms each before ms_after begins, so two presses lie ms_after + 4 ms
    // apart.
    static void click(unsigned mask, int ms_after) {
        buttons(mask);
        buttons(0);
        run_for(ms_after * pc::ns_per_ms);
    }

    // The queued events, without the position reports of an idle queue.
    static std::vector<Event> queued() {
        std::vector<Event> out;
        // The head is tested before each call because event_get on an empty queue can still hand
        // out a position report. Taken events are gone, so a later call sees just newer ones.
        while (platform.input_queue.head) {
            NORMAL* w;
            Event e{};
            if (!event_get(&w, &e.message, &e.a, &e.b)) break;
            if (e.message != msg_mouse_position) out.push_back(e);
        }
        return out;
    }
};

TEST_F(MouseTest, StartsTheDriverOnTheWholeScreenWithTheCursorHidden) {
    EXPECT_EQ(mouse_init(1024), 1);
    EXPECT_TRUE(platform.mouse.present);
    EXPECT_FALSE(platform.mouse.extension);
    // The driver's range ends two short of the size, so on a 640-wide screen the largest x is 638.
    EXPECT_EQ(driver().max_x, platform.screen_width - 2);
    EXPECT_EQ(driver().max_y, platform.screen_height - 2);
    EXPECT_EQ(driver().handler_mask, 0xF87Fu);
    EXPECT_EQ(platform.mouse.x, platform.screen_width / 2);
    EXPECT_EQ(platform.mouse.y, platform.screen_height / 2);
    EXPECT_EQ(platform.mouse.visible, 0);
    EXPECT_FALSE(platform.mouse.drawn);
    // The side follows from the buffer: 32 * 32 = 1024.
    EXPECT_EQ(platform.mouse.width, 32);
    EXPECT_EQ(platform.mouse.height, 32);
}

TEST_F(MouseTest, WithoutADriverNothingStartsAndNothingIsReported) {
    boot("mouse=0");
    EXPECT_EQ(mouse_init(1024), 0);
    input_init(input_mouse | input_timer, 1024);
    // The mouse counts as started even with no driver, yet a show leaves the count at 0 and no
    // position is reported.
    EXPECT_EQ(platform.input_queue.started & input_mouse, input_mouse);
    mouse_show();
    EXPECT_EQ(platform.mouse.visible, 0);
    NORMAL* w;
    int m, a, b;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(event_get(&w, &m, &a, &b), 0);
}

TEST_F(MouseTest, ReadsTheCursorFileForTheScreenOrDrawsItsOwnArrow) {
    std::vector<std::uint8_t> picture(1024);
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = std::uint8_t(i * 13);
    put_file("GAME/SMOUSE.MSK", picture);
    // Filled with 7s, so that picking the wrong file would show in the comparison.
    put_file("GAME/VMOUSE.MSK", std::vector<std::uint8_t>(1024, 7));
    mouse_init(1024);
    EXPECT_EQ(std::vector<std::uint8_t>(platform.mouse.image, platform.mouse.image + 1024), picture) << "S for a 480-line screen";

    // Starts again with no cursor file in place, which brings in the built-in arrow.
    boot("");
    std::vector<std::uint8_t> arrow(1024);
    mouse_builtin_arrow(arrow.data(), 32);
    mouse_init(1024);
    EXPECT_EQ(std::vector<std::uint8_t>(platform.mouse.image, platform.mouse.image + 1024), arrow);
    EXPECT_NE(arrow[0], 0) << "its tip at the hotspot";
    EXPECT_EQ(arrow[31], 0);
}

TEST_F(MouseTest, RecognisesDoubleClicksWithinThreePixelsAndEightBiosTicks) {
    input_init(input_mouse, 1024);
    move(100, 100);
    click(1, 100);
    // Three pixels off on both axes, the furthest that still pairs.
    move(103, 97);
    click(1, 100);
    click(1, 100);  // a third click starts afresh
    click(2, 100);
    // 7 pixels from the right button's last press at x 103. Each button keeps its own last press,
    // so the left clicks before don't matter.
    move(110, 100);  // too far
    click(2, 100);
    click(4, 500);   // too late: 9 BIOS ticks
    click(4, 0);
    // The second left press is 0x202, the press bit 2 with 0x200 added for a double click; its
    // release stays a plain 4. The other presses come out single.
    EXPECT_EQ(queued(), (std::vector<Event>{
                            {msg_mouse_move, 100, 100}, {2, 100, 100},  {4, 100, 100},  {msg_mouse_move, 103, 97},
                            {0x202, 103, 97},          {4, 103, 97},    {2, 103, 97},   {4, 103, 97},
                            {8, 103, 97},              {0x10, 103, 97}, {msg_mouse_move, 110, 100},
                            {8, 110, 100},             {0x10, 110, 100}, {0x20, 110, 100}, {0x40, 110, 100},
                            {0x20, 110, 100},          {0x40, 110, 100},
                        }));
}

TEST_F(MouseTest, TheMoveMaskLetsMovementThroughOnlyWithItsButtonsHeld) {
    input_init(input_mouse, 1024);
    // Each call returns the mask it replaces, at first 0xFFFF.
    EXPECT_EQ(mouse_set_move_mask(1), 0xFFFF);
    move(200, 200);
    buttons(2);  // right held: not in the mask
    move(210, 200);
    // Left goes down and right comes up in a single report, which is split into two events, 2 and
    // 0x10.
    buttons(1);
    move(220, 210);
    move(230, 220);
    buttons(0);
    move(240, 230);
    // Buttons are reported whatever the mask. The moves to (200, 200), (210, 200) and (240, 230)
    // are missing, as left was not held.
    EXPECT_EQ(queued(), (std::vector<Event>{{8, 200, 200},
                                            {2, 210, 200},  // one report, bit by bit
                                            {0x10, 210, 200},
                                            {msg_mouse_move, 220, 210},
                                            {msg_mouse_move, 230, 220},
                                            {4, 230, 220}}));
    EXPECT_EQ(mouse_set_move_mask(0xFFFF), 1);
}

TEST_F(MouseTest, ReportsThePositionAtMostEverySecondTickWhenNothingIsQueued) {
    input_init(input_mouse | input_timer, 1024);
    move(50, 60);
    // Discards the move event, so that the loop meets an idle queue.
    queued();
    std::vector<std::uint32_t> report_ticks;
    NORMAL* w;
    int m, a, b;
    int empty = 0;
    for (int i = 0; i < 40; ++i) {
        if (!event_get(&w, &m, &a, &b)) {
            ++empty;
            continue;
        }
        EXPECT_EQ(m, msg_mouse_position);
        EXPECT_EQ(a, 50);
        EXPECT_EQ(b, 60);
        report_ticks.push_back(platform.timer_ticks);
    }
    // Reports and empty calls add up to 40, so this and the last check put the reports between 10
    // and 21.
    ASSERT_GE(report_ticks.size(), 10u);
    for (std::size_t i = 1; i < report_ticks.size(); ++i) EXPECT_EQ(report_ticks[i] - report_ticks[i - 1], 2u);
    EXPECT_GE(empty, 19);
}

TEST_F(MouseTest, AFullQueueLosesTheMouseEvent) {
    input_init(input_mouse, 1024);
    for (int i = 0; i < event_queue_capacity; ++i) event_post(nullptr, 1000, 0, 0);
    click(1, 10);
    move(20, 20);
    EXPECT_EQ(platform.mouse.x, 20) << "the position is kept all the same";
    int n = 0;
    // Walks the links without taking anything out; index 0 ends the list.
    for (int i = platform.input_queue.head; i; i = platform.input_queue.records[i].next) {
        EXPECT_EQ(platform.input_queue.records[i].message, 1000);
        ++n;
    }
    EXPECT_EQ(n, event_queue_capacity);
}

TEST_F(MouseTest, KeepsAndBringsBackTheCursorsImageAndHotspot) {
    mouse_init(1024);
    const std::uint8_t* file_image = platform.mouse.image;
    std::vector<std::uint8_t> shovel(32 * 32, 5), big(33 * 32, 6);
    MouseState saved;
    mouse_state_save(&saved);
    // The cursor keeps pointing at the caller's pixels, so shovel has to outlive its use.
    mouse_set_cursor(shovel.data(), 32, 32);
    mouse_set_hotspot(16, 31);
    EXPECT_EQ(platform.mouse.image, shovel.data());
    // 33 * 32 is 1056 bytes, 32 too many; image and size both stay as they were.
    mouse_set_cursor(big.data(), 33, 32);  // larger than the buffer
    EXPECT_EQ(platform.mouse.image, shovel.data());
    EXPECT_EQ(platform.mouse.width, 32);
    mouse_state_restore(&saved);
    EXPECT_EQ(platform.mouse.image, file_image);
    EXPECT_EQ(platform.mouse.hotspot_x, 0);
    mouse_set_cursor(shovel.data(), 16, 16);
    mouse_set_hotspot(3, 4);
    // Unlike the restore above, this needs no saved state: it brings back the file image, its size
    // of 32 and a hotspot of 0.
    mouse_cursor_default();
    EXPECT_EQ(platform.mouse.image, file_image);
    EXPECT_EQ(platform.mouse.width, 32);
    EXPECT_EQ(platform.mouse.hotspot_y, 0);
}

}  // namespace
}  // namespace pirovane
