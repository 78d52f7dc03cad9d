#include <gtest/gtest.h>

#include "pc/host/host.h"
#include "pc/machine.h"
#include "pc/run.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

// What a program finds when it toggles the alignment-check bit and reads
// the mode and privilege level, per profile.
TEST(Processor, FlagsAndStatusWordFollowTheProfile) {
    struct Case {
        const char* settings;
        bool keeps_ac;
        bool vm;
        std::uint16_t msw_pe;
        std::uint32_t iopl;
    };
    const Case cases[] = {
        {"", true, false, 1, 0},
        {"cpu=386", false, false, 1, 0},
        {"cpu.mode=virtual;cpu.iopl=3", true, true, 1, 3},
        {"cpu=386;cpu.mode=real;cpu.iopl=2", false, false, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        Profile p;
        p.parse_settings(c.settings);
        boot(p);
        write_eflags(read_eflags() | (1u << 18));
        std::uint32_t flags = read_eflags();
        EXPECT_EQ((flags >> 18) & 1, c.keeps_ac ? 1u : 0u);
        EXPECT_EQ((flags >> 17) & 1, c.vm ? 1u : 0u);
        EXPECT_EQ((flags >> 12) & 3, c.iopl);
        EXPECT_EQ(read_msw() & 1, c.msw_pe);
        // The interrupt flag travels with the rest.
        write_eflags(flags & ~(1u << 9));
        EXPECT_FALSE(interrupts_enabled());
        write_eflags(flags | (1u << 9));
        EXPECT_TRUE(interrupts_enabled());
        shutdown();
    }
}

int prints_dos_characters(int, char**) {
    Regs r;
    r.a.h(0x40);
    r.b.x(1);
    static const char line[] = "  \xFE\xDB\xFE 80486\r\n";
    r.c.x(sizeof line - 1);
    r.ds_edx = const_cast<char*>(line);
    int86(0x21, r);
    return 0;
}

// A terminal, a file or a pipe: whoever reads the output sees the
// characters as they looked on the DOS screen.
TEST(Processor, DosCharactersReachATerminalAsTheyLooked) {
    EXPECT_EQ(cp437_to_utf8("  \xFE\xDB\xFE 80486"), "  ■█■ 80486");
    EXPECT_EQ(cp437_to_utf8("\xAE<ERROR>\xAF \x82\xE4"), "«<ERROR>» éΣ");
    ::testing::internal::CaptureStdout();
    char name[] = "zr";
    char* argv[] = {name, nullptr};
    int status = run_program(Profile{}, prints_dos_characters, 1, argv);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "  ■█■ 80486\n");
}

}  // namespace
}  // namespace pc
