/*
 * Sets the video mode through int 10h, copies raster pixels into video memory and talks to the
 * mouse driver through int 33h. screen_open fills the kit's Screen, and the drawing functions turn
 * pixel positions into byte offsets with its pitch and hand them to screen_write. That function
 * hides whether the memory is one linear window or a banked one. The kit's open flag is only read
 * here, and drawing does nothing until it is set.
 */
#include "kits/kit3d/screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kits/kit3d/font8x8.h"
#include "kits/kit3d/state.h"
#include "pc/program.h"

namespace kit3d {

namespace {

// AL = 4Fh says the function is supported and AH = 0 that it succeeded, so comparing the whole of
// AX checks both.
constexpr std::uint16_t vesa_ok = 0x004F;

// The VESA BIOS through int 10h with a buffer, as a protected-mode caller
// passes it (a flat pointer in ES:EDI).
std::uint16_t vesa(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx, std::uint8_t* buffer) {
    pc::Regs r;
    r.a.x(ax);
    r.b.x(bx);
    r.c.x(cx);
    r.d.x(dx);
    r.es_edi = buffer;
    pc::int86(0x10, r);
    return r.a.x();
}

// BX = 0 selects window A, and DX gives its position in granularity units. The BIOS call is slow
// next to a memory write, so it is skipped while the wanted bank is already mapped; s.bank must
// therefore always match the hardware.
void set_bank(Screen& s, int bank) {
    if (s.bank == bank) return;
    vesa(0x4F05, 0x0000, 0, static_cast<std::uint16_t>(bank), nullptr);
    s.bank = bank;
}

// Writes bytes at a screen offset, moving the window as the offset needs.
void screen_write(Screen& s, std::uint32_t offset, const std::uint8_t* src, std::uint32_t n) {
    // In the linear mode a write starting past the window is dropped and one running over its end
    // is cut.
    if (!s.banked) {
        if (offset >= s.window_size) return;
        n = std::min(n, s.window_size - offset);
        pc::mem_write(s.window_base + offset, src, n);
        return;
    }
    // Banks count in granularity units, which may be smaller than the window. With 4 KB
    // granularity and a 64 KB window, offset 70000 gives bank 17, 368 bytes into the window. With
    // both at 64 KB, 20 bytes at offset 65530 are split into 6 in bank 0 and 14 at the start of
    // bank 1.
    while (n > 0) {
        int bank = static_cast<int>(offset / s.granularity);
        std::uint32_t in_window = offset - static_cast<std::uint32_t>(bank) * s.granularity;
        std::uint32_t chunk = std::min(n, s.window_size - in_window);
        set_bank(s, bank);
        pc::mem_write(s.window_base + in_window, src, chunk);
        src += chunk;
        offset += chunk;
        n -= chunk;
    }
}

// Results with a null pointer are skipped. CX and DX are read as signed 16-bit values so that a
// negative coordinate stays negative.
int mouse_call(std::uint16_t ax, std::uint16_t cx = 0, std::uint16_t dx = 0, int* bx_out = nullptr, int* cx_out = nullptr,
               int* dx_out = nullptr) {
    pc::Regs r;
    r.a.x(ax);
    r.c.x(cx);
    r.d.x(dx);
    pc::int86(0x33, r);
    if (bx_out) *bx_out = r.b.x();
    if (cx_out) *cx_out = static_cast<std::int16_t>(r.c.x());
    if (dx_out) *dx_out = static_cast<std::int16_t>(r.d.x());
    return r.a.x();
}

// The VESA mode of that size and depth, with its window, or false.
bool find_vesa_mode(const pc::VesaInfoBlock& info, int width, int height, int depth, Screen* s) {
    std::uint32_t list = pc::seg_off(info.mode_list_segment, info.mode_list_offset);
    // The list ends with FFFFh; the limit of 256 entries stops the walk if that mark never comes.
    for (int i = 0; i < 256; ++i, list += 2) {
        std::uint16_t mode = pc::mem_read16(list);
        if (mode == 0xFFFF) break;
        std::array<std::uint8_t, 256> block{};
        if (vesa(0x4F01, 0, mode, 0, block.data()) != vesa_ok) continue;
        pc::VesaModeBlock mi;
        pc::record_read(pc::vesa_mode_codec(), mi, block.data());
        if ((mi.attributes & 0x11) != 0x11) continue;  // supported, graphics
        if (mi.width != width || mi.height != height || mi.bits != depth) continue;
        if (depth == 16 && mi.green_size != 6) continue;  // 5-6-5, not 5-5-5
        if ((mi.window_a & 0x05) != 0x05) continue;       // window A present and writable
        s->mode = mode;
        s->banked = true;
        // A reported size of zero becomes 1 KB, because screen_write divides by the granularity
        // and needs a window that holds something.
        s->granularity = std::uint32_t(std::max<std::uint16_t>(1, mi.granularity_kb)) * 1024;
        s->window_size = std::uint32_t(std::max<std::uint16_t>(1, mi.window_kb)) * 1024;
        // A real-mode segment counts 16-byte steps: A000h becomes linear address A0000h.
        s->window_base = std::uint32_t(mi.segment_a) * 16;
        s->pitch = mi.bytes_per_line;
        return true;
    }
    return false;
}

}  // namespace

bool screen_open(int width, int height, int depth, int* reason) {
    std::array<std::uint8_t, 512> block{};
    // The VBE2 mark asks the BIOS for the 512-byte form of the block; the BIOS overwrites it with
    // VESA, which is tested below.
    block[0] = 'V', block[1] = 'B', block[2] = 'E', block[3] = '2';
    if (vesa(0x4F00, 0, 0, 0, block.data()) != vesa_ok) {
        *reason = 2;
        return false;
    }
    pc::VesaInfoBlock info;
    pc::record_read(pc::vesa_info_codec(), info, block.data());
    if (std::memcmp(info.signature, "VESA", 4) != 0) {
        *reason = 2;
        return false;
    }
    // The major version is in the high byte, so 0100h is 1.0.
    if (info.version < 0x0100) {
        *reason = 3;
        return false;
    }
    // Function 0 resets the mouse driver and returns FFFFh when one is installed. Testing it
    // before any mode is set leaves the display as it was on failure.
    if (static_cast<std::uint16_t>(mouse_call(0x0000)) != 0xFFFF) {
        *reason = 4;
        return false;
    }
    Screen s;
    s.width = width;
    s.height = height;
    s.depth = depth;
    if (width == 320 && height == 200 && depth == 8) {
        // The VGA's own mode 13h: one linear 64000-byte screen at A0000h.
        s.mode = 0x13;
        s.banked = false;
        s.window_base = 0xA0000;
        s.window_size = 0x10000;
        s.pitch = 320;
        pc::Regs r;
        r.a.x(0x0013);
        pc::int86(0x10, r);
    } else {
        if (!find_vesa_mode(info, width, height, depth, &s) ||
            vesa(0x4F02, s.mode, 0, 0, nullptr) != vesa_ok) {
            *reason = 1;
            return false;
        }
    }
    // No bank number equals -1, so the first banked write has to set the window whatever position
    // the mode change left it in.
    s.bank = -1;
    kit().screen = s;
    // Functions 7 and 8 set the pointer's horizontal and vertical limits, both ends included: a
    // width of 640 gives 0 to 639. Function 4 then puts the pointer in the middle.
    mouse_call(0x0007, 0, static_cast<std::uint16_t>(width - 1));
    mouse_call(0x0008, 0, static_cast<std::uint16_t>(height - 1));
    mouse_call(0x0004, static_cast<std::uint16_t>(width / 2), static_cast<std::uint16_t>(height / 2));
    return true;
}

void screen_close() {
    pc::Regs r;
    r.a.x(0x0003);
    pc::int86(0x10, r);
    // The default Screen has width and height 0, so clipping against it leaves nothing to draw.
    kit().screen = Screen{};
}

bool screen_show(const Raster& r, const Rect& viewport) {
    Kit& k = kit();
    Screen& s = k.screen;
    if (!k.open) return false;
    if (r.depth != s.depth) return false;
    int bytes = r.depth / 8;
    int w = std::min(viewport.w, r.width), h = std::min(viewport.h, r.height);
    // Clipping on the left or top also moves the start in the raster. A viewport at x = -10 that
    // is 100 wide covers screen columns 0 to 89 and reads from raster column 10.
    int x0 = std::max(0, viewport.x), y0 = std::max(0, viewport.y);
    int x1 = std::min(s.width, viewport.x + w), y1 = std::min(s.height, viewport.y + h);
    // An image wholly off the screen counts as shown.
    if (x1 <= x0 || y1 <= y0) return true;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* src = r.pixels.data() + std::size_t(y - viewport.y) * std::size_t(r.stride) +
                                  std::size_t(x0 - viewport.x) * std::size_t(bytes);
        screen_write(s, std::uint32_t(y) * s.pitch + std::uint32_t(x0 * bytes), src, std::uint32_t((x1 - x0) * bytes));
    }
    return true;
}

void screen_draw_char(int x, int y, int ch, int colour) {
    Kit& k = kit();
    Screen& s = k.screen;
    if (!k.open) return;
    const std::uint8_t* glyph = font8x8_glyph(static_cast<std::uint8_t>(ch));
    int bytes = s.depth / 8;
    // 16-bit pixels are stored low byte first; at 8 bits only px[0] is written.
    std::uint8_t px[2] = {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8)};
    for (int row = 0; row < 8; ++row) {
        int py = y + row;
        if (py < 0 || py >= s.height) continue;
        for (int col = 0; col < 8; ++col) {
            int qx = x + col;
            // Bit 7 of a glyph row is its leftmost pixel. Clear bits leave the screen as it is, so
            // characters have no background.
            if (qx < 0 || qx >= s.width || !(glyph[row] & (0x80 >> col))) continue;
            screen_write(s, std::uint32_t(py) * s.pitch + std::uint32_t(qx * bytes), px, std::uint32_t(bytes));
        }
    }
}

void screen_set_dac(int index, int r, int g, int b) {
    // The index goes to port 3C8h, then red, green and blue to 3C9h in that order. The VGA DAC
    // holds 6 bits per component, hence the shift: 255 becomes 63.
    pc::outp(0x3C8, static_cast<std::uint8_t>(index));
    pc::outp(0x3C9, static_cast<std::uint8_t>(r >> 2));
    pc::outp(0x3C9, static_cast<std::uint8_t>(g >> 2));
    pc::outp(0x3C9, static_cast<std::uint8_t>(b >> 2));
}

void screen_pointer(int* x, int* y, int* buttons) { mouse_call(0x0003, 0, 0, buttons, x, y); }

}  // namespace kit3d
