#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "pc/host/host.h"
#include "pc/host/sdl_host.h"
#include "pc/input/keyboard.h"
#include "pc/machine.h"
#include "pc/video/screen.h"

namespace pc {
namespace {

// The window is tested for real: this test starts the test binary again
// under a virtual X server, where the child below opens the window.
TEST(SdlHost, WindowUnderVirtualDisplay) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    auto shot = std::filesystem::temp_directory_path() / ("pc_sdl_window_" + std::to_string(getpid()) + ".png");
    // The system's display libraries (loaded by SDL at run time) keep a few
    // blocks to the end, which the leak checker cannot attribute: the child
    // runs without it.
    // The child waits on the window and on the program's end, however long
    // a loaded machine takes; only a hang is cut short, before CTest's limit
    // would leave the child running.
    std::string cmd = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" PC_SDL_CHILD=1 PC_SDL_SHOT='" + shot.string() +
                      "' SDL_AUDIODRIVER=dummy timeout -k 10 240 xvfb-run -a -s '-screen 0 1280x1024x24' '" + self +
                      "' --gtest_filter=SdlHostChild.* 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) output += buf;
    int status = pclose(p);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(shot)) << output;
    std::filesystem::remove(shot);
}

TEST(SdlHostChild, DrawsTheModeAndClosesThroughEsc) {
    const char* shot_path = std::getenv("PC_SDL_SHOT");
    if (!std::getenv("PC_SDL_CHILD") || !shot_path) GTEST_SKIP() << "runs inside SdlHost.WindowUnderVirtualDisplay";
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
    // The window takes the mode's size when the display server gets to it.
    for (;;) {
        ASSERT_TRUE(sdl_window_snapshot(shot));
        if (shot.width == 960 && shot.height == 720) break;
        halt();
    }
    ASSERT_TRUE(write_png(shot, shot_path));
    // 320 pixels three times over, shown 4:3.
    EXPECT_EQ(shot.width, 960);
    EXPECT_EQ(shot.height, 720);
    EXPECT_EQ(shot.at(10, 10), 0xFF0000u);
    EXPECT_EQ(shot.at(700, 10), 0x000000u);
    EXPECT_EQ(shot.at(110 * 3, 60 * 720 / 200), 0x00FF00u);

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
}

}  // namespace
}  // namespace pc
