#include <gtest/gtest.h>

#ifdef PC_HAVE_SDL
#include <SDL.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "pc/crt/crt.h"
#include "pc/host/host.h"
#include "pc/host/sdl_host.h"
#include "pc/input/keyboard.h"
#include "pc/machine.h"
#include "pc/regs.h"
#include "pc/test_window.h"
#include "pc/video/screen.h"

namespace pc {
namespace {

// The window is tested for real: this test starts the test binary again
// on a virtual X server, where the child tests below open the window; once
// under a window manager (as on a desktop) and once without one.
TEST(SdlHost, WindowUnderVirtualDisplay) {
#ifndef PC_HAVE_SDL
    GTEST_SKIP() << "built without SDL";
#endif
    for (bool with_wm : {true, false}) {
        SCOPED_TRACE(with_wm ? "under a window manager" : "without a window manager");
        auto shot = std::filesystem::temp_directory_path() /
                    ("pc_sdl_window_" + std::to_string(getpid()) + (with_wm ? "_wm" : "") + ".png");
        std::string output;
        int status = 0;
        bool wm = false;
        if (!test::run_window_child("SdlHostChild.*-SdlHostChild.NoWindow*", "PC_SDL_SHOT='" + shot.string() + "'",
                                    output, status, with_wm, &wm))
            GTEST_SKIP() << "Xvfb is not installed";
        if (with_wm && !wm) std::printf("evilwm or xprop is not installed: the window manager's case is not checked\n");
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("[  PASSED  ]"), std::string::npos) << output;
        EXPECT_EQ(output.find("[  FAILED  ]"), std::string::npos) << output;
        EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
        EXPECT_TRUE(std::filesystem::exists(shot)) << output;
        for (const char* more : {"", ".wide.png", ".full.png"}) std::filesystem::remove(shot.string() + more);
    }
}

// A DISPLAY that is set but leads nowhere (a stale forwarding) gives the
// terminal, said once, never an invisible window.
// The picture's place in a window, and the whole factors that enlarge the
// mode with sharp pixels before the fraction left is interpolated: every
// row of the mode then comes out as tall as the others.
TEST(WindowLayout, FillsTheLargest4By3RectangleWithWholeFactorsFirst) {
    struct Case {
        int out_w, out_h, mode_w, mode_h;
        WindowLayout want;
    } cases[] = {
        {1280, 960, 320, 200, {0, 0, 1280, 960, 4, 4}},
        {1280, 960, 640, 400, {0, 0, 1280, 960, 2, 2}},  // 800 rows, then 1.2 smoothly
        {1000, 600, 320, 200, {100, 0, 800, 600, 2, 3}},  // bars left and right
        {1280, 1024, 640, 480, {0, 32, 1280, 960, 2, 2}},  // bars above and below
        {300, 240, 640, 400, {0, 7, 300, 225, 1, 1}},      // smaller than the mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.out_w) + "x" + std::to_string(c.out_h) + " showing " +
                     std::to_string(c.mode_w) + "x" + std::to_string(c.mode_h));
        WindowLayout l = window_layout(c.out_w, c.out_h, c.mode_w, c.mode_h);
        EXPECT_EQ(std::tie(l.x, l.y, l.w, l.h, l.fx, l.fy),
                  std::tie(c.want.x, c.want.y, c.want.w, c.want.h, c.want.fx, c.want.fy));
    }
}

TEST(SdlHost, AnUnusableDisplayFallsBackToTheTerminal) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    std::string cmd = std::string("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u PC_SCRIPT -u PC_PROFILE "
                                  "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" PC_SDL_NODISPLAY_CHILD=1 "
                                  "DISPLAY=:4711 PC_HOST=Sdl SDL_AUDIODRIVER=dummy timeout -k 10 120 '") +
                      self + "' --gtest_filter=SdlHostChild.NoWindow* </dev/null 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) output += buf;
    EXPECT_EQ(pclose(p), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(SdlHostChild, NoWindowWithoutADisplayServer) {
    if (!std::getenv("PC_SDL_NODISPLAY_CHILD")) GTEST_SKIP() << "runs inside SdlHost.AnUnusableDisplayFallsBackToTheTerminal";
    Profile p = Profile::from_environment();
    ASSERT_EQ(p.host, HostKind::sdl);
    p.stdin_keys = false;
    Machine& m = boot(p);
    ::testing::internal::CaptureStderr();
    start_host(m);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("pc: no window can be opened (", 0), 0u) << said;
    EXPECT_NE(said.find("); running in the terminal\n"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    ScreenImage shot;
    EXPECT_FALSE(sdl_window_snapshot(shot));
    shutdown();
}

#ifdef PC_HAVE_SDL
// Runs the machine (and so the window's events) for a moment of host time.
void pump_events() {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < end) halt();
}

// The window's picture once the display server has given it that size and
// the renderer has caught up with it (the size held over two frames).
bool shot_of_size(ScreenImage& shot, int w, int h) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int held = 0;
    while (std::chrono::steady_clock::now() < end) {
        pump_events();
        bool sized = sdl_window_snapshot(shot) && shot.width == w && shot.height == h;
        held = sized ? held + 1 : 0;
        if (held == 3) return true;
    }
    ADD_FAILURE() << "the window is " << shot.width << "x" << shot.height << ", not " << w << "x" << h;
    return false;
}

void push_key(SDL_Scancode code, int mod) {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = Uint16(mod);
        SDL_PushEvent(&e);
    }
}

void push_button(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

TEST(SdlHostChild, DrawsTheModeAndClosesThroughEsc) {
    const char* shot_path = std::getenv("PC_SDL_SHOT");
    if (!test::window_child() || !shot_path) GTEST_SKIP() << "runs inside SdlHost.WindowUnderVirtualDisplay";
    Profile p;
    p.host = HostKind::sdl;
    p.realtime = true;
    Machine& m = boot(p);
    start_host(m);
    ScreenImage shot;
    ASSERT_TRUE(sdl_window_snapshot(shot)) << "no window";

    // Mode 13h: the left half red, a green square at (100..119, 50..69).
    Regs r;
    r.a.x(0x13);
    int86(0x10, r);
    outp(0x3C8, 1);
    for (int v : {63, 0, 0, 0, 63, 0}) outp(0x3C9, static_cast<std::uint8_t>(v));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 160; ++x) mem_write8(0xA0000 + std::uint32_t(y * 320 + x), 1);
    for (int y = 50; y < 70; ++y)
        for (int x = 100; x < 120; ++x) mem_write8(0xA0000 + std::uint32_t(y * 320 + x), 2);
    // The first window is the largest multiple of 320 by 240 the desktop
    // (1280 by 1024) has room for; mode 13h fills it at 4:3.
    ASSERT_TRUE(shot_of_size(shot, 1280, 960));
    ASSERT_TRUE(write_png(shot, shot_path));
    EXPECT_EQ(shot.at(10, 10), 0xFF0000u);
    EXPECT_EQ(shot.at(700, 10), 0x000000u);
    EXPECT_EQ(shot.at(110 * 4, 60 * 960 / 200), 0x00FF00u);
    EXPECT_EQ(sdl_window_title(), "pc_tests");

    // Alt+Enter: the whole desktop (1280 by 1024), the picture at 4:3 in the
    // middle with 32 rows of bar above and below; Alt+Enter again gives the
    // window back at its size. With a window manager and without.
    {
        push_key(SDL_SCANCODE_RETURN, KMOD_LALT);
        ASSERT_TRUE(shot_of_size(shot, 1280, 1024));
        write_png(shot, std::string(shot_path) + ".full.png");
        for (int x : {0, 10, 700, 1279}) {
            SCOPED_TRACE("column " + std::to_string(x));
            for (int y : {0, 31, 992, 1023}) EXPECT_EQ(shot.at(x, y), 0x000000u) << "bar, row " << y;
        }
        for (int y : {32, 500, 991}) EXPECT_EQ(shot.at(0, y), 0xFF0000u) << "row " << y;
        EXPECT_EQ(shot.at(639, 500), 0xFF0000u);
        EXPECT_EQ(shot.at(640, 500), 0x000000u);
        EXPECT_EQ(shot.at(110 * 4, 32 + 60 * 960 / 200), 0x00FF00u);
        push_key(SDL_SCANCODE_RETURN, KMOD_LALT);
        ASSERT_TRUE(shot_of_size(shot, 1280, 960));
        EXPECT_EQ(shot.at(10, 10), 0xFF0000u);
        EXPECT_EQ(shot.at(110 * 4, 60 * 960 / 200), 0x00FF00u);
    }

    // A wide window: the picture keeps 4:3 in the middle, bars beside it.
    sdl_window_resize(1000, 600);
    ASSERT_TRUE(shot_of_size(shot, 1000, 600));
    write_png(shot, std::string(shot_path) + ".wide.png");
    EXPECT_EQ(shot.at(50, 300), 0x000000u) << "bar";
    EXPECT_EQ(shot.at(950, 300), 0x000000u) << "bar";
    EXPECT_EQ(shot.at(110, 10), 0xFF0000u);
    EXPECT_EQ(shot.at(100 + 110 * 800 / 320, 60 * 600 / 200), 0x00FF00u);

    // A click takes the mouse; its motion then reaches the driver; Ctrl+F10
    // gives it back, and so does leaving the window.
    push_button(SDL_MOUSEBUTTONDOWN);
    push_button(SDL_MOUSEBUTTONUP);
    pump_events();
    EXPECT_TRUE(sdl_window_captured());
    EXPECT_EQ(sdl_window_title(), "pc_tests (captured: Ctrl+F10 releases)");
    r.a.x(3);
    int86(0x33, r);
    EXPECT_EQ(r.b.x(), 0) << "the capturing click is the window's";
    int x0 = r.c.x();
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.xrel = 40;
    SDL_PushEvent(&move);
    pump_events();
    r.a.x(3);
    int86(0x33, r);
    EXPECT_GT(r.c.x(), x0);
    push_key(SDL_SCANCODE_F10, KMOD_LCTRL);
    pump_events();
    EXPECT_FALSE(sdl_window_captured());
    EXPECT_EQ(sdl_window_title(), "pc_tests");
    push_button(SDL_MOUSEBUTTONDOWN);
    pump_events();
    EXPECT_TRUE(sdl_window_captured());
    SDL_Event away{};
    away.type = SDL_WINDOWEVENT;
    away.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&away);
    pump_events();
    EXPECT_FALSE(sdl_window_captured());

    // Closing the window sends Esc to the program...
    std::vector<std::uint8_t> keys;
    set_vector(0x09, [&keys](Regs&) {
        keys.push_back(inp(0x60));
        outp(0x20, 0x20);
    });
    sdl_window_close();
    // ...and one that goes on regardless is ended after a grace period,
    // never before the keyboard has handed it the Esc.
    try {
        for (;;) halt();
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[0], 0x01);
    EXPECT_EQ(keys[1], 0x81);
    shutdown();

    // A second close ends a program that has not left at once, its exit
    // list run.
    Machine& again = boot(p);
    start_host(again);
    bool exit_list_ran = false;
    crt::atexit_fn([&exit_list_ran] { exit_list_ran = true; });
    Time first = now();
    sdl_window_close();
    sdl_window_close();
    try {
        for (;;) halt();
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_TRUE(exit_list_ran);
    EXPECT_LT(now() - first, 100 * ns_per_ms) << "of machine time after the closes";
    shutdown();
}

// Equal host motion across and down moves the pointer as far across the
// picture as down it, as far as the host's pointer went, in the units and
// modes each game keeps it in.
TEST(SdlHostChild, ThePointerMovesAlikeAcrossAndDown) {
    if (!test::window_child()) GTEST_SKIP() << "runs inside SdlHost.WindowUnderVirtualDisplay";
    struct Case {
        const char* game;
        std::uint16_t mode;
        int range_w, range_h;  // the driver's units the program sets across the screen
    } cases[] = {
        {"zr (its units halved)", 0x13, 640, 400},
        {"dovrake", 0x13, 320, 200},
        {"dovrake -hires", 0x101, 640, 480},
        {"pirovane", 0x101, 640, 480},
        {"wendmoor", 0x100, 640, 400},
        {"wendmoor, 640x480 (eight units a pixel)", 0x101, 5120, 3840},
    };
    Profile p;
    p.host = HostKind::sdl;
    p.realtime = true;
    Machine& m = boot(p);
    start_host(m);
    ScreenImage shot;
    ASSERT_TRUE(sdl_window_snapshot(shot)) << "no window";
    Regs r;
    auto mouse = [&r](std::uint16_t fn, int cx = 0, int dx = 0) {
        r = Regs{};
        r.a.x(fn);
        r.c.x(std::uint16_t(cx));
        r.d.x(std::uint16_t(dx));
        int86(0x33, r);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        r = Regs{};
        if (c.mode > 0xFF) {
            r.a.x(0x4F02);
            r.b.x(c.mode);
        } else {
            r.a.x(c.mode);
        }
        int86(0x10, r);
        int sw = 0, sh = 0;
        screen_size(sw, sh);
        mouse(0x0000);
        mouse(0x0007, 0, c.range_w - 1);
        mouse(0x0008, 0, c.range_h - 1);
        mouse(0x0004, c.range_w / 2, c.range_h / 2);
        if (!sdl_window_captured()) {
            push_button(SDL_MOUSEBUTTONDOWN);
            push_button(SDL_MOUSEBUTTONUP);
            pump_events();
            ASSERT_TRUE(sdl_window_captured());
        }
        mouse(0x0003);
        int x0 = r.c.x(), y0 = r.d.x();
        sdl_window_push_motion(240, 0);
        pump_events();
        mouse(0x0003);
        int x1 = r.c.x(), y1 = r.d.x();
        sdl_window_push_motion(0, 240);
        pump_events();
        mouse(0x0003);
        int x2 = r.c.x(), y2 = r.d.x();
        // In the window's pixels.
        ASSERT_TRUE(sdl_window_snapshot(shot));
        WindowLayout l = window_layout(shot.width, shot.height, sw, sh);
        double across = double(x1 - x0) * sw / c.range_w * l.w / sw;
        double down = double(y2 - y1) * sh / c.range_h * l.h / sh;
        EXPECT_EQ(y1, y0);
        EXPECT_EQ(x2, x1);
        EXPECT_NEAR(across, 240, 240.0 * 8 / c.range_w + 1) << "as far as the host's pointer";
        EXPECT_NEAR(down, across, 240.0 * 8 / c.range_h + 1);
    }
    shutdown();
}

#endif  // PC_HAVE_SDL

}  // namespace
}  // namespace pc
