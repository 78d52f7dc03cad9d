#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "pc/test_machine.h"
#include "pc/video/font8x16.h"
#include "pc/video/screen.h"
#include "pc/video/vga.h"
#include "pc/video/video_bios.h"

namespace pc {
namespace {

struct VgaTest : ::testing::Test {
    void SetUp() override { boot_with(""); }
    void TearDown() override { shutdown(); }
    static void boot_with(const std::string& settings) { test::boot_with(settings); }
    static void set_mode(std::uint8_t mode) {
        Regs r;
        r.a.x(mode);
        int86(0x10, r);
    }
    static void reg(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
        outpw(port, static_cast<std::uint16_t>(index | (value << 8)));
    }
    static std::uint8_t reg_get(std::uint16_t port, std::uint8_t index) {
        outp(port, index);
        return inp(static_cast<std::uint16_t>(port + 1));
    }
    static void reg_bits(std::uint16_t port, std::uint8_t index, std::uint8_t clear, std::uint8_t set) {
        reg(port, index, static_cast<std::uint8_t>((reg_get(port, index) & ~clear) | set));
    }

    // The library's chain switch and register sets for its unchained modes.
    static void set_chain_mode(bool unchained) {
        if (unchained) {
            reg_bits(0x3CE, 0x05, 0x10, 0);
            reg_bits(0x3CE, 0x06, 0x02, 0);
            reg_bits(0x3C4, 0x04, 0x08, 0x04);
            reg_bits(0x3D4, 0x14, 0x40, 0);
            reg_bits(0x3D4, 0x17, 0, 0x40);
        } else {
            reg_bits(0x3CE, 0x05, 0, 0x10);
            reg_bits(0x3CE, 0x06, 0, 0x02);
            reg_bits(0x3C4, 0x04, 0x04, 0x08);
            reg_bits(0x3D4, 0x14, 0, 0x40);
            reg_bits(0x3D4, 0x17, 0x40, 0);
        }
        reg(0x3CE, 0x04, 0);
        reg(0x3C4, 0x02, 0x0F);
        reg(0x3CE, 0x05, 0x40);
    }
    struct Change {
        std::uint8_t index, value;
    };
    static void init_vm(std::vector<Change> changes, std::uint8_t misc) {
        static const std::uint8_t base[25] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                              0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x31, 0x9C, 0x8E,
                                              0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};
        set_mode(0x13);
        set_chain_mode(true);
        std::uint8_t crtc[25];
        std::memcpy(crtc, base, 25);
        for (auto c : changes) crtc[c.index] = c.value;
        reg_bits(0x3D4, 0x03, 0, 0x80);
        reg_bits(0x3D4, 0x11, 0x80, 0);
        for (std::uint8_t i = 0; i < 25; ++i) reg(0x3D4, i, crtc[i]);
        outp(0x3C2, misc);
        reg_bits(0x3D4, 0x03, 0, 0x80);
        reg_bits(0x3D4, 0x11, 0x80, 0);
        set_chain_mode(true);
    }
    static void mode_x_240() {
        init_vm({{0x06, 0x0B}, {0x07, 0x3E}, {0x10, 0xEA}, {0x11, 0x8C}, {0x12, 0xDF}, {0x15, 0xE7}, {0x16, 0x04}}, 0xE3);
    }
    static void put_pixel(int line_width, int x, int y, std::uint8_t colour, std::uint32_t page = 0) {
        std::uint32_t a = page + std::uint32_t(y * line_width + x);
        reg(0x3C4, 0x02, static_cast<std::uint8_t>(1 << (a & 3)));
        mem_write8(0xA0000 + (a >> 2), colour);
    }
    static std::uint8_t get_pixel(int line_width, int x, int y, std::uint32_t page = 0) {
        std::uint32_t a = page + std::uint32_t(y * line_width + x);
        reg(0x3CE, 0x04, static_cast<std::uint8_t>(a & 3));
        return mem_read8(0xA0000 + (a >> 2));
    }
    static void set_dac(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        outp(0x3C8, index);
        outp(0x3C9, r);
        outp(0x3C9, g);
        outp(0x3C9, b);
    }
    static std::uint32_t rgb6(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        auto up = [](std::uint32_t c) { return (c << 2) | (c >> 4); };
        return (up(r) << 16) | (up(g) << 8) | up(b);
    }

    // Timer ticks from one retrace start to the next, measured as the frame
    // timer does with channel 0 counting down from 65536.
    static std::uint32_t measure_frame_period() {
        bool flags = save_flags();
        cli();
        std::uint8_t m1 = inp(0x21), m2 = inp(0xA1);
        outp(0x21, 0xFF);
        outp(0xA1, 0xFF);
        auto retrace_start = [] {
            while (inp(0x3DA) & 8) {}
            while (!(inp(0x3DA) & 8)) {}
        };
        retrace_start();
        retrace_start();
        outp(0x43, 0x34);
        outp(0x40, 0);
        outp(0x40, 0);
        for (int i = 0; i < 10; ++i) inp(0x80);
        retrace_start();
        outp(0x43, 0x00);
        std::uint32_t count = inp(0x40);
        count |= std::uint32_t(inp(0x40)) << 8;
        outp(0x21, m1);
        outp(0xA1, m2);
        restore_flags(flags);
        return 0x10000 - count;
    }
    // The frame timer's acceptance of a machine: four stable measurements
    // and a fifth near their average.
    static bool detect_vbl() {
        std::uint32_t m[4];
        for (int i = 0; i < 4; ++i) {
            m[i] = measure_frame_period();
            if (m[i] < 10000 || m[i] > 25000) return false;
            if (i > 0 && std::abs(int(m[i]) - int(m[i - 1])) >= 512) return false;
        }
        std::uint32_t avg = (m[0] + m[1] + m[2] + m[3]) / 4;
        return std::abs(int(measure_frame_period()) - int(avg)) * 4 < 512;
    }
};

TEST_F(VgaTest, DacKeepsSixBitsAndStepsThroughEntries) {
    set_dac(5, 0xFF, 0x40, 0x3F);
    outp(0x3C9, 0x81);  // entry 6 goes on from here
    outp(0x3C9, 0x02);
    outp(0x3C9, 0x03);
    EXPECT_EQ(inp(0x3C8), 7);
    EXPECT_EQ(inp(0x3C7) & 3, 0);  // write mode
    outp(0x3C7, 5);
    EXPECT_EQ(inp(0x3C7) & 3, 3);  // read mode
    std::uint8_t got[6];
    for (auto& g : got) g = inp(0x3C9);
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 6), (std::vector<std::uint8_t>{0x3F, 0x00, 0x3F, 0x01, 0x02, 0x03}));
    // A write is only taken when its third component arrives.
    std::uint8_t before[3] = {vga()->dac[27], vga()->dac[28], vga()->dac[29]};
    outp(0x3C8, 9);
    outp(0x3C9, 0x11);
    outp(0x3C9, 0x12);
    EXPECT_EQ(std::memcmp(&vga()->dac[27], before, 3), 0);
    outp(0x3C9, 0x13);
    EXPECT_EQ(vga()->dac[29], 0x13);
}

TEST_F(VgaTest, RetraceFollowsTheModesRefresh) {
    struct Case {
        const char* name;
        std::function<void()> enter;
        std::uint32_t ticks;  // 1193182 / refresh rate
    };
    std::vector<Case> cases = {
        {"text mode 3", [] { set_mode(3); }, 17024},
        {"mode 13h", [] { set_mode(0x13); }, 17024},
        {"unchained 320x240", [] { mode_x_240(); }, 19906},
        {"unchained 320x400", [] { init_vm({{0x09, 0x40}}, 0x63); }, 17024},
        {"VESA 640x480", [] {
             Regs r;
             r.a.x(0x4F02);
             r.b.x(0x101);
             int86(0x10, r);
         }, 19906},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.enter();
        std::uint32_t period = measure_frame_period();
        EXPECT_NEAR(double(period), double(c.ticks), 8.0);
    }
    // About 70 rising edges of the retrace bit in a second of mode 13h.
    set_mode(0x13);
    Time end = now() + ns_per_s;
    int edges = 0;
    bool was = inp(0x3DA) & 8;
    while (now() < end) {
        bool is = inp(0x3DA) & 8;
        edges += is && !was;
        was = is;
    }
    EXPECT_NEAR(edges, 70, 1);
}

TEST_F(VgaTest, RefreshOverrideAndAnUnstableMachine) {
    boot_with("refresh_hz=50");
    set_mode(0x13);
    EXPECT_NEAR(double(measure_frame_period()), 1193182.0 / 50, 8.0);
    EXPECT_TRUE(detect_vbl());

    boot_with("retrace_jitter_us=1000");
    set_mode(0x13);
    EXPECT_FALSE(detect_vbl());
}

TEST_F(VgaTest, BiosModeSetAndCurrentMode) {
    set_mode(0x13);
    EXPECT_EQ(mem_read8(bda_video_mode), 0x13);
    Regs r;
    r.a.x(0x0F00);
    int86(0x10, r);
    EXPECT_EQ(r.a.l(), 0x13);
    int w, h;
    screen_size(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    set_mode(3);
    r.a.x(0x0F00);
    int86(0x10, r);
    EXPECT_EQ(r.a.l(), 3);
    EXPECT_EQ(r.a.h(), 80);
    // The display combination answer a VGA gives.
    r.a.x(0x1A00);
    int86(0x10, r);
    EXPECT_EQ(r.a.l(), 0x1A);
    EXPECT_EQ(r.b.l(), 0x08);
}

// A text mode set blanks the eight text pages (32 KB) and nothing past
// them, unless asked to keep memory; each mode set loads its palette anew.
TEST_F(VgaTest, ModeSetsBlankTheTextPagesAndLoadThePalette) {
    Vga* v = vga();
    set_mode(0x13);
    const std::array<std::uint8_t, 768> palette_13 = v->dac;
    EXPECT_EQ(v->dac[32 * 3 + 2], 63);  // the first ring starts at full blue
    std::fill(v->vram.begin(), v->vram.begin() + 0x9000, std::uint8_t(0xAB));
    v->dac.fill(1);
    set_mode(0x83);  // text, memory kept
    EXPECT_EQ(v->vram[0], 0xAB);
    EXPECT_EQ(v->vram[0x7FFF], 0xAB);
    set_mode(3);
    for (std::size_t i = 0; i < 0x8000; i += 2) {
        ASSERT_EQ(v->vram[i], 0x20) << i;
        ASSERT_EQ(v->vram[i + 1], 0x07) << i;
    }
    EXPECT_EQ(v->vram[0x8000], 0xAB);
    // The 64 colours of the attribute palette: entry 7 light grey, 38h
    // dark grey, 3Fh white; nothing above them.
    auto entry = [v](int i) { return std::array<int, 3>{v->dac[i * 3], v->dac[i * 3 + 1], v->dac[i * 3 + 2]}; };
    EXPECT_EQ(entry(7), (std::array<int, 3>{42, 42, 42}));
    EXPECT_EQ(entry(0x38), (std::array<int, 3>{21, 21, 21}));
    EXPECT_EQ(entry(0x3F), (std::array<int, 3>{63, 63, 63}));
    EXPECT_EQ(entry(0x40), (std::array<int, 3>{0, 0, 0}));
    v->dac.fill(1);
    set_mode(0x13);
    EXPECT_EQ(v->dac, palette_13);
}

TEST_F(VgaTest, Mode13hSnapshotShowsTheDrawnPixels) {
    set_mode(0x13);
    set_dac(200, 63, 0, 0);
    set_dac(201, 0, 32, 63);
    mem_write8(0xA0000 + 10 * 320 + 20, 200);
    std::vector<std::uint8_t> row(320, 201);
    mem_write(0xA0000 + 199 * 320, row.data(), row.size());
    ScreenImage img = capture_screen();
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 200);
    EXPECT_EQ(img.at(20, 10), rgb6(63, 0, 0));
    EXPECT_EQ(img.at(0, 199), rgb6(0, 32, 63));
    EXPECT_EQ(img.at(319, 199), rgb6(0, 32, 63));
    EXPECT_EQ(img.at(21, 10), rgb6(0, 0, 0));  // entry 0 of the default palette
    EXPECT_EQ(mem_read8(0xA0000 + 10 * 320 + 20), 200);
}

TEST_F(VgaTest, UnchainedPlanesMapMaskAndLatches) {
    mode_x_240();
    int w, h;
    screen_size(w, h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    set_dac(1, 63, 63, 63);
    set_dac(2, 63, 0, 0);
    set_dac(3, 0, 63, 0);
    set_dac(4, 0, 0, 63);

    // One pixel per plane through the map mask, read back through the read map.
    put_pixel(320, 100, 50, 1);
    put_pixel(320, 101, 50, 2);
    put_pixel(320, 102, 50, 3);
    put_pixel(320, 103, 50, 4);
    EXPECT_EQ(get_pixel(320, 101, 50), 2);
    EXPECT_EQ(get_pixel(320, 103, 50), 4);

    // A fill with all planes enabled writes four pixels per byte.
    reg(0x3C4, 0x02, 0x0F);
    mem_write8(0xA0000 + (239 * 320 + 0) / 4, 2);

    // Write mode 1: a byte read loads the latches, a byte written stores them,
    // moving four pixels at once (the page copy of the second page to the first).
    const std::uint32_t page1 = 76800;
    put_pixel(320, 8, 3, 4, page1);
    put_pixel(320, 9, 3, 3, page1);
    reg(0x3C4, 0x02, 0x0F);
    reg(0x3CE, 0x05, 0x41);
    std::uint32_t src = (page1 + 3 * 320 + 8) / 4, dst = (3 * 320 + 8) / 4;
    std::uint8_t ignored = mem_read8(0xA0000 + src);
    (void)ignored;
    mem_write8(0xA0000 + dst, 0xEE);  // the value written does not matter
    reg(0x3CE, 0x05, 0x40);

    ScreenImage img = capture_screen();
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 240);
    EXPECT_EQ(img.at(100, 50), rgb6(63, 63, 63));
    EXPECT_EQ(img.at(101, 50), rgb6(63, 0, 0));
    EXPECT_EQ(img.at(102, 50), rgb6(0, 63, 0));
    EXPECT_EQ(img.at(103, 50), rgb6(0, 0, 63));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(img.at(x, 239), rgb6(63, 0, 0));
    EXPECT_EQ(img.at(4, 239), 0u);
    EXPECT_EQ(img.at(8, 3), rgb6(0, 0, 63));
    EXPECT_EQ(img.at(9, 3), rgb6(0, 63, 0));

    // The CRTC start address shows the second page.
    reg(0x3D4, 0x0C, static_cast<std::uint8_t>((page1 >> 2) >> 8));
    reg(0x3D4, 0x0D, static_cast<std::uint8_t>((page1 >> 2) & 0xFF));
    img = capture_screen();
    EXPECT_EQ(img.at(8, 3), rgb6(0, 0, 63));
    EXPECT_EQ(img.at(100, 50), 0u);

    // Clearing with every plane enabled empties all four.
    reg(0x3C4, 0x02, 0x0F);
    std::vector<std::uint8_t> zero(0x10000, 0);
    mem_write(0xA0000, zero.data(), zero.size());
    reg(0x3D4, 0x0C, 0);
    reg(0x3D4, 0x0D, 0);
    img = capture_screen();
    EXPECT_EQ(img.at(101, 50), 0u);
}

// A block written into the planes lands exactly as the same bytes written
// one by one, whatever the write logic is set to: the block copy takes a
// short way only where the logic leaves each byte as it is.
TEST_F(VgaTest, PlanarBlockWritesMatchByteWrites) {
    struct Case {
        const char* what;
        std::uint8_t map_mask, mode, set_reset, enable, rotate_op, bit_mask, memory_map;
        std::uint32_t at;
    };
    const Case cases[] = {
        {"a picture copy, every plane", 0x0F, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x100},
        {"a picture copy, two planes", 0x05, 0x00, 0x0F, 0x00, 0x00, 0xFF, 0x01, 0x100},
        {"set/reset on a plane the mask leaves out", 0x03, 0x00, 0x0F, 0x0C, 0x00, 0xFF, 0x01, 0x200},
        {"set/reset on an enabled plane", 0x0F, 0x00, 0x0A, 0x02, 0x00, 0xFF, 0x01, 0x200},
        {"rotated", 0x0F, 0x00, 0x00, 0x00, 0x03, 0xFF, 0x01, 0x300},
        {"ANDed with the latches", 0x0F, 0x00, 0x00, 0x00, 0x08, 0xFF, 0x01, 0x300},
        {"XORed with the latches", 0x0F, 0x00, 0x00, 0x00, 0x18, 0xFF, 0x01, 0x300},
        {"part of each byte", 0x0F, 0x00, 0x00, 0x00, 0x00, 0x3C, 0x01, 0x300},
        {"write mode 1 (latches)", 0x0F, 0x01, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x400},
        {"write mode 2", 0x0F, 0x02, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x400},
        {"write mode 3", 0x0F, 0x03, 0x05, 0x00, 0x00, 0x0F, 0x01, 0x400},
        {"the 128 KB map, past 64 KB", 0x0F, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFFF0},
        {"the B0000h map: outside it nothing lands", 0x0F, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x02, 0xFFF0},
    };
    mode_x_240();
    Vga& v = *find_device<Vga>();
    std::vector<std::uint8_t> block(64);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = std::uint8_t(i * 37 + 11);
    std::vector<std::uint8_t> before(v.vram.size());
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = std::uint8_t(i * 13 + (i >> 8));
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        auto write = [&](bool whole) {
            v.vram = before;
            reg(0x3C4, 0x02, 0x0F);
            reg(0x3CE, 0x05, 0x40);
            reg(0x3CE, 0x04, 0);
            (void)mem_read8(0xA0000 + 0x1234);  // loads the latches
            reg(0x3C4, 0x02, t.map_mask);
            reg(0x3CE, 0x00, t.set_reset);
            reg(0x3CE, 0x01, t.enable);
            reg(0x3CE, 0x03, t.rotate_op);
            reg(0x3CE, 0x08, t.bit_mask);
            reg(0x3CE, 0x05, std::uint8_t(0x40 | t.mode));
            reg_bits(0x3CE, 0x06, 0x0C, std::uint8_t(t.memory_map << 2));
            if (whole) {
                mem_write(0xA0000 + t.at, block.data(), block.size());
            } else {
                for (std::size_t i = 0; i < block.size(); ++i) mem_write8(0xA0000 + t.at + std::uint32_t(i), block[i]);
            }
            reg_bits(0x3CE, 0x06, 0x0C, 0x04);
            return v.vram;
        };
        std::vector<std::uint8_t> by_block = write(true), by_byte = write(false);
        EXPECT_TRUE(by_block == by_byte);
        EXPECT_FALSE(by_byte == before) << "the case writes something";
    }
}

TEST_F(VgaTest, PlanarModeGeometries) {
    struct Case {
        const char* name;
        std::vector<Change> changes;
        std::uint8_t misc;
        int width, height;
    };
    std::vector<Case> cases = {
        {"320x200 unchained", {}, 0x63, 320, 200},
        {"360x200", {{0x00, 0x6A}, {0x01, 0x59}, {0x02, 0x5A}, {0x03, 0x89}, {0x04, 0x61}, {0x13, 0x2D}}, 0x63, 360, 200},
        {"320x400", {{0x09, 0x40}}, 0x63, 320, 400},
        {"256x200", {{0x00, 0x5D}, {0x01, 0x3F}, {0x02, 0x40}, {0x03, 0x80}, {0x04, 0x4F}, {0x13, 0x20}}, 0x63, 256, 200},
        {"320x192, blanked early", {{0x13, 0x29}, {0x15, 0x7F}}, 0x63, 320, 192},
        {"80x50 blocks", {{0x09, 0x47}}, 0x63, 320, 200},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        init_vm(c.changes, c.misc);
        set_dac(9, 10, 20, 30);
        int line = vga()->crtc[0x13] * 8;
        put_pixel(line, c.width - 1, 0, 9);
        ScreenImage img = capture_screen();
        ASSERT_EQ(img.width, c.width);
        ASSERT_EQ(img.height, c.height);
        EXPECT_EQ(img.at(c.width - 1, 0), rgb6(10, 20, 30));
    }
    // In the block mode one byte written to all planes is a 4 by 4 block of
    // the picture (4 by 8 of the screen's lines).
    reg(0x3C4, 0x02, 0x0F);
    mem_write8(0xA0000 + 80 * 2 + 3, 9);
    ScreenImage img = capture_screen();
    for (int y = 8; y < 12; ++y)
        for (int x = 12; x < 16; ++x) EXPECT_EQ(img.at(x, y), rgb6(10, 20, 30)) << x << "," << y;
    EXPECT_EQ(img.at(16, 8), rgb6(0, 0, 0));
    EXPECT_EQ(img.at(12, 12), rgb6(0, 0, 0));
}

TEST_F(VgaTest, BlankingTurnsTheScreenOffAndOn) {
    set_mode(0x13);
    set_dac(0, 63, 63, 63);
    Regs r;
    r.a.x(0x1201);
    r.b.l(0x36);
    int86(0x10, r);
    EXPECT_EQ(r.a.l(), 0x12);
    EXPECT_EQ(capture_screen().at(0, 0), 0u);
    r.a.x(0x1200);
    r.b.l(0x36);
    int86(0x10, r);
    EXPECT_EQ(capture_screen().at(0, 0), 0xFFFFFFu);
}

// Each cell of a text screen is its character's glyph, pixel for pixel, in
// the cell's foreground on its background (the background's top bit is
// blinking, not brightness, while blinking is on), and the cursor's lines
// are solid foreground.
TEST_F(VgaTest, TextCellsAreTheirGlyphsInTheirColours) {
    Vga* v = vga();
    struct Cell {
        std::uint8_t ch, attr;
    };
    const Cell cells[] = {{'A', 0x1E}, {'g', 0xC7}, {'%', 0x70}, {0xDB, 0x4A}, {' ', 0x07}};
    for (std::size_t i = 0; i < std::size(cells); ++i) {
        v->vram[i * 2] = cells[i].ch;
        v->vram[i * 2 + 1] = cells[i].attr;
    }
    const int cursor_cell = 4;
    outpw(0x3D4, 0x000E);
    outpw(0x3D4, static_cast<std::uint16_t>(0x0F | cursor_cell << 8));
    for (bool blink : {true, false}) {
        SCOPED_TRACE(blink ? "blinking" : "bright backgrounds");
        v->attr[0x10] = static_cast<std::uint8_t>(blink ? v->attr[0x10] | 0x08 : v->attr[0x10] & ~0x08);
        ScreenImage img = capture_screen();
        auto colour = [v](int index) {
            return v->dac_rgb(static_cast<std::uint8_t>(v->attr[index] & 0x3F & v->pel_mask));
        };
        int cursor_top = v->crtc[0x0A] & 0x1F, cursor_bottom = v->crtc[0x0B] & 0x1F;
        for (int c = 0; c < int(std::size(cells)); ++c) {
            std::uint32_t fg = colour(cells[c].attr & 0x0F);
            std::uint32_t bg = colour(blink ? (cells[c].attr >> 4) & 7 : cells[c].attr >> 4);
            const std::uint8_t* glyph = font8x16_glyph(cells[c].ch);
            int wrong = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 8; ++x) {
                    bool lit = (glyph[y] & (0x80 >> x)) || (c == cursor_cell && y >= cursor_top && y <= cursor_bottom);
                    wrong += img.at(c * 8 + x, y) != (lit ? fg : bg);
                }
            EXPECT_EQ(wrong, 0) << "cell " << c;
        }
    }
}

TEST_F(VgaTest, TextModeConsoleAndSnapshot) {
    // Console text reaches the screen through the BIOS teletype.
    dos::console_out("Hi\r\nthere");
    Vga* v = vga();
    EXPECT_EQ(v->vram[0], 'H');
    EXPECT_EQ(v->vram[2], 'i');
    EXPECT_EQ(v->vram[160], 't');
    EXPECT_EQ(v->vram[1], 0x07);
    Regs r;
    r.a.x(0x0300);
    r.b.x(0);
    int86(0x10, r);
    EXPECT_EQ(r.d.x(), 0x0105);  // row 1, column 5

    ScreenImage img = capture_screen();
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 400);
    int lit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) lit += img.at(x, y) != 0;
    EXPECT_GT(lit, 20);  // an H in light grey on black
    EXPECT_EQ(img.at(0, 0), 0u);
    EXPECT_EQ(img.at(3 * 8 + 4, 8), 0u);  // a blank cell

    // Thirty lines scroll the first two off the top.
    for (int i = 0; i < 30; ++i) dos::console_out("line " + std::to_string(i) + "\r\n");
    EXPECT_EQ(v->vram[0], 'l');
    EXPECT_EQ(v->vram[5 * 2], '6');
    EXPECT_EQ(v->vram[24 * 160], ' ');
}

// The window scrolled a cell at a time: each cell of the rows that stay
// takes the cell n rows below it (above, scrolling down), the rows left
// behind become spaces in the attribute, and a cell outside the card's
// memory is neither read nor written.
std::vector<std::uint8_t> scrolled_cell_by_cell(std::vector<std::uint8_t> vram, std::uint32_t base, int cols, int rows,
                                                int n, int top, int left, int bottom, int right, std::uint8_t attr) {
    bottom = std::min(bottom, rows - 1);
    right = std::min(right, cols - 1);
    if (top > bottom || left > right) return vram;
    const int height = bottom - top + 1;
    if (n == 0 || std::abs(n) >= height) n = n < 0 ? -height : height;
    auto at = [&](int row, int col) { return base + std::uint32_t(row * cols + col) * 2; };
    auto fits = [&](std::uint32_t off) { return off + 1 < vram.size(); };
    auto move = [&](int from, int to) {
        for (int c = left; c <= right; ++c) {
            if (!fits(at(from, c)) || !fits(at(to, c))) continue;
            vram[at(to, c)] = vram[at(from, c)];
            vram[at(to, c) + 1] = vram[at(from, c) + 1];
        }
    };
    auto blank = [&](int row) {
        for (int c = left; c <= right; ++c) {
            if (!fits(at(row, c))) continue;
            vram[at(row, c)] = ' ';
            vram[at(row, c) + 1] = attr;
        }
    };
    if (n > 0) {
        for (int r = top; r <= bottom; ++r) r + n <= bottom ? move(r + n, r) : blank(r);
    } else {
        for (int r = bottom; r >= top; --r) r + n >= top ? move(r + n, r) : blank(r);
    }
    return vram;
}

// Scrolling moves and blanks whole stretches of the card's memory at once;
// the screen it leaves is the one a cell-by-cell scroll leaves, for windows
// of every shape, both ways, on any page, and where a page runs past the
// end of the card's memory.
TEST_F(VgaTest, ScrollsMatchACellByCellScroll) {
    struct Case {
        const char* what;
        std::uint8_t function;  // 06h up, 07h down
        std::uint8_t lines, top, left, bottom, right, attr, page;
        std::uint16_t page_size;  // 0: the mode's own
    };
    const Case cases[] = {
        {"a line up, the whole screen", 0x06, 1, 0, 0, 24, 79, 0x07, 0, 0},
        {"three lines up", 0x06, 3, 0, 0, 24, 79, 0x1E, 0, 0},
        {"the whole screen blanked", 0x06, 0, 0, 0, 24, 79, 0x70, 0, 0},
        {"more lines than the window holds", 0x06, 40, 0, 0, 24, 79, 0x4F, 0, 0},
        {"a line down", 0x07, 1, 0, 0, 24, 79, 0x07, 0, 0},
        {"a band of rows down", 0x07, 5, 3, 0, 20, 79, 0x2A, 0, 0},
        {"a band blanked down", 0x07, 0, 3, 0, 20, 79, 0x2A, 0, 0},
        {"a window inside the screen, up", 0x06, 2, 5, 10, 15, 60, 0x31, 0, 0},
        {"a window inside the screen, down", 0x07, 2, 5, 10, 15, 60, 0x31, 0, 0},
        {"a column one cell wide", 0x06, 1, 0, 40, 24, 40, 0x07, 0, 0},
        {"a window past the corner, cut to the screen", 0x06, 1, 10, 70, 30, 90, 0x5C, 0, 0},
        {"a full-width band past the bottom", 0x07, 2, 20, 0, 40, 200, 0x07, 0, 0},
        {"a window upside down: nothing moves", 0x06, 1, 10, 0, 5, 79, 0x07, 0, 0},
        {"the second page", 0x06, 1, 0, 0, 24, 79, 0x17, 1, 0},
        {"a page running past the card's end, up", 0x06, 1, 0, 0, 24, 79, 0x17, 4, 65136},
        {"a page running past the card's end, down", 0x07, 3, 0, 0, 24, 79, 0x17, 4, 65136},
        {"a window of a page running past the card's end", 0x06, 2, 2, 5, 20, 50, 0x17, 4, 65136},
    };
    boot_with("video_memory_kb=256");
    Vga& v = *find_device<Vga>();
    std::vector<std::uint8_t> before(v.vram.size());
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = std::uint8_t(i * 7 + (i >> 9));
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        set_mode(0x03);
        if (t.page_size) mem_write16(bda_page_size, t.page_size);
        mem_write8(bda_active_page, t.page);
        v.vram = before;
        const std::uint32_t base = std::uint32_t(t.page) * mem_read16(bda_page_size);
        auto want = scrolled_cell_by_cell(before, base, 80, 25, t.function == 0x06 ? t.lines : -int(t.lines), t.top,
                                          t.left, t.bottom, t.right, t.attr);
        Regs r;
        r.a.h(t.function);
        r.a.l(t.lines);
        r.b.h(t.attr);
        r.c.h(t.top);
        r.c.l(t.left);
        r.d.h(t.bottom);
        r.d.l(t.right);
        int86(0x10, r);
        EXPECT_TRUE(v.vram == want);
    }
}

}  // namespace
}  // namespace pc
