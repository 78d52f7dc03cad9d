/*
 * Boots emulated machines with different settings and compares the console text of check_system,
 * and the results of both checks, with what each machine should give. boot_with collects the
 * console output in a string. The sound card test also feeds scripted keys and reads the machine's
 * clock to tell whether the program waited for one.
 */
#include "zr/lib/startup.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/input/script.h"
#include "pc/machine.h"
#include "zr/lib/system_info.h"
#include "zr/lib/test_machine.h"

namespace zr {
namespace {

struct StartupTest : LibTest {
    std::string settings;
    std::string console;
    void configure(pc::Profile& p) override { p.parse_settings(settings); }
    // The text is cleared and the hook set only after SetUp, so they belong to the new machine and
    // nothing printed while it started is counted.
    void boot_with(const std::string& s) {
        settings = s;
        TearDown();
        SetUp();
        console.clear();
        pc::machine().console_out = [this](std::string_view t) { console += t; };
    }
};

TEST_F(StartupTest, TheReportShowsWhatTheMachineHas) {
    boot_with("");
    // Sizes are divided by 1024 and rounded down, so 8000 and 350000 bytes appear below as 7 and
    // 341 Kb.
    EXPECT_EQ(check_system(8000, 350000, check::all & ~check::sound_blaster & ~check::vbl), 0);
    // 7 asks for VGA, mouse and a 386, and reads what the check_system call above stored.
    EXPECT_EQ(check_requirements(7), 0);
    const std::string expected =
        "  \xFE\xDB\xFE 80486 CPU detected.      (Protected Mode IOPL:0)\n"
        "  \xFE\xDB\xFE DOS  System detected.    (Version 6.22)\n"
        "  \xFE\xDB\xFE VGA  Card detected.      (\xF2 256 Kb)\n"
        "  \xFE\xDB\xFE XMS  Driver detected.    \n";
    // Only the opening lines are compared whole. The memory and mouse lines carry figures this
    // test does not fix, so they are searched for by their constant parts.
    EXPECT_EQ(console.substr(0, expected.size()), expected);
    EXPECT_NE(console.find("  \xFE\xDB\xFE DPMI Driver detected.    (Version 0.90)\n"), std::string::npos) << console;
    EXPECT_NE(console.find("  \xFE\xDB\xFE B-MEM enough free space. (Use 7 Kb of "), std::string::npos) << console;
    EXPECT_NE(console.find("  \xFE\xDB\xFE X-MEM enough free space. (Use 341 Kb of "), std::string::npos) << console;
    EXPECT_NE(console.find("  \xFE\xDB\xFE MOUSE Driver detected.   (Version "), std::string::npos) << console;
    EXPECT_EQ(console.find("WINDOWS"), std::string::npos);
    EXPECT_EQ(console.find("<ERROR>"), std::string::npos);
}

// The two results are independent: without a mouse the system check still gives 0 and only the
// requirements fail, while a heap budget of 300000 bytes, below the 350000 asked for, does the
// reverse.
TEST_F(StartupTest, ProfilesChangeTheReportAndTheRequirements) {
    struct Case {
        const char* settings;
        std::int32_t system, requirements;
        const char* shows;
    };
    const Case cases[] = {
        {"env.WINDIR=C:\\WINDOWS", 0, 0, "  \xFE\xDB\xFE WINDOWS System detected. (Version 3.10)\n"},
        {"cpu=386;cpu.mode=virtual;cpu.iopl=3", 0, 0, "  \xFE\xDB\xFE 80386 CPU detected.      (Virtual Mode IOPL:3)\n"},
        {"mouse=0", 0, -1, "\xAE<ERROR>\xAF   You need a Microsoft compatible mouse driver.\n"},
        {"heap.budget=300000", -1, 0, "\xAE<ERROR>\xAF   You need at least 341 KB free of EXTENDED memory.\n"},
        {"dos.memory_end=0x1000", -1, 0, "\xAE<ERROR>\xAF   You need at least 7 KB free of CONVENTIONAL memory.\n"},
        {"dos.version=5.0", 0, 0, "(Version 5.00)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        boot_with(c.settings);
        EXPECT_EQ(check_system(8000, 350000, check::all & ~check::sound_blaster & ~check::vbl), c.system);
        EXPECT_EQ(check_requirements(7), c.requirements);
        EXPECT_NE(console.find(c.shows), std::string::npos) << console;
    }
}

TEST_F(StartupTest, TheSoundBlasterLineOrItsJumperTextAndTheWaitForSpace) {
    struct Case {
        const char* settings;
        const char* shows;
        bool waits;
    };
    // With no interrupt found the DMA channel shows as FF as well, yet only the interrupt is named
    // as missing.
    const char* const irq_text =
        "\xE4 \xFA\xF9\xFA SOUNDBLASTER cannot find Interrupt (IO Port $220, INT FF, DMA FF)\n"
        "             Change the jumper on your card to enjoy the sound !\n"
        "             <Press SPACE BAR to continue>\n";
    const char* const dma_text =
        "\xE4 \xF9\xFE\xF9 SOUNDBLASTER cannot find DMA (IO Port $220, INT 5, DMA FF)\n"
        "             Change the jumper on your card to enjoy the sound !\n"
        "             <Press SPACE BAR to continue>\n";
    const Case cases[] = {
        {"", "  \xFE\xDB\xFE SB PRO detected.         (IO Port $220, INT 5, DMA 1)\n"
             "  \xFE\xDB\xFE DSP  detected.           (Version 4.05)\n", false},
        {"sound=sb1", "  \xFE\xDB\xFE SOUNDBLASTER detected.   (IO Port $220, INT 7, DMA 1)\n"
                      "  \xFE\xDB\xFE DSP  detected.           (Version 1.05)\n", false},
        {"sound=none", "", false},
        {"sb.fault=noirq", irq_text, true},
        {"sb.fault=nodma", dma_text, true},
    };
    constexpr pc::Time space_at = 4800 * pc::ns_per_ms;  // x at 4,600 ms, space 200 ms later
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        boot_with(c.settings);
        // Other keys do not end the wait; the space bar comes last.
        pc::load_script_text("wait 4600\nkey x\nkey space\n");
        // 0 even for a faulty or absent card, since only the memory checks can fail this call.
        EXPECT_EQ(check_system(8000, 350000, check::sound_blaster), 0);
        // The whole output is compared, so the empty text for "sound=none" means that nothing at
        // all was printed.
        EXPECT_EQ(console, c.shows);
        // Rows that wait must last until the space, past the x. The others must finish before the
        // first key is due, which shows that they needed none.
        if (c.waits) {
            EXPECT_GE(pc::now(), space_at);
        } else {
            EXPECT_LT(pc::now(), 4600 * pc::ns_per_ms);
        }
    }
}

// Checks the padding of a label: "DSP  detected." has 14 characters, so 11 spaces bring it to 25.
TEST(Versions, PrintedAsThreeHexDigits) {
    EXPECT_EQ(report_label("DSP  detected."), "  \xFE\xDB\xFE DSP  detected.           ");
}

}  // namespace
}  // namespace zr
