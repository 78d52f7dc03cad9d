/*
 * Runs the installer inside the emulated machine, with host directories as drives A:, C: and D:,
 * and compares its console text, exit status and the files left behind with what each dialogue
 * should give. A test lays out the disk, may replace a DOS service through before_main, and calls
 * start(), which writes the key script, builds the profile and runs the program. The program
 * function reaches its setup and the console buffer through the_run, which is null between runs.
 * Expected texts are put together from shared pieces that must match the output to the space.
 */
#include "installer/installer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "pc/crt/crt.h"
#include "pc/input/script.h"
#include "pc/machine.h"
#include "pc/run.h"
#include "pc/test_drive.h"
#include "pc/test_screen.h"
#include "sampledata/installer/game_archive_writer.h"

namespace installer {
namespace {

namespace fs = std::filesystem;
namespace ga = game_archive;

TEST(ScanTable, GivesTheParkLayoutsCharacters) {
    struct Case {
        int scan;
        int ch;
    };
    // Mixes codes inside the table's runs with ones in the gaps: 42 and 58 lie between runs and
    // give 0, and 115 is the last index of the 116 entries.
    for (Case c : {Case{1, '\''}, Case{2, '1'}, Case{11, '0'}, Case{14, 8}, Case{15, 9}, Case{21, 'Y'}, Case{28, 13},
                   Case{32, 'D'}, Case{41, '#'}, Case{42, 0}, Case{43, '\\'}, Case{46, 'C'}, Case{49, 'N'},
                   Case{53, '/'}, Case{57, ' '}, Case{58, 0}, Case{74, '-'}, Case{78, '+'}, Case{96, '/'},
                   Case{99, '('}, Case{102, '*'}, Case{113, '.'}, Case{114, 13}, Case{115, 0}}) {
        EXPECT_EQ(scan_table[c.scan], c.ch) << "scan code " << c.scan;
    }
}

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A drive's host directory as a set of paths, names folded to lower case.
std::set<std::string> tree(const fs::path& dir) {
    // Directories are listed as well as files, so an empty wmdemo left by a failed copy shows up
    // in the comparison.
    std::set<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        std::string p = fs::relative(e.path(), dir).string();
        // tolower is undefined for a negative char, hence the cast. Folding lets WMDEMO/PARK on
        // the host match wmdemo/park in the expected sets.
        for (char& c : p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out.insert(p);
    }
    return out;
}

// A file that cannot be opened reads as an empty string, which the case without game.exe relies
// on.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// What a run sees besides its keys; set before pc::run_program, which takes
// a plain function.
struct RunSetup {
    std::function<void()> before_main;  // after boot, before the dialogue
    bool host_console = false;          // the console as a person's run has it
    // Collects the console text in the order it is written; stays empty when host_console is set,
    // since no hook is put in then.
    std::string console;
};
RunSetup* the_run = nullptr;

int installer_under_test(int, char**) {
    if (!the_run->host_console) pc::machine().console_out = [](std::string_view t) { the_run->console += t; };
    // As a person would start it: "A:" at the prompt, then "installer".
    unsigned drives = 0;
    // Drive 1 is A:. This has to come before before_main: the drive_stays case makes function 0Eh
    // do nothing, and the run would then not be moved to A: at all.
    pc::crt::_dos_setdrive(1, &drives);
    if (the_run->before_main) the_run->before_main();
    return installer_main();
}

// Makes a DOS service fail with an error, as a broken drive would.
void fail_dos_function(std::uint8_t function, std::uint16_t error) {
    // The old handler is captured by value, so functions other than the chosen one still reach it
    // after this helper has returned.
    pc::Vector dos = pc::get_vector(0x21);
    pc::set_vector(0x21, [dos, function, error](pc::Regs& r) {
        if (r.a.h() != function) return dos(r);
        // DOS reports failure as the carry flag set with the error code in AX. The old handler is
        // not called, so the service does nothing.
        r.a.x(error);
        r.cf = true;
    });
}

// Puts a key code (scan code << 8 | character) into the BIOS buffer, as
// int 16h function 05h stores a keystroke.
void store_key(std::uint16_t code) {
    pc::Regs r;
    r.a.h(0x05);
    r.c.x(code);
    pc::int86(0x16, r);
}

const std::string intro =
    "\n Kestrune Productions Ltd.\n Wendmoor Demo Disk"
    "\n This install will create a directory called wmdemo \n on the entered drive"
    "\n Do you wish to Install Y/N ?\n";
const std::string drive_prompt = "\n Please enter the DRIVE:[default C:] ?\n";
const std::string copied = "        1 file(s) copied\n";
// Covers the text from the drive answer to the unpack message, shared by the cases in which both
// copies succeed; what follows depends on the unpacker.
std::string installing(char d) {
    std::string s;
    s += " Installing to " + std::string(1, d) + ":\\wmdemo\n";
    s += " Directory " + std::string(1, d) + ":\\wmdemo created\n";
    s += " copying game.exe to  " + std::string(1, d) + ":\\wmdemo \n" + copied;
    s += " copying dos4gw.exe to  " + std::string(1, d) + ":\\wmdemo \n" + copied;
    s += " unpacking  game.exe \n";
    return s;
}
const std::string unpacked = "game.exe: 2 files unpacked\n";
const std::string complete =
    " Installation complete \n Now type tonecfg \n To configure your sound setup \n then type park to run Wendmoor\n";

const std::set<std::string> disk_files{"dos4gw.exe", "game.exe"};
const std::set<std::string> installed{"wmdemo", "wmdemo/data", "wmdemo/data/lang0-0.dat", "wmdemo/dos4gw.exe",
                                      "wmdemo/park"};
// What is left when the run stops after the second copy but before anything is unpacked: the
// archive is still there, and nothing has come out of it.
const std::set<std::string> copied_only{"wmdemo", "wmdemo/dos4gw.exe", "wmdemo/game.exe"};

// The disk (A:), two hard drives (C:, D:) and a run of the installer.
struct InstallerRun : ::testing::Test {
    pc::test::TempDirectory temp{"installer"};
    // Members are initialised in the order they are declared, so temp has to stand before root,
    // and root before the three drives.
    fs::path root = temp.path, disk = root / "disk", c = root / "c", d = root / "d";
    RunSetup run;
    int status = -1;

    void SetUp() override { reset(); }

    // Also called for every case of ScriptedDialogues, which runs many installations in one
    // fixture and needs empty drives, a fresh disk and no leftover before_main each time.
    void reset() {
        temp.clear();
        for (auto& p : {disk, c, d}) fs::create_directories(p);
        // One file sits in a subdirectory, so unpacking has to make the data directory as well.
        write(disk / "game.exe", ga::write_archive({{"park", bytes("the park program")},
                                                     {"data\\lang0-0.dat", bytes("language file")}}));
        write(disk / "dos4gw.exe", bytes("extender"));
        run = RunSetup{};
    }

    void start(const std::string& script) {
        fs::path script_file = root / "keys.txt";
        std::ofstream(script_file) << script;
        pc::Profile p;
        p.script = script_file.string();
        p.time_limit_s = 120;  // a dialogue still waiting for keys ends here
        p.snap_dir = root.string();
        p.drives['A'] = disk.string();
        p.drives['C'] = c.string();
        p.drives['D'] = d.string();
        the_run = &run;
        char name[] = "installer";
        char* argv[] = {name, nullptr};
        status = pc::run_program(p, installer_under_test, 1, argv);
        the_run = nullptr;
    }
};

TEST_F(InstallerRun, ScriptedDialogues) {
    enum class Disk {
        normal,
        installed_before,
        no_game_exe,
        no_dos4gw,
        truncated_archive,
        chdir_fails,
        drive_stays,
        keys_stored,  // "y" and the code 114 Enter, in the BIOS buffer before the dialogue
    };
    struct Case {
        const char* what;
        Disk disk;
        const char* keys;
        std::string console;
        int status;
        std::set<std::string> on_c, on_d;
    };
    const int still_waiting = 124;  // the watchdog's status
    const Case cases[] = {
        {"Y then Enter installs to C:", Disk::normal, "key y\nkey enter\n",
         intro + drive_prompt + installing('C') + unpacked + complete, 0, installed, {}},
        {"Y then D installs to D:", Disk::normal,
         "key y\nkey d\n", intro + drive_prompt + installing('D') + unpacked + complete, 0, {}, installed},
        {"Shift+Y is Y", Disk::normal, "down lshift\nkey y\nup lshift\nkey enter\n",
         intro + drive_prompt + installing('C') + unpacked + complete, 0, installed, {}},
        {"scan code 114 is Enter as well", Disk::keys_stored, "",
         intro + drive_prompt + installing('C') + unpacked + complete, 0, installed, {}},
        {"a digit is an invalid drive", Disk::normal, "key y\nkey 1\n",
         intro + drive_prompt + "Invalid drive quitting...\n", 1, {}, {}},
        {"Esc is an apostrophe, an invalid drive", Disk::normal, "key y\nkey esc\n",
         intro + drive_prompt + "Invalid drive quitting...\n", 1, {}, {}},
        {"an unmapped letter is an invalid drive", Disk::normal, "key y\nkey e\n",
         intro + drive_prompt + "Invalid drive quitting...\n", 1, {}, {}},
        {"keys without a character are passed over at the drive prompt", Disk::normal,
         "key y\nkey f1\nkey lshift\nkey enter\n", intro + drive_prompt + installing('C') + unpacked + complete, 0,
         installed, {}},
        {"N ends at once", Disk::normal, "key n\nkey y\nkey enter\n", intro, 0, {}, {}},
        {"other keys are ignored, Y and N wait", Disk::normal, "key a\nkey enter\nkey esc\nkey 5\n", intro,
         still_waiting, {}, {}},
        {"other keys before Y are ignored", Disk::normal, "key a\nkey enter\nkey y\nkey enter\n",
         intro + drive_prompt + installing('C') + unpacked + complete, 0, installed, {}},
        {"a second run stops and changes nothing", Disk::installed_before, "key y\nkey enter\n",
         intro + drive_prompt + " Installing to C:\\wmdemo\n Cannot create directory C:\\wmdemo\n", 1,
         {"wmdemo", "wmdemo/kept.txt"}, {}},
        {"a disk without game.exe", Disk::no_game_exe, "key y\nkey enter\n",
         intro + drive_prompt + " Installing to C:\\wmdemo\n Directory C:\\wmdemo created\n" +
             " copying game.exe to  C:\\wmdemo \nFile not found - GAME.EXE\n        0 file(s) copied\n" +
             " Cannot copy game.exe to C:\\wmdemo\n",
         1, {"wmdemo"}, {}},
        {"a disk without dos4gw.exe", Disk::no_dos4gw, "key y\nkey enter\n",
         intro + drive_prompt + " Installing to C:\\wmdemo\n Directory C:\\wmdemo created\n" +
             " copying game.exe to  C:\\wmdemo \n" + copied +
             " copying dos4gw.exe to  C:\\wmdemo \nFile not found - DOS4GW.EXE\n        0 file(s) copied\n" +
             " Cannot copy dos4gw.exe to C:\\wmdemo\n",
         1, {"wmdemo", "wmdemo/game.exe"}, {}},
        {"a malformed archive leaves no partial files", Disk::truncated_archive, "key y\nkey enter\n",
         intro + drive_prompt + installing('C') + "game.exe: not a complete archive, nothing unpacked\n" +
             " Cannot unpack game.exe in C:\\wmdemo\n",
         1, copied_only, {}},
        {"a failed directory change deletes nothing", Disk::chdir_fails, "key y\nkey enter\n",
         intro + drive_prompt + installing('C') + " Cannot change to directory C:\\wmdemo\n", 1, copied_only, {}},
        {"a drive change that does not take deletes nothing", Disk::drive_stays, "key y\nkey enter\n",
         intro + drive_prompt + installing('C') + " Cannot change to directory C:\\wmdemo\n", 1, copied_only, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Comes before the switch, as it rewrites the disk and clears the before_main that the
        // switch may set.
        reset();
        // The installer must leave its own disk as it found it, so this set follows the changes
        // the case makes and nothing else.
        std::set<std::string> on_disk = disk_files;
        switch (k.disk) {
        case Disk::normal: break;
        case Disk::installed_before:
            fs::create_directories(c / "WMDEMO");
            write(c / "WMDEMO" / "KEPT.TXT", bytes("kept"));
            break;
        case Disk::no_game_exe:
            fs::remove(disk / "game.exe");
            on_disk.erase("game.exe");
            break;
        case Disk::no_dos4gw:
            fs::remove(disk / "dos4gw.exe");
            on_disk.erase("dos4gw.exe");
            break;
        // One byte short is enough for the unpacker to refuse the whole archive, so no file from
        // it may appear.
        case Disk::truncated_archive: fs::resize_file(disk / "game.exe", fs::file_size(disk / "game.exe") - 1); break;
        // Function 3Bh changes the directory, and error 3 is path not found. The installer must
        // stop before it unpacks or deletes anything.
        case Disk::chdir_fails: run.before_main = [] { fail_dos_function(0x3B, 3); }; break;
        case Disk::keys_stored:
            run.before_main = [] {
                // 0x15 is 21, the scan code of Y, and 0x79 is y; in the next key 0x72 is 114, the
                // second Enter. The dialogue goes by the high byte, so these pass the first prompt
                // and pick C:.
                store_key(0x1579);
                store_key(0x720D);
            };
            break;
        case Disk::drive_stays:
            run.before_main = [] {
                pc::Vector dos = pc::get_vector(0x21);
                pc::set_vector(0x21, [dos](pc::Regs& r) {
                    // Function 0Eh selects the drive. With A: still current, the chdir to
                    // C:\wmdemo succeeds but getcwd answers with A:'s directory, so the paths
                    // differ and the installer stops before the unpack and the delete.
                    if (r.a.h() == 0x0E) return;  // selects nothing
                    dos(r);
                });
            };
            break;
        }
        // Read after the switch has altered the disk, so the check below compares with what the
        // installer was given, truncated or missing included.
        std::string archive = read(disk / "game.exe");

        start(k.keys);
        EXPECT_EQ(run.console, k.console);
        EXPECT_EQ(status, k.status);
        EXPECT_EQ(tree(c), k.on_c);
        EXPECT_EQ(tree(d), k.on_d);
        EXPECT_EQ(tree(disk), on_disk);
        EXPECT_EQ(read(disk / "game.exe"), archive);
    }
}

// What a person sees: the dialogue's text on the screen, each console line
// once, where DOS's teletype put it.
TEST_F(InstallerRun, FirstScreenShowsEachConsoleLineOnce) {
    run.host_console = true;
    // The wait lets the dialogue draw up to its first prompt before the picture is taken; N then
    // ends the run with status 0.
    start("wait 1000\nsnap first.png\nkey n\n");
    EXPECT_EQ(status, 0);
    std::vector<std::string> lines = pc::test::screen_text_lines(pc::test::read_png((root / "first.png").string()));
    ASSERT_EQ(lines.size(), 25u);
    const std::vector<std::string> text{"",
                                        " Kestrune Productions Ltd.",
                                        " Wendmoor Demo Disk",
                                        " This install will create a directory called wmdemo",
                                        " on the entered drive",
                                        " Do you wish to Install Y/N ?"};
    // Rows past the listed text must be blank, which is what catches a line shown twice.
    for (std::size_t row = 0; row < lines.size(); ++row)
        EXPECT_EQ(lines[row], row < text.size() ? text[row] : "") << "row " << row;
}

TEST_F(InstallerRun, InstalledFilesAreTheArchivesBytes) {
    start("key y\nkey enter\n");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read(c / "WMDEMO" / "PARK"), "the park program");
    EXPECT_EQ(read(c / "WMDEMO" / "DATA" / "LANG0-0.DAT"), "language file");
    EXPECT_EQ(read(c / "WMDEMO" / "DOS4GW.EXE"), "extender");
}

TEST_F(InstallerRun, AFailedDeleteIsReported) {
    // Function 41h deletes a file, and error 5 is access denied. By then the unpack is done, so
    // the failure is reported after its message and the exit status is 1.
    run.before_main = [] { fail_dos_function(0x41, 5); };
    start("key y\nkey enter\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(run.console, intro + drive_prompt + installing('C') + unpacked + "Access denied - GAME.EXE\n" +
                               " Cannot delete game.exe in C:\\wmdemo\n");
    EXPECT_EQ(tree(disk), disk_files);
}

// The disk the build wrote: installed, then its park program started on
// the host as a person would start it.
TEST_F(InstallerRun, TheBuiltDiskInstallsAParkThatStarts) {
    // Found from the working directory; without a built disk the test is skipped, not failed.
    const fs::path built = fs::current_path() / "disk";
    if (!fs::exists(built / "game.exe")) GTEST_SKIP() << "no disk in " << built;
    for (const char* f : {"game.exe", "dos4gw.exe"})
        fs::copy_file(built / f, disk / f, fs::copy_options::overwrite_existing);
    start("key y\nkey enter\n");
    ASSERT_EQ(status, 0) << run.console;
    const fs::path dir = c / "WMDEMO";
    ASSERT_TRUE(fs::is_regular_file(dir / "PARK"));
    EXPECT_FALSE(fs::exists(dir / "GAME.EXE"));

    // The host shell can start the file only with the execute bit, which an unpacked DOS file need
    // not have.
    fs::permissions(dir / "PARK", fs::perms::owner_exec, fs::perm_options::add);
    const fs::path out = root / "park.out";
    // Variables the tester may have set are dropped, so they cannot point the park at another
    // drive or script; the headless host and the five-second limit let it run unattended.
    std::string command = "cd '" + dir.string() +
                          "' && env -u PC_DRIVE_C -u PC_SCRIPT -u PC_PROFILE PC_HOST=headless PC_TIME_LIMIT=5 "
                          // what a run cut short by the time limit still holds is no fault here
                          "ASAN_OPTIONS=detect_leaks=0 "
                          "./PARK </dev/null >'" + out.string() + "' 2>&1";
    // system returns a wait status, so a normal exit has to be confirmed before WEXITSTATUS means
    // anything.
    int rc = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    // The stand-in says what it is and ends; the park game runs until the
    // machine's time limit ends it.
    const int watchdog = 124;
    EXPECT_TRUE(WEXITSTATUS(rc) == 0 || WEXITSTATUS(rc) == watchdog) << WEXITSTATUS(rc) << ": " << read(out);
}

}  // namespace
}  // namespace installer
