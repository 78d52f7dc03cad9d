/*
 * Exercises the VESA calls the way a guest program would: registers go in through int 10h, and the
 * results are read back from guest memory, from the video memory array and from captured screens.
 * The fixture boots a machine before each of its tests and shuts it down afterwards, and tests
 * that need another chip, memory size or granularity boot again with their own settings. Mode sets
 * come before the bank and pixel checks, because they reset the window and clear the memory that
 * those checks rely on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/machine.h"
#include "pc/test_machine.h"
#include "pc/video/screen.h"
#include "pc/service_blocks.h"
#include "pc/video/vga.h"

namespace pc {
namespace {

// Real-mode segment of the caller's block, linear address 20000h.
constexpr std::uint16_t block_seg = 0x2000;

struct VesaTest : ::testing::Test {
    void SetUp() override { boot_with(""); }
    void TearDown() override { shutdown(); }
    static void boot_with(const std::string& settings) { test::boot_with(settings); }
    // A VESA call through the real-mode interrupt service, block at 2000:0000.
    static Regs vesa(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
        // Builds a fresh register set for each call, so no value from an earlier call can pass for
        // a result of this one.
        Regs r;
        r.real_mode = true;
        r.a.x(ax);
        r.b.x(bx);
        r.c.x(cx);
        r.d.x(dx);
        r.es = block_seg;
        r.edi = 0;
        int86(0x10, r);
        return r;
    }
    static std::uint16_t word(std::uint16_t off) { return mem_read16(seg_off(block_seg, off)); }
    // Follows the far pointer at 0Eh and 10h of the block, so function 00h must have been called
    // first. The limit of 100 entries turns a missing end mark into a test failure instead of an
    // endless loop.
    static std::vector<std::uint16_t> mode_list() {
        std::vector<std::uint16_t> modes;
        std::uint16_t off = word(0x0E), seg = word(0x10);
        for (int i = 0; i < 100; ++i) {
            std::uint16_t m = mem_read16(seg_off(seg, static_cast<std::uint16_t>(off + 2 * i)));
            if (m == 0xFFFF) return modes;
            modes.push_back(m);
        }
        ADD_FAILURE() << "mode list without its FFFFh end";
        return modes;
    }
    // The span copy of the park game's 640x480 present: one line of
    // `width` bytes at linear offset L, bank by bank, byte by byte near a
    // window's end.
    static void present_line(std::uint32_t L, const std::uint8_t* src, int width, int gran_kb, int& bank) {
        // Turns a 64 KB bank number into a window position: bank 2 is position 2 at 64 KB
        // granularity and 32 at 4 KB. It also records the bank in the caller's variable, so later
        // lines in the same bank need no call.
        auto select = [&](int b) {
            bank = b;
            vesa(0x4F05, 0, 0, static_cast<std::uint16_t>(b * 64 / gran_kb));
        };
        if (int(L >> 16) != bank) select(int(L >> 16));
        // A 640-byte line starting at 64894 ends at 65534, inside the window, so one block write
        // will do. The test relies on width being at most 640.
        if ((L & 0xFFFF) < 64895) {
            mem_write(0xA0000 + (L & 0xFFFF), src, std::size_t(width));
            return;
        }
        for (int i = 0; i < width; ++i, ++L) {
            // Offset 0 can be met here only by crossing out of the previous bank, since a line
            // that starts at 0 took the block write above. That makes bank + 1 the right choice.
            if ((L & 0xFFFF) == 0) select(bank + 1);
            mem_write8(0xA0000 + (L & 0xFFFF), src[i]);
        }
    }
};

// Needs no booted machine, hence no fixture. The text in why tells what the layout check objected
// to.
TEST(VesaBlocks, TablesCoverBothBlocks) {
    std::string why;
    EXPECT_TRUE(record_layout_check(vesa_info_codec(), &why)) << why;
    EXPECT_TRUE(record_layout_check(vesa_mode_codec(), &why)) << why;
}

TEST_F(VesaTest, ControllerInformationBlock) {
    // The fill makes untouched bytes visible: after the call byte FFh must be 0, while byte 100h,
    // just past the block, must still be CCh.
    std::memset(linear(seg_off(block_seg, 0)), 0xCC, 512);
    Regs r = vesa(0x4F00);
    EXPECT_EQ(r.a.x(), 0x004F);
    EXPECT_EQ(std::memcmp(linear(seg_off(block_seg, 0)), "VESA", 4), 0);
    EXPECT_EQ(word(0x04), 0x0102);
    EXPECT_EQ(word(0x12), 16);  // 1 MB in 64 KB blocks
    EXPECT_EQ(mode_list(), (std::vector<std::uint16_t>{0x100, 0x101, 0x10D, 0x10E, 0x111}));
    std::uint16_t oem_off = word(0x06), oem_seg = word(0x08);
    EXPECT_GT(std::strlen(reinterpret_cast<const char*>(linear(seg_off(oem_seg, oem_off)))), 0u);
    EXPECT_EQ(mem_read8(seg_off(block_seg, 0xFF)), 0);  // the whole 256-byte block is written
    EXPECT_EQ(mem_read8(seg_off(block_seg, 0x100)), 0xCC);

    boot_with("video_chip=vesa101;vesa_version=0x0200;video_memory_kb=512");
    vesa(0x4F00);
    EXPECT_EQ(word(0x04), 0x0200);
    EXPECT_EQ(word(0x12), 8);
    EXPECT_EQ(mode_list(), (std::vector<std::uint16_t>{0x101}));

    boot_with("vesa=0");
    // Wipes the signature, so that one left by an earlier call cannot be taken for a new answer.
    std::memset(linear(seg_off(block_seg, 0)), 0, 4);
    r = vesa(0x4F00);
    // Without a VESA BIOS the call returns with AX unchanged, so AL is still the 00h passed in.
    EXPECT_NE(r.a.l(), 0x4F);
    EXPECT_NE(std::memcmp(linear(seg_off(block_seg, 0)), "VESA", 4), 0);
}

TEST_F(VesaTest, ModeInformationBlock) {
    // One boot setting and mode number, with the values its block must show.
    struct Case {
        const char* settings;
        std::uint16_t mode;
        std::uint16_t gran, pitch, width, height;
        std::uint8_t bits, model;
        bool supported;
    };
    // Pitch follows the bytes per pixel: 15 bits take two bytes, so 320 pixels make 640. The last
    // case needs 1280 * 480 = 614400 bytes, more than its 524288, so it is described as
    // unsupported.
    for (Case c : {Case{"", 0x101, 64, 640, 640, 480, 8, 4, true},
                   Case{"vesa_granularity=4", 0x101, 4, 640, 640, 480, 8, 4, true},
                   Case{"", 0x100, 64, 640, 640, 400, 8, 4, true},
                   Case{"", 0x111, 64, 1280, 640, 480, 16, 6, true},
                   Case{"", 0x10D, 64, 640, 320, 200, 15, 6, true},
                   Case{"video_memory_kb=512", 0x111, 64, 1280, 640, 480, 16, 6, false}}) {
        SCOPED_TRACE(std::string(c.settings) + " " + std::to_string(c.mode));
        boot_with(c.settings);
        Regs r = vesa(0x4F01, 0, c.mode);
        EXPECT_EQ(r.a.x(), 0x004F);
        EXPECT_EQ(word(0x00) & 1, c.supported ? 1 : 0);
        EXPECT_EQ(mem_read8(seg_off(block_seg, 0x02)) & 7, 7);  // window A readable and writable
        EXPECT_EQ(word(0x04), c.gran);
        EXPECT_EQ(word(0x06), 64);
        EXPECT_EQ(word(0x08), 0xA000);
        EXPECT_EQ(word(0x10), c.pitch);
        EXPECT_EQ(word(0x12), c.width);
        EXPECT_EQ(word(0x14), c.height);
        EXPECT_EQ(mem_read8(seg_off(block_seg, 0x19)), c.bits);
        EXPECT_EQ(mem_read8(seg_off(block_seg, 0x1B)), c.model);
        // A mode that does not fit the memory cannot be set.
        EXPECT_EQ(vesa(0x4F02, c.mode).a.x(), c.supported ? 0x004F : 0x014F);
    }
    // 105h is not in the default mode list, so both the query and the mode set fail.
    EXPECT_EQ(vesa(0x4F01, 0, 0x105).a.x(), 0x014F);
    EXPECT_EQ(vesa(0x4F02, 0x105).a.x(), 0x014F);
}

TEST_F(VesaTest, ModeSetAndCurrentMode) {
    EXPECT_EQ(vesa(0x4F02, 0x101).a.x(), 0x004F);
    EXPECT_EQ(vesa(0x4F03).b.x(), 0x101);
    int w, h;
    screen_size(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // A standard mode through the VESA call, then the BIOS's own mode set.
    EXPECT_EQ(vesa(0x4F02, 0x13).a.x(), 0x004F);
    EXPECT_EQ(vesa(0x4F03).b.x(), 0x13);
    // Goes to int 10h directly, with AH = 00h to set mode 3 and AH = 0Fh to ask for the current
    // mode. The byte at 449h is the mode number in the BIOS data area, which has to agree.
    Regs r;
    r.a.x(0x0003);
    int86(0x10, r);
    r.a.x(0x0F00);
    int86(0x10, r);
    EXPECT_EQ(r.a.l(), 3);
    EXPECT_EQ(mem_read8(0x449), 3);
}

TEST_F(VesaTest, BankWindowPositionsFollowTheGranularity) {
    for (int gran : {64, 4}) {
        SCOPED_TRACE(gran);
        boot_with("vesa_granularity=" + std::to_string(gran));
        vesa(0x4F02, 0x101);
        Vga* v = vga();
        for (int bank = 0; bank < 5; ++bank) {
            // Bank 3 is position 3 at 64 KB and 48 at 4 KB; 48 * 4 KB is again 3 * 65536.
            std::uint16_t pos = static_cast<std::uint16_t>(bank * 64 / gran);
            EXPECT_EQ(vesa(0x4F05, 0x0000, 0, pos).a.x(), 0x004F);
            // DX goes in as 0, so the position read back must come from the BIOS.
            EXPECT_EQ(vesa(0x4F05, 0x0100).d.x(), pos);
            // Each bank gets its own nonzero value, which shows a write that landed in the wrong
            // bank or nowhere.
            mem_write8(0xA0000 + 0x1234, static_cast<std::uint8_t>(bank + 1));
            EXPECT_EQ(v->vram[std::size_t(bank) * 65536 + 0x1234], bank + 1);
        }
        EXPECT_EQ(vesa(0x4F05, 0x0001, 0, 0).a.x(), 0x014F);  // no window B
    }
}

TEST_F(VesaTest, BankedWritesNeverSpillPastTheWindow) {
    vesa(0x4F02, 0x101);
    Vga* v = vga();
    vesa(0x4F05, 0, 0, 1);
    std::vector<std::uint8_t> line(100, 0x77);
    // FFCEh is 50 short of 10000h, so the line is cut exactly in half.
    mem_write(0xA0000 + 0xFFCE, line.data(), line.size());  // 50 bytes in the window, 50 beyond
    EXPECT_EQ(v->vram[0x10000 + 0xFFCE], 0x77);
    EXPECT_EQ(v->vram[0x10000 + 0xFFFF], 0x77);
    EXPECT_EQ(v->vram[0x20000], 0x00);  // the next bank is untouched
    // 20031h is where the last of the 100 bytes would land if the write ran on into the next bank.
    EXPECT_EQ(v->vram[0x20031], 0x00);
    EXPECT_EQ(mem_read8(0xB0000), 0xFF);  // nothing answers beyond the window
    std::uint8_t back[100];
    mem_read(0xA0000 + 0xFFCE, back, sizeof back);
    // Index 49 is the last byte inside the window, and index 50 the first one beyond it, which
    // reads as FFh.
    EXPECT_EQ(back[49], 0x77);
    EXPECT_EQ(back[50], 0xFF);
}

TEST_F(VesaTest, SpanPresentSplitsALineAtTheWindowEnd) {
    for (int gran : {64, 4}) {
        SCOPED_TRACE(gran);
        boot_with("vesa_granularity=" + std::to_string(gran));
        vesa(0x4F02, 0x101);
        Vga* v = vga();
        std::vector<std::uint8_t> src(640);
        // Neighbouring bytes differ, so a shifted or repeated byte shows up in the comparison.
        for (int i = 0; i < 640; ++i) src[i] = static_cast<std::uint8_t>(i * 7 + 1);
        // No real bank is -1, so the first line has to select its own.
        int bank = -1;
        // A line starting at offset 64896 of bank 1 runs 640 bytes into bank 2.
        std::uint32_t L = 0x10000 + 64896;
        present_line(L, src.data(), 640, gran, bank);
        EXPECT_EQ(std::memcmp(&v->vram[L], src.data(), 640), 0);
        // And whole lines stay in one window.
        present_line(3 * 65536 + 100, src.data(), 640, gran, bank);
        EXPECT_EQ(std::memcmp(&v->vram[3 * 65536 + 100], src.data(), 640), 0);
    }
}

TEST_F(VesaTest, SnapshotsOfTheBankedModes) {
    vesa(0x4F02, 0x101);
    // A pixel in each of the five banks, and the DAC entries they use.
    for (int b = 0; b < 5; ++b) {
        vesa(0x4F05, 0, 0, static_cast<std::uint16_t>(b));
        mem_write8(0xA0000 + 0x0100, static_cast<std::uint8_t>(10 + b));
    }
    // Index 10 is written once, and the DAC then steps by itself after each three values: the 15
    // writes fill entries 10 to 14.
    outp(0x3C8, 10);
    for (int i = 0; i < 15; ++i) outp(0x3C9, static_cast<std::uint8_t>(i * 4));
    ScreenImage img = capture_screen();
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 480);
    for (int b = 0; b < 5; ++b) {
        // Bank 1 gives L = 65792, the pixel at x = 512, y = 102 of a 640-byte line.
        std::uint32_t L = std::uint32_t(b) * 65536 + 0x100;
        SCOPED_TRACE(b);
        // Widens six bits to eight by repeating the top bits below: 12 becomes 48 and 56 becomes
        // 227.
        auto up = [](std::uint32_t c) { return (c << 2) | (c >> 4); };
        std::uint32_t c = std::uint32_t(b) * 12;  // entry 10 + b holds (12b, 12b + 4, 12b + 8)
        EXPECT_EQ(img.at(int(L % 640), int(L / 640)), (up(c) << 16) | (up(c + 4) << 8) | up(c + 8));
    }

    // 16-bit colour: pure red, green and blue pixels.
    vesa(0x4F02, 0x111);
    vesa(0x4F05, 0, 0, 0);
    // Each value fills one whole field of the 5-6-5 layout, so it must come out at full
    // brightness. The fourth pixel is not written and stays black from the mode set's clearing.
    const std::uint16_t px[3] = {0xF800, 0x07E0, 0x001F};
    for (int i = 0; i < 3; ++i) mem_write16(0xA0000 + 2u * i, px[i]);
    img = capture_screen();
    EXPECT_EQ(img.at(0, 0), 0xFF0000u);
    EXPECT_EQ(img.at(1, 0), 0x00FF00u);
    EXPECT_EQ(img.at(2, 0), 0x0000FFu);
    EXPECT_EQ(img.at(3, 0), 0x000000u);
}

}  // namespace
}  // namespace pc
