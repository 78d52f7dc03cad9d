/*
 * Tests the archive format, the checker and the complete unpacking run. The format tests compare
 * records and checksums with bytes written out by hand and with zlib. The checker tests build a
 * good image with write_archive, spoil a copy in one way and compare the error text. The run tests
 * place an archive on a scratch C: drive, start it through crt::system, and then compare the exit
 * status, the console text and the resulting directory tree.
 */
#include "pc/shell/archive_runner.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "pc/crt/crt.h"
#include "pc/machine.h"
#include "pc/shell/shell.h"
#include "pc/test_drive.h"
#include "pc/test_record_image.h"
#include "sampledata/installer/game_archive_writer.h"

namespace pc::shell {
namespace {

namespace fs = std::filesystem;
namespace ga = game_archive;

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The order matters, because other tests change entries by index: 0 is a plain file, 1 and 2 lie
// in nested directories, 2 is empty, and 3 is a directory entry. The data adds up to 16 + 13 + 0 +
// 0 + 7 = 36 bytes.
std::vector<ga::File> sample_files() {
    return {{"park", bytes("the park program")},
            {"data\\lang0-0.dat", bytes("language file")},
            {"data\\snd\\snds0-0.dat", bytes("")},
            {"save\\", {}},
            {"readme.txt", bytes("read me")}};
}

// Puts a name into entry `i` of an archive, past the writer's checks.
void set_name(std::vector<std::uint8_t>& image, std::size_t i, const std::string& name) {
    // The entry's checksum covers the file's data and not its name, so it stays valid and the name
    // alone decides the outcome.
    std::uint8_t* at = image.data() + ga::header_size + i * ga::entry_size;
    ga::Entry e;
    record_read(ga::entry_codec(), e, at);
    ga::set_field_name(e, name);
    record_write(ga::entry_codec(), e, at);
}

TEST(GameArchiveFormat, TablesCoverTheirRecords) {
    std::string why;
    EXPECT_TRUE(record_layout_check(ga::header_codec(), &why)) << why;
    EXPECT_TRUE(record_layout_check(ga::entry_codec(), &why)) << why;
}

TEST(GameArchiveFormat, HeaderAndEntryHaveTheirByteImage) {
    auto image = ga::write_archive({{"park", bytes("123456789")}});
    ASSERT_EQ(image.size(), ga::header_size + ga::entry_size + 9);
    // Six signature bytes, then little-endian numbers: version 1 in two bytes, file count 1 in
    // four and data size 9 in four, 16 bytes in all.
    const std::uint8_t header[] = {'K', 'P', 'S', 'F', 'X', 0x1A, 1, 0, 1, 0, 0, 0, 9, 0, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(header), std::end(header), image.begin()));
    const std::uint8_t* entry = image.data() + ga::header_size;
    // The explicit length of 5 brings the terminating zero into the comparison.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry), 5), std::string("park\0", 5));
    // The last byte of the 64-byte name field; the size follows directly at offset 64.
    EXPECT_EQ(entry[63], 0);
    // Size 9, then the check value of the common CRC-32 for "123456789".
    const std::uint8_t tail[] = {9, 0, 0, 0, 0x26, 0x39, 0xF4, 0xCB};
    EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), entry + 64));
}

// The checksum against zlib's reading of the same CRC, for every length
// around the eight-byte steps, from every alignment, and for a program's size.
TEST(GameArchiveFormat, ChecksumIsTheCommonCrc32) {
    std::vector<std::uint8_t> data(1 << 20);
    std::uint32_t x = 0x12345678;
    // A simple generator with a fixed start value gives the same bytes on each run, so a failure
    // can be repeated.
    for (auto& b : data) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    // Eight starting offsets with 40 lengths each make 320 comparisons, which include the empty
    // range and lengths that leave a rest of 0 to 7 bytes.
    for (std::size_t start = 0; start < 8; ++start)
        for (std::size_t n = 0; n < 40; ++n)
            EXPECT_EQ(ga::crc32(data.data() + start, n),
                      ::crc32(0, data.data() + start, static_cast<uInt>(n))) << start << " + " << n;
    EXPECT_EQ(ga::crc32(data.data(), data.size()), ::crc32(0, data.data(), static_cast<uInt>(data.size())));
}

TEST(GameArchiveFormat, TablesReadAndWriteTheLayoutTheFormatDescribes) {
    pc::testing::ByteImage h;
    // The numeric bytes run from 01 to 0A without repeating, so a swapped byte order or two
    // exchanged fields would show up.
    h.text("KPSFX\x1A", 6).u16(0x0102).u32(0x03040506).u32(0x0708090A);
    ga::Header header;
    std::memcpy(header.signature, "KPSFX\x1A", 6);
    header.version = 0x0102;
    header.file_count = 0x03040506;
    header.data_size = 0x0708090A;
    EXPECT_TRUE(pc::testing::record_image_matches(ga::header_codec(), h.bytes, header));

    pc::testing::ByteImage e;
    e.text("DATA\\PARK.DAT", ga::name_width).u32(0x11223344).u32(0x55667788);
    ga::Entry entry;
    std::memcpy(entry.name, "DATA\\PARK.DAT", 13);
    entry.size = 0x11223344;
    entry.crc = 0x55667788;
    EXPECT_TRUE(pc::testing::record_image_matches(ga::entry_codec(), e.bytes, entry));
}

TEST(GameArchiveFormat, WriterRefusesWhatAnUnpackerWould) {
    // Each name breaks one rule: parent directory, drive, root, forward slash, device name, more
    // than eight letters, more than three in the extension, and no name.
    for (const char* name : {"..\\park", "c:park", "\\park", "data/park", "nul", "toolongname", "park.abcd", ""}) {
        EXPECT_THROW(ga::write_archive({{name, {}}}), std::invalid_argument) << name;
    }
    // The three cases are a name repeated in another case, a file and a directory sharing a name,
    // and a directory entry that carries data.
    EXPECT_THROW(ga::write_archive({{"park", {}}, {"PARK", {}}}), std::invalid_argument);
    EXPECT_THROW(ga::write_archive({{"park", {}}, {"PARK\\", {}}}), std::invalid_argument);
    EXPECT_THROW(ga::write_archive({{"save\\", bytes("x")}}), std::invalid_argument);
}

TEST(GameArchiveCheck, TakesAWholeArchive) {
    auto files = sample_files();
    auto image = ga::write_archive(files);
    std::vector<ArchiveItem> items;
    std::string error;
    ASSERT_TRUE(check_game_archive(image, items, error)) << error;
    ASSERT_EQ(items.size(), files.size());
    // Items must come back in the order written, and offset and size must cut exactly the original
    // bytes out of the image.
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(items[i].name, files[i].name);
        EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + static_cast<long>(items[i].offset),
                                            image.begin() + static_cast<long>(items[i].offset + items[i].size)),
                  files[i].bytes);
    }
    EXPECT_EQ(items[2].parts, (std::vector<std::string>{"data", "snd", "snds0-0.dat"}));
    EXPECT_FALSE(items[2].is_dir);
    // The closing backslash marks a directory and must not leave an empty last part.
    EXPECT_EQ(items[3].parts, std::vector<std::string>{"save"});
    EXPECT_TRUE(items[3].is_dir);
}

TEST(GameArchiveCheck, RefusesTruncatedDamagedAndUnsafeArchives) {
    const auto good = ga::write_archive(sample_files());
    using Mutate = std::function<void(std::vector<std::uint8_t>&)>;
    // One way to spoil the good image and the exact message that must result. The message also
    // shows which check caught it, since the checks run in a fixed order.
    struct Case {
        const char* what;
        Mutate mutate;
        std::string error;
    };
    const std::string truncated = "not a complete archive", damaged = "damaged archive";
    // n is captured by value because the returned function runs after cut has ended; the same
    // holds for named below.
    auto cut = [](std::size_t n) { return [n](std::vector<std::uint8_t>& b) { b.resize(n); }; };
    auto named = [](std::size_t i, std::string name) {
        return [i, name](std::vector<std::uint8_t>& b) { set_name(b, i, name); };
    };
    // Three bytes are too few for the signature, while ten pass it and fail at the header. Setting
    // byte 9, the second byte of the file count, to 0x20 turns 5 into 0x2005 = 8197. That has to
    // be refused as too many before the size test, which would call the image incomplete.
    const Case cases[] = {
        {"three bytes", cut(3), "not a game archive"},
        {"half a header", cut(10), truncated},
        {"half the directory", cut(ga::header_size + ga::entry_size + 20), truncated},
        {"all but the last byte", cut(good.size() - 1), truncated},
        {"a byte too many", [](auto& b) { b.push_back(0); }, damaged},
        {"another version", [](auto& b) { b[6] = 2; }, damaged},
        {"too many files", [](auto& b) { b[9] = 0x20; }, damaged},
        {"a changed data byte", [](auto& b) { b.back() ^= 1; }, damaged},
        {"junk after a name", [](auto& b) { b[ga::header_size + 40] = 'x'; }, damaged},
        {"a name filling its field", named(0, std::string(64, 'A')), damaged},
        {"sizes not adding up",
         [](auto& b) {
             // Both steps are needed: the size in the header and the real size still agree, at 37
             // data bytes, so only the final comparison of the summed entry sizes can notice.
             b[12] += 1;  // data_size one more, and one more byte at the end
             b.push_back(0);
         },
         damaged},
        {"one name twice", named(3, "PARK"), damaged},
        {"a file where a directory is", named(0, "DATA"), damaged},
        {"a file and a directory of one name", named(2, "PARK\\"), damaged},
        {"a directory with bytes", named(0, "park\\"), damaged},
        {"a directory of no name", named(3, "\\"), "unsafe file name \\"},
        {"parent directory", named(0, "..\\park"), "unsafe file name ..\\park"},
        {"parent inside", named(1, "data\\..\\..\\x"), "unsafe file name data\\..\\..\\x"},
        {"a drive", named(0, "c:park"), "unsafe file name c:park"},
        {"the root", named(0, "\\park"), "unsafe file name \\park"},
        {"forward slash", named(0, "data/park"), "unsafe file name data/park"},
        {"a device", named(0, "data\\con.txt"), "unsafe file name data\\con.txt"},
        {"an empty component", named(1, "data\\\\lang0-0.dat"), "unsafe file name data\\\\lang0-0.dat"},
        {"a long name", named(0, "parkprogram"), "unsafe file name parkprogram"},
        {"a long extension", named(0, "park.exec"), "unsafe file name park.exec"},
        {"a blank", named(0, "pa rk"), "unsafe file name pa rk"},
        {"a control character", named(0, "pa\x01rk"), "unsafe file name pa?rk"},
        {"no name", named(0, ""), "unsafe file name "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that the changes do not add up.
        auto image = good;
        c.mutate(image);
        std::vector<ArchiveItem> items;
        std::string error;
        EXPECT_FALSE(check_game_archive(image, items, error));
        EXPECT_EQ(error, c.error);
    }
}

// Unpacking on a machine whose C: is a scratch directory.
struct GameArchiveRun : test::FreshDriveTest {
    // Collects what the machine prints, so that a test can compare the complete output.
    std::string console;

    // Keeps the base fixture's settings apart from the time limit.
    Profile profile() override {
        Profile p = FreshDriveTest::profile();
        p.time_limit_s = 600;
        return p;
    }
    void SetUp() override {
        FreshDriveTest::SetUp();
        machine().console_out = [this](std::string_view t) { console += t; };
    }

    void put(const std::string& host_name, const std::vector<std::uint8_t>& b) const { test::put(c / host_name, b); }
    // Lists directories as well as files, relative to the drive's root. Being a set, it does not
    // depend on the order in which the host returns them.
    std::set<std::string> tree() const {
        std::set<std::string> out;
        for (auto& e : fs::recursive_directory_iterator(c)) out.insert(fs::relative(e.path(), c).string());
        return out;
    }
    std::string read(const std::string& host_name) const { return test::get(c / host_name); }
};

TEST_F(GameArchiveRun, UnpacksEveryFileThroughTheInterpreter) {
    put("GAME.EXE", ga::write_archive(sample_files()));
    EXPECT_EQ(crt::system("game.exe\n"), 0);
    // Five entries but 4 files: "save\" is a directory and is not counted.
    EXPECT_EQ(console, "game.exe: 4 files unpacked\n");
    // The archive stores lower-case names; on the host they appear in upper case.
    EXPECT_EQ(tree(), (std::set<std::string>{"GAME.EXE", "PARK", "DATA", "DATA/LANG0-0.DAT", "DATA/SND",
                                             "DATA/SND/SNDS0-0.DAT", "README.TXT", "SAVE"}));
    EXPECT_EQ(read("PARK"), "the park program");
    EXPECT_EQ(read("DATA/LANG0-0.DAT"), "language file");
    // tree() has already shown that the empty file exists; this shows that nothing was put into
    // it.
    EXPECT_EQ(read("DATA/SND/SNDS0-0.DAT"), "");
}

TEST_F(GameArchiveRun, UnpacksIntoTheCurrentDirectory) {
    fs::create_directories(c / "WMDEMO");
    put("WMDEMO/GAME.EXE", ga::write_archive({{"park", bytes("p")}}));
    // Stored names are relative, so the current directory decides where they land; PARK must
    // appear beside the archive and not in the root.
    ASSERT_EQ(crt::chdir("C:\\WMDEMO"), 0);
    EXPECT_EQ(crt::system("game.exe"), 0);
    EXPECT_EQ(tree(), (std::set<std::string>{"WMDEMO", "WMDEMO/GAME.EXE", "WMDEMO/PARK"}));
}

TEST_F(GameArchiveRun, OtherProgramsAreNotClaimed) {
    put("GAME.EXE", bytes("MZ a program of some other kind"));
    // The first bytes do not match the signature, so the archive runner must leave this program
    // alone: it fails to run and the tree stays as it was.
    EXPECT_NE(crt::system("game.exe"), 0);
    EXPECT_EQ(tree(), std::set<std::string>{"GAME.EXE"});
}

TEST_F(GameArchiveRun, RefusesWithoutWritingAnything) {
    // The archive to run, the files that are in its way, and the message expected.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> archive;
        std::vector<std::string> already;  // host files there before
        std::string message;
    };
    auto good = ga::write_archive(sample_files());
    auto truncated = good;
    truncated.resize(truncated.size() - 3);
    auto unsafe = good;
    // Entry 3 is the empty directory; with its new name it becomes an empty file whose size and
    // checksum still fit, so the name is the only reason to refuse.
    set_name(unsafe, 3, "..\\outside");
    // README.TXT belongs to the last entry, so that case also shows that names are checked before
    // anything is created. The SAVE case shows that a directory entry's own last part is checked
    // as well.
    const Case cases[] = {
        {"truncated", truncated, {}, "game.exe: not a complete archive, nothing unpacked\n"},
        {"unsafe", unsafe, {}, "game.exe: unsafe file name ..\\outside, nothing unpacked\n"},
        {"a file is there", good, {"README.TXT"}, "game.exe: readme.txt already exists, nothing unpacked\n"},
        {"a file where a directory goes", good, {"DATA"}, "game.exe: data already exists, nothing unpacked\n"},
        {"a file where an empty directory goes", good, {"SAVE"}, "game.exe: save already exists, nothing unpacked\n"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        // The cases share one fixture, so the drive and the collected text are reset here for each
        // of them.
        fs::remove_all(c);
        fs::create_directories(c);
        console.clear();
        put("GAME.EXE", t.archive);
        std::set<std::string> before{"GAME.EXE"};
        for (const std::string& f : t.already) {
            put(f, bytes("kept"));
            before.insert(f);
        }
        EXPECT_EQ(crt::system("game.exe"), 1);
        EXPECT_EQ(console, t.message);
        EXPECT_EQ(tree(), before);
        // The files in the way must keep their contents, not just their names.
        for (const std::string& f : t.already) EXPECT_EQ(read(f), "kept");
    }
}

TEST_F(GameArchiveRun, AFailedWriteTakesBackWhatWasMade) {
    put("GAME.EXE", ga::write_archive(sample_files()));
    // The disk fills up at the last file, after every directory was made:
    // DATA\SND\SNDS0-0.DAT is empty, so the third write call is README.TXT's.
    int writes = 0;
    // The previous handler is kept because the replacement passes the other DOS calls on to it.
    Vector dos = get_vector(0x21);
    set_vector(0x21, [dos, &writes](Regs& r) {
        // Function 40h is DOS's write to a handle. Handles 0 to 4 are the standard ones, so
        // console output is not counted; the writes that count are PARK, LANG0-0.DAT and
        // README.TXT.
        if (r.a.h() == 0x40 && r.b.x() > 4 && ++writes == 3) {
            // DOS reports a full disk as a successful call that wrote fewer bytes than asked.
            // write_whole compares the count, 0 against 7, and fails.
            r.a.x(0);  // nothing written: the disk is full
            r.cf = false;
            return;
        }
        dos(r);
    });
    EXPECT_EQ(crt::system("game.exe"), 1);
    EXPECT_EQ(console, "game.exe: cannot write readme.txt, nothing unpacked\n");
    // The files written earlier and the directories DATA, DATA\SND and SAVE must be gone again.
    EXPECT_EQ(tree(), std::set<std::string>{"GAME.EXE"});
}

}  // namespace
}  // namespace pc::shell
