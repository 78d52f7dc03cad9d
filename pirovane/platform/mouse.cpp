/*
 * Keeps a software cursor on the screen: it saves the pixels underneath, draws the image over them
 * and puts them back before the next move. The driver calls mouse_isr with each report, which
 * queues messages and redraws, while showing, hiding and exclusion work on the same platform.mouse
 * from the main line with interrupts off. The busy count stops a nested report from drawing, and
 * mouse_cursor_draw takes one off it, so callers add one first. Code that draws on the screen
 * brackets its rectangle with mouse_exclude_begin and mouse_exclude_end.
 */
#include "pirovane/platform/mouse.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pirovane/pending.h"
#include "pirovane/platform/dpmi.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/gui_message.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {


namespace {

// The length locked from the start of mouse_isr; the handler's code has to fit in it.
constexpr std::uint32_t handler_code_bytes = 0x800;
constexpr std::uint16_t event_mask = 0xF87F;
constexpr int double_click_pixels = 3;
constexpr std::uint32_t double_click_ticks = 8;

void int33(pc::Regs& r) { pc::int86(0x33, r); }

void clip_whole_screen() { clip_set(0, 0, platform.screen_width - 1, platform.screen_height - 1); }

bool overlaps(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh) {
    // Rectangles that only touch do not overlap: one covering 0 to 9 and one starting at 10 fail
    // the test 10 < 10.
    return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

// The cursor's rectangle with its hotspot at (px, py).
bool cursor_overlaps_exclusion(int px, int py) {
    const Mouse& m = platform.mouse;
    return overlaps(px - m.hotspot_x, py - m.hotspot_y, m.width, m.height, m.exclude_x, m.exclude_y, m.exclude_w,
                    m.exclude_h);
}

// Puts the saved pixels back where they came from.
void save_under_put() {
    Mouse& m = platform.mouse;
    if (m.saved_w > 0 && m.saved_h > 0)
        video_driver_put_image(m.save_under, m.saved_x, m.saved_y, m.saved_w, m.saved_h, 0);
}

void cursor_undraw() {
    // Without this check a second call would put old saved pixels over whatever has been drawn
    // since.
    if (!platform.mouse.drawn) return;
    platform.mouse.drawn = false;
    save_under_put();
}

std::uint32_t distance(std::uint32_t a, std::uint32_t b) {
    // The signed difference survives a wrap of the count: 2 against FFFFFFFEh is 4 ticks, not
    // billions.
    std::int32_t d = std::int32_t(a - b);
    return d < 0 ? 0u - std::uint32_t(d) : std::uint32_t(d);
}

// A press, or its double-click form when it lands within 3 pixels and 8
// BIOS ticks of that button's last press.
int press_message(int button_bit, int index, int x, int y) {
    MousePress& p = platform.mouse.presses[index];
    std::uint32_t now = pc::bios_tick_count();
    // A press at (50, 50) on tick 100 and another at (52, 49) on tick 106 make a double click; at
    // (54, 49) the second would be a new first press.
    if (p.armed && std::abs(x - p.x) <= double_click_pixels && std::abs(y - p.y) <= double_click_pixels &&
        distance(now, p.tick) <= double_click_ticks) {
        // A third click starts afresh rather than making a second double.
        // (A tick of 0 alone would not do: the count is small for the first
        // ticks after midnight or power-on.)
        p.tick = 0;
        p.armed = false;
        return button_bit + msg_double_click;
    }
    p = MousePress{x, y, now, true};
    return button_bit;
}

void queue_events(unsigned conditions, unsigned buttons, int x, int y) {
    Mouse& m = platform.mouse;
    // Conditions are taken from the lowest bit up and cleared as they go, so the loop ends with
    // the last one set.
    for (unsigned bit = 1; conditions; bit <<= 1) {
        if (!(conditions & bit)) continue;
        conditions &= ~bit;
        if (bit == 0x200 || bit == 0x400) continue;
        // A move is queued only while a button in move_mask is down, or regardless of buttons when
        // the mask is FFFFh. The cursor follows the mouse either way.
        if (bit == msg_mouse_move && !(buttons & m.move_mask) && m.move_mask != 0xFFFF) continue;
        // Extended events would carry a value read at an address the driver
        // reports; this driver reports none, and no address is ever read.
        if (bit >= 0x800) break;
        // Index 0 means the queue is full, and the rest of this report is dropped.
        int i = event_alloc();
        if (!i) break;
        InputEvent& e = platform.input_queue.records[i];
        e.window = nullptr;
        switch (bit) {
            case msg_left_down: e.message = press_message(int(bit), 0, x, y); break;
            case msg_right_down: e.message = press_message(int(bit), 1, x, y); break;
            case msg_middle_down: e.message = press_message(int(bit), 2, x, y); break;
            default: e.message = int(bit); break;
        }
        e.a = x;
        e.b = y;
        if (bit == msg_middle_up && !m.extension) break;
    }
}

// Draws the cursor image rows that fall within rows [top, bottom) of the
// screen, with transparency, at the cursor's noted place.
void cursor_rows_redraw(int top, int bottom) {
    const Mouse& m = platform.mouse;
    int cx = m.noted_x - m.hotspot_x, cy = m.noted_y - m.hotspot_y;
    // With no hotspot, a 16-row cursor at row 100 and a rectangle on rows 108 to 139 give 108 to
    // 116: the image's last 8 rows are drawn, starting 8 rows into it.
    int first = std::max(top, cy), last = std::min(bottom, cy + m.height);
    if (first < last) image_put_masked(m.image + std::size_t(first - cy) * std::size_t(m.width), cx, first, m.width, last - first);
}

// The exclusion rectangle was drawn over while the cursor stood on it: the
// pixels under the cursor are now the rectangle's new ones.
void save_under_refresh(const std::uint8_t* picture) {
    Mouse& m = platform.mouse;
    // Only the part common to the saved area and the rectangle changed; the other saved pixels
    // still hold.
    int x0 = std::max(m.saved_x, m.exclude_x), x1 = std::min(m.saved_x + m.saved_w, m.exclude_x + m.exclude_w);
    int y0 = std::max(m.saved_y, m.exclude_y), y1 = std::min(m.saved_y + m.saved_h, m.exclude_y + m.exclude_h);
    if (x0 >= x1 || y0 >= y1) return;
    std::uint8_t row[4096];
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* out = m.save_under + std::size_t(y - m.saved_y) * std::size_t(m.saved_w) + std::size_t(x0 - m.saved_x);
        // A given picture has exclude_w bytes to a row and starts at the rectangle's corner.
        // Without one, the new pixels are read back from the screen row by row.
        if (picture) {
            std::memcpy(out, picture + std::size_t(y - m.exclude_y) * std::size_t(m.exclude_w) + std::size_t(x0 - m.exclude_x),
                        std::size_t(x1 - x0));
        } else {
            int n = std::min(x1 - x0, int(sizeof row));
            video_driver_get_image(x0, y, row, n, 1);
            std::memcpy(out, row, std::size_t(n));
        }
    }
}

}  // namespace

void mouse_builtin_arrow(std::uint8_t* pixels, int side) {
    // A 9 by 16 arrow on a 16-pixel square, scaled to the side: X the
    // outline, . the body.
    static const char* const shape[16] = {
        "X        ", "XX       ", "X.X      ", "X..X     ", "X...X    ", "X....X   ", "X.....X  ", "X......X ",
        "X.......X", "X....XXXX", "X.X..X   ", "XX X..X  ", "X  X..X  ", "    X..X ", "    X..X ", "     XX  ",
    };
    std::memset(pixels, 0, std::size_t(side) * std::size_t(side));
    // Whole-number scaling: side 32 doubles the arrow, while side 30 draws it at single size in
    // the upper left. At scale 2, pixel (5, 6) comes from column 2 of row 3, a body pixel.
    int scale = std::max(1, side / 16);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            int sx = x / scale, sy = y / scale;
            if (sx >= 9 || sy >= 16) continue;
            char c = shape[sy][sx];
            pixels[y * side + x] = c == 'X' ? mouse_outline_colour : c == '.' ? mouse_body_colour : 0;
        }
    }
}

int mouse_init(std::size_t buffer_bytes) {
    Mouse& m = platform.mouse;
    pc::Regs r;
    r.a.x(0x0000);
    int33(r);
    // AX stays 0 when no mouse driver answers the reset. present is then not set, and showing,
    // hiding and exclusion return early.
    if (r.a.x() == 0) return 0;
    m.save_under = static_cast<std::uint8_t*>(mem_new(buffer_bytes));
    m.file_image = static_cast<std::uint8_t*>(mem_new(buffer_bytes));
    // Either block may be null here; mem_delete ignores that one and frees the other.
    if (!m.save_under || !m.file_image) {
        mem_delete(m.save_under);
        mem_delete(m.file_image);
        m.save_under = m.file_image = nullptr;
        return 0;
    }
    m.buffer_bytes = buffer_bytes;
    pc::dpmi::RealModeCall ext;
    ext.eax = 0x53C1;
    ext.edx = dpmi_linear(m.save_under);
    dpmi_realmode_int(0x33, ext);
    m.extension = (ext.eax & 0xFFFF) == 1;
    m.present = true;
    pc::crt::atexit(mouse_shutdown);

    int side = 2 * platform.char_height;
    // A font too tall for the buffer would make the cursor overrun it.
    while (side > 0 && std::size_t(side) * std::size_t(side) > buffer_bytes) --side;
    m.file_side = side;
    char name[16];
    std::snprintf(name, sizeof name, "%cMOUSE.MSK", platform.screen_height <= mouse_short_screen_lines ? 'V' : 'S');
    std::size_t bytes = std::size_t(side) * std::size_t(side);
    // The built-in arrow clears the whole square first, so nothing from a partly read file
    // remains.
    if (!file_read_exact(name, m.file_image, bytes)) mouse_builtin_arrow(m.file_image, side);
    mouse_cursor_default();

    r = pc::Regs{};
    r.a.x(0x0007);
    r.c.x(0);
    r.d.x(std::uint16_t(platform.screen_width - 2));
    int33(r);
    r = pc::Regs{};
    r.a.x(0x0008);
    r.c.x(0);
    r.d.x(std::uint16_t(platform.screen_height - 2));
    int33(r);
    r = pc::Regs{};
    r.a.x(0x0004);
    r.c.x(std::uint16_t(platform.screen_width / 2));
    r.d.x(std::uint16_t(platform.screen_height / 2));
    int33(r);

    // The driver may call the handler as soon as it is installed, so its code has to be resident
    // before that.
    if (!dpmi_lock(dpmi_linear(reinterpret_cast<const void*>(&mouse_isr)), handler_code_bytes))
        page_lock_failure_exit();

    r = pc::Regs{};
    r.a.x(0x0003);
    int33(r);
    // The starting position is read before the handler goes in, which from then on keeps it up to
    // date.
    m.x = std::int16_t(r.c.x());
    m.y = std::int16_t(r.d.x());
    m.handler = mouse_isr;
    r = pc::Regs{};
    r.a.x(0x000C);
    r.c.x(event_mask);
    r.es_edi = &m.handler;
    int33(r);
    m.drawn = false;
    // With visible at 0, one mouse_show makes the cursor appear.
    m.visible = 0;
    return 1;
}

void mouse_shutdown() {
    Mouse& m = platform.mouse;
    if (!m.present) return;
    pc::Regs r;
    r.a.x(0x0000);
    // The reset comes first, to stop reports before the buffers go. The undraw must also precede
    // the frees, as it reads save_under.
    int33(r);
    cursor_undraw();
    m.present = false;
    mem_delete(m.save_under);
    mem_delete(m.file_image);
    m.save_under = m.file_image = nullptr;
    m.image = nullptr;
}

void mouse_isr(pc::Regs& regs) {
    Mouse& m = platform.mouse;
    unsigned conditions = regs.a.x(), buttons = regs.b.x();
    // Coordinates are signed 16-bit values, so FFFFh is -1 and not 65535.
    int x = std::int16_t(regs.c.x()), y = std::int16_t(regs.d.x());
    bool flags = pc::save_flags();
    pc::cli();
    ++m.busy;
    std::uint8_t bank = 0;
    // While a memory target is pushed the driver draws into it: the cursor
    // is left where it is until a report comes after the pop.
    bool screen = platform.video.target_depth == 0;
    if (m.busy == 1) {
        if (m.exclusion == exclusion_active) {
            bank = video_driver_bank();
            // If the cursor cannot be moved without disturbing the drawing under way, it stays
            // where it is and its place is noted for mouse_exclude_end.
            if ((m.drawn && bank == 0xFF) || cursor_overlaps_exclusion(x, y)) {
                m.exclusion = exclusion_cursor_held;
                m.noted_x = m.x;
                m.noted_y = m.y;
            }
        }
        // This condition and the one after queue_events must agree: the first saves the clip and
        // lifts the cursor, the second draws it again and restores the clip.
        if (m.exclusion < exclusion_cursor_held && screen) {
            clip_save(&m.handler_clip);
            clip_whole_screen();
            cursor_undraw();
        }
    }
    queue_events(conditions, buttons, x, y);
    // Updated even when nothing is drawn, so that a later draw finds the newest position.
    m.x = x;
    m.y = y;
    if (m.busy <= 1 && m.exclusion < exclusion_cursor_held && screen) {
        // mouse_cursor_draw takes the one off busy itself; the other branch has to do it by hand.
        mouse_cursor_draw();
        clip_restore(&m.handler_clip);
        // Drawing the cursor may have switched the video bank under the interrupted drawing, so
        // the earlier one is put back.
        if (m.exclusion == exclusion_active) video_driver_bank_restore(bank);
    } else {
        --m.busy;
    }
    pc::restore_flags(flags);
}

void mouse_cursor_draw() {
    Mouse& m = platform.mouse;
    // Draws only at exactly 1. After two hides from there visible is -1, and it takes two shows to
    // bring the cursor back.
    if (m.visible != 1) {
        --m.busy;
        return;
    }
    bool flags = pc::save_flags();
    pc::cli();
    for (;;) {
        // The position is copied and compared again after drawing; if it has changed, the pixels
        // go back and the loop draws at the new place.
        int px = m.x, py = m.y;
        int left = px - m.hotspot_x, top = py - m.hotspot_y;
        // Only the part on the screen is saved.
        int x0 = std::max(left, 0), y0 = std::max(top, 0);
        int x1 = std::min(left + m.width, int(platform.screen_width)), y1 = std::min(top + m.height, int(platform.screen_height));
        m.saved_x = x0;
        m.saved_y = y0;
        m.saved_w = std::max(x1 - x0, 0);
        m.saved_h = std::max(y1 - y0, 0);
        if (m.saved_w > 0 && m.saved_h > 0) video_driver_get_image(x0, y0, m.save_under, m.saved_w, m.saved_h);
        // The image goes in at its full size, even partly off the screen, which is why callers set
        // the clip to the whole screen first.
        image_put_masked(m.image, left, top, m.width, m.height);
        m.drawn = true;
        if (px == m.x && py == m.y) break;
        save_under_put();
    }
    pc::restore_flags(flags);
    --m.busy;
}

void mouse_show() {
    Mouse& m = platform.mouse;
    if (!m.present || m.exclusion != exclusion_none) return;
    bool flags = pc::save_flags();
    pc::cli();
    ClipState clip;
    clip_save(&clip);
    clip_whole_screen();
    // Balanced inside mouse_cursor_draw, including its early return.
    ++m.busy;
    ++m.visible;
    mouse_cursor_draw();
    clip_restore(&clip);
    pc::restore_flags(flags);
}

void mouse_hide() {
    Mouse& m = platform.mouse;
    if (!m.present || m.exclusion != exclusion_none) return;
    bool flags = pc::save_flags();
    pc::cli();
    ++m.busy;
    --m.visible;
    cursor_undraw();
    --m.busy;
    pc::restore_flags(flags);
}

void mouse_get_position(int* x, int* y) {
    *x = platform.mouse.x;
    *y = platform.mouse.y;
}

void mouse_get_state(int* x, int* y, std::int32_t values[4]) {
    mouse_get_position(x, y);
    for (int i = 0; i < 4; ++i) values[i] = platform.mouse.extended_values[i];
}

int mouse_set_move_mask(int mask) {
    int previous = platform.mouse.move_mask;
    platform.mouse.move_mask = std::uint16_t(mask);
    return previous;
}

void mouse_set_cursor(const std::uint8_t* pixels, int width, int height) {
    Mouse& m = platform.mouse;
    // The pixels under the cursor must fit in save_under, so a larger or negative size leaves the
    // present cursor alone.
    if (width < 0 || height < 0 || std::size_t(width) * std::size_t(height) > m.buffer_bytes) return;
    // Only the pointer is kept: the pixels must stay valid for as long as this cursor is in use.
    m.image = pixels;
    m.width = width;
    m.height = height;
}

void mouse_cursor_default() {
    Mouse& m = platform.mouse;
    m.image = m.file_image;
    m.width = m.height = m.file_side;
    // The arrow's tip is the image's top-left pixel, so the hotspot is zero.
    m.hotspot_x = m.hotspot_y = 0;
}

void mouse_set_hotspot(int x, int y) {
    platform.mouse.hotspot_x = x;
    platform.mouse.hotspot_y = y;
}

void mouse_state_save(MouseState* state) {
    const Mouse& m = platform.mouse;
    *state = MouseState{m.width, m.height, m.hotspot_x, m.hotspot_y, m.image};
}

void mouse_state_restore(const MouseState* state) {
    Mouse& m = platform.mouse;
    // Sizes are taken as they stand, so the state must be one that mouse_state_save filled, with
    // its image still valid.
    m.width = state->width;
    m.height = state->height;
    m.hotspot_x = state->hotspot_x;
    m.hotspot_y = state->hotspot_y;
    m.image = state->image;
}

void mouse_exclude_begin(int x, int y, int width, int height, int erase) {
    Mouse& m = platform.mouse;
    if (!m.present || m.visible <= 0) return;
    m.exclude_x = x;
    m.exclude_y = y;
    m.exclude_w = width;
    m.exclude_h = height;
    // With interrupts off, no report can move the cursor between the overlap test and setting the
    // exclusion state.
    bool flags = pc::save_flags();
    pc::cli();
    if (cursor_overlaps_exclusion(m.x, m.y)) {
        m.noted_x = m.x;
        m.noted_y = m.y;
        m.exclusion = exclusion_cursor_over;
        // An erased cursor is no longer marked drawn, so mouse_exclude_end draws it anew instead
        // of patching its rows.
        if (erase) cursor_undraw();
    } else {
        m.exclusion = exclusion_active;
    }
    pc::restore_flags(flags);
}

void mouse_exclude_end(const std::uint8_t* picture) {
    Mouse& m = platform.mouse;
    if (!m.present || m.visible <= 0) return;
    bool flags = pc::save_flags();
    pc::cli();
    if (m.exclusion <= exclusion_active) {
        m.exclusion = exclusion_none;
    } else {
        // Without this, the next undraw would put the rectangle's old pixels back. A cursor held
        // by mouse_isr stood clear of the rectangle, so its saved pixels need no refresh.
        if (m.exclusion == exclusion_cursor_over && m.drawn) save_under_refresh(picture);
        ClipState clip;
        clip_save(&clip);
        clip_whole_screen();
        m.exclusion = exclusion_none;
        // The cursor has not moved: the rows outside the rectangle are still intact, and only
        // those inside need drawing.
        if (m.drawn && m.x == m.noted_x && m.y == m.noted_y) {
            // The rectangle was drawn over the cursor's rows there.
            cursor_rows_redraw(m.exclude_y, m.exclude_y + m.exclude_h);
        } else {
            cursor_undraw();
            // mouse_cursor_draw takes this one off again.
            ++m.busy;
            mouse_cursor_draw();
        }
        clip_restore(&clip);
    }
    pc::restore_flags(flags);
}

void mouse_ext_command(int a, int b, int c) {
    if (!platform.mouse.extension) return;
    pc::dpmi::RealModeCall r;
    r.eax = 0x5330;
    // b goes in the high byte and c in the low one: 2 and 5 give 0205h. Bits of b above its low
    // byte are lost.
    r.ebx = std::uint32_t(b * 256 + (c & 0xFF)) & 0xFFFF;
    r.ecx = std::uint32_t(a & 0xFF);
    dpmi_realmode_int(0x33, r);
}

}  // namespace pirovane
