// The built-in drivers as the game uses them: a file loaded whole, its
// screen selector set, the mode set, and drawing through the entries.
#include <gtest/gtest.h>

#include <cstring>

#include "kits/vdriver/driver_internal.h"
#include "kits/vdriver/vdriver.h"
#include "pc/test_machine.h"
#include "pc/video/vga.h"

namespace vdriver {
namespace {

// Keeps one driver's file image and calls it the way the game does. The machine must be booted
// first, because the constructor asks it for a selector, and the name must be one that
// driver_files are built for: an unknown name gives an empty image with no header to write into.
struct Loaded {
    std::vector<std::uint8_t> image;

    explicit Loaded(const std::string& name) : image(driver_file(name)) {
        // DPMI function 0002h turns the real-mode segment in BX into a selector and returns it in
        // AX. Segment A000h gives one based at A0000h, the VGA aperture, so drawing goes to the
        // screen.
        pc::Regs r;
        r.a.x(0x0002);
        r.b.x(0xA000);
        pc::int86(0x31, r);
        pc::put_le(&image[screen_selector_offset], r.a.x(), 2);
    }
    // The offset is the word at +2 of a four-byte field: entry_put_image is 4, so its word lies at
    // 1Ah + 16 + 2 = 2Ch.
    std::uint32_t entry(Entry e) const { return pc::get_le16(&image[entries_offset + 4 * std::uint32_t(e) + 2]); }
    // The Call is taken by value, so register changes stay in the copy and the caller sees only
    // EAX.
    std::uint32_t call(Entry e, Call c = Call{}) {
        far_call(image.data(), image.size(), entry(e), c);
        return c.regs.a.e;
    }
    std::uint32_t set_mode() { return call(entry_set_mode); }
    template <class... A>
    std::uint32_t stack_call(Entry e, A... args) {
        // Fills the stack slots in argument order, nine at most, the length of Call::stack.
        // Callers cast coordinates to 32 bits first, so that -2 travels as FFFFFFFEh and is not
        // sign-extended to the width of a pointer slot.
        Call c;
        std::uintptr_t values[] = {std::uintptr_t(args)...};
        for (std::size_t i = 0; i < sizeof...(A); ++i) c.stack[i] = values[i];
        return call(e, c);
    }
    // The pixels come first here, while the get-image entry takes x and y before its buffer.
    void put(const std::uint8_t* pixels, int x, int y, int w, int h, int skip = 0) {
        stack_call(entry_put_image, pixels, std::uint32_t(x), std::uint32_t(y), std::uint32_t(w), std::uint32_t(h),
                   std::uint32_t(skip));
    }
    // Both corners belong to the rectangle: x from 250 to 260 paints 11 columns.
    void rect(int x1, int y1, int x2, int y2, int colour) {
        Call c;
        c.regs.edi = std::uint32_t(x1), c.regs.a.e = std::uint32_t(y1), c.regs.c.e = std::uint32_t(x2);
        c.regs.esi = std::uint32_t(y2), c.regs.b.e = std::uint32_t(colour);
        call(entry_filled_rect, c);
    }
    std::uint8_t bank() const { return image[bank_offset]; }
};

struct DriverTest : ::testing::Test {
    void TearDown() override { pc::shutdown(); }
    static pc::Vga& vga() { return *pc::vga(); }
    // Reads video memory directly, without the bank window, so a pixel drawn through the wrong
    // bank shows up as missing. Mode 13h needs a pitch of 320.
    static std::uint8_t screen(int x, int y, int pitch = 640) { return vga().vram[std::size_t(y) * pitch + x]; }
};

struct Fit {
    const char* driver;
    const char* profile;  // its own hardware
    const char* other;    // hardware that is not its own (every VGA has mode 13h)
};
const Fit fits[] = {
    {"MCGA", "", nullptr},
    {"VESA", "", "video_chip=vesa101"},
    {"VESA480", "video_chip=vesa101", "video_chip=trident"},
    {"VS640480", "", "video_chip=none"},
    {"ATI", "video_chip=ati", ""},
    {"AT640480", "video_chip=ati", "video_chip=s3"},
    {"WD", "video_chip=wd", ""},
    {"WD640480", "video_chip=wd", "video_chip=trident"},
    {"TRIDENT", "video_chip=trident", ""},
    {"TR640480", "video_chip=trident", "video_chip=wd"},
    {"TSENG", "video_chip=et3000", "video_chip=et4000"},
    {"TS640480", "video_chip=et3000", ""},
    {"TSENG4K", "video_chip=et4000", "video_chip=et3000"},
    {"T4640480", "video_chip=et4000", ""},
    {"HEADLAND", "video_chip=headland", ""},
    {"HD640480", "video_chip=headland", "video_chip=s3"},
    {"CIRR542X", "video_chip=cirrus542x", "video_chip=cirrus5410"},
    {"CX640480", "video_chip=cirrus542x", ""},
    {"CIRR5410", "video_chip=cirrus5410", "video_chip=cirrus542x"},
    {"C0640480", "video_chip=cirrus5410", ""},
    {"S3", "video_chip=s3", ""},
    {"S3640480", "video_chip=s3", "video_chip=headland"},
};

// Each driver must set its mode on its own chip and refuse the other one. The size check makes a
// driver added without a row in the table fail here.
TEST_F(DriverTest, EveryDriverSetsItsModeOnItsOwnHardwareOnly) {
    EXPECT_EQ(driver_names().size(), std::size(fits)) << "every built-in driver is in the table";
    for (const Fit& f : fits) {
        SCOPED_TRACE(f.driver);
        pc::test::boot_with(f.profile);
        Loaded d(f.driver);
        EXPECT_TRUE(driver_known(d.image.data(), d.image.size()));
        ASSERT_EQ(d.set_mode(), mode_ok);
        bool mcga = std::string(f.driver) == "MCGA";
        EXPECT_EQ(vga().svga == nullptr, mcga);
        if (!mcga) {
            // The expected height follows from the name: those containing "480" set 480 lines, the
            // remaining SVGA drivers 400.
            EXPECT_EQ(vga().svga->height, std::string(f.driver).find("480") != std::string::npos ? 480 : 400);
        }
        // MCGA has a null here and stops before the second boot. The others load a fresh image
        // after it, since a selector belongs to the machine that gave it out.
        if (!f.other) continue;
        pc::test::boot_with(f.other);
        Loaded other(f.driver);
        EXPECT_EQ(other.set_mode(), mode_missing);
    }
}

// A 640 by 480 screen takes 307,200 bytes, more than the 262,144 of 256 KB, while 640 by 400 takes
// 256,000 and just fits. That is why VESA and TSENG4K succeed with the memory that fails their
// 480-line counterparts.
TEST_F(DriverTest, TooLittleVideoMemoryForTheModeGivesTwo) {
    struct Case {
        const char* driver;
        const char* profile;
        std::uint32_t result;
    } cases[] = {
        {"VS640480", "video_memory_kb=256", mode_no_memory},
        {"VESA480", "video_memory_kb=256", mode_no_memory},  // it takes the 480-line mode
        {"VESA", "video_memory_kb=256", mode_ok},
        {"T4640480", "video_chip=et4000;video_memory_kb=256", mode_no_memory},
        {"TSENG4K", "video_chip=et4000;video_memory_kb=256", mode_ok},
        {"AT640480", "video_chip=ati;video_memory_kb=256", mode_no_memory},
        {"S3640480", "video_chip=s3;video_memory_kb=512", mode_ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        pc::test::boot_with(c.profile);
        Loaded d(c.driver);
        EXPECT_EQ(d.set_mode(), c.result);
        if (c.result == mode_no_memory) {
            EXPECT_TRUE(vga().text_mode()) << "the screen is left readable";
        }
    }
}

TEST_F(DriverTest, DrawingLandsInTheRightBankWithEachDriver) {
    // A row at the bottom (bank 4), a rectangle across the first bank
    // boundary (offset 65536 is row 102, column 256), read back through the
    // get-image entry.
    std::vector<std::uint8_t> row(640);
    // Values run from 1 to 251 and start again, so no pixel equals the cleared background, and a
    // piece of the row shifted by a power of two does not match.
    for (int i = 0; i < 640; ++i) row[std::size_t(i)] = std::uint8_t(1 + i % 251);
    for (const Fit& f : fits) {
        std::string name = f.driver;
        // The 400-line modes have no row 479 to draw on.
        if (name.find("480") == std::string::npos) continue;
        for (const char* granularity : {"", ";vesa_granularity=4"}) {
            SCOPED_TRACE(name + granularity);
            pc::test::boot_with(std::string(f.profile) + granularity);
            Loaded d(name);
            ASSERT_EQ(d.set_mode(), mode_ok);
            EXPECT_EQ(d.bank(), no_bank);
            d.put(row.data(), 0, 479, 640, 1);
            // Row 479 covers offsets 306,560 to 307,199, all within the fifth 64 KB, which is bank
            // 4. The number must be the same with either granularity: the header counts banks in
            // 64 KB steps.
            EXPECT_EQ(d.bank(), 4);
            // Row 102 starts at offset 65,280, so its columns 250 to 255 fall in bank 0 and 256 to
            // 260 in bank 1. The entry has to change banks in the middle of a row.
            d.rect(250, 101, 260, 103, 77);
            for (int x = 0; x < 640; ++x) ASSERT_EQ(screen(x, 479), row[std::size_t(x)]) << x;
            // The area checked is wider than the rectangle by two columns and one row on each
            // side, to catch spilled pixels.
            for (int y = 100; y <= 104; ++y)
                for (int x = 248; x <= 262; ++x)
                    ASSERT_EQ(screen(x, y), y >= 101 && y <= 103 && x >= 250 && x <= 260 ? 77 : 0) << x << "," << y;
            std::uint8_t back[11 * 3] = {};
            d.stack_call(entry_get_image, 250u, 101u, back, 11u, 3u);
            for (std::uint8_t b : back) EXPECT_EQ(b, 77);
            // Bank restore maps the bank it is given and names it.
            Call c;
            c.regs.d.l(2);
            d.call(entry_bank_restore, c);
            EXPECT_EQ(d.bank(), 2);
            // A write through the aperture shows that bank 2 is really mapped and not merely named
            // in the header: byte 10 of the window must be byte 131,082 of video memory.
            pc::mem_write8(0xA0000 + 10, 99);
            EXPECT_EQ(vga().vram[2 * 0x10000 + 10], 99);
        }
    }
}

TEST_F(DriverTest, TheMcgaDriverDrawsFlatOnModeThirteen) {
    pc::test::boot_with("");
    Loaded d("MCGA");
    ASSERT_EQ(d.set_mode(), mode_ok);
    d.rect(10, 20, 12, 21, 5);
    Call c;
    // The last pixel of the mode, at offset 199 * 320 + 319 = 63,999. The whole screen fits in one
    // 64 KB window, so the bank byte stays at FFh.
    c.regs.c.e = 319, c.regs.a.e = 199, c.regs.b.e = 9;
    d.call(entry_pixel, c);
    EXPECT_EQ(screen(10, 20, 320), 5);
    EXPECT_EQ(screen(12, 21, 320), 5);
    EXPECT_EQ(screen(13, 21, 320), 0);
    EXPECT_EQ(screen(319, 199, 320), 9);
    EXPECT_EQ(d.bank(), no_bank) << "nothing banked";
}

TEST_F(DriverTest, MaskedRowsKeepColourZeroAcrossWordsAndABankEdge) {
    pc::test::boot_with("");
    Loaded d("VS640480");
    ASSERT_EQ(d.set_mode(), mode_ok);
    // The picture's set pixels are 10 to 49, so a background of 5 tells a pixel left alone from
    // one drawn, and from a zero wrongly copied.
    d.rect(0, 0, 639, 479, 5);
    // Rows of 37: runs crossing eight-pixel words, a clear word, clear
    // ends, a single pixel, a clear row and a full one. Row 102 crosses
    // offset 10000h, where the second bank begins, at x = 256.
    const int w = 37, h = 4, x0 = 240, y0 = 101;
    std::vector<std::uint8_t> picture(std::size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Row 0 keeps runs at columns 3 to 7, 16 to 29 and 31 to 33. Row 1 keeps single pixels
            // at 4, 13, 22 and 31; it lies on screen row 102, where column 16 is x = 256, so two
            // of them fall on each side of the bank edge.
            bool clear = (y == 0 && (x < 3 || (x >= 8 && x < 16) || x == 30 || x > 33)) ||
                         (y == 1 && x % 9 != 4) || y == 2;
            picture[std::size_t(y * w + x)] = clear ? 0 : std::uint8_t(10 + x + y);
        }
    d.stack_call(entry_put_masked, picture.data(), std::uint32_t(x0), std::uint32_t(y0), std::uint32_t(w),
                 std::uint32_t(h), 0u);
    for (int y = y0 - 1; y <= y0 + h; ++y)
        for (int x = x0 - 2; x < x0 + w + 2; ++x) {
            bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
            std::uint8_t p = inside ? picture[std::size_t((y - y0) * w + x - x0)] : 0;
            ASSERT_EQ(screen(x, y), p ? p : 5) << x << "," << y;
        }
}

// Points a driver whose mode is already set at an ordinary buffer by rewriting its header. The
// selector number is arbitrary, but the header and each Call must carry the same one, or the
// driver would not take the buffer as its target.
struct MemoryTest : DriverTest {
    Loaded* d = nullptr;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(8 * 6, 0);
    std::uint16_t spare = 0x1234;

    void SetUp() override {
        pc::test::boot_with("");
        d = new Loaded("VS640480");
        ASSERT_EQ(d->set_mode(), mode_ok);
        // Drawing into a buffer of 8 by 6: selector, no banks, 8 a line.
        pc::put_le(&d->image[screen_selector_offset], spare, 2);
        pc::put_le(&d->image[banked_offset], 0, 2);
        pc::put_le(&d->image[bytes_per_line_offset], 8, 2);
    }
    void TearDown() override {
        delete d;
        DriverTest::TearDown();
    }
    // The buffer's address and size are read again at each call, so a test may replace it with a
    // larger one.
    std::uint32_t call(Entry e, Call c) {
        c.memory_selector = spare;
        c.memory = buffer.data();
        c.memory_limit = std::uint32_t(buffer.size());
        return d->call(e, c);
    }
    // Loaded's own version would make the call without the memory fields, so this one goes through
    // the call above.
    template <class... A>
    std::uint32_t stack_call(Entry e, A... args) {
        Call c;
        std::uintptr_t values[] = {std::uintptr_t(args)...};
        for (std::size_t i = 0; i < sizeof...(A); ++i) c.stack[i] = values[i];
        return call(e, c);
    }
    // Holds only for lines of 8 bytes; a test that changes the pitch indexes the buffer itself.
    std::uint8_t at(int x, int y) const { return buffer[std::size_t(y * 8 + x)]; }
};

TEST_F(MemoryTest, MaskedPutLeavesZeroPixelsAlone) {
    std::fill(buffer.begin(), buffer.end(), 3);
    const std::uint8_t picture[] = {0, 7, 7, 0, 8, 0, 0, 9};
    stack_call(entry_put_masked, picture, 1u, 2u, 4u, 2u, 0u);
    const char* want[] = {"33333333", "33333333", "33773333", "38339333"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(at(x, y), want[y][x] - '0') << x << "," << y;
}

// Both shapes are taller than the buffer's 6 lines, 20 rows and 101 rows. The rows that fit must
// still be drawn in full, so the rectangle's colour replaces the image everywhere.
TEST_F(MemoryTest, NothingIsWrittenPastTheBuffer) {
    std::vector<std::uint8_t> big(8 * 20, 6);
    stack_call(entry_put_image, big.data(), 0u, 0u, 8u, 20u, 0u);
    Call c;
    c.regs.edi = 0, c.regs.a.e = 0, c.regs.c.e = 7, c.regs.esi = 100, c.regs.b.e = 1;
    call(entry_filled_rect, c);
    for (std::uint8_t b : buffer) EXPECT_EQ(b, 1);
    EXPECT_EQ(vga().vram[0], 0) << "nor on the screen";
}

TEST_F(MemoryTest, PatternedLinesTakeTheirColoursFromThePhaseDownwards) {
    const std::uint8_t pattern[] = {10, 11, 12};
    struct Case {
        int x1, y1, x2, y2, phase;
        const char* row;  // colours along y = 1 from x = 0
        int after;
    } cases[] = {
        {0, 1, 7, 1, 0, "02102102", 1},  // 0, then 2, 1, 0, ...; 8 pixels leave phase 1
        {0, 1, 3, 1, 2, "2102----", 1},
        {7, 1, 0, 1, 0, "20120120", 1},  // drawn from the right
    };
    for (const Case& c : cases) {
        std::fill(buffer.begin(), buffer.end(), 0);
        // The result is the phase for the next pixel, so a following line can carry the pattern
        // on: from phase 0, eight pixels use 0, 2, 1, 0, 2, 1, 0, 2 and leave 1.
        std::uint32_t after = stack_call(entry_pattern_line, std::uint32_t(c.x1), std::uint32_t(c.y1), std::uint32_t(c.x2),
                                         std::uint32_t(c.y2), pattern, std::uint32_t(c.phase), 3u);
        EXPECT_EQ(after, std::uint32_t(c.after)) << c.row;
        for (int x = 0; x < 8; ++x) {
            char w = c.row[x];
            EXPECT_EQ(at(x, 1), w == '-' ? 0 : 10 + (w - '0')) << c.row << " at " << x;
        }
    }
}

// The cuts are inclusive columns and rows of the glyph, not of the screen: right = 2 with bottom =
// 0 leaves three pixels of the top row. The advance stays 5 + 2 = 7 however much is cut.
TEST_F(MemoryTest, GlyphsAreCutByTheirDistancesAndGiveTheirAdvance) {
    // A font of one character 'A', 3 pixels high: a 5-wide bitmap with 2
    // pixels of spacing, every pixel set.
    std::vector<std::uint8_t> font = {'A', 'A', 0, 3, 2, 0, (5 << 3) | 2, 0xF8, 0xF8, 0xF8};
    ASSERT_TRUE(font_valid(font.data(), font.size()));
    struct Case {
        int left, right, top, bottom;
        const char* rows[3];
    } cases[] = {
        {0, 100, 0, 100, {"11111", "11111", "11111"}},
        {2, 100, 1, 100, {"00000", "00111", "00111"}},
        {0, 2, 0, 0, {"11100", "00000", "00000"}},
    };
    for (const Case& c : cases) {
        std::fill(buffer.begin(), buffer.end(), 0);
        std::uint32_t advance = stack_call(entry_glyph, std::uint32_t('A'), 1u, 1u, 1u, font.data(), std::uint32_t(c.left),
                                           std::uint32_t(c.right), std::uint32_t(c.top), std::uint32_t(c.bottom));
        EXPECT_EQ(advance, 7u);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(at(1 + x, 1 + y), c.rows[y][x] - '0') << x << "," << y;
    }
    // A code outside the font's range has no glyph, so its advance is 0.
    EXPECT_EQ(stack_call(entry_glyph, std::uint32_t('B'), 1u, 1u, 1u, font.data(), 0u, 9u, 0u, 9u), 0u);
}

TEST_F(MemoryTest, GlyphPixelsOffTheLineAreNotDrawn) {
    // 'B': 6 wide, rows 101101 and 011110.
    std::vector<std::uint8_t> font = {'B', 'B', 0, 2, 2, 0, (6 << 3), 0xB4, 0x78};
    ASSERT_TRUE(font_valid(font.data(), font.size()));
    struct Case {
        int x, y;
        const char* rows[4];  // y = 0 to 3 of the 8-wide buffer
    } cases[] = {
        {1, 1, {"00000000", "01011010", "00111100", "00000000"}},
        // Columns left of the line's start are not drawn on the line above.
        {-2, 1, {"00000000", "11010000", "11100000", "00000000"}},
        // Nor those past its end on the line below.
        {4, 1, {"00000000", "00001011", "00000111", "00000000"}},
        {1, -1, {"00111100", "00000000", "00000000", "00000000"}},
    };
    for (const Case& c : cases) {
        std::fill(buffer.begin(), buffer.end(), 0);
        EXPECT_EQ(stack_call(entry_glyph, std::uint32_t('B'), std::uint32_t(c.x), std::uint32_t(c.y), 1u, font.data(), 0u,
                             100u, 0u, 100u),
                  6u);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(at(x, y), c.rows[y][x] - '0') << c.x << "," << c.y << ": " << x << "," << y;
    }
}

TEST_F(MemoryTest, GlyphRowsOfAnyBitsAreTheirSetPixels) {
    // A glyph as wide as a bitmap gets (31 pixels, four bytes a row) of
    // random bits, a full row and a clear one, drawn whole, cut and moved,
    // against its pixels one by one.
    constexpr int pitch = 40, lines = 24, height = 20, width = 31;
    // The buffer and the header's line length have to change together, since the driver finds its
    // rows by the latter.
    buffer.assign(std::size_t(pitch * lines), 0);
    pc::put_le(&d->image[bytes_per_line_offset], pitch, 2);
    std::vector<std::uint8_t> font = {'C', 'C', 0, height, 2, 0, (width << 3) | 1};
    // A fixed seed gives the same font on each run. The bytes come from bits 16 to 23, because the
    // low bits of such a generator repeat after a short period.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 4 * height; ++i) {
        seed = seed * 1103515245u + 12345u;
        font.push_back(std::uint8_t(seed >> 16));
    }
    // The bitmap starts at byte 7, after the header, one offset and the width byte. A full row
    // also sets the 32nd bit, which is padding beyond the 31 columns and must not be drawn.
    for (int i = 0; i < 4; ++i) font[7 + i] = 0xFF, font[7 + 4 + i] = 0;
    ASSERT_TRUE(font_valid(font.data(), font.size()));
    struct Case {
        // Among these are a single column, the two columns around a byte boundary, the last column
        // of one row, and a left cut past the glyph's width, which draws nothing yet still returns
        // the advance.
        int x, y, left, right, top, bottom;
    } cases[] = {
        {2, 2, 0, 100, 0, 100}, {2, 2, 3, 17, 2, 9},   {5, 1, 9, 9, 0, 100},  {-4, 3, 0, 100, 0, 100},
        {20, -3, 1, 29, 0, 100}, {0, 0, 30, 100, 5, 5}, {3, 3, 40, 100, 0, 100}, {1, 4, 7, 8, 0, 100},
    };
    for (const Case& c : cases) {
        std::fill(buffer.begin(), buffer.end(), 0);
        EXPECT_EQ(stack_call(entry_glyph, std::uint32_t('C'), std::uint32_t(c.x), std::uint32_t(c.y), 9u, font.data(),
                             std::uint32_t(c.left), std::uint32_t(c.right), std::uint32_t(c.top), std::uint32_t(c.bottom)),
                  std::uint32_t(width + 1));
        for (int py = 0; py < lines; ++py)
            for (int px = 0; px < pitch; ++px) {
                int col = px - c.x, r = py - c.y;
                // The range tests must come before the bitmap lookup, because col and r can be
                // negative or too large to index the font. Column 9 of row 2 is bit 40h of byte 7
                // + 8 + 1 = 16.
                bool drawn = col >= std::max(c.left, 0) && col <= std::min(width - 1, c.right) && r >= std::max(c.top, 0) &&
                             r <= std::min(height - 1, c.bottom) && (font[std::size_t(7 + 4 * r + col / 8)] & (0x80 >> col % 8));
                EXPECT_EQ(buffer[std::size_t(py * pitch + px)], drawn ? 9 : 0)
                    << c.x << "," << c.y << " cut " << c.left << "-" << c.right << ": pixel " << px << "," << py;
            }
    }
}

// Offsets count from byte 4, so 4 and 7 put the records at bytes 8 and 11, and the second ends
// exactly at the 14th byte. With 'Z' as last code the table alone would need 52 bytes; an offset
// of 200 points at byte 204.
TEST(FontCheck, RefusesFontsWhoseTableOrGlyphsRunPastTheEnd) {
    std::vector<std::uint8_t> good = {'A', 'B', 0, 2, 4, 0, 7, 0, (3 << 3), 0xE0, 0xE0, (1 << 3) | 1, 0x80, 0x80};
    EXPECT_TRUE(font_valid(good.data(), good.size()));
    auto cut = good;
    cut.pop_back();
    EXPECT_FALSE(font_valid(cut.data(), cut.size())) << "the last glyph's last row missing";
    auto table = good;
    table[1] = 'Z';
    EXPECT_FALSE(font_valid(table.data(), table.size())) << "offsets past the end";
    auto far = good;
    far[6] = 200;
    EXPECT_FALSE(font_valid(far.data(), far.size()));
    EXPECT_FALSE(font_valid(good.data(), 3));
}

TEST_F(DriverTest, AFileThatIsNoneOfOursOrAnOffsetThatIsNoEntryDoesNothing) {
    pc::test::boot_with("");
    Loaded d("VESA");
    auto foreign = d.image;
    foreign[name_offset] = 'X';
    EXPECT_FALSE(driver_known(foreign.data(), foreign.size()));
    // 20 bytes end before the header does, at 4Ah.
    EXPECT_FALSE(driver_known(d.image.data(), 20));
    auto crossed = d.image;
    // The signature is still good here, so the refusal must come from checking each field against
    // its entry.
    std::swap(crossed[entries_offset + 2], crossed[entries_offset + 6]);  // set mode leads to the line
    EXPECT_FALSE(driver_known(crossed.data(), crossed.size()));
    EXPECT_TRUE(driver_file("CUSTOM").empty());
    Call c;
    c.regs.a.e = 1234;
    // far_call is used directly because it takes the Call by reference, which lets EAX be checked
    // afterwards. 0Ah is the bank byte in the header, not code.
    far_call(d.image.data(), d.image.size(), 0x0A, c);
    far_call(d.image.data(), d.image.size(), 0xFFFF, c);
    // The offset is that of a real set-mode entry, so only the spoiled signature keeps the mode
    // from changing.
    far_call(foreign.data(), foreign.size(), d.entry(entry_set_mode), c);
    EXPECT_EQ(c.regs.a.e, 1234u);
    EXPECT_TRUE(vga().text_mode());
}

}  // namespace
}  // namespace vdriver
