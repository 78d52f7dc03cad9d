/*
 * Keeps the game's picture in memory and sends it to the VGA or VESA screen. Drawing goes to the
 * draw target and, in hires, marks the cells it touches; backbuf_copy_dirty brings marked cells
 * from one buffer to another, and backbuf_present_hires sends them through the 64 KB window at
 * A0000. Low resolution has no such bookkeeping and sends its whole buffer. The buffers, grid,
 * current bank and saved video mode all live in the one Display, so work_screen_attach has to
 * supply a block before anything can be drawn or presented.
 */
#include "wendmoor/platform/display.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "pc/int_math.h"
#include "pc/program.h"
#include "wendmoor/pending.h"
#include "wendmoor/platform/pool.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/view/park_view.h"

namespace wendmoor {

namespace {

constexpr std::uint32_t video_window = 0xA0000;
constexpr int hires_pitch = 640;
constexpr int dirty_cell_width = 32;
constexpr int dirty_cell_height = 16;
constexpr std::uint8_t status_in_retrace = 0x08;

std::unique_ptr<Display>& instance() {
    static std::unique_ptr<Display> d = std::make_unique<Display>();
    return d;
}

void video_int(pc::Regs& r) { pc::int86(0x10, r); }

// Walks one row of the grid: every non-zero countdown is lowered and joins
// the current run of cells, and each run is handed on as (start x, width).
template <class Run>
void dirty_row_runs(Display& d, int row, Run&& run) {
    // Start is the first column of the open run, or -1 between runs. With cells 2, 3 and 4
    // counting, the run is handed on at column 5 as (64, 96).
    int start = -1;
    for (int c = 0; c < dirty_columns; ++c) {
        std::uint16_t& cell = d.dirty[std::size_t(row * dirty_columns + c)];
        if (cell & 0xFF) {
            // Every walk costs one count, whether it copies or presents. A fresh mark of 3
            // therefore serves three walks in all, shared between backbuf_copy_dirty and
            // backbuf_present_hires.
            cell = std::uint16_t(cell - 1);
            if (start < 0) start = c;
        } else if (start >= 0) {
            run(start * dirty_cell_width, (c - start) * dirty_cell_width);
            start = -1;
        }
    }
    // A run that reaches the last column meets no zero cell to close it, so it is handed on here.
    if (start >= 0) run(start * dirty_cell_width, (dirty_columns - start) * dirty_cell_width);
}

// One line of the 640x480 screen buffer into the banked window: at once when
// it stays inside the window, else byte by byte with a bank step where the
// window ends.
void window_line_write(std::uint32_t linear, const std::uint8_t* src, int width) {
    Display& d = display();
    const int bank = int(linear >> 16);
    if (bank != d.vesa_bank_current) vesa_bank_set(bank);
    std::uint32_t offset = linear & 0xFFFF;
    if (offset < 64895) {
        pc::mem_write(video_window + offset, src, std::size_t(width));
        return;
    }
    for (int i = 0; i < width; ++i) {
        if (offset == 0) vesa_bank_set(d.vesa_bank_current + 1);
        pc::mem_write8(video_window + offset, src[i]);
        offset = (offset + 1) & 0xFFFF;
    }
}

void palette_upload(const std::array<std::uint8_t, 768>& palette) {
    // The DAC moves to the next colour by itself after three data bytes, so index 0 is set once
    // and the 768 bytes follow unchanged.
    pc::outp(0x3C8, 0);
    for (std::uint8_t c : palette) pc::outp(0x3C9, c);
}

std::uint16_t video_mode_read() {
    pc::Regs r;
    r.a.h(0x0F);
    video_int(r);
    return r.a.l();
}

void mode_common(const std::array<std::uint8_t, 768>& palette, bool hires) {
    Display& d = display();
    const std::uint16_t current = video_mode_read();
    // Only the first mode change saves the old mode; later switches between lowres and hires must
    // not overwrite it, or textmode_restore would return to a game mode. Zero means nothing has
    // been saved yet.
    if (d.saved_video_mode == 0) d.saved_video_mode = current;
    if (hires) {
        d.screen_pitch = 640;
        d.screen_height = 480;
        vesa_mode_set(0x101);
        // The palette has to follow the mode set, because the BIOS loads its own default colours
        // when it changes mode.
        dac_upload_hires(palette);
    } else {
        d.screen_pitch = 320;
        d.screen_height = 200;
        pc::Regs r;
        r.a.x(0x0013);
        video_int(r);
        dac_upload_lowres(palette);
    }
    mouse_ranges_for_mode();
    viewport_set(0, 0, hires ? 640 : 320, hires ? 480 : 200);
}

}  // namespace

Display& display() { return *instance(); }

// In place: load lists keep pointers to the members.
void display_reset() { *instance() = Display{}; }

// Splits one block into two equal buffers, the screen first and the background behind it. Each
// half must hold a full hires screen, or backbuf_copy_dirty does nothing. A null block detaches
// both, and the drawing and presenting routines then return early. The block is only pointed to
// here, not freed.
void work_screen_attach(std::uint8_t* block, std::uint32_t bytes) {
    Display& d = display();
    d.screen = block;
    d.background = block ? block + bytes / 2 : nullptr;
    d.buffer_bytes = block ? bytes / 2 : 0;
    d.draw_target = d.screen;
}

void dirty_grid_clear() {
    Display& d = display();
    d.dirty.fill(0);
    d.full_redraw = 0;
}

// Marks every 32x16 cell a rectangle touches, after clipping it to 640x480. The sums are done in
// 16 bits, so coordinates wrap as 16-bit values do.
void dirty_mark_rect(int x_in, int y_in, int w_in, int h_in) {
    using pc::s16;
    std::int16_t x = s16(x_in), y = s16(y_in), w = s16(w_in), h = s16(h_in);
    // A negative size extends left or up from the given point: x 100 with width -20 becomes x 80
    // with width 20.
    if (w < 0) {
        x = pc::add16(x, w);
        w = pc::neg16(w);
    }
    if (h < 0) {
        y = pc::add16(y, h);
        h = pc::neg16(h);
    }
    if (pc::add16(x, w) < 0 || x >= 640) return;
    // What hangs over the left edge comes off the width: x -10 with width 50 becomes x 0 with
    // width 40.
    if (x < 0) {
        w = pc::add16(w, x);
        x = 0;
    }
    if (pc::add16(x, w) >= 640) w = s16(640 - x);
    if (pc::add16(y, h) < 0 || y >= 480) return;
    if (y < 0) {
        h = pc::add16(h, y);
        y = 0;
    }
    if (pc::add16(y, h) >= 480) h = s16(480 - y);
    if (w <= 0 || h <= 0) return;
    const int c0 = x >> 5, r0 = y >> 4;
    // The end x + w counts as touched, so a rectangle ending exactly on a cell border also marks
    // the next cell: x 40 and width 24 give columns 1 and 2. The minimum keeps that extra cell
    // inside the grid at the right edge.
    const int columns = std::min(((x + w) >> 5) - c0 + 1, dirty_columns - c0);
    const int rows = std::min(((y + h) >> 4) - r0 + 1, dirty_rows - r0);
    Display& d = display();
    for (int r = r0; r < r0 + rows; ++r)
        for (int c = c0; c < c0 + columns; ++c) d.dirty[std::size_t(r * dirty_columns + c)] = 3;
}

void backbuf_copy_rows_lowres(const std::uint8_t* src, std::uint8_t* dst, int lines) {
    if (!src || !dst || lines <= 0) return;
    std::memmove(dst, src, std::size_t(lines) * 320);
}

void backbuf_copy_rows_hires(const std::uint8_t* src, std::uint8_t* dst, int lines) {
    if (!src || !dst || lines <= 0) return;
    std::memmove(dst, src, std::size_t(lines) * 640);
}

void screen_picture_put(const std::uint8_t* picture, std::uint8_t* screen, int lines) {
    if (!picture || !screen) return;
    if (!(program().display_mode & display_hires)) {
        // A lowres picture is always the full 200 lines; the line count matters only in hires.
        backbuf_copy_rows_lowres(picture, screen, 200);
        return;
    }
    lines = std::clamp(lines, 0, 480);
    const int rows = lines / 2;
    // From the bottom up through a row of its own, so a picture doubled
    // within its own buffer reads each row before it is written over.
    std::array<std::uint8_t, 320> row{};
    for (int r = rows - 1; r >= 0; --r) {
        std::memcpy(row.data(), picture + std::size_t(r) * 320, row.size());
        std::uint8_t* out = screen + std::size_t(2 * r) * hires_pitch;
        for (int x = 0; x < 320; ++x) out[2 * x] = out[2 * x + 1] = row[std::size_t(x)];
        std::memcpy(out + hires_pitch, out, hires_pitch);
    }
    std::memset(screen + std::size_t(2 * rows) * hires_pitch, 0, std::size_t(480 - 2 * rows) * hires_pitch);
}

void backbuf_copy_dirty(std::uint8_t* src, std::uint8_t* dst) {
    Display& d = display();
    if (!d.screen || !d.background || d.buffer_bytes < hires_screen_bytes) return;
    // The full copy goes from background to screen whatever src and dst are; those two count only
    // for the cell-by-cell copy.
    if (!d.dirty_grid_enabled || d.full_redraw) {
        std::memcpy(d.screen, d.background, hires_screen_bytes);
        if (d.dirty_grid_enabled) {
            dirty_grid_clear();
            // Clearing the grid also drops full_redraw, so it is set again for
            // backbuf_present_hires to send the whole screen. It then holds until the grid is next
            // cleared, as fullscreen_end does.
            d.full_redraw = 1;
        }
        return;
    }
    if (!src || !dst) return;
    for (int row = 0; row < dirty_rows; ++row)
        dirty_row_runs(d, row, [&](int x, int width) {
            const std::size_t at = std::size_t(row) * dirty_cell_height * hires_pitch + std::size_t(x);
            for (int line = 0; line < dirty_cell_height; ++line)
                std::memcpy(dst + at + std::size_t(line) * hires_pitch, src + at + std::size_t(line) * hires_pitch,
                            std::size_t(width));
        });
}

void present_span_hires(int x, int y, int width) {
    Display& d = display();
    if (width <= 0 || !d.screen) return;
    const bool flags = pc::save_flags();
    // Interrupts stay off while the strip is written, so no handler can change the bank between
    // its selection and the writes. Restoring the saved flags, rather than simply enabling
    // interrupts, keeps them off for a caller that already had them off.
    pc::cli();
    std::uint32_t linear = std::uint32_t(y) * hires_pitch + std::uint32_t(x);
    for (int line = 0; line < dirty_cell_height; ++line, linear += hires_pitch)
        if (linear + std::uint32_t(width) <= hires_screen_bytes) window_line_write(linear, d.screen + linear, width);
    pc::restore_flags(flags);
}

void present_full_hires(int lines) {
    Display& d = display();
    if (!d.screen) return;
    pointer_draw_in_buffer_hires();
    // A count of 400 sends only the top 400 lines, 256000 bytes: three full banks and 59392 bytes
    // of the fourth. Any other count sends the whole screen.
    const std::uint32_t total = lines == 400 ? 256000 : hires_screen_bytes;
    for (std::uint32_t bank = 0, done = 0; done < total; ++bank) {
        const std::uint32_t n = std::min<std::uint32_t>(65536, total - done);
        vesa_bank_set(int(bank));
        pc::mem_write(video_window, d.screen + done, n);
        done += n;
    }
    pointer_buffer_done();
}

void backbuf_present_hires() {
    Display& d = display();
    retrace_next_wait();
    if (!d.dirty_grid_enabled) {
        present_full_hires(480);
        return;
    }
    // The pointer's square is marked like any other drawing. Its countdown outlasts this present,
    // so cells the pointer leaves are still refreshed afterwards.
    dirty_mark_rect(program().pointer_x, program().pointer_y, 32, 32);
    pointer_draw_in_buffer_hires();
    if (d.full_redraw) {
        present_full_hires(480);
    } else {
        for (int row = 0; row < dirty_rows; ++row)
            dirty_row_runs(d, row, [&](int x, int width) { present_span_hires(x, row * dirty_cell_height, width); });
    }
    pointer_buffer_done();
}

void backbuf_present_lowres(int) {
    Display& d = display();
    retrace_next_wait();
    if (!d.screen) return;
    // In demo mode demo_input_frame draws the pointer sprite itself, so it is not drawn again
    // here.
    const bool pointer = !demo_mode_on();
    if (pointer) pointer_draw_in_buffer_lowres();
    pc::mem_write(video_window, d.screen, lowres_screen_bytes);
    if (pointer) pointer_buffer_done();
}

// Fills without marking the grid, so the caller must mark the area for it to reach the screen;
// backbuf_fill_rect_hires does both. A negative x or y turns into a large unsigned value and draws
// nothing.
void fill_rect_hires_raw(int x, int y, int w, int h, int colour) {
    Display& d = display();
    if (!d.draw_target || w <= 0 || h <= 0) return;
    const std::uint16_t ux = pc::u16(x), uy = pc::u16(y);
    const std::uint16_t flags = d.blit_flags;
    for (int line = 0; line < h; ++line) {
        const std::size_t row = std::size_t(uy) + std::size_t(line);
        if (row >= 480 || ux >= 640) break;  // the buffer's end; callers stay inside
        std::uint8_t* p = d.draw_target + row * hires_pitch + ux;
        const int n = std::min<int>(w, 640 - ux);
        if ((flags & 4) && d.shade_table) {
            // The table has a row of 256 results for each colour already on screen, and the fill
            // colour picks within it: pixel 5 under colour 10 reads entry 1290.
            for (int i = 0; i < n; ++i) p[i] = d.shade_table[std::size_t(p[i]) * 256 + std::uint8_t(colour)];
        } else {
            std::memset(p, colour, std::size_t(n));
        }
    }
}

void backbuf_fill_rect_hires(int x, int y, int w, int h, int colour) {
    dirty_mark_rect(x, y, w, h);
    fill_rect_hires_raw(x, y, w, h, colour);
}

// Takes hires coordinates and halves them: (100, 50) sized 40x20 fills 20x10 pixels at (50, 25),
// and a width or height of 1 vanishes. No cells are marked, since the lowres present sends
// everything.
void backbuf_fill_rect_lowres(int x, int y, int w, int h, int colour) {
    Display& d = display();
    const int lines = h / 2, bytes = w / 2;
    if (!d.draw_target || lines <= 0 || bytes <= 0) return;
    const std::uint16_t ux = pc::u16(x / 2), uy = pc::u16(y / 2);
    const std::uint16_t flags = d.blit_flags;
    for (int line = 0; line < lines; ++line) {
        const std::size_t row = std::size_t(uy) + std::size_t(line);
        if (row >= 200 || ux >= 320) break;
        std::uint8_t* p = d.draw_target + row * 320 + ux;
        const int n = std::min<int>(bytes, 320 - ux);
        if ((flags & 4) && d.shade_table) {
            for (int i = 0; i < n; ++i) p[i] = d.shade_table[std::size_t(p[i]) * 256 + std::uint8_t(colour)];
        } else {
            std::memset(p, colour, std::size_t(n));
        }
    }
}

void viewport_set(int x, int y, int w, int h) {
    Viewport& v = display().viewport;
    v.x = pc::u16(x);
    v.y = pc::u16(y);
    v.width = pc::u16(w);
    v.height = pc::u16(h);
    // Right and bottom lie one past the last pixel: a full hires viewport ends at 640 and 480.
    v.right = v.x + v.width;
    v.bottom = v.y + v.height;
}

void lowres_mode_set(const std::array<std::uint8_t, 768>& palette) { mode_common(palette, false); }

void hires_mode_set(const std::array<std::uint8_t, 768>& palette) { mode_common(palette, true); }

void textmode_restore() {
    Display& d = display();
    if (d.saved_video_mode == 0) return;  // no mode was ever set
    pc::Regs r;
    // The saved mode is a single byte, so AH is 0, which is the BIOS call that sets a mode.
    r.a.x(d.saved_video_mode);
    video_int(r);
}

void vesa_mode_set(std::uint16_t mode) {
    pc::Regs r;
    r.a.x(0x4F02);
    r.b.x(mode);
    video_int(r);
    vesa_mode_info_read(mode);
}

// The real-mode BIOS can write its answer only to memory below 1 MB, so the call goes through DPMI
// with the DOS block as its buffer. ES is the block's address divided by 16 with DI 0, so the
// block must start on a 16-byte boundary.
void vesa_mode_info_read(std::uint16_t mode) {
    Display& d = display();
    const std::uint32_t linear = pool_dos_linear(d.vesa_info);
    if (linear == 0) return;  // no block in DOS memory: the granularity stays
    pc::dpmi::RealModeCall call;
    call.eax = 0x4F01;
    call.ecx = mode;
    call.edi = 0;
    call.es = call.ds = std::uint16_t(linear / 16);
    std::array<std::uint8_t, pc::dpmi::rmcs::size> block{};
    pc::record_write(pc::dpmi::real_mode_call_codec(), call, block.data());
    pc::Regs r;
    r.a.x(0x0300);
    r.b.x(0x0010);
    r.es_edi = block.data();
    pc::int86(0x31, r);
    d.vesa_granularity_kb = std::uint16_t(d.vesa_info[4] | d.vesa_info[5] << 8);
}

void vesa_bank_set(int bank) {
    Display& d = display();
    // Remembered so that window_line_write can skip the BIOS call while consecutive lines stay in
    // the same bank.
    d.vesa_bank_current = pc::s16(bank);
    if (bank < 0 || bank > 5) {
        // A bank outside the screen paints colour 0 bright red: a fault shows.
        pc::outp(0x3C8, 0);
        pc::outp(0x3C9, 63);
        pc::outp(0x3C9, 0);
        pc::outp(0x3C9, 0);
    }
    const int granularity = d.vesa_granularity_kb == 0 ? 64 : d.vesa_granularity_kb;
    pc::Regs r;
    r.a.x(0x4F05);
    r.b.x(0);
    // Banks here are 64 KB, but the card counts in its own granularity: bank 2 is position 2 at 64
    // KB and position 32 at 4 KB. An unknown granularity of 0 is taken as 64.
    r.d.x(pc::u16(pc::div32(bank * 64, granularity)));
    video_int(r);
}

// Returns 0 when a VESA BIOS answers and 1 when none does or there is no DOS block. It shares its
// buffer with vesa_mode_info_read, so each call overwrites the other's answer.
int vesa_present_test() {
    Display& d = display();
    const std::uint32_t linear = pool_dos_linear(d.vesa_info);
    if (linear == 0) return 1;
    pc::dpmi::RealModeCall call;
    call.eax = 0x4F00;
    call.es = call.ds = std::uint16_t(linear / 16);
    std::array<std::uint8_t, pc::dpmi::rmcs::size> block{};
    pc::record_write(pc::dpmi::real_mode_call_codec(), call, block.data());
    pc::Regs r;
    r.a.x(0x0300);
    r.b.x(0x0010);
    r.es_edi = block.data();
    pc::int86(0x31, r);
    return std::memcmp(d.vesa_info, "VESA", 4) == 0 ? 0 : 1;
}

void retrace_wait() {
    while (!(pc::inp(0x3DA) & status_in_retrace)) {
    }
}

void retrace_next_wait() {
    if (!display().paced) return;
    // Lets a retrace already under way finish first, so two calls in quick succession cannot both
    // pass in the same one.
    while (pc::inp(0x3DA) & status_in_retrace) {
    }
    while (!(pc::inp(0x3DA) & status_in_retrace)) {
    }
}

void fullscreen_begin() {
    Display& d = display();
    // Calls do not nest: a second begin changes nothing, and one fullscreen_end closes them all.
    if (d.fullscreen_active) return;
    d.fullscreen_active = 1;
    dirty_grid_clear();
    // Must come after the clear, which resets this flag.
    d.full_redraw = 1;
    pointer_zone_drag_clear();
}

void fullscreen_end() {
    Display& d = display();
    d.fullscreen_active = 0;
    dirty_grid_clear();
    parkview_redraw_request();
}

void dac_upload_lowres(const std::array<std::uint8_t, 768>& palette) { palette_upload(palette); }

void dac_upload_hires(const std::array<std::uint8_t, 768>& palette) { palette_upload(palette); }

}  // namespace wendmoor
