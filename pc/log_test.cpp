// The machine's log channel: what the device models and firmware are asked
// for and do not model, said once per kind, where PC_LOG says.
#include "pc/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/test_drive.h"
#include "pc/video/screen.h"

namespace pc {
namespace {

// Only AX is set. Its high byte is the function number for most services, so 0305h is logged as
// function 03h, while the VESA line names the whole of AX.
void call(std::uint8_t n, std::uint16_t ax) {
    Regs r;
    r.a.x(ax);
    int86(n, r);
}

// The line is kept without its newline, as lines_of returns it.
struct Unmodelled {
    const char* line;
    std::function<void()> ask;
};

// One request a model cannot honour for each device, and the line it says.
const std::vector<Unmodelled>& unmodelled() {
    // The order matters: the file is compared with this list row by row, and tests pick rows 0 and
    // 2 by index. Each row must cause exactly one line that no other row causes.
    static const std::vector<Unmodelled> cases = {
        {"pc: interrupt controller does not model automatic end of interrupt (ICW4 bit 1)",
         [] {
             // The controller's start sequence: the first byte, to port 20h, announces that a
             // fourth will follow, and the next three go to port 21h. The last, 03h, has bit 1
             // set, which asks for the automatic end of interrupt.
             outp(0x20, 0x11);
             outp(0x21, 0x08);
             outp(0x21, 0x04);
             outp(0x21, 0x03);
         }},
        {"pc: interrupt controller does not model priority rotation (OCW2 command A0h)", [] { outp(0x20, 0xA0); }},
        {"pc: timer does not model BCD counting (control word bit 0)", [] { outp(0x43, 0xB1); }},
        {"pc: timer does not model mode 4 (software-triggered strobe)", [] { outp(0x43, 0xB8); }},
        {"pc: keyboard does not model command F0h", [] { outp(0x60, 0xF0); }},
        {"pc: keyboard controller does not model command C0h", [] { outp(0x64, 0xC0); }},
        {"pc: video BIOS does not model mode 12h", [] { call(0x10, 0x0012); }},
        {"pc: video BIOS does not model function 1Bh (int 10h)", [] { call(0x10, 0x1B00); }},
        {"pc: VESA BIOS does not model function 4F0Ah", [] { call(0x10, 0x4F0A); }},
        {"pc: VGA does not model graphics modes of fewer than 256 colours: the screen shows nothing",
         [] {
             call(0x10, 0x0013);
             inp(0x3DA);  // the attribute controller takes an index next
             // Index 10h, the mode control register, with bit 5 set so that the display stays on.
             outp(0x3C0, 0x30);
             // Graphics, but without the bit that selects 256 colours.
             outp(0x3C0, 0x01);
             capture_screen();
         }},
        {"pc: mouse driver does not model function 0010h (int 33h)", [] { call(0x33, 0x0010); }},
        {"pc: keyboard BIOS does not model function 03h (int 16h)", [] { call(0x16, 0x0305); }},
        {"pc: DOS does not model function 63h (int 21h)", [] { call(0x21, 0x6300); }},
        {"pc: DPMI host does not model function 0E00h (int 31h)", [] { call(0x31, 0x0E00); }},
        {"pc: sound blaster does not model DSP command FBh", [] { outp(0x22C, 0xFB); }},
        {"pc: sound blaster does not model mixer register 90h",
         [] {
             // The first port takes the register's index, the second its value.
             outp(0x224, 0x90);
             outp(0x225, 0x01);
         }},
        {"pc: MPU-401 does not model command 20h", [] { outp(0x331, 0x20); }},
        {"pc: MPU-401 does not model data bytes outside UART mode", [] { outp(0x330, 0x90); }},
    };
    return cases;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // A newline at the end of the text adds no empty last entry, so the result has one entry per
    // logged line.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

struct LogChannel : test::FreshDriveTest {
    // Empty unless a test sets it. The machine copies its profile at boot, so a test sets this
    // first and then reboots with profile().
    std::string log_to;
    Profile profile() override {
        Profile p = FreshDriveTest::profile();
        p.log = log_to;
        return p;
    }
    void ask_everything_twice() {
        // The whole list is gone through before it is repeated, so a repeat is recognised even
        // with other lines said in between.
        for (int round = 0; round < 2; ++round)
            for (const Unmodelled& u : unmodelled()) u.ask();
    }
};

TEST_F(LogChannel, SaysEachUnmodelledFeatureOnceInTheFileNamed) {
    log_to = (base / "machine.log").string();
    reboot(profile());
    ask_everything_twice();
    std::vector<std::string> expected;
    for (const Unmodelled& u : unmodelled()) expected.push_back(u.line);
    // Equality checks the wording, the order and that the second round added nothing.
    EXPECT_EQ(lines_of(get(log_to)), expected);

    // The next run appends, again once per kind.
    reboot(profile());
    // The new machine starts with an empty record of what was said, so the first request is logged
    // again and the second is not.
    unmodelled()[0].ask();
    unmodelled()[0].ask();
    expected.push_back(unmodelled()[0].line);
    EXPECT_EQ(lines_of(get(log_to)), expected);
}

TEST_F(LogChannel, GoesToStandardErrorWithADash) {
    log_to = "-";
    reboot(profile());
    ::testing::internal::CaptureStderr();
    // Capture began after the reboot, so only what these two requests write is compared.
    unmodelled()[2].ask();
    unmodelled()[2].ask();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(unmodelled()[2].line) + "\n");
}

TEST_F(LogChannel, IsSilentWithoutPcLog) {
    ::testing::internal::CaptureStderr();
    // With log_to left empty, the lines are recorded as said but written nowhere.
    ask_everything_twice();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(base / "machine.log"));
}

TEST(LogChannelSetting, ComesFromPcLog) {
    // A file that can be made: one that cannot is refused before the run.
    const std::string place = testing::TempDir() + "machine.log";
    ::setenv("PC_LOG", place.c_str(), 1);
    // Read while the variable is set; the profile keeps its own copy of the name, which the check
    // below uses after the variable is gone.
    Profile p = Profile::from_environment();
    ::unsetenv("PC_LOG");
    EXPECT_EQ(p.log, place);
    // A fresh read without the variable gives the empty name, which means no log.
    EXPECT_EQ(Profile::from_environment().log, "");
}

}  // namespace
}  // namespace pc
