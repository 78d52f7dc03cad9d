#include "pirovane/platform/files.h"

#include <cstring>
#include <string>

#include "pirovane/testing/platform_fixture.h"

namespace pirovane {
namespace {

using testing::PlatformFixture;
using Bytes = std::vector<std::uint8_t>;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct FilesTest : PlatformFixture {
    // path_init cuts this text in place and keeps a pointer into it, so it has to be writable and
    // outlive the call; a local array in start would be gone when the paths are joined.
    char path[200] = {};

    // Starts the program again from another program path and start directory.
    void start(const char* program, const char* start_dir) {
        std::snprintf(path, sizeof path, "%s", program);
        // The start directory is whatever is current when path_init runs, so this must come before
        // it.
        ASSERT_EQ(pc::crt::chdir(start_dir), 0) << start_dir;
        char* argv[] = {path, nullptr};
        path_init(argv);
    }

    static std::string cwd() {
        char buf[144];
        return pc::crt::getcwd(buf, sizeof buf) ? buf : "(none)";
    }
};

TEST_F(FilesTest, JoinsNamesToEitherDirectory) {
    std::filesystem::create_directories(dir / "GAME" / "SUB");
    // C:\GAME\ and 135 letters make 143 characters, the most that fit.
    const std::string fits(135, 'N'), too_long(136, 'N');
    struct Case {
        const char* program;
        const char* start;
        std::string name;
        std::string in_exe;
        std::string in_start;
    } cases[] = {
        {"C:\\GAME\\PIROVANE.EXE", "C:\\", "X.BIN", "C:\\GAME\\X.BIN", "C:\\X.BIN"},  // the root keeps one backslash
        {"C:\\GAME\\PIROVANE.EXE", "C:\\GAME\\SUB", "X.BIN", "C:\\GAME\\X.BIN", "C:\\GAME\\SUB\\X.BIN"},
        {"C:\\PIROVANE.EXE", "C:\\GAME", "X.BIN", "C:\\X.BIN", "C:\\GAME\\X.BIN"},
        {"C:GAME.EXE", "C:\\", "X.BIN", "C:\\X.BIN", "C:\\X.BIN"},  // only the drive is left
        {"C:\\GAME\\PIROVANE.EXE", "C:\\", "\\X.BIN", "\\X.BIN", "\\X.BIN"},
        {"C:\\GAME\\PIROVANE.EXE", "C:\\", "D:X.BIN", "D:X.BIN", "D:X.BIN"},
        {"C:\\GAME\\PIROVANE.EXE", "C:\\GAME\\SUB", fits, "C:\\GAME\\" + fits, ""},
        {"C:\\GAME\\PIROVANE.EXE", "C:\\", too_long, "", "C:\\" + too_long},
    };
    for (const Case& c : cases) {
        start(c.program, c.start);
        EXPECT_EQ(std::string(path_in_exe_dir(c.name.c_str())), c.in_exe) << c.program << " " << c.name.size();
        EXPECT_EQ(std::string(path_in_start_dir(c.name.c_str())), c.in_start) << c.start << " " << c.name.size();
    }
}

TEST_F(FilesTest, ChangesToTheExecutableDirectoryAtStartAndBackOnRequest) {
    EXPECT_EQ(cwd(), "C:\\GAME");
    path_chdir_start();
    EXPECT_EQ(cwd(), "C:\\");
    path_chdir_exe();
    EXPECT_EQ(cwd(), "C:\\GAME");

    // The swap also changes to the new executable directory, here C:\, and the two join functions
    // trade results.
    path_swap_dirs();
    EXPECT_EQ(cwd(), "C:\\");
    EXPECT_STREQ(path_in_exe_dir("A"), "C:\\A");
    EXPECT_STREQ(path_in_start_dir("A"), "C:\\GAME\\A");
    // The start directory is read again from the buffer path_init filled, which still holds C:\.
    path_reset_start_dir();
    EXPECT_STREQ(path_in_start_dir("A"), "C:\\A");
}

TEST_F(FilesTest, AProgramPathWithoutADirectoryEndsTheProgram) {
    // With neither a backslash nor a colon there is nothing to cut at.
    std::snprintf(path, sizeof path, "PIROVANE.EXE");
    char* argv[] = {path, nullptr};
    EXPECT_EQ(exit_status([&] { path_init(argv); }), 1);
    EXPECT_EQ(console, "\a\aERROR: Could not parse out executable directory,\nPIROVANE.EXE\n");
}

TEST_F(FilesTest, EveryHelperLooksInTheExecutableDirectoryFirst) {
    put_file("GAME/BOTH.DAT", text("exe"));
    put_file("BOTH.DAT", text("start"));
    put_file("GAME/EXE.DAT", text("exe"));
    put_file("START.DAT", text("start"));
    // The three adapters turn each kind of helper into a function from a name to the text found,
    // "-" for a failure, so that one table can cover them. The buffers start zeroed and are not
    // filled to the end, which keeps the text terminated.
    auto via_fopen = [](File* f) -> std::string {
        if (!f) return "-";
        char buf[16] = {};
        pc::crt::fread(buf, 1, sizeof buf - 1, f);
        pc::crt::fclose(f);
        return buf;
    };
    auto via_open = [](int h) -> std::string {
        if (h == -1) return "-";
        char buf[16] = {};
        pc::crt::read(h, buf, sizeof buf - 1);
        pc::crt::close(h);
        return buf;
    };
    auto via_read = [](auto read, const char* name) -> std::string {
        char buf[16] = {};
        // Three bytes are asked for, so "exe" comes whole and "start" comes as "sta"; both count
        // as exact reads.
        return read(name, buf, 3) ? buf : "-";
    };
    const char* names[] = {"BOTH.DAT", "EXE.DAT", "START.DAT", "NONE.DAT"};
    // The found column follows the order of names: in both directories, in the executable's alone,
    // in the start directory alone, in neither.
    struct Case {
        const char* helper;
        std::function<std::string(const char*)> open;
        const char* found[4];
    } cases[] = {
        {"file_fopen_either", [&](const char* n) { return via_fopen(file_fopen_either(n, "rb")); },
         {"exe", "exe", "start", "-"}},
        {"file_fopen_start", [&](const char* n) { return via_fopen(file_fopen_start(n, "rb")); },
         {"start", "-", "start", "-"}},
        {"file_open_either", [&](const char* n) { return via_open(file_open_either(n, pc::crt::O_RDONLY, 0)); },
         {"exe", "exe", "start", "-"}},
        {"file_open_start", [&](const char* n) { return via_open(file_open_start(n, pc::crt::O_RDONLY, 0)); },
         {"start", "-", "start", "-"}},
        {"file_read_exact", [&](const char* n) { return via_read(file_read_exact, n); }, {"exe", "exe", "sta", "-"}},
        {"file_read_exact_start", [&](const char* n) { return via_read(file_read_exact_start, n); },
         {"sta", "-", "sta", "-"}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(c.open(names[i]), c.found[i]) << c.helper << " " << names[i];
}

TEST_F(FilesTest, ExactReadsSayWhetherEveryByteCame) {
    put_file("GAME/ABC.DAT", text("ABCDEF"));
    put_file("START.DAT", text("123456"));
    // ABC.DAT and START.DAT hold six bytes each. Four from offset 3 is one more than there are, so
    // the read reports false but leaves DEF in the buffer. The last case finds nothing because
    // ABC.DAT is not in the start directory.
    struct Case {
        bool start_only;
        const char* name;
        std::size_t count;
        long offset;
        bool whole;
        const char* buffer;  // after the read, from "........"
    } cases[] = {
        {false, "ABC.DAT", 6, 0, true, "ABCDEF.."},
        {false, "ABC.DAT", 8, 0, false, "ABCDEF.."},  // short: what came stays
        {false, "ABC.DAT", 3, 3, true, "DEF....."},
        {false, "ABC.DAT", 4, 3, false, "DEF....."},
        {false, "START.DAT", 2, 4, true, "56......"},
        {false, "NONE.DAT", 2, 0, false, "........"},
        {true, "START.DAT", 6, 0, true, "123456.."},
        {true, "START.DAT", 3, 5, false, "6......."},
        {true, "ABC.DAT", 1, 0, false, "........"},
    };
    for (const Case& c : cases) {
        // Eight dots and a terminator. No case asks for more than 8 bytes, so the terminator
        // survives and the dots left over show where the read ended.
        char buf[9] = "........";
        bool whole = c.start_only ? file_read_exact_start_at(c.name, buf, c.count, c.offset)
                                  : file_read_exact_at(c.name, buf, c.count, c.offset);
        EXPECT_EQ(whole, c.whole) << c.name << " " << c.count << " at " << c.offset;
        EXPECT_STREQ(buf, c.buffer) << c.name << " " << c.count << " at " << c.offset;
    }
}

}  // namespace
}  // namespace pirovane
