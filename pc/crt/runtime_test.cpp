// The run-time beyond files: environment, exit list and status, heap
// budget, the generator, time, console text and keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/crt/crt.h"
#include "pc/machine.h"
#include "pc/run.h"

namespace pc::crt {
namespace {

// Each test starts on a machine booted from a default profile. A test that needs other settings
// shuts it down and boots its own, and must leave one booted for TearDown.
struct RuntimeTest : ::testing::Test {
    void SetUp() override { boot(Profile{}); }
    void TearDown() override { shutdown(); }
};

TEST_F(RuntimeTest, EnvironmentIsTheMachinesNotTheHosts) {
    ::setenv("DOSFIVE_HOST_ONLY", "host", 1);
    ::setenv("DOSFIVE_COPIED", "from host", 1);
    shutdown();
    Profile p;
    p.environment["BLASTER"] = "A220 I7 D1";
    // BLASTER is given both here and in the map, to show which wins. Of the host names, one exists
    // and one does not; DOSFIVE_HOST_ONLY is set on the host but not listed, so it must stay
    // unseen.
    p.parse_settings("env.ULTRASND=240,1,1,11,5;env.BLASTER=A220 I5 D1 T4;env_from_host=DOSFIVE_COPIED,NOT_ON_HOST_X");
    boot(p);
    EXPECT_EQ(getenv("DOSFIVE_HOST_ONLY"), nullptr);
    EXPECT_STREQ(getenv("DOSFIVE_COPIED"), "from host");
    EXPECT_EQ(getenv("NOT_ON_HOST_X"), nullptr);
    EXPECT_STREQ(getenv("BLASTER"), "A220 I5 D1 T4");  // a setting wins over the profile's map
    EXPECT_STREQ(getenv("blaster"), "A220 I5 D1 T4");  // names in any case
    EXPECT_STREQ(getenv("ULTRASND"), "240,1,1,11,5");
    EXPECT_STREQ(getenv("COMSPEC"), "C:\\COMMAND.COM");
    EXPECT_NE(getenv("PATH"), nullptr);
    EXPECT_EQ(getenv("WINDIR"), nullptr);

    ASSERT_EQ(putenv("windir=C:\\WINDOWS"), 0);
    EXPECT_STREQ(getenv("WINDIR"), "C:\\WINDOWS");
    // An empty value removes the variable, and the upper-case name must find the entry that was
    // set in lower case.
    ASSERT_EQ(putenv("WINDIR="), 0);
    EXPECT_EQ(getenv("windir"), nullptr);
    EXPECT_EQ(putenv("NOEQUALS"), -1);

    // A fresh machine starts from its profile again: BLASTER describes its
    // card, or is not there without one.
    shutdown();
    boot(Profile{});
    EXPECT_STREQ(getenv("BLASTER"), "A220 I5 D1 H5 P330 T6");
    shutdown();
    Profile silent;
    silent.parse_settings("sound=none");
    boot(silent);
    EXPECT_EQ(getenv("BLASTER"), nullptr);
}

// exit_main gets nothing but argc and argv, so the case to play and what happened travel through
// these globals. The test resets the log before each run.
std::vector<std::string> exit_log;
int exit_main_status = 0;
bool exit_main_calls_exit = false;

std::string exit_main_argv;

// Registers three routines through both atexit forms, leaves a stream open with buffered text, and
// ends by return or by exit. In the exit case it asks for 4, but the routine that runs first calls
// exit(9), and 9 is the status expected.
int exit_main(int argc, char** argv) {
    exit_main_argv.clear();
    for (int i = 0; i < argc; ++i) exit_main_argv += std::string(i ? " " : "") + argv[i];
    atexit([] { exit_log.push_back("first"); });
    atexit_fn([] { exit_log.push_back("second"); });
    atexit_fn([] {
        exit_log.push_back("third");
        // A routine that calls exit again: the rest still run, each once.
        if (exit_main_calls_exit) exit(9);
    });
    FILE* f = fopen("NUL", "w");
    fputs("buffered", f);  // streams are closed on the way out
    if (exit_main_calls_exit) exit(4);
    return exit_main_status;
}

TEST_F(RuntimeTest, ExitListRunsInReverseOnceAndTheStatusComesBack) {
    shutdown();
    struct Case {
        int main_returns;
        bool calls_exit;
        int status;
    };
    // The status is cut to one byte, so a return of 300 comes back as 44.
    for (Case c : {Case{0, false, 0}, Case{7, false, 7}, Case{300, false, 300 & 0xFF}, Case{0, true, 9}}) {
        SCOPED_TRACE(c.main_returns);
        exit_log.clear();
        exit_main_status = c.main_returns;
        exit_main_calls_exit = c.calls_exit;
        Profile p;
        char name[] = "/work/build/installer";
        char arg[] = "-hires";
        char* argv[] = {name, arg, nullptr};
        EXPECT_EQ(run_program(p, exit_main, 2, argv), c.status);
        EXPECT_EQ(exit_log, (std::vector<std::string>{"third", "second", "first"}));
        // The program's host path turns into a DOS one: the directory is dropped, and "installer"
        // is upper-cased, cut to eight letters and given .EXE.
        EXPECT_EQ(exit_main_argv, "C:\\INSTALLE.EXE -hires");
    }
    // The runs above replaced the fixture's machine, so one is booted again for TearDown to shut
    // down.
    boot(Profile{});
}

TEST_F(RuntimeTest, ExitThrowsAndAbortSkipsTheList) {
    int ran = 0;
    atexit_fn([&] { ++ran; });
    try {
        exit(3);
        // Reached only if exit returns, which it must not do: it runs the list and then throws.
        FAIL();
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 3);
    }
    EXPECT_EQ(ran, 1);
    // Registered after the first exit and expected never to run: the count is still 1 after abort.
    atexit_fn([&] { ++ran; });
    std::string console;
    machine().console_out = [&](std::string_view t) { console += t; };
    EXPECT_THROW(abort(), ProgramExit);
    EXPECT_EQ(console, "Abnormal program termination\n");
    EXPECT_EQ(ran, 1);
}

TEST_F(RuntimeTest, HeapBudgetAndInjectedFailures) {
    shutdown();
    Profile p;
    p.set("heap.budget", "100000");
    boot(p);
    EXPECT_EQ(heap_available(), 100000u);
    // 60000 is a multiple of 16, so exactly that much is charged and 40000 is left. A second block
    // of that size cannot fit.
    void* a = malloc(60000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(malloc(60000), nullptr);
    EXPECT_EQ(errno_value, enomem);
    void* b = calloc(1000, 30);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(b)[29999], 0);
    // Growing needs the new block while the old one is still charged: 90000 used and 50000 more is
    // over 100000. The failure leaves b valid, and it is freed below.
    EXPECT_EQ(realloc(b, 50000), nullptr);  // too much: the block stays
    EXPECT_EQ(_expand(a, 60000), a);
    // _expand never moves a block, so it fails once the size passes the 60000 bytes of capacity.
    EXPECT_EQ(_expand(a, 70000), nullptr);
    free(b);
    // With b gone 60000 is still in use, so 90000 fails although it would fit an empty heap. a
    // stays owned by the test.
    void* c = realloc(a, 90000);
    EXPECT_EQ(c, nullptr);
    free(a);
    EXPECT_EQ(heap_used(), 0u);

    fail_next_allocations(2);
    EXPECT_EQ(malloc(10), nullptr);
    EXPECT_EQ(malloc(10), nullptr);
    void* d = malloc(10);
    EXPECT_NE(d, nullptr);
    free(d);
    // The product would wrap around, so calloc must refuse by its division check before it
    // multiplies.
    EXPECT_EQ(calloc(static_cast<std::size_t>(-1) / 2, 4), nullptr);
}

TEST_F(RuntimeTest, GeneratorIsTheRunTimesLinearCongruence) {
    srand(1);
    // seed * 1103515245 + 12345, bits 16 to 30.
    std::uint32_t s = 1;
    // Works out the sequence independently in 32-bit arithmetic that wraps. From seed 1 the first
    // state is 1103527590, which gives 16838.
    for (int i = 0; i < 5; ++i) {
        s = s * 1103515245u + 12345u;
        EXPECT_EQ(rand(), static_cast<int>((s >> 16) & 0x7FFF));
    }
    srand(42);
    int first = rand();
    srand(42);
    EXPECT_EQ(rand(), first);
}

TEST_F(RuntimeTest, TimeAndDateFollowTheMachineClock) {
    dosdate_t d;
    _dos_getdate(&d);
    EXPECT_EQ(d.year, 1995);
    EXPECT_EQ(d.month, 6);
    EXPECT_EQ(d.day, 1);
    long t0 = time(nullptr);
    EXPECT_EQ(clock(), 0);
    delay(1500);
    // clock counts hundredths of a second, so 1500 ms is 150, while time counts whole seconds and
    // moves by 1.
    EXPECT_EQ(clock(), 150);
    EXPECT_EQ(time(nullptr) - t0, 1);
    dostime_t t;
    _dos_gettime(&t);
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.second, 1);
    EXPECT_EQ(t.hsecond, 50);
}

TEST_F(RuntimeTest, ConsoleTextReachesTheHostAndTheTeletype) {
    std::string host;
    machine().console_out = [&](std::string_view s) { host += s; };
    printf("Invalid drive %s...\n", "quitting");
    puts("done");
    EXPECT_EQ(host, "Invalid drive quitting...\ndone\n");

    std::string screen;
    // Stands in for the video interrupt and gathers what is sent to its teletype function. The
    // same text must reach the screen with CR LF and the host with a plain LF.
    set_vector(0x10, [&](Regs& r) {
        if (r.a.h() == 0x0E) screen += static_cast<char>(r.a.l());
    });
    host.clear();
    printf("a\nb");
    putchar('!');
    fprintf(stderr_stream(), "err\n");
    EXPECT_EQ(host, "a\nb!err\n");
    EXPECT_EQ(screen, "a\r\nb!err\r\n");

    // Without a keyboard nothing is ever waiting.
    set_vector(0x16, nullptr);
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(getch(), -1);
    char line[10];
    EXPECT_EQ(gets_line(line, sizeof line), nullptr);
}

TEST_F(RuntimeTest, KeysComeThroughTheBiosKeyboard) {
    // The low byte is the character and the high byte the scan code. An extended key has 0 as its
    // character.
    std::vector<std::uint16_t> keys = {0x1579, 0x4800, 0x1C0D};  // 'y', Up (extended), Enter
    set_vector(0x16, [&](Regs& r) {
        // Function 11h only looks: it reports through the zero flag and leaves the key in place.
        // Function 10h takes the key away, so kbhit may be called repeatedly without losing one.
        if (r.a.h() == 0x11) {
            r.zf = keys.empty();
            if (!keys.empty()) r.a.x(keys.front());
        } else if (r.a.h() == 0x10 && !keys.empty()) {
            r.a.x(keys.front());
            keys.erase(keys.begin());
        }
    });
    EXPECT_EQ(kbhit(), 1);
    EXPECT_EQ(getch(), 'y');
    // An extended key takes two calls: first 0, then the scan code, here 0x48 for Up.
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 0x48);
    EXPECT_EQ(getch(), '\r');
    EXPECT_EQ(kbhit(), 0);

    // A typed line, with its echo.
    std::string host;
    machine().console_out = [&](std::string_view s) { host += s; };
    keys = {0x2064, 0x0E08, 0x1265, 0x1C0D};  // d, backspace, e, Enter
    char line[10];
    ASSERT_NE(gets_line(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "e");
    // The backspace is echoed as back, blank, back, which wipes the d from the screen. Enter is
    // echoed as a newline but is not stored in the line.
    EXPECT_EQ(host, "d\b \be\n");
}

}  // namespace
}  // namespace pc::crt
