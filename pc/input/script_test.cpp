/*
 * Tests input scripts from their text to what a program sees: BIOS keys, mouse driver events,
 * snapshot files and the exit. The fixture boots a machine whose snapshots go to a directory of
 * its own; a test loads a script, runs machine time past its events and then looks at the results.
 * Two tests send terminal bytes instead and read the keys the same way. The last runs a small
 * program twice, on machines it boots itself, and compares everything the two runs left.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "pc/host/host.h"
#include "pc/host/terminal.h"
#include "pc/input/mouse.h"
#include "pc/input/script.h"
#include "pc/machine.h"
#include "pc/test_machine.h"
#include "pc/video/screen.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

struct ScriptTest : ::testing::Test {
    // Named by process id, so test processes running side by side do not share or delete each
    // other's files.
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pc_script_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        boot_with("");
    }
    void TearDown() override {
        shutdown();
        fs::remove_all(dir);
    }
    // Every boot needs the snapshot directory in its profile, so tests boot through this and not
    // through test::boot_with directly.
    void boot_with(const std::string& settings) {
        Profile p;
        p.snap_dir = dir.string();
        test::boot_with(settings, p);
    }
    static void run_for(Time t) { test::run_for(t); }
    // Keys as the BIOS has them, with the machine time each arrived.
    static std::vector<std::uint16_t> bios_keys() {
        // Function 11h only looks, and sets ZF when the buffer is empty; function 10h would wait
        // for a key, so it is called only once one is known to be there. The buffer is left empty,
        // and each check sees only the keys since the last one.
        std::vector<std::uint16_t> keys;
        for (;;) {
            Regs r;
            r.a.h(0x11);
            int86(0x16, r);
            if (r.zf) return keys;
            r.a.h(0x10);
            int86(0x16, r);
            keys.push_back(r.a.x());
        }
    }
};

TEST_F(ScriptTest, BadLinesAreRefusedWithTheirNumber) {
    using namespace std::string_literals;
    // For the s suffix, which keeps the text after the embedded NUL; a plain literal would end
    // there and the case would test nothing.
    struct Case {
        std::string text;
        const char* message;
    };
    for (const Case& c : {Case{"wait 10\njump 3", "line 2: unknown command \"jump\""},
                   Case{"wait 10\nwait 10\0 key a"s, "line 2: a NUL byte in the line"},
                   Case{"key shiftlock", "line 1: no key is called \"shiftlock\""},
                   Case{"# fine\n\nwait -5", "line 3: \"wait\" takes milliseconds"},
                   Case{"wait", "line 1: \"wait\" takes 1 argument"},
                   Case{"mouse 10", "line 1: \"mouse\" takes 2 arguments"},
                   Case{"click up", "line 1: no mouse button is called \"up\""},
                   Case{"snap ../out.png", "line 1: a snapshot is a plain file name"},
                   Case{"snap /tmp/x.png", "line 1: a snapshot is a plain file name"},
                   Case{"type caf\xc3\xa9", "line 1: no key types"},
                   // Numbers past their ranges, which would overflow the script's clock or the mouse's.
                   Case{"wait 86400001", "line 1: \"wait\" takes milliseconds from 0 to 86400000"},
                   Case{"wait 99999999999999999999", "line 1: \"wait\" takes milliseconds"},
                   Case{"mouse 4096 0", "line 1: \"mouse\" takes a screen position x y, each from 0 to 4095"},
                   Case{"mouse 0 2147483648", "line 1: \"mouse\" takes a screen position"}}) {
        SCOPED_TRACE(c.text);
        try {
            load_script_text(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            // The expected text is a part of the message, so a case may give just its start.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Days of waiting add up to no more than a year.
    std::string days;
    // The first 366 waits add up to the limit exactly and pass; the 367th goes over it, hence the
    // line number below.
    for (int i = 0; i < 367; ++i) days += "wait 86400000\n";
    try {
        load_script_text(days);
        ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
        EXPECT_STREQ(e.what(), "script line 367: the script runs past a year of machine time");
    }
    // Nothing of a refused script was scheduled.
    EXPECT_THROW(load_script_text("key a\nbogus"), ScriptError);
    // "key a" was good and due at once, so a second would bring it in had it been scheduled before
    // "bogus" failed.
    run_for(ns_per_s);
    EXPECT_TRUE(bios_keys().empty());
}

TEST_F(ScriptTest, KeysAndTextArriveOnTheMachineClock) {
    load_script_text(
        "# a comment\n"
        "key enter   # trailing comments are fine\n"
        "wait 500\n"
        "type Hi!\n"
        "down ctrl\n"
        "key del\n"
        "up ctrl\n"
        "key kp5\n");
    // Enter goes down at 0 and the cursor moves to 200, then to 700 with the wait. "Hi!" starts at
    // 700, Ctrl and Del go down at 1000 and kp5 at 1200. The three runs end at 150, 450 and 1450
    // ms: after Enter, inside the wait and past the last key.
    run_for(150 * ns_per_ms);
    EXPECT_EQ(bios_keys(), (std::vector<std::uint16_t>{0x1C0D}));
    run_for(300 * ns_per_ms);
    EXPECT_TRUE(bios_keys().empty());  // the wait
    run_for(ns_per_s);
    // Scan code in the high byte, character in the low one: H, i, !, Ctrl+Del and the keypad's 5.
    EXPECT_EQ(bios_keys(), (std::vector<std::uint16_t>{0x2348, 0x1769, 0x0221, 0x93E0, 0x4C35}));
}

TEST_F(ScriptTest, MouseMovesAndClicksReachTheDriver) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> events;  // (conditions, x)
    Vector handler = [&](Regs& r) { events.push_back({r.a.x(), r.c.x()}); };
    Regs r;
    r.a.x(0);
    // The reset centres the pointer, so the script's move to 100 is a real change of position.
    int86(0x33, r);
    r.a.x(0x0C);
    // Motion and both edges of the left and right buttons, the five conditions the script causes.
    r.c.x(0x1F);
    r.es_edi = &handler;
    int86(0x33, r);
    // Text mode: the driver counts 640 across, as the screen.
    load_script_text("mouse 100 40\nwait 20\nclick left\npress right\nwait 50\nrelease right\n");
    // The move comes at 0, the left button goes down at 20 and up at 120, and the right goes down
    // at 220 and up at 270 ms. They are far enough apart for a handler call each.
    run_for(ns_per_s);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0], std::make_pair(std::uint16_t(0x01), std::uint16_t(100)));
    EXPECT_EQ(events[1].first, 0x02);
    EXPECT_EQ(events[2].first, 0x04);
    EXPECT_EQ(events[3].first, 0x08);
    EXPECT_EQ(events[4].first, 0x10);
    // The handler kept only x, so y is read from the driver's position.
    r.a.x(3);
    int86(0x33, r);
    EXPECT_EQ(r.d.x(), 40);
}

TEST_F(ScriptTest, SnapshotsAndQuit) {
    load_script_text("snap first.png\nwait 100\nquit\n");
    // Enough for the snapshot, due at once, but short of the quit at 100 ms.
    run_for(10 * ns_per_ms);
    EXPECT_TRUE(fs::exists(dir / "first.png"));
    EXPECT_GT(fs::file_size(dir / "first.png"), 100u);
    try {
        // The quit's exception is thrown in a clock event and comes out of the call that runs the
        // clock.
        run_for(ns_per_s);
        ADD_FAILURE() << "quit did not end the program";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
}

// A snapshot that cannot be written ends the run with its own status, and
// nothing half written is left where it was asked for.
TEST_F(ScriptTest, AnUnwritableSnapshotEndsTheRun) {
    // The directory is never made, so the write must fail. The profile is read when the snapshot
    // is taken, so changing it after the boot works.
    machine().profile.snap_dir = (dir / "not-there").string();
    load_script_text("snap first.png\nwait 100\nquit\n");
    ::testing::internal::CaptureStderr();
    try {
        run_for(ns_per_s);
        ADD_FAILURE() << "the run went on";
    } catch (const ProgramExit& e) {
        // The status tells this end from the script's own quit, which would give 0 at 100 ms.
        EXPECT_EQ(e.code, snapshot_failed_status);
    }
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("pc: cannot write the snapshot " + (dir / "not-there/first.png").string()), std::string::npos)
        << said;
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ScriptTest, TerminalBytesBecomeKeys) {
    terminal_send_bytes("aB\r\x1b[A\x1bOP\x1b[3~\x1b[24~\x03\x7f");
    run_for(ns_per_s);
    // In order: a, B, Enter, up, F1, Del, F12, Ctrl+C and Backspace.
    EXPECT_EQ(bios_keys(), (std::vector<std::uint16_t>{0x1E61, 0x3042, 0x1C0D, 0x48E0, 0x3B00, 0x53E0, 0x8600,
                                                       0x2E03, 0x0E08}));
}

// A sequence's number is the key's: a long one (which no key has) types
// nothing, and never wraps round to a key nobody pressed.
TEST_F(ScriptTest, TerminalSequenceNumbersAreBounded) {
    // The x after a bad sequence shows that the whole sequence was swallowed and that typing goes
    // on after it.
    struct Case {
        const char* bytes;
        std::vector<std::uint16_t> keys;
    };
    const Case cases[] = {
        {"\x1b[99999999999~x", {0x2D78}},
        {"\x1b[4294967299~x", {0x2D78}},     // 2^32 + 3 would wrap to Del
        {"\x1b[0000000000003~", {0x53E0}},   // leading zeros: still Del
        {"\x1b[11;99999999999~", {0x3B00}},  // a long modifier is skipped
        {"\x1b[1000~\x1b[24~", {0x8600}},
    };
    for (const Case& t : cases) {
        // Skips the escape byte, to keep it out of the test's output.
        SCOPED_TRACE(t.bytes + 1);
        terminal_send_bytes(t.bytes);
        run_for(ns_per_s);
        EXPECT_EQ(bios_keys(), t.keys);
    }
}

// A small program: it prints, draws a pixel for each key until Esc, and the
// script snaps the screen. Two runs of the same script give the same output.
struct RunOutput {
    std::string console;
    std::vector<std::uint32_t> frame;
    std::string png;
    // Machine time at the exit, so two equal runs must agree on it to the nanosecond.
    Time end;
};

// Boots and shuts down a machine of its own, so none may be running when it is called.
RunOutput run_headless(const fs::path& dir, const std::string& script) {
    fs::path script_file = dir / "input.txt";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // host starts.
    std::ofstream(script_file) << script;
    Profile p;
    p.time_limit_s = 100;
    p.script = script_file.string();
    p.snap_dir = dir.string();
    Machine& m = boot(p);
    start_host(m);
    RunOutput out;
    // Refers to the local result, so the machine has to be shut down before this function returns.
    m.console_out = [&out](std::string_view t) { out.console += t; };
    try {
        console_write("drawing\n");
        Regs r;
        r.a.x(0x13);
        int86(0x10, r);
        for (int x = 0;; ++x) {
            // Waits for a key, and machine time passes meanwhile, which lets the script's events
            // come due.
            r.a.h(0x10);
            int86(0x16, r);
            if (r.a.l() == 0x1B) break;
            // Mode 13h has one byte a pixel and 320 a row, so this is row 100, column x, with the
            // character as the colour: 'h' puts 0x68 at 0xA7D00.
            mem_write8(0xA0000 + 100 * 320 + x, static_cast<std::uint8_t>(r.a.l()));
            console_write(std::string(1, char(r.a.l())));
        }
        for (;;) halt();  // until the script quits
    } catch (const ProgramExit&) {
    }
    // Taken after the quit but before the shutdown, while the machine still has its screen.
    out.frame = capture_screen().rgb;
    out.end = now();
    shutdown();
    std::ifstream png(dir / "shot.png", std::ios::binary);
    std::ostringstream bytes;
    bytes << png.rdbuf();
    out.png = bytes.str();
    // Otherwise a second run that wrote no picture would pass with the first one's.
    fs::remove(dir / "shot.png");
    return out;
}

TEST_F(ScriptTest, TwoHeadlessRunsOfOneScriptAgree) {
    // The fixture has already booted a machine, and run_headless needs to boot its own.
    shutdown();
    // The typing runs from 200 to 700 ms, Esc goes down at 700, the snapshot is due at 1000 and
    // the quit at 1100.
    const std::string script = "wait 200\ntype hello\nkey esc\nwait 100\nsnap shot.png\nwait 100\nquit\n";
    RunOutput a = run_headless(dir, script);
    RunOutput b = run_headless(dir, script);
    EXPECT_EQ(a.console, "drawing\nhello");
    EXPECT_EQ(a.console, b.console);
    EXPECT_EQ(a.frame, b.frame);
    // Two missing pictures would compare equal too.
    EXPECT_FALSE(a.png.empty());
    EXPECT_EQ(a.png, b.png);
    EXPECT_EQ(a.end, b.end);
    // Gives TearDown a machine to shut down again.
    boot_with("");
}

}  // namespace
}  // namespace pc
