// A small program on the library, run headless from boot to exit: it waits
// for keys and shows where the mouse is, until Esc.
#include <gtest/gtest.h>

#include <fstream>

#include "pc/bios_timer.h"
#include "pc/crt/crt.h"
#include "pc/input/bios_keyboard.h"
#include "pc/input/keyboard.h"
#include "pc/run.h"
#include "zr/lib/test_machine.h"

namespace zr {
namespace {

// What the program's last exit routine found, after the managers' own
// removal routines had run.
struct AfterExit {
    bool ran = false;
    bool bios_keyboard = false;  // a key reaches the BIOS buffer again
    std::uint32_t bios_ticks = 0;  // over one second
    std::uint8_t master_mask = 0xFF;
};
AfterExit after_exit;

void check_machine_after_exit() {
    after_exit.ran = true;
    after_exit.master_mask = pc::inp(0x21);
    pc::key_event(0x1E, true);
    pc::key_event(0x1E, false);
    std::uint32_t ticks = pc::bios_tick_count();
    pc::Time end = pc::now() + pc::ns_per_s;
    pc::machine().clock.schedule_at(end, [](pc::Time) {});
    while (pc::now() < end) pc::halt();
    after_exit.bios_ticks = pc::bios_tick_count() - ticks;
    after_exit.bios_keyboard = pc::mem_read16(pc::bda_kbd_head) != pc::mem_read16(pc::bda_kbd_tail);
}

int input_demo_main(int, char**) {
    // Registered first, so it runs last.
    pc::crt::atexit(check_machine_after_exit);

    vbl.pause_flag = &keyb.pause_flag;
    vbl.hooks[0] = keyb_options_step;
    vbl.hooks[1] = keyb_poll;
    vbl.hooks[2] = update_mouse;
    vbl.hooks[3] = update_joystick;
    if (detect_mouse() != -1) {
        pc::crt::printf("no mouse\n");
        return 1;
    }
    if (Init_keyb_manager(4) != 0) return 1;
    if (detect_vbl() == -1 && Init_vbl_manager(4) != 0) return 1;
    if (Init_vm(1) != 0) return 1;
    set_mouse_box(0, 0, 319, 199);
    set_mouse_pos(160, 100);
    pc::crt::printf("keyboard %s, frame timer %s\n", keyb_manager_installed() ? "in" : "out",
                    vbl_manager_installed() ? "in" : "out");

    std::int16_t shown_x = -1, shown_y = -1;
    for (;;) {
        wait_vbl(1 | 2);
        if (keyb.current_code != keyb.previous_code && keyb.current_code < 0x80)
            pc::crt::printf("key %02X '%c'\n", keyb.current_code, keyb.current_char);
        if (keyb.current_code == 0x01) break;
        // The pointer has settled when the newest reading equals the mean.
        if (mouse.x[7] == mouse.mean4_x && mouse.y[7] == mouse.mean4_y &&
            (mouse.mean4_x != shown_x || mouse.mean4_y != shown_y)) {
            shown_x = mouse.mean4_x;
            shown_y = mouse.mean4_y;
            pc::crt::printf("mouse %d %d\n", shown_x, shown_y);
        }
    }
    pc::crt::exit(0);
}

// The program runs on a machine of its own (run_program), whose C: is a
// fresh temporary directory.
struct InputDemo : ::testing::Test {
    pc::test::TempDirectory temp{"zr-input-demo"};
    const std::filesystem::path& dir = temp.path;
    void SetUp() override {
        reset_library();
        after_exit = AfterExit{};
    }
    void TearDown() override { reset_library(); }
};

TEST_F(InputDemo, WaitsForKeysShowsTheMouseAndEndsWithEverythingRemoved) {
    // The program's start-up (measuring the retrace, setting the mode) takes
    // under a second of machine time.
    std::ofstream(dir / "demo.txt") << "wait 1000\n"
                                       "mouse 40 30\n"
                                       "wait 200\n"
                                       "key q\n"
                                       "mouse 300 190\n"
                                       "wait 200\n"
                                       "key w\n"
                                       "wait 100\n"
                                       "key esc\n";
    pc::Profile p;
    p.drives['C'] = dir.string();
    p.script = (dir / "demo.txt").string();
    p.time_limit_s = 60;
    testing::internal::CaptureStdout();
    int status = pc::run_program(p, input_demo_main, 0, nullptr);
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(status, 0);
    EXPECT_EQ(out,
              "keyboard in, frame timer in\n"
              "mouse 160 100\n"
              "mouse 40 30\n"
              "key 10 'A'\n"
              "mouse 300 190\n"
              "key 11 'Z'\n"  // the game's layout
              "key 01 '?'\n");
    ASSERT_TRUE(after_exit.ran);
    EXPECT_TRUE(after_exit.bios_keyboard) << "INT 9 is the BIOS's again";
    EXPECT_NEAR(double(after_exit.bios_ticks), 18.2, 1.0) << "INT 8 and the timer's rate are the BIOS's again";
    EXPECT_EQ(after_exit.master_mask & 0x03, 0) << "timer and keyboard lines unmasked as at start";
    EXPECT_FALSE(keyb_manager_installed());
    EXPECT_FALSE(vbl_manager_installed());
}

}  // namespace
}  // namespace zr
