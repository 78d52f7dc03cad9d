/*
 * Acts as both the mouse hardware and its int 33h driver. Host input changes the position, mickey
 * counters and buttons, collects condition bits in pending and raises IRQ 12; irq() then hands the
 * conditions the program asked for to its handler. Programs may instead poll through call(), which
 * reads the same state. Positions are in the driver's virtual coordinates, kept within the min and
 * max limits, and mouse_pixel_scale relates those to screen pixels.
 */
#include "pc/input/mouse.h"

#include <algorithm>
#include <cmath>

#include "pc/log.h"
#include "pc/video/screen.h"
#include "pc/video/vga.h"

namespace pc {

namespace {

constexpr int mouse_irq = 12;
constexpr std::uint8_t mouse_vector = 0x74;

// The driver's virtual screen in the current mode: graphics modes of 320
// pixels count 640 across, as the text modes do.
void virtual_screen(int& w, int& h) {
    w = 640, h = 200;
    Vga* v = vga();
    if (v && v->svga) {
        // A 320-pixel mode still gets 640 across, while an 800-pixel one gets 800.
        w = std::max(640, v->svga->width);
        h = v->svga->height;
    }
}

int pow2_near(double ratio) {
    if (ratio <= 1.0) return 1;
    // Rounds the exponent, not the ratio: 2.5 has log2 1.32 and gives 2, while 3 has 1.58 and
    // gives 4.
    return 1 << static_cast<int>(std::lround(std::log2(ratio)));
}

MouseDriver* driver() { return find_device<MouseDriver>(); }

}  // namespace

// Puts the driver back to its starting state, including the removal of the program's handler. The
// buttons are left alone, since they reflect what is physically held.
void MouseDriver::reset() {
    int w, h;
    virtual_screen(w, h);
    // The limits are inclusive: 640 by 200 gives 0 to 639 and 0 to 199, with the pointer at 320,
    // 100.
    min_x = 0, max_x = w - 1, min_y = 0, max_y = h - 1;
    x = w / 2, y = h / 2;
    ratio_x = default_ratio_x, ratio_y = default_ratio_y, threshold = 64;
    acc_x = acc_y = 0;
    mickeys_x = mickeys_y = 0;
    for (Count& c : counts) c = Count{};
    cursor_level = -1;
    handler_mask = 0;
    handler = nullptr;
    pending = 0;
}

void MouseDriver::clamp() {
    x = std::clamp(x, min_x, max_x);
    y = std::clamp(y, min_y, max_y);
}

void MouseDriver::move_mickeys(int mx, int my) {
    if (mx == 0 && my == 0) return;
    // The counters wrap at 16 bits, so leftward or upward motion shows as a two's complement
    // value.
    mickeys_x = static_cast<std::uint16_t>(mickeys_x + mx);
    mickeys_y = static_cast<std::uint16_t>(mickeys_y + my);
    acc_x += mx * 8;
    acc_y += my * 8;
    // A ratio is mickeys per 8 units, and the remainder is kept so slow motion is not lost. At
    // ratio 16, 3 mickeys make 24: one unit moved, 8 left over. One more mickey makes 16 and moves
    // another unit.
    int dx = acc_x / ratio_x, dy = acc_y / ratio_y;
    acc_x -= dx * ratio_x;
    acc_y -= dy * ratio_y;
    x += dx, y += dy;
    clamp();
    // Set even when the clamp held the pointer still, as the mickeys have changed all the same.
    pending |= mouse_moved;
    raise_irq(mouse_irq);
}

void MouseDriver::move_to(int vx, int vy) {
    int tx = std::clamp(vx, min_x, max_x), ty = std::clamp(vy, min_y, max_y);
    if (tx == x && ty == y) return;
    // The mickeys that would have carried the pointer there.
    mickeys_x = static_cast<std::uint16_t>(mickeys_x + (tx - x) * ratio_x / 8);
    mickeys_y = static_cast<std::uint16_t>(mickeys_y + (ty - y) * ratio_y / 8);
    // Assigned after the mickeys, which are worked out from the old position.
    x = tx, y = ty;
    pending |= mouse_moved;
    raise_irq(mouse_irq);
}

void MouseDriver::set_buttons(unsigned mask) {
    mask &= 7;
    unsigned changed = mask ^ buttons;
    if (!changed) return;
    static const unsigned down_bits[3] = {mouse_left_down, mouse_right_down, mouse_middle_down};
    for (int b = 0; b < 3; ++b) {
        if (!(changed & (1u << b))) continue;
        bool down = (mask & (1u << b)) != 0;
        // Relies on each button's release condition being the bit just above its press condition.
        pending |= down ? down_bits[b] : down_bits[b] << 1;
        Count& c = counts[b];
        if (down) {
            ++c.presses;
            c.press_x = x, c.press_y = y;
        } else {
            ++c.releases;
            c.release_x = x, c.release_y = y;
        }
    }
    // Stored before the interrupt is raised, so the handler sees the new button state.
    buttons = mask;
    raise_irq(mouse_irq);
}

void MouseDriver::irq() {
    ++irq_count;
    unsigned conditions = pending & handler_mask;
    // Cleared before the handler runs, so conditions that arise during the call are kept for the
    // next interrupt. Those the mask leaves out are dropped here.
    pending = 0;
    if (conditions && handler) {
        Regs r;
        r.a.x(static_cast<std::uint16_t>(conditions));
        r.b.x(static_cast<std::uint16_t>(buttons));
        r.c.x(static_cast<std::uint16_t>(x));
        r.d.x(static_cast<std::uint16_t>(y));
        r.esi = mickeys_x;
        r.edi = mickeys_y;
        ++handler_calls;
        Vector h = handler;  // the handler may replace itself
        h(r);
    }
    // IRQ 12 comes through the slave controller, so both controllers need an end of interrupt.
    outp(0xA0, 0x20);
    outp(0x20, 0x20);
}

void MouseDriver::call(Regs& r) {
    // Coordinates arrive as 16-bit register values and may be negative: FFFFh means -1.
    auto s16 = [](std::uint16_t v) { return int(std::int16_t(v)); };
    switch (r.a.x()) {
        case 0x0000:
            reset();
            r.a.x(0xFFFF);
            r.b.x(2);
            return;
        case 0x0001:
            // The level stops at 0, so extra shows do not add up, but every hide counts: after two
            // hides from 0 it takes two shows to get back.
            if (cursor_level < 0) ++cursor_level;
            return;
        case 0x0002:
            --cursor_level;
            return;
        case 0x0003:
            r.b.x(static_cast<std::uint16_t>(buttons));
            r.c.x(static_cast<std::uint16_t>(x));
            r.d.x(static_cast<std::uint16_t>(y));
            return;
        case 0x0004:
            x = s16(r.c.x()), y = s16(r.d.x());
            clamp();
            return;
        case 0x0005:  // presses of a button since last asked, and where the last was
        case 0x0006: {  // the same for releases
            // Both the function number and the button must be taken from AX and BX before the
            // results overwrite them.
            bool presses = r.a.x() == 0x0005;
            unsigned b = r.b.x();
            r.a.x(static_cast<std::uint16_t>(buttons));
            if (b > 2) {
                r.b.x(0), r.c.x(0), r.d.x(0);
                return;
            }
            Count& c = counts[b];
            // A reference, so that setting n to 0 below resets the stored count once it has been
            // reported. The position stays.
            std::uint16_t& n = presses ? c.presses : c.releases;
            r.b.x(n);
            r.c.x(static_cast<std::uint16_t>(presses ? c.press_x : c.release_x));
            r.d.x(static_cast<std::uint16_t>(presses ? c.press_y : c.release_y));
            n = 0;
            return;
        }
        case 0x0007:
            // The limits may come in either order. The clamp then pulls a pointer outside the new
            // range to its edge.
            min_x = std::min(s16(r.c.x()), s16(r.d.x()));
            max_x = std::max(s16(r.c.x()), s16(r.d.x()));
            clamp();
            return;
        case 0x0008:
            min_y = std::min(s16(r.c.x()), s16(r.d.x()));
            max_y = std::max(s16(r.c.x()), s16(r.d.x()));
            clamp();
            return;
        case 0x000C:
            // The extender hands the handler over as a flat pointer to it.
            handler_mask = r.c.x();
            // Copies the handler object that ES:EDI points to; a null pointer removes the handler.
            handler = r.es_edi ? *static_cast<const Vector*>(r.es_edi) : Vector{};
            return;
        case 0x000F:
            // Never below 1, because move_mickeys divides by the ratios.
            ratio_x = std::max(1, int(r.c.x()));
            ratio_y = std::max(1, int(r.d.x()));
            return;
        case 0x001A:
            ratio_x = std::max(1, int(r.b.x()));
            ratio_y = std::max(1, int(r.c.x()));
            threshold = r.d.x();
            return;
        case 0x001B:
            r.b.x(static_cast<std::uint16_t>(ratio_x));
            r.c.x(static_cast<std::uint16_t>(ratio_y));
            r.d.x(static_cast<std::uint16_t>(threshold));
            return;
        case 0x0024:
            r.b.x(0x0820);  // version 8.20
            r.c.h(4);       // a PS/2 mouse
            r.c.l(0);
            return;
        case 0x002F:
            // Drops only the fractions of a step not yet moved; position, limits and handler stay.
            acc_x = acc_y = 0;
            r.a.x(0xFFFF);
            return;
        case 0x53C1:
            return;  // no extended driver here: AX stays as it was
        default:
            log_unsupported("mouse driver", "function " + hex_code(r.a.x(), 4) + " (int 33h)");
            return;
    }
}

void install_mouse(Machine& m) {
    if (!m.profile.get_bool("mouse", true)) return;
    MouseDriver& d = add_device<MouseDriver>();
    // Needed before the first use: it takes the limits and centre position from the current screen
    // mode.
    d.reset();
    MouseDriver* p = &d;
    m.vectors[0x33] = [p](Regs& r) { p->call(r); };
    m.vectors[mouse_vector] = [p](Regs&) { p->irq(); };
    // The real-mode vector table shows a driver at 33h (programs look).
    mem_write16(0x33 * 4, 0x0010);
    mem_write16(0x33 * 4 + 2, 0xF000);
    m.pic.slave.imr &= static_cast<std::uint8_t>(~(1u << (mouse_irq - 8)));
    m.pic.master.imr &= static_cast<std::uint8_t>(~0x04);  // the cascade
    // Bit 2 of the BIOS equipment word reports a pointing device.
    mem_write16(0x410, static_cast<std::uint16_t>(mem_read16(0x410) | 0x0004));
}

void mouse_motion(int mickeys_x, int mickeys_y) {
    if (auto* d = driver()) d->move_mickeys(mickeys_x, mickeys_y);
}

void mouse_buttons(unsigned mask) {
    if (auto* d = driver()) d->set_buttons(mask);
}

void mouse_pixel_scale(int& sx, int& sy) {
    sx = sy = 1;
    MouseDriver* d = driver();
    int w, h;
    screen_size(w, h);
    if (!d || w <= 0 || h <= 0) return;
    // Uses the program's current limits, so the scale follows functions 7 and 8: a span of 640
    // over 320 pixels gives 2.
    sx = pow2_near(double(d->max_x - d->min_x + 1) / w);
    sy = pow2_near(double(d->max_y - d->min_y + 1) / h);
}

void mouse_move_to_pixel(int px, int py) {
    MouseDriver* d = driver();
    if (!d) return;
    int sx, sy;
    mouse_pixel_scale(sx, sy);
    // No screen is wider than this; the driver's range holds the pointer anyway.
    px = std::clamp(px, -32768, 32767);
    py = std::clamp(py, -32768, 32767);
    // move_to does the clamping to the limits and adds matching mickeys, so programs that read
    // only motion follow along too.
    d->move_to(px * sx, py * sy);
}

}  // namespace pc
