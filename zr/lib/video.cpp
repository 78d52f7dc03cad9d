/*
 * Sets video modes from two tables and keeps the pages, clip window and page order in the shared
 * video state. Init_vm lets the BIOS set mode 13h when it is not yet in force, then lays out and
 * clears the pages and finally rewrites the CRT registers for the wanted size. Drawing code finds
 * its pixels through pixel_address, and the flip functions put the work page on the screen and
 * pass the page numbers on. The mode found at the start is saved once and set again at exit.
 */
#include "zr/lib/video.h"

#include "pc/int_math.h"
#include "pc/program.h"
#include "zr/lib/palette.h"
#include "zr/lib/vbl.h"
#include "zr/lib/vga_draw.h"
#include "zr/lib/vga_regs.h"

namespace zr {

VideoState video;

// The page step may exceed the page size, as in mode 5 with 131072 against 128000. A step of 0
// puts all four pages on the same memory. In mode 12 a line is 328 pixels long though 320 show, so
// its size is 328 * 192 = 62976.
const VideoModeEntry video_modes[] = {
    {0, 0, 0, 0x13, 0, 8, mode_kind::chained, 320, 200, 320, 65536, 64000},
    {1, 0, 0, 0x13, 0, 8, mode_kind::unchained, 320, 200, 320, 65536, 64000},
    {2, 0, 0, 0x13, 0, 8, mode_kind::unchained, 320, 240, 320, 76800, 76800},
    {3, 0, 0, 0x13, 0, 8, mode_kind::unchained, 360, 200, 360, 72000, 72000},
    {4, 0, 0, 0x13, 0, 8, mode_kind::unchained, 360, 240, 360, 86400, 86400},
    {5, 0, 0, 0x13, 0, 8, mode_kind::unchained, 320, 400, 320, 131072, 128000},
    {6, 0, 0, 0x13, 0, 8, mode_kind::unchained, 320, 480, 320, 0, 153600},
    {7, 0, 0, 0x13, 0, 8, mode_kind::unchained, 360, 400, 360, 0, 144000},
    {8, 0, 0, 0x13, 0, 8, mode_kind::unchained, 360, 480, 360, 0, 172800},
    {9, 0, 0, 0x13, 0, 8, mode_kind::unchained, 256, 200, 256, 65536, 51200},
    {10, 0, 0, 0x13, 0, 8, mode_kind::unchained, 256, 240, 256, 65536, 61440},
    {11, 0, 0, 0x13, 0, 8, mode_kind::unchained, 256, 256, 256, 65536, 65536},
    {12, 0, 0, 0x13, 0, 8, mode_kind::unchained, 320, 192, 328, 65536, 62976},
    {13, 0, 0, 0x13, 0, 8, mode_kind::block, 90, 60, 90, 16384, 5400},
    {14, 0, 0, 0x13, 0, 8, mode_kind::block, 80, 50, 80, 16384, 4000},
    {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

namespace {

// Mode 13h's CRT controller, which every record starts from.
constexpr std::uint8_t crtc_13h[25] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x31, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};

struct CrtcChange {
    std::uint8_t index, value;
};

// Flags 0x11 select the CRTC block and the misc and feature registers. Changes are laid over mode
// 13h's values in list order, so a later entry for the same index wins; an index must be below 25.
constexpr VgaRegisterSet register_set(std::int32_t id, std::uint8_t misc, std::initializer_list<CrtcChange> changes) {
    VgaRegisterSet s{};
    s.flags = 0x11;
    for (int i = 0; i < 25; ++i) s.crtc[i] = crtc_13h[i];
    for (auto c : changes) s.crtc[c.index] = c.value;
    const std::uint8_t seq[5] = {0x03, 0x01, 0x0F, 0x00, 0x0E};
    for (int i = 0; i < 5; ++i) s.sequencer[i] = seq[i];
    // Not applied (the flags leave them out); mode 13h's values.
    const std::uint8_t attr[5] = {0x41, 0x00, 0x0F, 0x00, 0x00};
    for (int i = 0; i < 5; ++i) s.attribute[i] = attr[i];
    const std::uint8_t gfx[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF};
    for (int i = 0; i < 9; ++i) s.graphics[i] = gfx[i];
    s.misc_output = misc;
    s.feature_control = 0;
    s.mode_id = id;
    return s;
}

#define ZR_240_LINES {0x06, 0x0B}, {0x07, 0x3E}, {0x10, 0xEA}, {0x11, 0x8C}, {0x12, 0xDF}, {0x15, 0xE7}, {0x16, 0x04}
#define ZR_360_COLUMNS {0x00, 0x6A}, {0x01, 0x59}, {0x02, 0x5A}, {0x03, 0x89}, {0x04, 0x61}, {0x13, 0x2D}
// Not the two lists above joined: register 05h is added, and 06h and 11h have values of their own.
#define ZR_360_240                                                                                              \
    {0x00, 0x6A}, {0x01, 0x59}, {0x02, 0x5A}, {0x03, 0x89}, {0x04, 0x61}, {0x05, 0x8E}, {0x06, 0x0D}, {0x07, 0x3E}, \
        {0x10, 0xEA}, {0x11, 0xAC}, {0x12, 0xDF}, {0x13, 0x2D}, {0x15, 0xE7}, {0x16, 0x04}

}  // namespace

// Register 13h holds the line width divided by 8, so 360 gives 0x2D and 328 gives 0x29. The low
// five bits of register 09h are the scan lines per row less one: 0x40 shows each row once, mode
// 13h's 0x41 twice and 0x47 eight times.
const VgaRegisterSet vga_register_sets[] = {
    register_set(0, 0x63, {}),
    register_set(1, 0x63, {}),
    register_set(2, 0xE3, {ZR_240_LINES}),
    register_set(3, 0x63, {ZR_360_COLUMNS}),
    register_set(4, 0xE3, {ZR_360_240}),
    register_set(5, 0x63, {{0x09, 0x40}}),
    register_set(6, 0xE3, {ZR_240_LINES, {0x09, 0x40}}),
    register_set(7, 0x63, {ZR_360_COLUMNS, {0x09, 0x40}}),
    register_set(8, 0xE3, {ZR_360_240, {0x09, 0x40}}),
    register_set(9, 0x63, {{0x00, 0x5D}, {0x01, 0x3F}, {0x02, 0x40}, {0x03, 0x80}, {0x04, 0x4F}, {0x13, 0x20}}),
    register_set(12, 0x63, {{0x13, 0x29}, {0x15, 0x7F}}),
    register_set(13, 0xE3, {ZR_360_240, {0x09, 0x47}}),
    register_set(14, 0x63, {{0x09, 0x47}}),
    register_set(-1, 0, {}),
};

#undef ZR_240_LINES
#undef ZR_360_COLUMNS
#undef ZR_360_240

namespace {

// The CRTC values go out in rising order because register 11h has its protect bit set in these
// tables: registers 0 to 7 must be in before it locks them. The second unlock at the end opens
// them again.
void apply_register_set(const VgaRegisterSet& s) {
    unlock_crtc();
    bool flags = pc::save_flags();
    pc::cli();
    if (s.flags & 0x01)
        for (int i = 0; i < 25; ++i) pc::outpw(0x3D4, pc::u16(i | s.crtc[i] << 8));
    if (s.flags & 0x02)
        for (int i = 0; i < 5; ++i) pc::outpw(0x3C4, pc::u16(i | s.sequencer[i] << 8));
    if (s.flags & 0x04) {
        for (int i = 0; i < 5; ++i) {
            // Reading the status port makes the next write to 3C0h an index; the 0x20 keeps the
            // screen on meanwhile.
            pc::inp(0x3DA);
            pc::outp(0x3C0, static_cast<std::uint8_t>((0x10 + i) | 0x20));
            pc::outp(0x3C0, s.attribute[i]);
        }
    }
    if (s.flags & 0x08)
        for (int i = 0; i < 9; ++i) pc::outpw(0x3CE, pc::u16(i | s.graphics[i] << 8));
    if (s.flags & 0x10) {
        pc::outp(0x3C2, s.misc_output);
        pc::outp(0x3DA, s.feature_control);
    }
    forget_vga_cache();
    pc::restore_flags(flags);
    unlock_crtc();
}

// Block modes use the unchained registers with all four planes enabled, so one byte written gives
// four equal pixels. Their addresses still count bytes, hence addressing 0.
void set_chain_for(std::uint8_t kind) {
    set_chain_mode(kind == mode_kind::chained ? 0 : 1);
    if (kind == mode_kind::block) video.addressing = 0;
}

void bios_set_mode(std::uint16_t ax, std::uint16_t bx) {
    pc::Regs r;
    r.a.x(ax);
    r.b.x(bx);
    pc::int86(0x10, r);
    forget_vga_cache();
}

// Folds any number into the four pages: 5 becomes 1 and -1 becomes 3.
int page_index(int page) { return page & 3; }

}  // namespace

const VideoModeEntry* find_video_mode(std::int32_t id) {
    for (const VideoModeEntry* e = video_modes; e->id != -1; ++e)
        if (e->id == id) return e;
    return nullptr;
}

void save_video_mode() {
    // A later call would find one of the library's own modes, so just the first is recorded, and
    // the exit handler is registered once.
    if (video.bios_mode_saved) return;
    pc::Regs r;
    r.a.h(0x0F);
    pc::int86(0x10, r);
    video.start_bios_mode = r.a.l();
    video.bios_mode = r.a.l();
    video.bios_mode_saved = true;
    pc::crt::atexit(restore_video_mode);
}

void restore_video_mode() {
    if (!video.bios_mode_saved) return;
    // The frame timer comes off before the mode changes and is installed again once the new mode
    // runs.
    bool timer = vbl_manager_installed();
    if (timer) Remove_vbl_manager();
    bios_set_mode(video.start_bios_mode, 0);
    video.bios_mode = video.start_bios_mode;
    video.mode_id = -1;
    if (timer) Init_vbl_manager(0);
}

LibErrorCode Init_vm(std::int32_t id) {
    save_video_mode();
    bool timer = vbl_manager_installed();
    const VideoModeEntry* e = find_video_mode(id);
    // Refused before the screen, the timer or the page state is touched; the start mode has been
    // saved by then.
    if (!e) return err::unknown_video_mode;

    if (timer) Remove_vbl_manager();
    black_palette();
    clear_memory(0xA0000, 0x10000);
    if (e->bios_ax != video.bios_mode) {
        bios_set_mode(e->bios_ax, e->bios_bx);
        video.bios_mode = e->bios_ax;
        clear_memory(0xA0000, 0x10000);
    }

    video.mode_id = id;
    video.width = e->width;
    video.height = e->height;
    video.line_width = e->line_width;
    // This and the line width must be set before the loop below, since clear_page fills the clip
    // window.
    set_clip_window(0, 0, e->width - 1, e->height - 1);
    video.page_size = e->page_size;
    video.bits_per_pixel = e->bits_per_pixel;

    std::int32_t limit = 0xFFFF;
    std::uint32_t base = 0xA0000;
    set_chain_for(e->kind);
    if (e->kind == mode_kind::unchained) {
        // Four planes of 64K make 256K pixels. The base is four times A0000h, so an address
        // shifted right by 2 falls in the video window.
        limit = 0x3FFFF;
        base = 0x280000;
    }

    // Pages follow each other by the page step while they fit; the later
    // ones share the last that fits.
    std::int32_t sum = 0;
    for (int p = 0; p < 4; ++p) {
        video.pages[p] = VideoPage{base, sum, 0, e->kind};
        // Mode 2 steps by 76800 to 76800 and 153600; a further step would end at 307200, past
        // 262144, so page 3 shares page 2's memory.
        if (sum + e->page_step + e->page_size <= limit + 1) sum += e->page_step;
        clear_page(p);
    }
    video.displayed = 0;
    video.work = 1;
    video.next = 0;
    video.after_next = 1;

    unlock_crtc();
    for (const VgaRegisterSet* s = vga_register_sets; s->mode_id != -1; ++s) {
        if (s->mode_id != id) continue;
        apply_register_set(*s);
        // Needed a second time: the set has just put mode 13h's values back into CRTC registers
        // 14h and 17h, which undoes unchained addressing.
        set_chain_for(e->kind);
    }

    if (timer) Init_vbl_manager(0);
    return err::none;
}

// Corners may come in any order. Both ends belong to the window, hence the 1 added to width and
// height.
void set_clip_window(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    video.clip_x0 = x0;
    video.clip_y0 = y0;
    video.clip_x1 = x1;
    video.clip_y1 = y1;
    video.clip_width = x1 - x0 + 1;
    video.clip_height = y1 - y0 + 1;
}

void clear_page(int page) { fill_box(page, video.clip_x0, video.clip_y0, video.clip_x1, video.clip_y1, 0); }

// In mode 1, pixel (5, 2) of page 1 lies 65536 + 640 + 5 = 66181 past the base: plane 1, byte
// 16545.
std::uint32_t pixel_address(int page, std::int32_t x, std::int32_t y) {
    const VideoPage& p = video.pages[page_index(page)];
    return p.base + static_cast<std::uint32_t>(p.offset + p.scroll + y * video.line_width + x);
}

// Takes pixel units and drops the lowest two bits, so the start moves in steps of four pixels.
// 76800 becomes 0x4B00, sent as 0x4B and 0x00.
void set_display_start(std::uint32_t a) {
    std::uint32_t word = a >> 2;
    pc::outpw(0x3D4, pc::u16(0x0C | (word >> 8 & 0xFF) << 8));
    pc::outpw(0x3D4, pc::u16(0x0D | (word & 0xFF) << 8));
}

namespace {
// The page just taken off the screen becomes the last in line, so that the
// work page never is the displayed one.
void rotate_pages(int old_displayed) {
    // With page 0 shown, work 1, next 0 and after_next 1, a flip shows page 1 and leaves work 0,
    // next 1 and after_next 0, so pages 0 and 1 alternate.
    video.work = video.next;
    video.next = video.after_next;
    video.after_next = old_displayed;
}
}  // namespace

void flip_page() {
    int old = video.displayed;
    video.displayed = video.work;
    const VideoPage& p = video.pages[page_index(video.displayed)];
    // Block offsets are already display addresses; the factor 4 cancels the shift in
    // set_display_start.
    set_display_start(static_cast<std::uint32_t>(p.kind == mode_kind::block ? p.offset * 4 : p.offset));
    rotate_pages(old);
}

// Moves just the display start. The displayed page number and the page order stay as they were, so
// get_pixel goes on reading the page named there.
void show_page(int page) {
    const VideoPage& p = video.pages[page_index(page)];
    set_display_start(static_cast<std::uint32_t>(p.offset + p.scroll));
}

void show_page_at(std::int32_t x, std::int32_t y) {
    int old = video.displayed;
    video.displayed = video.work;
    const VideoPage& p = video.pages[page_index(video.displayed)];
    set_display_start(static_cast<std::uint32_t>(y * video.line_width + p.offset + x));
    rotate_pages(old);
}

void flip_page_scrolled() {
    int old = video.displayed;
    video.displayed = video.work;
    const VideoPage& p = video.pages[page_index(video.displayed)];
    set_display_start(static_cast<std::uint32_t>(p.offset + p.scroll));
    rotate_pages(old);
}

}  // namespace zr
