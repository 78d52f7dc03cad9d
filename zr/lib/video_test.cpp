/*
 * Runs the video library on an emulated machine and compares the results with the VGA behind it:
 * its registers, plane memory, palette and captured screen. Most cases set a mode with Init_vm,
 * draw through the library and read back either with get_pixel or straight from the VGA's memory.
 * Since put_pixel writes the work page and get_pixel reads the displayed one, tests that use both
 * first make the two page numbers equal or flip. Several loops repeat one check in chained and
 * unchained modes, which take different paths to the same pixels.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "pc/crt/crt.h"
#include "pc/video/screen.h"
#include "pc/video/vga.h"
#include "zr/lib/palette.h"
#include "zr/lib/test_machine.h"
#include "zr/lib/vga_draw.h"
#include "zr/lib/vga_regs.h"
#include "zr/lib/video.h"

namespace zr {
namespace {

struct VideoTest : LibTest {
    static pc::Vga& vga() { return *pc::vga(); }
    // The byte of plane p at plane offset o.
    static std::uint8_t plane_byte(int p, std::uint32_t o) { return vga().vram[o * 4 + std::uint32_t(p)]; }
    // Draw on the page that is shown, so that get_pixel reads what put_pixel wrote.
    static void draw_on_displayed() { video.work = video.displayed; }
    // Components stay within the DAC's six bits. Red repeats every 64 entries, but blue rises
    // every four, so no two entries are the same colour: entries 0 and 64 differ just in blue, 0
    // against 16.
    static std::array<std::uint8_t, 768> ramp_palette() {
        std::array<std::uint8_t, 768> p{};
        for (int i = 0; i < 256; ++i) {
            p[3 * i] = static_cast<std::uint8_t>(i & 63);
            p[3 * i + 1] = static_cast<std::uint8_t>((i * 7) & 63);
            p[3 * i + 2] = static_cast<std::uint8_t>((i >> 2) & 63);
        }
        return p;
    }
};

TEST_F(VideoTest, EachModeHasItsPagesAndScreen) {
    struct Case {
        std::int32_t id;
        std::int32_t offsets[4];
        int screen_w, screen_h;  // as the display shows it
        std::uint32_t base;
        std::int16_t addressing;
    };
    // The offsets follow from the page step and the room left. Mode 5 moves on once to 131072, and
    // a second step would end past 262144, so the last three pages coincide. The block modes fit
    // four pages of 16384 into their 64K window.
    const Case cases[] = {
        {0, {0, 0, 0, 0}, 320, 200, 0xA0000, 0},
        {1, {0, 65536, 131072, 196608}, 320, 200, 0x280000, 1},
        {2, {0, 76800, 153600, 153600}, 320, 240, 0x280000, 1},
        {3, {0, 72000, 144000, 144000}, 360, 200, 0x280000, 1},
        {4, {0, 86400, 172800, 172800}, 360, 240, 0x280000, 1},
        {5, {0, 131072, 131072, 131072}, 320, 400, 0x280000, 1},
        {6, {0, 0, 0, 0}, 320, 480, 0x280000, 1},
        {7, {0, 0, 0, 0}, 360, 400, 0x280000, 1},
        {8, {0, 0, 0, 0}, 360, 480, 0x280000, 1},
        {9, {0, 65536, 131072, 196608}, 256, 200, 0x280000, 1},
        // Modes 10 and 11 have no registers of their own: after mode 0 the
        // screen stays 320 by 200.
        {10, {0, 65536, 131072, 196608}, 320, 200, 0x280000, 1},
        {11, {0, 65536, 131072, 196608}, 320, 200, 0x280000, 1},
        // Mode 12 blanks its last eight lines: 192 are seen.
        {12, {0, 65536, 131072, 196608}, 320, 192, 0x280000, 1},
        // Block modes: bytes shown as 4 by 8 blocks (the capture shows every
        // second line of a block).
        {13, {0, 16384, 32768, 49152}, 360, 240, 0xA0000, 0},
        {14, {0, 16384, 32768, 49152}, 320, 200, 0xA0000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case starts from mode 0's registers, so the result does not depend on the case
        // before it.
        ASSERT_EQ(Init_vm(0), 0u);
        ASSERT_EQ(Init_vm(c.id), 0u);
        EXPECT_EQ(video.mode_id, c.id);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(video.pages[p].offset, c.offsets[p]) << "page " << p;
            EXPECT_EQ(video.pages[p].base, c.base);
        }
        EXPECT_EQ(video.addressing, c.addressing);
        EXPECT_EQ(video.displayed, 0);
        EXPECT_EQ(video.work, 1);
        const VideoModeEntry* e = find_video_mode(c.id);
        EXPECT_EQ(video.clip_x1, e->width - 1);
        EXPECT_EQ(video.clip_y1, e->height - 1);
        pc::ScreenImage shot = pc::capture_screen();
        EXPECT_EQ(shot.width, c.screen_w);
        EXPECT_EQ(shot.height, c.screen_h);
        // Block modes address bytes linearly but still run with chain-4 off, so mode 0 is the one
        // case that has it on.
        EXPECT_EQ(vga().chain4(), c.id == 0);
    }
}

TEST_F(VideoTest, AnUnknownModeIsRefusedWithNothingChanged) {
    // The first request already fails, yet the start mode is recorded, because saving comes before
    // the table lookup.
    EXPECT_EQ(Init_vm(15), err::unknown_video_mode);
    EXPECT_TRUE(vga().text_mode());
    EXPECT_EQ(video.mode_id, -1);
    EXPECT_TRUE(video.bios_mode_saved);
    EXPECT_EQ(video.start_bios_mode, 3);

    ASSERT_EQ(Init_vm(2), 0u);
    // A pixel is drawn first so that a stray clearing of memory would show in the comparison
    // below.
    put_pixel(5, 5, 9);
    VideoState before = video;
    auto crtc = vga().crtc;
    auto vram = vga().vram;
    // -1 is the tables' end mark and must not be found as a mode.
    for (std::int32_t id : {15, -1, 100}) EXPECT_EQ(Init_vm(id), err::unknown_video_mode);
    EXPECT_EQ(video.mode_id, 2);
    EXPECT_EQ(std::memcmp(video.pages, before.pages, sizeof before.pages), 0);
    EXPECT_EQ(video.clip_x1, before.clip_x1);
    EXPECT_EQ(vga().crtc, crtc);
    EXPECT_EQ(vga().vram, vram);
}

TEST_F(VideoTest, PlanarPixelsLandOnTheirPlanes) {
    ASSERT_EQ(Init_vm(1), 0u);
    draw_on_displayed();
    for (int page : {0, 2}) {
        SCOPED_TRACE(page);
        video.work = video.displayed = page;
        for (int x = 0; x < 8; ++x) put_pixel(x + 100, 7, static_cast<std::uint8_t>(0x10 + x));
        // Page 2 starts at pixel 131072, which is byte 32768 of each plane. Pixel (100, 7) is
        // number 2340 of its page, so byte 585 on plane 0; x = 5 in the loop then lands on plane 1
        // of byte 586.
        std::uint32_t row = static_cast<std::uint32_t>(page) * 65536 / 4 + (7 * 320 + 100) / 4;
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(get_pixel(x + 100, 7), 0x10 + x);
            EXPECT_EQ(plane_byte(x & 3, row + std::uint32_t(x / 4)), 0x10 + x) << "x " << x;
        }
        // The neighbours on the same bytes are untouched.
        EXPECT_EQ(get_pixel(99, 7), 0);
        EXPECT_EQ(get_pixel(108, 7), 0);
    }
}

TEST_F(VideoTest, PixelsAreClippedToTheWindow) {
    for (std::int32_t id : {0, 1}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(Init_vm(id), 0u);
        draw_on_displayed();
        set_clip_window(10, 20, 50, 60);
        auto vram = vga().vram;
        // The first four points each miss the window by one pixel, at the left, right, top and
        // bottom in turn. The last two lie far outside.
        for (auto [x, y] : {std::pair{9, 30}, {51, 30}, {30, 19}, {30, 61}, {-1, -1}, {5000, 30}}) put_pixel(x, y, 7);
        EXPECT_EQ(vga().vram, vram);
        // The edges of the window belong to it, so its corners can be drawn. Their different
        // colours tell below which one a read was pulled to.
        put_pixel(10, 20, 1);
        put_pixel(50, 60, 2);
        put_pixel(50, 20, 3);
        // Outside the window the nearest pixel inside is read.
        EXPECT_EQ(get_pixel(-100, -100), 1);
        EXPECT_EQ(get_pixel(9, 20), 1);
        // Each coordinate is pulled in by itself: (400, 900) becomes (50, 60), and (51, 0) becomes
        // (50, 20).
        EXPECT_EQ(get_pixel(400, 900), 2);
        EXPECT_EQ(get_pixel(51, 0), 3);
    }
}

TEST_F(VideoTest, FillsCoverTheirBoxClippedAndInWholeGroupsWhenPlanar) {
    struct Case {
        std::int32_t id;
        std::int32_t x0, y0, x1, y1;
        std::int32_t from, to;  // columns expected filled on row 5
    };
    const Case cases[] = {
        {0, 13, 5, 6, 5, 6, 13},     // corners in any order
        {0, -20, 5, 2, 5, 0, 2},     // clipped left
        {1, 6, 5, 13, 5, 4, 15},     // whole 4-pixel groups
        {1, 300, 5, 900, 5, 300, 319},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << ": " << c.x0 << ".." << c.x1);
        ASSERT_EQ(Init_vm(c.id), 0u);
        draw_on_displayed();
        // In the planar case from 6 to 13 the ends fall in groups 1 and 3, so three whole groups
        // are filled, columns 4 to 15. The chained mode fills exactly the columns asked for.
        fill_box(video.displayed, c.x0, c.y0, c.x1, c.y1, 0x2A);
        for (int x = 0; x < 320; ++x) EXPECT_EQ(get_pixel(x, 5), (x >= c.from && x <= c.to) ? 0x2A : 0) << x;
        EXPECT_EQ(get_pixel(c.from, 4), 0);
        EXPECT_EQ(get_pixel(c.from, 6), 0);
    }
}

TEST_F(VideoTest, BlocksAndPagesCopyBetweenPages) {
    for (std::int32_t id : {0, 1, 2}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(Init_vm(id), 0u);
        // Mode 0 has a single page, so there the block is copied within it. The others copy from
        // page 2 to page 1.
        int src = id == 0 ? 0 : 2;
        video.work = src;
        // The colour depends on column and row and wraps after 255, so a shifted or skewed copy
        // would not match.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) put_pixel(x + 40, y + 30, static_cast<std::uint8_t>(1 + x + y * 32));
        video.displayed = video.work = id == 0 ? 0 : 1;
        copy_block(src, 40, 30, 71, 45, video.displayed, 120, 100);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(get_pixel(x + 120, y + 100), static_cast<std::uint8_t>(1 + x + y * 32)) << x << "," << y;
        // The copy covers columns 120 to 151 and rows 100 to 115; these three pixels lie just
        // outside it at the left, right and bottom.
        EXPECT_EQ(get_pixel(119, 100), 0);
        EXPECT_EQ(get_pixel(152, 100), 0);
        EXPECT_EQ(get_pixel(120, 116), 0);

        // A destination near the window's edge is cut to fit.
        copy_block(src, 40, 30, 71, 45, video.displayed, video.clip_x1 - 3, video.clip_y1 - 1);
        // Four columns and two rows fit before the window ends, so its last pixel is column 3 of
        // source row 1: 1 + 3 + 32 = 36.
        EXPECT_EQ(get_pixel(video.clip_x1, video.clip_y1), static_cast<std::uint8_t>(1 + 3 + 32));
    }
}

TEST_F(VideoTest, AWholePageCopiesFourPixelsPerByteInUnchainedModes) {
    ASSERT_EQ(Init_vm(1), 0u);
    video.work = 2;
    // Steps of 7 reach all four planes, as 7 and 4 have no common factor, and leave blank pixels
    // between the drawn ones.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; x += 7) put_pixel(x, y, static_cast<std::uint8_t>(x ^ y));
    // A byte beyond the page's 16,000 that must stay.
    vga().vram[16100 * 4] = 0x77;
    // The length counts pixels: 64000 of them are 16000 bytes on each plane, so byte 16100 lies
    // beyond the copy.
    copy_page(2, 0, 0, 0, 64000);
    video.displayed = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(get_pixel(x, y), x % 7 == 0 ? static_cast<std::uint8_t>(x ^ y) : 0) << x << "," << y;
    EXPECT_EQ(vga().vram[16100 * 4], 0x77);
    // The copy leaves its graphics mode in force, so later drawing has to set the mode it needs.
    EXPECT_EQ(video.gc_mode, 0x41) << "write mode 1: through the latches";
}

TEST_F(VideoTest, FlippingShowsTheWorkPageAndNeverDrawsOnTheShownOne) {
    ASSERT_EQ(Init_vm(1), 0u);
    // Eight flips take the page order through several full rounds. Its state after one flip
    // differs from the start, so a single flip would prove little.
    for (int i = 0; i < 8; ++i) {
        int work = video.work;
        flip_page();
        EXPECT_EQ(video.displayed, work);
        EXPECT_NE(video.work, video.displayed);
        EXPECT_EQ(vga().start_address(), std::uint32_t(video.pages[video.displayed].offset) / 4);
    }
    ASSERT_EQ(Init_vm(13), 0u);
    flip_page();
    // Page 1 starts at 16384 and the display start is the same number, whereas an unchained offset
    // is divided by 4.
    EXPECT_EQ(vga().start_address(), 16384u) << "block-mode pages are byte addresses";
}

// The page operations the game itself does not use: a page shown from a
// position or from its scroll, and a run of bytes filled.
TEST_F(VideoTest, PagesShownAtAPositionOrTheirScrollAndBytesFilled) {
    ASSERT_EQ(Init_vm(1), 0u);
    int work = video.work;
    show_page_at(8, 3);
    EXPECT_EQ(video.displayed, work);
    EXPECT_NE(video.work, video.displayed);
    // In mode 1 page 1 starts at 65536, so the sum is 960 + 65536 + 8 = 66504 pixels, which is
    // display address 16626.
    EXPECT_EQ(vga().start_address(), std::uint32_t(3 * video.line_width + video.pages[work].offset + 8) / 4);
    work = video.work;
    // 320 pixels are one line of this mode, so the display start moves on by 80.
    video.pages[work].scroll = 4 * 80;
    flip_page_scrolled();
    EXPECT_EQ(video.displayed, work);
    EXPECT_EQ(vga().start_address(), std::uint32_t(video.pages[work].offset + 4 * 80) / 4);

    for (std::int32_t id : {0, 1}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(Init_vm(id), 0u);
        draw_on_displayed();
        // Row 5, columns 8 to 23. Start and length are multiples of 4, so both modes fill the same
        // pixels.
        fill_bytes(video.displayed, 5 * 320 + 8, 16, 0x33);
        for (int x = 0; x < 32; ++x) EXPECT_EQ(get_pixel(x, 5), x >= 8 && x < 24 ? 0x33 : 0) << x;
        EXPECT_EQ(get_pixel(8, 4), 0);
    }
}

// The register operations the game itself does not use reach their
// registers; what is saved is written back whatever the library thinks the
// registers hold.
TEST_F(VideoTest, RegisterOperationsReachTheirRegisters) {
    ASSERT_EQ(Init_vm(1), 0u);
    pc::Vga& v = vga();
    select_plane(2);
    EXPECT_EQ(v.seq[2], 0x04);
    // Plane numbers wrap at four: 5 selects plane 1, which is mask 2.
    select_plane(5);
    EXPECT_EQ(v.seq[2], 0x02);
    set_line_offset(640);
    // The register counts in units of eight pixels.
    EXPECT_EQ(v.crtc[0x13], 80);
    set_crtc_mode_control(0xE3);
    EXPECT_EQ(v.crtc[0x17], 0xE3);
    // Kept from before the call, since set_line_compare changes one bit in each of these registers
    // and must leave the others.
    const std::uint8_t overflow = v.crtc[7], scan = v.crtc[9];
    set_line_compare(0x2A5);  // bit 8 clear, bit 9 set
    EXPECT_EQ(v.crtc[0x18], 0xA5);
    EXPECT_EQ(v.crtc[7], overflow & ~0x10);
    EXPECT_EQ(v.crtc[9], scan | 0x40);
    // Just the low five bits are taken, so 0x21 sets 1 and the line compare bit in the same
    // register survives.
    set_max_scan_line(0x21);
    EXPECT_EQ(v.crtc[9], ((scan | 0x40) & 0xE0) | 0x01);
    // The panning value goes out one call late, as two pixels a step.
    set_pel_pan(1);
    EXPECT_EQ(v.attr[0x13], 0);
    // The first call sent out the initial 0; this one sends the 1 given before, doubled to 2.
    set_pel_pan(3);
    EXPECT_EQ(v.attr[0x13], 2);

    set_map_mask(0x03);
    set_read_map(2);
    set_gc_mode(0x41);
    save_vga_state();
    // Different values go in between, so that the registers can match again only through the
    // restore.
    set_map_mask(0x0F);
    set_read_map(0);
    set_gc_mode(0x40);
    restore_vga_state();
    EXPECT_EQ(v.seq[2], 0x03);
    EXPECT_EQ(v.gc[4], 2);
    EXPECT_EQ(v.gc[5], 0x41);
    pc::outp(0x3C4, 2);
    pc::outp(0x3C5, 0x09);  // behind the library's back
    // The saved values survive a restore, so a second one needs no new save.
    restore_vga_state();
    EXPECT_EQ(v.seq[2], 0x03) << "written again: the cache is not trusted";
}

TEST_F(VideoTest, FadesEndBlackOrWhiteInTheirNumberOfSteps) {
    ASSERT_EQ(detect_vbl(), -1);
    ASSERT_EQ(Init_vbl_manager(4), 0u);
    ASSERT_EQ(Init_vm(1), 0u);
    EXPECT_TRUE(vbl_manager_installed()) << "the mode change measured the timer again";
    auto palette = ramp_palette();
    struct Case {
        int from, to, step, steps;
        int level;  // what every entry ends as: -1 the palette itself
    };
    // A level is taken off each component and the result held within 0 to 63, so 63 gives black
    // and -63 white. The frame count is the distance divided by the step's size, rounded up: 63 by
    // 3 takes 21 frames and 63 by 8 takes 8. A step of 0 counts as 1.
    const Case cases[] = {
        {0, 63, 0, 63, 0},     // to black, one level a frame
        {63, 0, 0, 63, -1},    // back to the palette
        {0, -63, 3, 21, 63},   // to white in steps of 3
        {-63, 0, 3, 21, -1},
        {0, 63, -8, 8, 0},     // the step's sign does not matter
        {10, 10, 0, 1, -2},    // one step at the same level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " by " << c.step);
        // Starting right after a frame interrupt keeps a partly elapsed frame out of the count.
        wait_vbl(0);
        std::uint32_t frames = vbl.interrupt_count;
        fade_palette(palette.data(), c.from, c.to, c.step);
        EXPECT_EQ(vbl.interrupt_count - frames, std::uint32_t(c.steps));
        for (int i = 0; i < 768; ++i) {
            int want = c.level == -1 ? palette[i] : c.level == -2 ? std::clamp(palette[i] - 10, 0, 63) : c.level;
            ASSERT_EQ(vga().dac[i], want) << "component " << i;
        }
    }
    // A range of entries: the others stay.
    set_palette(palette.data());
    video.first_entry = 1;
    // Entries 1 to 191 take part, so component 3 * 191 + 2 is the last one changed.
    video.entry_count = 191;
    fade_palette(palette.data(), 0, 63, 9);
    EXPECT_EQ(vga().dac[0], palette[0]);
    EXPECT_EQ(vga().dac[3 * 191 + 2], 0);
    EXPECT_EQ(vga().dac[3 * 192], palette[3 * 192]);
    // A range that runs past the last entry stops there.
    video.first_entry = 250;
    // 250 + 256 runs past entry 255, so just the last six entries fade.
    video.entry_count = 256;
    fade_palette(palette.data(), 0, 63, 63);
    EXPECT_EQ(vga().dac[3 * 255 + 2], 0);
    EXPECT_EQ(vga().dac[0], palette[0]);
}

TEST_F(VideoTest, PaletteReadAndWriteGoThroughTheDac) {
    ASSERT_EQ(Init_vm(0), 0u);
    auto palette = ramp_palette();
    set_palette(palette.data());
    std::array<std::uint8_t, 768> back{};
    read_palette(back.data());
    EXPECT_EQ(back, palette);
    black_palette();
    for (auto v : vga().dac) ASSERT_EQ(v, 0);
    restore_palette(back.data());
    EXPECT_EQ(vga().dac, palette);
    black_palette();
    restore_palette(back.data());  // only once after a read
    // This is the red of entry 1, which is 1 in the ramp, so a second restore would show here.
    EXPECT_EQ(vga().dac[3], 0);
    set_dac_entry(7, 1, 2, 3);
    // Entry 7 has components 21 to 23.
    EXPECT_EQ(vga().dac[21], 1);
    EXPECT_EQ(vga().dac[23], 3);
}

TEST_F(VideoTest, ASnapshotOfAnUnchainedModeShowsExactlyThePixelsDrawn) {
    ASSERT_EQ(Init_vm(3), 0u);  // 360 by 200, four planes
    auto palette = ramp_palette();
    set_palette(palette.data());
    // The pattern on the work page: diagonal stripes, a filled box, and a
    // frame of single pixels on the window's edge.
    std::vector<std::uint8_t> want(360 * 200, 0);
    auto plot = [&](int x, int y, std::uint8_t c) {
        put_pixel(x, y, c);
        // Each pixel is also noted in a plain array, which then holds the picture the screen
        // should show without using the library.
        want[std::size_t(y) * 360 + std::size_t(x)] = c;
    };
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 360; ++x)
            if ((x + 2 * y) % 11 == 0) plot(x, y, static_cast<std::uint8_t>(1 + (x / 45) + 8 * (y / 50)));
    // Columns 200 to 243 are eleven whole groups of four, so the planar fill adds nothing at the
    // sides and the expected box is exact.
    fill_box(video.work, 200, 100, 243, 139, 200);
    for (int y = 100; y <= 139; ++y)
        for (int x = 200; x <= 243; ++x) want[std::size_t(y) * 360 + std::size_t(x)] = 200;
    for (int x = 0; x < 360; ++x) plot(x, 0, 250), plot(x, 199, 251);
    // Drawn after the top and bottom lines, so the corners end as 252 and 253 both on the page and
    // in the array.
    for (int y = 0; y < 200; ++y) plot(0, y, 252), plot(359, y, 253);
    // The picture was drawn on the hidden work page and has to be flipped onto the screen before
    // the capture.
    flip_page();

    pc::ScreenImage shot = pc::capture_screen();
    ASSERT_EQ(shot.width, 360);
    ASSERT_EQ(shot.height, 200);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 360; ++x)
            if (shot.at(x, y) != vga().dac_rgb(want[std::size_t(y) * 360 + std::size_t(x)])) ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST_F(VideoTest, TheFrameTimerMeasuresEachNewMode) {
    ASSERT_EQ(detect_vbl(), -1);
    ASSERT_EQ(Init_vbl_manager(4), 0u);
    struct Case {
        std::int32_t id;
        double hz;
    };
    // Modes near 60 Hz and near 70 Hz alternate, so a period left over from the previous mode
    // would fail.
    for (Case c : {Case{2, 59.94}, Case{1, 70.09}, Case{6, 59.94}, Case{5, 70.09}}) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(Init_vm(c.id), 0u);
        ASSERT_TRUE(vbl_manager_installed());
        // The period is in ticks of the 1193182 Hz timer: about 17024 at 70.09 Hz and 19906 at
        // 59.94 Hz, far further apart than the tolerance of 8.
        EXPECT_NEAR(double(vbl.frame_period), 1193182.0 / c.hz, 8.0);
        EXPECT_EQ(wait_vbl(0), 1);
    }
}

TEST_F(VideoTest, VideoMemoryMovesLikeMemoryMoves) {
    ASSERT_EQ(Init_vm(0), 0u);
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    move_vga_memory(bytes, 0xA0000, 16);
    // Bytes 0 to 7 go to 4 to 11. A plain copy from the low end would read bytes it had already
    // overwritten and repeat 1 to 4.
    move_vga_memory(0xA0000, 0xA0004, 8);  // overlapping upwards
    std::uint8_t got[16];
    pc::mem_read(0xA0000, got, 16);
    const std::uint8_t up[16] = {1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16};
    EXPECT_EQ(std::memcmp(got, up, 16), 0);
    // Here the destination lies below the source, the overlap the other way round.
    move_vga_memory(0xA0004, 0xA0000, 8);  // and back down
    pc::mem_read(0xA0000, got, 8);
    const std::uint8_t down[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(got, down, 8), 0);
    clear_memory(0xA0000, 6);
    EXPECT_EQ(pc::mem_read8(0xA0005), 0);
    // The clearing stops exactly after six bytes; the seventh still holds its 7.
    EXPECT_EQ(pc::mem_read8(0xA0006), 7);

    // Unchained: each byte moves four pixels through the latches.
    ASSERT_EQ(Init_vm(1), 0u);
    draw_on_displayed();
    for (int x = 0; x < 16; ++x) put_pixel(x, 0, static_cast<std::uint8_t>(0x40 + x));
    // Three bytes carry pixels 0 to 11 to columns 4 to 15. The ranges overlap, so this also checks
    // the copying order in unchained mode.
    move_vga_memory(0xA0000, 0xA0001, 3);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(get_pixel(x, 0), 0x40 + (x < 4 ? x : x - 4)) << x;
}

TEST_F(VideoTest, TheStartModeComesBackAtExit) {
    ASSERT_EQ(Init_vm(5), 0u);
    EXPECT_FALSE(vga().text_mode());
    try {
        // The exit handler registered by Init_vm runs within this call, which ends in an exception
        // that the test catches in order to look at the machine afterwards.
        pc::crt::exit(0);
    } catch (const pc::ProgramExit&) {
    }
    EXPECT_TRUE(vga().text_mode());
    EXPECT_EQ(video.mode_id, -1);
}

}  // namespace
}  // namespace zr
