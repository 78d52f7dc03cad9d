/*
 * Emulates the series of probes that identifies a video chip, then checks that each configured
 * personality answers them as its chip would. A probe works only through port reads and writes,
 * BIOS calls and guest memory, and returns zero for "not mine", so the detection can fall through
 * to the next one. The tests boot a machine from a settings string, run one probe or the whole
 * series, and compare the driver index with a table. Later tests skip the series and check ATI
 * memory sizing, the ATI mode query and each chip's bank switching against video memory itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "pc/machine.h"
#include "pc/test_machine.h"
#include "pc/video/vga.h"

namespace pc {
namespace {

// The chip detection a program makes before it loads a video driver: each
// probe in turn, as the driver loader runs it, returning the driver index
// for a 640x400 (100h) or 640x480 (101h) request.
struct Detector {
    // Colour address until detect() reads the real one; a probe called directly, without detect(),
    // uses this default.
    std::uint16_t crtc = 0x3D4;
    bool out_of_memory_exit = false;

    static std::uint8_t reg_read(std::uint16_t port, std::uint8_t index) {
        outp(port, index);
        return inp(static_cast<std::uint16_t>(port + 1));
    }
    // The read leaves the index selected, so the new value needs only the data port. The old value
    // is returned for the caller to put back.
    static std::uint8_t reg_swap(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
        std::uint8_t old = reg_read(port, index);
        outp(static_cast<std::uint16_t>(port + 1), value);
        return old;
    }
    static void reg_write(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
        outp(port, index);
        outp(static_cast<std::uint16_t>(port + 1), value);
    }

    // Two tests for two families. The first needs sequencer register 6 to read 0Fh after a zero is
    // written and 12h after 12h is written; failing either step moves on to the second, where
    // graphics register 0Ah must turn a written ECh into 1.
    int cirrus(std::uint16_t mode) {
        reg_write(0x3C4, 6, 0);
        if (reg_read(0x3C4, 6) == 0x0F) {
            reg_write(0x3C4, 6, 0x12);
            if (reg_read(0x3C4, 6) == 0x12) return mode == 0x100 ? 9 : 19;
        }
        reg_write(0x3CE, 0x0A, 0xEC);
        if (reg_read(0x3CE, 0x0A) == 1) return mode == 0x100 ? 10 : 20;
        return 0;
    }

    int vesa(std::uint16_t mode) {
        const std::uint16_t seg = 0x2000;  // the 512-byte DOS block
        Regs r;
        r.real_mode = true;
        r.a.x(0x4F00);
        r.es = seg;
        r.edi = 0;
        int86(0x10, r);
        if (r.a.l() != 0x4F || std::memcmp(linear(seg_off(seg, 0)), "VESA", 4) != 0) return 0;
        Regs q;
        q.real_mode = true;
        q.a.x(0x4F01);
        q.c.x(mode);
        q.es = seg;
        // The mode details go 256 bytes into the block, clear of the mode list pointer at 0Eh,
        // which is read only after this call.
        q.edi = 0x100;
        int86(0x10, q);
        // Offset, then segment, of the mode list. The answer rests on this list alone; the result
        // of the mode query above is not looked at.
        std::uint16_t off = mem_read16(seg_off(seg, 0x0E)), s = mem_read16(seg_off(seg, 0x10));
        bool has100 = false, has101 = false;
        // The list ends at FFFFh; the bound of 64 entries stops the scan if no end mark turns up.
        for (int i = 0; i < 64; ++i) {
            std::uint16_t m = mem_read16(seg_off(s, static_cast<std::uint16_t>(off + 2 * i)));
            if (m == 0xFFFF) break;
            has100 |= m == 0x100;
            has101 |= m == 0x101;
        }
        if (mode == 0x100 && has100) return 1;
        // A 640x400 request settles for a BIOS that lists only 101h, under an index of its own, 3.
        // There is no such fallback for 640x480.
        if (mode == 0x100 && has101) return 3;
        if (mode == 0x101 && has101) return 12;
        return 0;
    }

    int ati(std::uint16_t mode, std::uint32_t* kb_out = nullptr) {
        if (std::memcmp(linear(0xC0031), "761295520", 9) != 0) return 0;
        char rev = static_cast<char>(mem_read8(0xC0043));
        std::uint16_t ext = mem_read16(0xC0010);
        // Stays at 256 for a revision that no branch below knows.
        std::uint32_t kb = 256;
        // Setting bit 5 folds capitals to small letters, so 'B' (42h) becomes 'b' (62h) and one
        // range covers both.
        char r = static_cast<char>(rev | 0x20);
        if (rev == '1' || rev == '2') {
            kb = (reg_read(ext, 0xBB) & 0x20) ? 512 : 256;
        } else if (rev == '3') {
            kb = (reg_read(ext, 0xB0) & 0x10) ? 512 : 256;
        } else if (rev >= '4' && rev <= '6') {
            static const std::uint32_t sizes[4] = {256, 1024, 512, 1024};
            // Bits 3 and 4 form the table index: 10h gives index 2, which is 512 KB, while 08h and
            // 18h both give 1024 KB.
            kb = sizes[(reg_read(ext, 0xB0) & 0x18) >> 3];
        } else if (r >= 'a' && r <= 'c') {
            static const std::uint32_t sizes[4] = {512, 1024, 2048, 4096};
            kb = sizes[(inp(0x36EE) & 0x0C) >> 2];
        }
        if (kb_out) *kb_out = kb;
        Regs q;
        q.real_mode = true;
        q.a.x(mode == 0x100 ? 0x1261 : 0x1262);
        q.b.x(0x5506);
        q.ebp = 0xFFFF;
        int86(0x10, q);
        // 640x480 at a byte a pixel takes 307200 bytes, more than 256 KB (262144), while 640x400
        // takes 256000 and fits. The flag is only recorded: the driver index is returned all the
        // same.
        if (mode == 0x101 && kb < 512) out_of_memory_exit = true;
        return mode == 0x100 ? 2 : 13;
    }

    // Register 0Fh acts as a lock on register 09h: with 5 in it, 09h must hold both 5 and 0Ah, and
    // with 0 in it a written 5 must not read back. The result is 4 for either resolution, so no
    // mode is taken.
    int western_digital() {
        std::uint8_t old0f = reg_swap(0x3CE, 0x0F, 5);
        std::uint8_t old09 = reg_swap(0x3CE, 0x09, 5);
        bool ok = reg_read(0x3CE, 0x09) == 5;
        reg_write(0x3CE, 0x09, 0x0A);
        ok = ok && reg_read(0x3CE, 0x09) == 0x0A;
        reg_write(0x3CE, 0x0F, 0);
        reg_write(0x3CE, 0x09, 5);
        ok = ok && reg_read(0x3CE, 0x09) != 5;
        reg_write(0x3CE, 0x09, old09);
        reg_write(0x3CE, 0x0F, old0f);
        return ok ? 4 : 0;
    }

    int tseng(std::uint16_t mode) {
        std::uint8_t v = inp(0x3CD);
        // Bits 6 and 7 of the old value are carried into the write, yet exactly 55h must come
        // back. A port that reads FFh is sent D5h, still reads FFh, and is refused here.
        outp(0x3CD, static_cast<std::uint8_t>((v & 0xC0) | 0x55));
        if (inp(0x3CD) != 0x55) return 0;
        outp(0x3CD, 0xAA);
        if (inp(0x3CD) != 0xAA) return 0;
        std::uint8_t old = reg_read(crtc, 0x33);
        // Flips the low four bits of CRTC register 33h; if the value read changes, the register
        // exists and the chip is an ET4000, otherwise an ET3000.
        reg_write(crtc, 0x33, old ^ 0x0F);
        bool et4000 = reg_read(crtc, 0x33) != old;
        reg_write(crtc, 0x33, old);
        if (et4000) return mode == 0x100 ? 7 : 17;
        return mode == 0x100 ? 6 : 16;
    }

    int headland(std::uint16_t mode) {
        std::uint8_t old6 = reg_swap(0x3C4, 6, 0xEA);
        std::uint8_t old0c = reg_swap(crtc, 0x0C, 0xCC);
        // The expected 26h is the CCh just written to register 0Ch exclusive-ored with EAh.
        bool found = reg_read(crtc, 0x1F) == 0x26;
        reg_write(crtc, 0x0C, old0c);
        // Writes AEh to register 6 unless the chip was found with bit 0 of its old value set; in
        // that case the EAh written above stays.
        if (!found || !(old6 & 1)) reg_write(0x3C4, 6, 0xAE);
        return found ? (mode == 0x100 ? 8 : 18) : 0;
    }

    // Looks for a bit 1 in sequencer register 0Eh that reads back inverted: set after 00h is
    // written, clear after 0Fh.
    int trident(std::uint16_t mode) {
        std::uint8_t old0b = reg_read(0x3C4, 0x0B);
        if (old0b == 0) return 0;
        std::uint8_t old0e = reg_swap(0x3C4, 0x0E, 0);
        bool found = (reg_read(0x3C4, 0x0E) & 2) != 0;
        if (found) {
            reg_write(0x3C4, 0x0E, 0x0F);
            found = (reg_read(0x3C4, 0x0E) & 2) == 0;
        }
        // Because bit 1 reads inverted, the saved value must be flipped before it goes back: a
        // saved 02h is restored by writing 00h.
        reg_write(0x3C4, 0x0E, found ? old0e ^ 2 : old0e);
        reg_write(0x3C4, 0x0B, old0b);
        return found ? (mode == 0x100 ? 5 : 15) : 0;
    }

    int s3(std::uint16_t mode) {
        std::uint8_t old = reg_swap(0x3D4, 0x38, 0x48);
        bool found = reg_read(0x3D4, 0x30) == 0x81;
        // A chip that was found is left with 0 in register 38h, whatever it held before; otherwise
        // the old value returns.
        reg_write(0x3D4, 0x38, found ? 0 : old);
        return found ? (mode == 0x100 ? 11 : 21) : 0;
    }

    int detect(std::uint16_t mode) {
        crtc = (inp(0x3CC) & 1) ? 0x3D4 : 0x3B4;
        // The loader's order: the first chip that answers wins.
        if (int i = cirrus(mode)) return i;
        // Asked before all chips but Cirrus, so a VESA BIOS hides the chip beneath it: an ET4000
        // with vesa=1 gives 1 and 12, not 7 and 17.
        if (int i = vesa(mode)) return i;
        if (int i = ati_probe(mode)) return i;
        if (int i = wd_probe(mode)) return i;
        if (int i = tseng(mode)) return i;
        if (int i = headland(mode)) return i;
        if (int i = trident(mode)) return i;
        return s3(mode);
    }
    int ati_probe(std::uint16_t mode) { return ati(mode); }
    int wd_probe(std::uint16_t) { return western_digital(); }
};

struct ChipTest : ::testing::Test {
    // Runs once after each test; the tests that boot several machines do so without a shutdown
    // between them.
    void TearDown() override { shutdown(); }
    static void boot_with(const std::string& settings) { test::boot_with(settings); }
};

TEST_F(ChipTest, EveryPersonalityAnswersTheProbesAsItsChip) {
    struct Case {
        const char* settings;
        int for_640x400, for_640x480;
    };
    for (Case c : {Case{"", 1, 12}, Case{"video_chip=none", 0, 0}, Case{"video_chip=vesa101", 3, 12},
                   Case{"video_chip=cirrus542x", 9, 19}, Case{"video_chip=cirrus5410", 10, 20},
                   Case{"video_chip=ati", 2, 13}, Case{"video_chip=wd", 4, 4}, Case{"video_chip=et3000", 6, 16},
                   Case{"video_chip=et4000", 7, 17}, Case{"video_chip=headland", 8, 18},
                   Case{"video_chip=trident", 5, 15}, Case{"video_chip=s3", 11, 21},
                   Case{"video_chip=vga;vesa=0", 0, 0}, Case{"video_chip=et4000;vesa=1", 1, 12}}) {
        SCOPED_TRACE(c.settings);
        boot_with(c.settings);
        Detector d;
        EXPECT_EQ(d.detect(0x100), c.for_640x400);
        // Booted afresh because a detection leaves traces, such as the AAh that tseng() leaves in
        // port 3CDh.
        boot_with(c.settings);
        EXPECT_EQ(d.detect(0x101), c.for_640x480);
    }
}

TEST_F(ChipTest, PlainVgaHasNothingExtended) {
    boot_with("");
    EXPECT_EQ(inp(0x3CD), 0xFF);
    EXPECT_EQ(inp(0x36EE), 0xFF);
    for (std::uint16_t port : {std::uint16_t(0x3C4), std::uint16_t(0x3CE), std::uint16_t(0x3D4)}) {
        SCOPED_TRACE(port);
        Detector::reg_write(port, 0x1F, 0x5A);
        EXPECT_EQ(Detector::reg_read(port, 0x1F), 0x00);
    }
    // The standard registers keep what is written.
    Detector::reg_write(0x3CE, 0x08, 0x5A);
    EXPECT_EQ(Detector::reg_read(0x3CE, 0x08), 0x5A);
    EXPECT_NE(std::memcmp(linear(0xC0031), "761295520", 9), 0);
    EXPECT_EQ(mem_read16(0xC0000), 0xAA55);
}

TEST_F(ChipTest, AtiMemorySizeByRevision) {
    struct Case {
        const char* revision;
        int kb;
        std::uint32_t seen;
    };
    // The capital "B" exercises the case folding, and the two 256 KB rows are those that must
    // raise the out-of-memory flag.
    for (Case c : {Case{"1", 512, 512}, Case{"2", 256, 256}, Case{"3", 512, 512}, Case{"4", 1024, 1024},
                   Case{"5", 512, 512}, Case{"6", 256, 256}, Case{"a", 1024, 1024}, Case{"B", 2048, 2048},
                   Case{"c", 4096, 4096}, Case{"c", 512, 512}}) {
        SCOPED_TRACE(std::string(c.revision) + " " + std::to_string(c.kb));
        boot_with(std::string("video_chip=ati;ati_revision=") + c.revision + ";video_memory_kb=" + std::to_string(c.kb));
        Detector d;
        std::uint32_t kb = 0;
        EXPECT_EQ(d.ati(0x101, &kb), 13);
        EXPECT_EQ(kb, c.seen);
        EXPECT_EQ(d.out_of_memory_exit, c.seen < 512);
    }
}

TEST_F(ChipTest, AtiModeQueryChangesBpOnlyForModesThatFit) {
    for (int kb : {256, 512}) {
        boot_with("video_chip=ati;ati_revision=4;video_memory_kb=" + std::to_string(kb));
        for (std::uint16_t ax : {std::uint16_t(0x1261), std::uint16_t(0x1262)}) {
            // Packs both values into one decimal number: 256 KB with 1261h (4705) shows as
            // 25604705.
            SCOPED_TRACE(kb * 100000 + ax);
            Regs r;
            r.a.x(ax);
            r.b.x(0x5506);
            // FFFFh is the mark for "no answer": BP still holding it after the call means the mode
            // is not available.
            r.ebp = 0xFFFF;
            int86(0x10, r);
            bool missing = r.ebp == 0xFFFF;
            EXPECT_EQ(missing, ax == 0x1262 && kb < 512);
        }
    }
    boot_with("");  // no ATI BIOS: the query is not answered
    Regs r;
    r.a.x(0x1261);
    r.b.x(0x5506);
    r.ebp = 0xFFFF;
    int86(0x10, r);
    EXPECT_EQ(r.ebp, 0xFFFFu);
}

TEST_F(ChipTest, EachChipsOwnModesShowMemoryThroughItsBankRegister) {
    using D = Detector;
    struct Case {
        const char* settings;
        std::uint8_t mode_400, mode_480;
        void (*select)(int bank);  // unlock and map 64 KB bank n at A0000h
    };
    // Each lambda turns a 64 KB bank number into its chip's own units. Bank 4 becomes 40h where
    // the register counts 4 KB steps (4 * 16), 08h for ATI, whose field starts at bit 1, and 06h
    // for Trident, whose bit 1 is inverted.
    const Case cases[] = {
        {"video_chip=cirrus542x", 0x5E, 0x5F, [](int n) { D::reg_write(0x3C4, 6, 0x12); D::reg_write(0x3CE, 9, std::uint8_t(n * 16)); }},
        {"video_chip=cirrus5410", 0x5E, 0x5F, [](int n) { D::reg_write(0x3CE, 0x0A, 0xEC); D::reg_write(0x3CE, 9, std::uint8_t(n * 16)); }},
        {"video_chip=ati", 0x61, 0x62, [](int n) { D::reg_write(0x1CE, 0xB2, std::uint8_t(n << 1)); }},
        {"video_chip=wd", 0x5E, 0x5F, [](int n) { D::reg_write(0x3CE, 0x0F, 5); D::reg_write(0x3CE, 9, std::uint8_t(n * 16)); }},
        {"video_chip=et3000", 0x2F, 0x2E, [](int n) { outp(0x3CD, std::uint8_t(n)); }},
        {"video_chip=et4000", 0x2F, 0x2E, [](int n) { outp(0x3CD, std::uint8_t(n)); }},
        {"video_chip=headland", 0x66, 0x67, [](int n) { D::reg_write(0x3C4, 6, 0xEA); D::reg_write(0x3C4, 0xE8, std::uint8_t(n << 4)); }},
        {"video_chip=trident", 0x5C, 0x5D, [](int n) { D::reg_write(0x3C4, 0x0E, std::uint8_t(n ^ 2)); }},
        {"video_chip=s3", 0x68, 0x69, [](int n) { D::reg_write(0x3D4, 0x38, 0x48); D::reg_write(0x3D4, 0x35, std::uint8_t(n)); }},
    };
    for (const Case& c : cases) {
        for (std::uint8_t mode : {c.mode_400, c.mode_480}) {
            SCOPED_TRACE(std::string(c.settings) + " mode " + std::to_string(mode));
            boot_with(c.settings);
            Regs r;
            r.a.x(mode);
            int86(0x10, r);
            // The BIOS data area byte at 449h holds the current mode, so a refused mode stops the
            // test before the mode's details are used.
            ASSERT_EQ(mem_read8(0x449), mode);
            Vga& v = *vga();
            ASSERT_NE(v.svga, nullptr);
            EXPECT_EQ(v.svga->height, mode == c.mode_400 ? 400 : 480);
            // Bank 4 begins at 262144, just past the first 256 KB, and the step back to 1 shows
            // that the register can also go down. The markers 40h, 44h and 41h differ, so a write
            // that landed in the wrong bank is noticed.
            for (int bank : {0, 4, 1}) {
                c.select(bank);
                mem_write8(0xA0000 + 0x1234, std::uint8_t(0x40 + bank));
                EXPECT_EQ(v.vram[std::size_t(bank) * 0x10000 + 0x1234], 0x40 + bank) << "bank " << bank;
                EXPECT_EQ(mem_read8(0xA0000 + 0x1234), 0x40 + bank);
            }
        }
    }
    // Another chip's mode number is no mode here.
    boot_with("video_chip=trident");
    Regs r;
    r.a.x(0x2E);
    int86(0x10, r);
    // Still text mode 3: 2Eh, which the Tseng rows use for 640x480, left the current mode alone.
    EXPECT_EQ(mem_read8(0x449), 3);
}

}  // namespace
}  // namespace pc
