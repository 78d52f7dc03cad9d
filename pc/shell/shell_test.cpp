// The command interpreter through system(): built-ins with their DOS
// messages, runners that make files runnable, batch files, and commands
// nobody knows.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "pc/crt/crt.h"
#include "pc/input/keyboard.h"
#include "pc/shell/shell.h"
#include "pc/test_drive.h"

namespace pc::shell {
namespace {

// A fixture that collects what the machine writes to its console, so a test can check a command's
// status and its output together.
struct ShellTest : test::FreshDrivesTest {
    std::string console;
    void SetUp() override {
        FreshDrivesTest::SetUp();
        // The sink is set on the machine in use, so a test that reboots has to set it again before
        // it reads console.
        machine().console_out = [this](std::string_view s) { console += s; };
    }
    // Clearing first means console holds the output of the last run() alone. Commands started
    // through spawnl do not clear it.
    int run(const char* command) {
        console.clear();
        return crt::system(command);
    }
};

// The rows run in order on the same drives, and later ones build on earlier ones: the first del of
// GAME.EXE succeeds, and the same line again finds nothing and returns 1. Reordering the table
// changes the expected results.
TEST_F(ShellTest, CopyAndDelAsTheInstallerUsesThem) {
    put(c / "game.exe", "archive bytes");
    put(c / "DOS4GW.EXE", "extender");
    ASSERT_EQ(crt::mkdir("D:\\wmdemo"), 0);

    struct Case {
        const char* command;
        int status;
        const char* output;
    };
    // Names come back in capitals in the messages however they were typed, and the names of copied
    // files are listed for the wildcard row but not for a plain name. A trailing newline on the
    // command makes no difference.
    const Case cases[] = {
        {"copy game.exe D:\\wmdemo\n", 0, "        1 file(s) copied\n"},
        {"COPY dos4gw.exe d:\\WMDEMO", 0, "        1 file(s) copied\n"},
        {"copy missing.exe D:\\wmdemo\n", 1, "File not found - MISSING.EXE\n        0 file(s) copied\n"},
        {"copy *.exe d:\\", 0, "DOS4GW.EXE\nGAME.EXE\n        2 file(s) copied\n"},
        {"copy game.exe game.exe", 1, "File cannot be copied onto itself\n        0 file(s) copied\n"},
        {"copy game.exe NOWHERE\\X.EXE", 1, "Invalid directory\n        0 file(s) copied\n"},
        {"copy", 1, "Required parameter missing\n"},
        {"del d:\\wmdemo\\game.exe", 0, ""},
        {"del d:\\wmdemo\\game.exe", 1, "File not found\n"},
        {"del d:*.exe", 0, ""},
        {"gamex", 1, "Bad command or file name\n"},
        {"readme.txt", 1, "Bad command or file name\n"},
        {"", 0, ""},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.command);
        EXPECT_EQ(run(t.command), t.status);
        EXPECT_EQ(console, t.output);
    }
    // The copy in WMDEMO outlives "del d:*.exe", because that pattern covers D:'s current
    // directory, still the root here, and not the directories below it.
    EXPECT_EQ(get(d / "WMDEMO" / "DOS4GW.EXE"), "extender");
    EXPECT_FALSE(std::filesystem::exists(d / "WMDEMO" / "GAME.EXE"));
    EXPECT_FALSE(std::filesystem::exists(d / "GAME.EXE"));
    EXPECT_EQ(get(c / "game.exe"), "archive bytes");  // the source stays as it was
}

TEST_F(ShellTest, RunnersMakeFilesRunnable) {
    put(c / "WMDEMO" / "GAME.EXE", std::string("PK-SELF\x01", 8) + "payload");
    put(c / "OTHER.EXE", "MZ plain program");
    // Both runners below write into this local by reference, so they have to be unregistered
    // before the test returns.
    std::vector<std::string> seen;
    register_runner(
        "self-unpacking archive",
        [](const Program& p) { return p.head.size() >= 7 && std::string(p.head.begin(), p.head.begin() + 7) == "PK-SELF"; },
        [&](const Invocation& inv) {
            seen.push_back(inv.program.path + "|" + inv.arguments);
            return 0;
        });
    // An empty path means that no file was found for the word, so this runner supplies a command
    // that exists on no drive. Its status 5 must come back from system() unchanged.
    register_runner(
        "netbios", [](const Program& p) { return p.path.empty() && crt::getenv("COMSPEC") && p.command == "netbios"; },
        [&](const Invocation&) {
            seen.push_back("netbios");
            return 5;
        });

    ASSERT_EQ(crt::chdir("WMDEMO"), 0);
    EXPECT_EQ(run("game.exe\n"), 0);
    EXPECT_EQ(run("GAME -d x"), 0);  // found without its extension
    EXPECT_EQ(run("netbios"), 5);
    // The file is found, but its head begins with MZ and its path is not empty, so neither matcher
    // claims it. The answer is then the same as for an unknown command.
    EXPECT_EQ(run("..\\OTHER.EXE"), 1);  // a file nobody can run
    EXPECT_EQ(console, "Bad command or file name\n");
    EXPECT_EQ(seen, (std::vector<std::string>{"C:\\WMDEMO\\GAME.EXE|", "C:\\WMDEMO\\GAME.EXE|-d x", "netbios"}));

    // Along PATH from elsewhere, and through spawn.
    ASSERT_EQ(crt::putenv("PATH=C:\\BIN;C:\\WMDEMO"), 0);
    // From the root, "game" is not in the current directory. C:\BIN holds nothing, so the second
    // entry of PATH has to supply it.
    ASSERT_EQ(crt::chdir("\\"), 0);
    EXPECT_EQ(run("game"), 0);
    // spawnl's list starts with the program's own name, which is left out of the arguments; the
    // rest are joined by blanks into "a b".
    EXPECT_EQ(crt::spawnl(crt::P_WAIT, "WMDEMO\\GAME.EXE", "GAME.EXE", "a", "b", nullptr), 0);
    EXPECT_EQ(seen.back(), "C:\\WMDEMO\\GAME.EXE|a b");
    // A missing file gives -1 through spawnl, whereas system() reports an unknown command as
    // status 1.
    EXPECT_EQ(crt::spawnl(crt::P_WAIT, "NOSUCH.EXE", "NOSUCH.EXE", nullptr), -1);

    unregister_runner("self-unpacking archive");
    unregister_runner("netbios");
    EXPECT_EQ(run("WMDEMO\\GAME.EXE"), 1);
}

// What is copied to PRN ends up in PRINTER.OUT on C:, and "> nul" hides copy's own message without
// touching the printed text.
TEST_F(ShellTest, BatchFilesRunTheirLines) {
    put(c / "ORDER.TXT", "Order form\r\n");
    put(c / "PRINTORD.BAT", "@echo off\r\nrem print the order form\r\ncopy order.txt prn > nul\r\necho Printed %1\r\n");
    ASSERT_EQ(crt::spawnl(crt::P_WAIT, "printord.bat", "printord.bat", "form", nullptr), 0);
    EXPECT_NE(console.find("Printed form\n"), std::string::npos);
    EXPECT_EQ(get(c / "PRINTER.OUT"), "Order form\r\n");

    // The blank before the '>' is not part of the text: the file gets "hello" and a CR LF, where
    // the console would get a bare newline.
    EXPECT_EQ(run("echo hello > out.txt"), 0);
    // Error messages follow the redirection too, so the console stays empty while the status is
    // still 1. The plain echo afterwards shows that the redirection lasted for one command.
    EXPECT_EQ(run("type missing.txt >>out.txt"), 1);
    EXPECT_EQ(console, "");
    EXPECT_EQ(get(c / "OUT.TXT"), "hello\r\nFile not found - MISSING.TXT\r\n");
    EXPECT_EQ(run("echo back on the console"), 0);
    EXPECT_EQ(console, "back on the console\n");
}

// How a batch line is read: parameters and variables put in, the command
// word and its arguments split, labels found in any case (the last of two
// alike), echo switched in any case, redirections taken out of the line.
TEST_F(ShellTest, BatchLinesAsTheInterpreterReadsThem) {
    using namespace std::string_literals;
    // The name is set in mixed case and read as %GAMES%, so variables are matched in any case.
    ASSERT_EQ(crt::putenv("Games=C:\\PLAY"), 0);
    struct Case {
        const char* what;
        std::string batch;
        const char* command;
        int status;
        const char* console;
    };
    // In the second row "a/b //c /d/e f,g;h=i" becomes a, f, g, h and i: a slash starts a switch
    // that runs to the next blank and is no parameter, while comma, semicolon and equals sign
    // separate words as blanks do. In the first row %games has no closing percent sign and stays
    // as written, and an unset variable becomes nothing. The NUL row needs the s suffix, since a
    // plain literal would end at the NUL.
    const Case cases[] = {
        {"parameters and variables",
         "@echo off\r\necho %0|%1|%2|%3\r\necho 100%% in %GAMES%\\x and %games\r\necho %nosuch%y and 50% off\r\n",
         "t first /s second", 0, "C:\\T.BAT|first|second|\n100% in C:\\PLAY\\x and %games\ny and 50% off\n"},
        {"arguments and switches apart", "@echo off\r\necho %1|%2|%3|%4|%5|%6\r\n", "t a/b //c /d/e f,g;h=i", 0, "a|f|g|h|i|\n"},
        {"the last label of a name, any case and blanks",
         "@echo off\r\ngoto  Second  \r\n:second\r\necho wrong\r\n  :SECOND  \r\necho right\r\ngoto nowhere\r\necho never\r\n",
         "t", 1, "right\nLabel not found\n"},
        {"a label from a variable", "@echo off\r\ngoto %1\r\n:a\r\necho a\r\n:b\r\necho b\r\n", "t B", 0, "b\n"},
        {"echo switched in any case", "ECHO On\r\nrem x\r\n@ echo OFF\r\nEcho y\r\n@echo on\r\n  rem z  \r\n", "t", 0,
         "C:\\>rem x\ny\nC:\\>rem z\n"},
        {"call of a line", "@echo off\r\ncall\r\nCALL echo called\r\n", "t", 0, "Bad command or file name\ncalled\n"},
        {"redirections taken out", "@echo off\r\necho one>a.txt\r\necho two >>  a.txt \r\ntype a.txt\r\necho three >\r\n", "t", 1,
         "one\ntwo\nSyntax error\n"},
        {"a NUL ends a line", "@echo off\r\necho ab\0cd\r\necho ef\r\n"s, "t", 0, "ab\nef\n"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        put(c / "T.BAT", t.batch);
        EXPECT_EQ(run(t.command), t.status);
        EXPECT_EQ(console, t.console);
    }
}

// A batch file that loops without running anything still spends machine
// time, so the watchdog ends it, and the break keys stop it between lines
// after DOS's question.
TEST_F(ShellTest, LoopingBatchFilesCanBeEnded) {
    put(c / "LOOP.BAT", "@echo off\r\n:a\r\ngoto a\r\n");
    put(c / "OUTER.BAT", "@echo off\r\ncall loop\r\necho after the loop\r\n");
    // Ctrl goes down first and up last, so the C arrives while it is held.
    auto ctrl_c = [] {
        key_event(0x1D, true);
        key_event(0x2E, true);
        key_event(0x2E, false);
        key_event(0x1D, false);
    };
    auto ctrl_break = [] {
        key_event(0x1D, true);
        key_event(0x46, true, true);
        key_event(0x46, false, true);
        key_event(0x1D, false);
    };
    // The inner function keeps its own copy of the code, because it is called later from the
    // machine's clock, after key() has returned.
    auto key = [](std::uint8_t code) {
        return [code] {
            key_event(code, true);
            key_event(code, false);
        };
    };
    struct Case {
        const char* what;
        const char* command;
        std::vector<std::function<void()>> keys;  // 100 ms apart
        const char* console;                      // what the console shows after the question
    };
    // In the third row the keys come at 100 to 500 ms: C is no answer and the question is asked
    // again, N lets the loop go on, and a second break followed by Y ends it. In the last row
    // "after the loop" must not appear.
    const Case cases[] = {
        {"Ctrl+C, then Y", "loop", {ctrl_c, key(0x15)}, "^C\nTerminate batch job (Y/N)? y\n"},
        {"Ctrl+Break, then Y", "loop", {ctrl_break, key(0x15)}, "^C\nTerminate batch job (Y/N)? y\n"},
        {"another key asks again; N goes on",
         "loop",
         {ctrl_c, key(0x2E), key(0x31), ctrl_break, key(0x15)},
         "^C\nTerminate batch job (Y/N)? \nTerminate batch job (Y/N)? n\n^C\nTerminate batch job (Y/N)? y\n"},
        {"Y ends the calling batch file too", "outer", {ctrl_c, key(0x15)}, "^C\nTerminate batch job (Y/N)? y\n"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        reboot(profile());
        machine().console_out = [this](std::string_view s) { console += s; };
        Time at = now();
        // The keys are put on the clock before the command starts, as run() does not return while
        // the batch file loops. Afterwards at is the time of the last key.
        for (const auto& k : t.keys) machine().clock.schedule_at(at += 100 * ns_per_ms, [k](Time) { k(); });
        run(t.command);
        EXPECT_EQ(console, t.console);
        // With two keys at is 200 ms after the start, so the batch file must be over within 1.2 s
        // of machine time.
        EXPECT_LT(now(), at + ns_per_s);
    }

    // Nobody at the keyboard: the watchdog ends it, also from inside a
    // command whose output went to a file, and that output is the
    // console's again afterwards.
    put(c / "QUIET.BAT", "@echo off\r\ncall loop > out.txt\r\n");
    Profile p = profile();
    p.time_limit_s = 2;
    for (const char* command : {"loop", "quiet"}) {
        SCOPED_TRACE(command);
        reboot(p);
        machine().console_out = [this](std::string_view s) { console += s; };
        EXPECT_THROW(run(command), WatchdogExpired);
        // The clock has already reached its limit, so the limit is lifted before another command
        // is run.
        machine().clock.limit = 0;
        // If the redirection of the interrupted command were still in force, this text would go to
        // OUT.TXT and the console would stay empty.
        run("echo back");
        EXPECT_EQ(console, "back\n");
    }
}

// A command not in the current directory is looked for along PATH, whose
// directories may name the current one in several ways or another drive's.
TEST_F(ShellTest, ProgramsAlongPath) {
    put(c / "ROOT.BAT", "@echo root\r\n");
    put(c / "SUB" / "INSUB.BAT", "@echo in sub\r\n");
    struct Case {
        const char* path;
        std::vector<const char*> setup;  // where the command is typed
        const char* command;
        const char* console;
    };
    // "C:" without a backslash means C:'s current directory, so the third row finds INSUB.BAT in
    // SUB from drive D: and the fourth, with C: at its root, does not. Blanks around an entry,
    // empty entries and a closing backslash do no harm. A command typed with a drive or directory
    // is not looked for along PATH, hence the failure of c:insub.
    const Case cases[] = {
        {"PATH=C:\\", {"c:", "cd \\sub"}, "root", "root\n"},
        {"PATH=c:\\", {"c:", "cd \\", "d:"}, "root", "root\n"},
        {"PATH=C:", {"c:", "cd sub", "d:"}, "insub", "in sub\n"},
        {"PATH=C:", {"c:", "cd \\"}, "insub", "Bad command or file name\n"},
        {"PATH=C:\\;C:\\SUB", {"c:", "cd \\"}, "insub", "in sub\n"},
        {"PATH= c:\\ ;;C:\\SUB\\", {"c:", "cd \\"}, "INSUB.BAT", "in sub\n"},
        {"PATH=C:\\SUB", {"c:", "cd \\"}, "sub\\insub", "in sub\n"},
        {"PATH=C:\\SUB", {"c:", "cd \\"}, "c:insub", "Bad command or file name\n"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(t.path) + " " + t.command);
        ASSERT_EQ(crt::putenv(t.path), 0);
        // Current directories carry over from one row to the next, so the rows set up their own
        // and a failed step stops the test.
        for (const char* step : t.setup) ASSERT_EQ(run(step), 0) << step;
        run(t.command);
        EXPECT_EQ(console, t.console);
    }
}

// The steps depend on each other: "cd.." leaves NEW so that rd can remove it, and the failed "cd
// nowhere" in between must leave the current directory as it was.
TEST_F(ShellTest, DirectoriesAndDrives) {
    EXPECT_EQ(run("md d:\\new"), 0);
    EXPECT_EQ(run("md d:\\new"), 1);
    EXPECT_EQ(console, "Unable to create directory\n");
    EXPECT_EQ(run("d:"), 0);
    EXPECT_EQ(run("cd new"), 0);
    EXPECT_EQ(run("cd"), 0);
    EXPECT_EQ(console, "D:\\NEW\n");
    EXPECT_EQ(run("cd.."), 0);
    EXPECT_EQ(run("cd nowhere"), 1);
    EXPECT_EQ(console, "Invalid directory\n");
    EXPECT_EQ(run("rd new"), 0);
    EXPECT_EQ(run("q:"), 1);
    EXPECT_EQ(console, "Invalid drive\n");

    // Without COMSPEC there is no interpreter to start: a command returns -1, and the null query
    // returns 0, which in C means that none is available.
    ASSERT_EQ(crt::putenv("COMSPEC="), 0);
    EXPECT_EQ(crt::system("cd"), -1);
    EXPECT_EQ(crt::system(nullptr), 0);
}

}  // namespace
}  // namespace pc::shell
