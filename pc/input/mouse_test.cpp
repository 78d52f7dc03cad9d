#include <gtest/gtest.h>

#include <vector>

#include "pc/input/gameport.h"
#include "pc/input/mouse.h"
#include "pc/machine.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

struct MouseTest : ::testing::Test {
    void SetUp() override { boot_with(""); }
    void TearDown() override { shutdown(); }
    static void boot_with(const std::string& settings) { test::boot_with(settings); }
    static Regs mouse(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
        Regs r;
        r.a.x(ax);
        r.b.x(bx);
        r.c.x(cx);
        r.d.x(dx);
        int86(0x33, r);
        return r;
    }
    struct Call {
        std::uint16_t ax, bx, cx, dx, si, di;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    Vector handler = [this](Regs& r) {
        calls.push_back({r.a.x(), r.b.x(), r.c.x(), r.d.x(), r.si(), r.di()});
    };
    void install_handler(std::uint16_t mask) {
        Regs r;
        r.a.x(0x000C);
        r.c.x(mask);
        r.es_edi = &handler;
        int86(0x33, r);
    }
};

TEST_F(MouseTest, PresentOrAbsentByProfile) {
    Regs r = mouse(0x0000);
    EXPECT_EQ(r.a.x(), 0xFFFF);
    EXPECT_EQ(r.b.x(), 2);
    EXPECT_NE(mem_read32(0xCC), 0u);  // the real-mode vector shows a driver
    r = mouse(0x0024);
    EXPECT_EQ(r.b.x(), 0x0820);
    r = mouse(0x53C1);
    EXPECT_EQ(r.a.x(), 0x53C1);  // no extension

    boot_with("mouse=0");
    r = mouse(0x0000);
    EXPECT_EQ(r.a.x(), 0x0000);
}

TEST_F(MouseTest, RangesClampThePosition) {
    mouse(0x0000);
    mouse(0x0007, 0, 300, 20);  // given the wrong way round
    mouse(0x0008, 0, 10, 100);
    Regs r = mouse(0x0003);
    EXPECT_EQ(r.c.x(), 300);  // the centre (320, 100) pulled inside
    EXPECT_EQ(r.d.x(), 100);
    mouse(0x0004, 0, 1000, static_cast<std::uint16_t>(-5));
    r = mouse(0x0003);
    EXPECT_EQ(r.c.x(), 300);
    EXPECT_EQ(r.d.x(), 10);
    mouse_motion(-1000, 0);
    poll();
    EXPECT_EQ(mouse(0x0003).c.x(), 20);
    mouse_motion(0, 1000);
    poll();
    EXPECT_EQ(mouse(0x0003).d.x(), 100);
}

TEST_F(MouseTest, EventHandlerGetsTheDocumentedRegisters) {
    mouse(0x0000);
    install_handler(0x7F);
    mouse_motion(10, 32);  // 8 mickeys a pixel across, 16 down: 10 and 16 pixels
    poll();
    mouse_buttons(1);
    poll();
    mouse_buttons(0);
    poll();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], (Call{0x01, 0, 330, 116, 10, 32}));
    EXPECT_EQ(calls[1], (Call{0x02, 1, 330, 116, 10, 32}));
    EXPECT_EQ(calls[2], (Call{0x04, 0, 330, 116, 10, 32}));

    // While interrupts are off the events gather into one call.
    calls.clear();
    cli();
    mouse_motion(-8, 0);
    mouse_buttons(2);
    poll();
    EXPECT_TRUE(calls.empty());
    sti();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].ax, 0x01 | 0x08);
    EXPECT_EQ(calls[0].bx, 2);
    EXPECT_EQ(calls[0].cx, 322);
    EXPECT_EQ(calls[0].si, 2);

    // Only the conditions in the mask call the handler; a reset removes it.
    calls.clear();
    install_handler(0x02);
    mouse_motion(5, 0);
    poll();
    mouse_buttons(3);
    poll();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].ax, 0x02);
    mouse(0x0000);
    mouse_buttons(0);
    mouse_buttons(1);
    poll();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(MouseTest, MickeyRatiosAndSpeed) {
    mouse(0x0000);
    // The park game's high mode: ranges eight times the screen, one mickey
    // per eight of them.
    mouse(0x0007, 0, 0, 5120);
    mouse(0x0008, 0, 0, 3840);
    mouse(0x000F, 0, 1, 1);
    mouse(0x0004, 0, 0, 0);
    mouse_motion(3, 2);
    poll();
    Regs r = mouse(0x0003);
    EXPECT_EQ(r.c.x(), 24);
    EXPECT_EQ(r.d.x(), 16);

    mouse(0x001A, 4, 12, 80);
    r = mouse(0x001B);
    EXPECT_EQ(r.b.x(), 4);
    EXPECT_EQ(r.c.x(), 12);
    EXPECT_EQ(r.d.x(), 80);
    // Half a pixel a mickey across, whole ones come in pairs.
    mouse(0x0004, 0, 100, 100);
    mouse_motion(3, 0);
    poll();
    EXPECT_EQ(mouse(0x0003).c.x(), 106);
}

// Functions 5 and 6: each press and release is counted, with where it
// happened, however quickly the button came up again; asking clears the
// count.
TEST_F(MouseTest, PressAndReleaseCountsCountEveryClick) {
    mouse(0x0000);
    mouse(0x0004, 0, 100, 50);
    mouse_buttons(1);
    mouse_buttons(0);
    mouse_motion(8, 0);
    mouse_buttons(1);
    mouse_buttons(0);
    mouse_buttons(2);
    poll();
    Regs r = mouse(0x0005, 0);
    EXPECT_EQ(r.a.x(), 2) << "the buttons now";
    EXPECT_EQ(r.b.x(), 2);
    EXPECT_EQ(r.c.x(), 108);
    EXPECT_EQ(r.d.x(), 50);
    EXPECT_EQ(mouse(0x0005, 0).b.x(), 0) << "counted once";
    r = mouse(0x0006, 0);
    EXPECT_EQ(r.b.x(), 2);
    EXPECT_EQ(r.c.x(), 108);
    r = mouse(0x0005, 1);
    EXPECT_EQ(r.b.x(), 1);
    EXPECT_EQ(mouse(0x0006, 1).b.x(), 0);
    EXPECT_EQ(mouse(0x0005, 7).b.x(), 0) << "no such button";
    mouse(0x0000);
    mouse_buttons(0);
    EXPECT_EQ(mouse(0x0005, 1).b.x(), 0) << "a reset clears the counts";
    EXPECT_EQ(mouse(0x0006, 1).b.x(), 1);
}

TEST_F(MouseTest, ScreenPixelsScaleToTheDriversCoordinates) {
    struct Case {
        const char* name;
        std::uint16_t max_x, max_y;
        int px, py, vx, vy;
    };
    // Text mode 3 (640x400 on screen).
    for (Case c : {Case{"own ranges of the screen", 638, 398, 100, 50, 100, 50},
                   Case{"eight times the screen", 5120, 3200, 100, 50, 800, 400},
                   Case{"doubled, shorter range", 1278, 600, 100, 50, 200, 100}}) {
        SCOPED_TRACE(c.name);
        mouse(0x0000);
        mouse(0x0007, 0, 0, c.max_x);
        mouse(0x0008, 0, 0, c.max_y);
        mouse_move_to_pixel(c.px, c.py);
        poll();
        Regs r = mouse(0x0003);
        EXPECT_EQ(r.c.x(), c.vx);
        EXPECT_EQ(r.d.x(), c.vy);
    }
}

struct GamePortTest : MouseTest {};

TEST_F(GamePortTest, AbsentPortReadsFFh) {
    outp(0x201, 0xFF);
    EXPECT_EQ(inp(0x201), 0xFF);
    EXPECT_EQ(mem_read16(0x410) & 0x1000, 0);
}

TEST_F(GamePortTest, AxisTimingAndButtons) {
    boot_with("joystick=1");
    // Detection: after firing, the port reads FFh, then changes.
    outp(0x201, 0xFF);
    int i = 0;
    while (inp(0x201) != 0xFF && ++i < 1000) {}
    std::uint8_t first = inp(0x201);
    i = 0;
    while (inp(0x201) == first && ++i < 1000) {}
    EXPECT_NE(inp(0x201), first);

    // Counting reads until each one-shot ends, with a timeout of 1000 passes.
    auto counts = [] {
        int c[4] = {0, 0, 0, 0};
        std::uint8_t pending = 0x0F;
        outp(0x201, 0xFF);
        for (int n = 0; pending && n <= 1000; ++n) {
            std::uint8_t v = inp(0x201) & 0x0F;
            for (int a = 0; a < 4; ++a)
                if ((pending & (1 << a)) && !(v & (1 << a))) {
                    c[a] = n;
                    pending &= static_cast<std::uint8_t>(~(1 << a));
                }
        }
        for (int a = 0; a < 4; ++a)
            if (pending & (1 << a)) c[a] = 1001;
        return std::vector<int>(c, c + 4);
    };
    std::vector<int> centre = counts();
    EXPECT_GE(centre[0], 32);
    EXPECT_GE(centre[1], 32);
    EXPECT_LT(centre[0], 1000);
    EXPECT_EQ(centre[2], 1001);  // no second stick: its one-shots never end
    joystick_set(0, 1.0, -1.0, 0);
    std::vector<int> pushed = counts();
    EXPECT_EQ(pushed[0], 1001);  // fully right times out
    EXPECT_LT(pushed[1], 32);    // fully up is short

    EXPECT_EQ(inp(0x201) & 0xF0, 0xF0);
    joystick_set(0, 0, 0, 1);
    EXPECT_EQ(inp(0x201) & 0xF0, 0xE0);
    joystick_set(0, 0, 0, 2);
    EXPECT_EQ(inp(0x201) & 0xF0, 0xD0);
}

}  // namespace
}  // namespace pc
