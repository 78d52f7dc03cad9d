// Files through the run-time: handle and stream calls meet the same bytes,
// text mode translates line ends both ways, binary mode does not.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/crt/crt.h"
#include "pc/crt/runtime.h"
#include "pc/dos/services.h"
#include "pc/test_drive.h"

namespace pc::crt {
namespace {

struct FilesTest : test::FreshDrivesTest {};

// The run-time's find_t and DOS's search area are two views of one 43-byte
// layout: both cover it, and what was found lies at the same places in each.
TEST(FindArea, TheRunTimeAndDosSeeOneLayout) {
    std::string why;
    EXPECT_TRUE(record_layout_check(find_codec(), &why)) << why;
    EXPECT_TRUE(record_layout_check(dos::find_area_codec(), &why)) << why;
    EXPECT_EQ(find_codec().size, dos::find_area_codec().size);
    const std::pair<const char*, const char*> same[] = {
        {"attrib", "attrib"}, {"wr_time", "time"}, {"wr_date", "date"}, {"size", "size"}, {"name", "name"}};
    for (const auto& [mine, dos] : same)
        EXPECT_EQ(record_field_offset(find_codec(), mine), record_field_offset(dos::find_area_codec(), dos)) << mine;
}

TEST_F(FilesTest, TextAndBinaryModesOnHandlesAndStreams) {
    struct Case {
        const char* name;
        int open_mode;           // for the handle write
        const char* write_text;  // what the program writes
        const char* on_disk;     // what the host file holds
    };
    const Case cases[] = {
        {"TEXT.TXT", O_TEXT, "one\ntwo\n", "one\r\ntwo\r\n"},
        {"BIN.DAT", O_BINARY, "one\ntwo\n", "one\ntwo\n"},
        {"DEFAULT.TXT", 0, "a\nb", "a\r\nb"},  // text unless told otherwise
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        int h = open(t.name, O_WRONLY | O_CREAT | O_TRUNC | t.open_mode);
        ASSERT_GE(h, 0);
        ASSERT_EQ(write(h, t.write_text, static_cast<unsigned>(std::strlen(t.write_text))),
                  static_cast<int>(std::strlen(t.write_text)));
        ASSERT_EQ(close(h), 0);
        EXPECT_EQ(get(c / t.name), t.on_disk);

        // Read back as text through a stream, and as bytes through a handle.
        FILE* f = fopen(t.name, "r");
        ASSERT_NE(f, nullptr);
        char line[64];
        std::string text;
        while (fgets(line, sizeof line, f)) text += line;
        EXPECT_TRUE(feof(f));
        fclose(f);
        std::string expect_text = t.on_disk;
        for (size_t p; (p = expect_text.find("\r\n")) != std::string::npos;) expect_text.erase(p, 1);
        EXPECT_EQ(text, expect_text);

        h = open(t.name, O_RDONLY | O_BINARY);
        char raw[64] = {};
        int n = read(h, raw, sizeof raw);
        EXPECT_EQ(std::string(raw, n > 0 ? static_cast<size_t>(n) : 0), t.on_disk);
        EXPECT_EQ(eof(h), 1);
        close(h);
    }
    // Line ends at both ends and side by side, in a short text and in one
    // longer than a report line.
    for (std::size_t run : {std::size_t(2), std::size_t(300)}) {
        const std::string x(run, 'x'), y(run, 'y');
        const std::string text = "\n" + x + "\n\n" + y + "\n";
        const int h = open("LINES.TXT", O_WRONLY | O_CREAT | O_TRUNC | O_TEXT);
        ASSERT_GE(h, 0);
        EXPECT_EQ(write(h, text.data(), static_cast<unsigned>(text.size())), static_cast<int>(text.size()));
        ASSERT_EQ(close(h), 0);
        EXPECT_EQ(get(c / "LINES.TXT"), "\r\n" + x + "\r\n\r\n" + y + "\r\n");
    }
}

TEST_F(FilesTest, TextReadingEdgeCases) {
    put(c / "EDGES.TXT", std::string("a\rb\r\n\r\nc\r\nlast\x1Atrailing"));
    // Handle reads in small pieces still join CR LF split across reads.
    int h = open("EDGES.TXT", O_RDONLY | O_TEXT);
    ASSERT_GE(h, 0);
    std::string got;
    char buf[3];
    for (int n; (n = read(h, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    EXPECT_EQ(got, "a\rb\n\nc\nlast");
    close(h);

    FILE* f = fopen("EDGES.TXT", "rt");
    ASSERT_NE(f, nullptr);
    std::string s;
    for (int ch; (ch = fgetc(f)) != -1;) s += static_cast<char>(ch);
    EXPECT_EQ(s, "a\rb\n\nc\nlast");
    // Positions are true file positions even in text mode.
    ASSERT_EQ(fseek(f, 5, 0), 0);
    EXPECT_EQ(fgetc(f), '\n');
    EXPECT_EQ(ftell(f), 7);
    fclose(f);
}

// fgets in text and binary mode, with a CR LF that the stream's buffer
// splits, a lone CR, Ctrl-Z, and lines longer than the caller's buffer:
// the pieces end at each LF or when the buffer is full, and join up to what
// getc reads.
TEST_F(FilesTest, LinesThroughFgets) {
    const std::string bytes = std::string(4095, 'x') + "\r\ny\rz\r\n\r\nend\x1Atail";
    put(c / "LINES.TXT", bytes);
    struct Case {
        const char* mode;
        std::string read;  // what the lines join up to
    };
    const Case cases[] = {
        {"r", std::string(4095, 'x') + "\ny\rz\n\nend"},
        {"rb", bytes},
    };
    for (const Case& t : cases) {
        for (int size : {2, 3, 7, 256, 5000}) {
            SCOPED_TRACE(std::string(t.mode) + " " + std::to_string(size));
            FILE* f = fopen("LINES.TXT", t.mode);
            ASSERT_NE(f, nullptr);
            std::string joined;
            std::vector<char> line(static_cast<size_t>(size));
            while (fgets(line.data(), size, f)) {
                std::string piece = line.data();
                ASSERT_FALSE(piece.empty());
                ASSERT_LE(piece.size(), static_cast<size_t>(size - 1));
                // Only the last byte of a piece can be a LF; a piece ends
                // short only there, or at the end of the file.
                EXPECT_EQ(piece.find('\n'), piece.back() == '\n' ? piece.size() - 1 : std::string::npos);
                joined += piece;
                if (piece.back() != '\n' && piece.size() < static_cast<size_t>(size - 1)) {
                    EXPECT_TRUE(feof(f));
                }
            }
            EXPECT_EQ(joined, t.read);
            EXPECT_TRUE(feof(f));
            fclose(f);
        }
    }
}

TEST_F(FilesTest, StreamsMixReadsWritesAndSeeks) {
    FILE* f = fopen("MIX.DAT", "w+b");
    ASSERT_NE(f, nullptr);
    std::string big(10000, 'x');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(fwrite(big.data(), 1, big.size(), f), big.size());
    EXPECT_EQ(ftell(f), 10000);
    ASSERT_EQ(fseek(f, 100, 0), 0);
    EXPECT_EQ(fgetc(f), 'a' + 100 % 26);
    ASSERT_EQ(fputc('#', f), '#');  // after a read, a write goes where the read stopped
    EXPECT_EQ(ftell(f), 102);
    rewind(f);
    std::string back(10000, '\0');
    ASSERT_EQ(fread(back.data(), 1, back.size(), f), back.size());
    big[101] = '#';
    EXPECT_EQ(back, big);
    EXPECT_EQ(fread(back.data(), 1, 1, f), 0u);
    EXPECT_TRUE(feof(f));
    ASSERT_EQ(fclose(f), 0);
    EXPECT_EQ(get(c / "MIX.DAT"), big);

    // Append always writes at the end.
    FILE* a = fopen("MIX.DAT", "ab");
    fseek(a, 0, 0);
    fputs("END", a);
    fclose(a);
    EXPECT_EQ(get(c / "MIX.DAT").substr(10000), "END");

    // Read-only streams refuse writes; missing files are not found.
    FILE* r = fopen("MIX.DAT", "rb");
    EXPECT_EQ(fputc('x', r), -1);
    EXPECT_TRUE(ferror(r));
    fclose(r);
    EXPECT_EQ(fopen("NOSUCH.DAT", "rb"), nullptr);
    EXPECT_EQ(errno_value, enoent);
}

// A handle's place in its file: seeks from each origin, reads and writes
// that move it, a file changed by the host while open, and handles that
// share one place after a duplication.
TEST_F(FilesTest, HandlePositionsFollowSeeksReadsWritesAndCopies) {
    put(c / "POS.DAT", std::string("0123456789"));
    int h = open("POS.DAT", O_RDWR | O_BINARY);
    ASSERT_GE(h, 0);
    char buf[16] = {};
    struct Seek {
        long offset;
        int whence;
        long place;  // -1: refused
        const char* next;  // the byte read there, nothing at the end
    };
    const Seek seeks[] = {
        {3, 0, 3, "3"}, {2, 1, 6, "6"}, {-1, 2, 9, "9"}, {0, 1, 10, ""},
        {-11, 2, -1, ""},  // before the start: refused, the place stays
        {-4, 1, 6, "6"},  {0, 2, 10, ""},
    };
    for (const Seek& s : seeks) {
        SCOPED_TRACE(std::to_string(s.offset) + " from " + std::to_string(s.whence));
        EXPECT_EQ(lseek(h, s.offset, s.whence), s.place);
        EXPECT_EQ(read(h, buf, 1), int(std::strlen(s.next)));
        if (*s.next) {
            EXPECT_EQ(buf[0], *s.next);
        }
    }

    // The host grows the file behind DOS's back: the end and the bytes
    // read are the host's.
    put(c / "POS.DAT", std::string("0123456789ABCDEF"));
    EXPECT_EQ(filelength(h), 16);
    ASSERT_EQ(lseek(h, 12, 0), 12);
    ASSERT_EQ(read(h, buf, 8), 4);
    EXPECT_EQ(std::string(buf, 4), "CDEF");

    // Past the end, a write leaves a gap of zeros; a write of nothing cuts
    // the file where the handle stands.
    ASSERT_EQ(lseek(h, 18, 0), 18);
    ASSERT_EQ(write(h, "Z", 1), 1);
    EXPECT_EQ(tell(h), 19);
    EXPECT_EQ(get(c / "POS.DAT"), std::string("0123456789ABCDEF\0\0Z", 19));
    ASSERT_EQ(lseek(h, 5, 0), 5);
    ASSERT_EQ(write(h, "", 0), 0);
    EXPECT_EQ(get(c / "POS.DAT"), "01234");
    EXPECT_EQ(tell(h), 5);

    // A copy of the handle, by either call, moves with it and it with the copy.
    ASSERT_EQ(write(h, "56789", 5), 5);
    ASSERT_EQ(lseek(h, 2, 0), 2);
    std::uint16_t copy = 0;
    ASSERT_EQ(dos::handle_duplicate(std::uint16_t(h), copy), dos::ok);
    ASSERT_EQ(dos::handle_force(std::uint16_t(h), 19), dos::ok);
    EXPECT_EQ(tell(copy), 2);
    EXPECT_EQ(tell(19), 2);
    ASSERT_EQ(read(copy, buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "23");
    EXPECT_EQ(tell(h), 4);
    ASSERT_EQ(read(h, buf, 1), 1);
    EXPECT_EQ(buf[0], '4');
    EXPECT_EQ(tell(19), 5);
    ASSERT_EQ(write(19, "x", 1), 1);
    EXPECT_EQ(tell(copy), 6);
    ASSERT_EQ(close(h), 0);
    ASSERT_EQ(close(19), 0);
    ASSERT_EQ(write(copy, "y", 1), 1);
    ASSERT_EQ(close(copy), 0);
    EXPECT_EQ(get(c / "POS.DAT"), "01234xy789");
}

TEST_F(FilesTest, FormattedInputAndOutput) {
    FILE* f = fopen("LEVEL.CFG", "w");
    fprintf(f, "%d %d\n-7 0x1F name:%s\n3.5\n", 12, 345, "Novice");
    fclose(f);
    EXPECT_EQ(get(c / "LEVEL.CFG"), "12 345\r\n-7 0x1F name:Novice\r\n3.5\r\n");
    f = fopen("LEVEL.CFG", "r");
    int a = 0, b = 0, neg = 0;
    unsigned hex = 0;
    char name[16] = {};
    double x = 0;
    EXPECT_EQ(fscanf(f, "%d %d", &a, &b), 2);
    EXPECT_EQ(fscanf(f, "%d %i name:%15s %lf", &neg, &hex, name, &x), 4);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 345);
    EXPECT_EQ(neg, -7);
    EXPECT_EQ(hex, 31u);
    EXPECT_STREQ(name, "Novice");
    EXPECT_DOUBLE_EQ(x, 3.5);
    EXPECT_EQ(fscanf(f, "%d", &a), -1);
    fclose(f);
}

TEST_F(FilesTest, NamesDirectoriesAndAttributes) {
    ASSERT_EQ(mkdir("SAVE"), 0);
    EXPECT_EQ(mkdir("save"), -1);
    EXPECT_EQ(errno_value, eacces);
    ASSERT_EQ(chdir("save"), 0);
    char cwd[80];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "C:\\SAVE");
    FILE* f = fopen("game1.g0", "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_TRUE(std::filesystem::exists(c / "SAVE" / "GAME1.G0"));
    EXPECT_EQ(rename("GAME1.G0", "D:\\GAME1.G0"), -1);
    EXPECT_EQ(errno_value, exdev);
    ASSERT_EQ(rename("GAME1.G0", "..\\OLD.G0"), 0);
    ASSERT_EQ(chdir(".."), 0);
    EXPECT_EQ(rmdir("SAVE"), 0);

    ASSERT_EQ(_dos_setfileattr("OLD.G0", 0x01), 0u);
    EXPECT_EQ(access("OLD.G0", 2), -1);
    EXPECT_EQ(open("OLD.G0", O_WRONLY), -1);
    EXPECT_EQ(remove("OLD.G0"), -1);
    unsigned attrib = 0;
    ASSERT_EQ(_dos_getfileattr("OLD.G0", &attrib), 0u);
    EXPECT_EQ(attrib & 0x01, 0x01u);
    ASSERT_EQ(_dos_setfileattr("OLD.G0", 0x20), 0u);
    EXPECT_EQ(remove("OLD.G0"), 0);
    EXPECT_EQ(_dos_getfileattr("OLD.G0", &attrib), 2u);

    find_t ft;
    put(c / "Merc1.STS", "1");
    put(c / "MERC2.STS", "22");
    ASSERT_EQ(_dos_findfirst("merc*.sts", 0, &ft), 0u);
    EXPECT_STREQ(ft.name, "MERC1.STS");
    ASSERT_EQ(_dos_findnext(&ft), 0u);
    EXPECT_STREQ(ft.name, "MERC2.STS");
    EXPECT_EQ(ft.size, 2u);
    EXPECT_EQ(_dos_findnext(&ft), 0x12u);

    unsigned drive = 0, total = 0;
    _dos_setdrive(4, &total);
    _dos_getdrive(&drive);
    EXPECT_EQ(drive, 4u);
    EXPECT_GE(total, 5u);
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "D:\\");
    diskfree_t df;
    EXPECT_EQ(_dos_getdiskfree(0, &df), 0u);
    EXPECT_EQ(df.bytes_per_sector, 512u);
    EXPECT_NE(_dos_getdiskfree(20, &df), 0u);
}

}  // namespace
}  // namespace pc::crt
