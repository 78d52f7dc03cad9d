/*
 * Emulates the VGA's registers, frame timing and video memory, with the banked extended modes on
 * top. Port writes land in the register arrays, and those that affect timing run timing_changed,
 * after which the input status is worked out from the clock and a cached scan line. Memory
 * accesses pass through map_offset and then reach vram as linear bytes, as chain-4 bytes or
 * through the plane logic, depending on the registers. The svga pointer overrides both paths:
 * while it is set, the mode's height gives the timing and window_base the memory address. Code
 * that loads registers directly, as the mode loaders do, must call timing_changed itself
 * afterwards.
 */
#include "pc/video/vga.h"

#include <algorithm>
#include <cstring>

#include "pc/video/video_bios.h"

namespace pc {

namespace {

// Dot clocks in Hz; nominal_frame_length picks one by bits 2 and 3 of the miscellaneous register.
constexpr double clock_25mhz = 25.175e6;
constexpr double clock_28mhz = 28.322e6;

// Indexed by CRTC register number, 00h to 18h, as is the text table below.
constexpr std::uint8_t mode13_crtc[25] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                          0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x31, 0x9C, 0x8E,
                                          0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};
constexpr std::uint8_t text_crtc[25] = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                        0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                        0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};

// Combines a plane's new byte with its latch. The operation comes from bits 3 and 4 of graphics
// register 3, and 0 passes the byte through.
std::uint8_t alu(std::uint8_t v, std::uint8_t latch, int op) {
    switch (op) {
        case 1: return v & latch;
        case 2: return v | latch;
        case 3: return v ^ latch;
        default: return v;
    }
}

// Rotates right within the byte: 81h by 1 becomes C0h. Counts are taken modulo 8.
std::uint8_t ror8(std::uint8_t v, int n) {
    n &= 7;
    return n ? static_cast<std::uint8_t>((v >> n) | (v << (8 - n))) : v;
}

// The text modes' DAC: the 64 colours of the attribute palette.
void text_palette(std::array<std::uint8_t, 768>& dac) {
    // Worked out once: every mode set to text (each program's exit) loads it.
    static const std::array<std::uint8_t, 768> table = [] {
        std::array<std::uint8_t, 768> t{};
        for (int i = 0; i < 64; ++i) {
            auto level = [i](int hi, int lo) {
                // Each colour has a strong bit worth 42 and a weak one worth 21, together 63, the
                // DAC's maximum. Index 20 has bits 2 and 4 set, which gives red 42, green 21 and
                // blue 0.
                return static_cast<std::uint8_t>(((i >> hi) & 1) * 42 + ((i >> lo) & 1) * 21);
            };
            t[i * 3 + 0] = level(2, 5);
            t[i * 3 + 1] = level(1, 4);
            t[i * 3 + 2] = level(0, 3);
        }
        return t;
    }();
    dac = table;
}

// Mode 13h's DAC after a mode set: 16 standard colours, 16 greys, then
// rings of 24 hues at three brightnesses and three saturations.
void work_out_256_palette(std::array<std::uint8_t, 768>& dac) {
    // The colours below fill 32 + 3 * 3 * 24 = 248 entries, so the last eight stay black from this
    // fill.
    dac.fill(0);
    static const std::uint8_t base[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) std::memcpy(&dac[i * 3], base[i], 3);
    static const std::uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) dac[(16 + i) * 3] = dac[(16 + i) * 3 + 1] = dac[(16 + i) * 3 + 2] = greys[i];
    int entry = 32;
    static const int highs[3] = {63, 28, 16};
    for (int hi : highs) {
        for (int sat = 0; sat < 3; ++sat) {
            // The floor of the ring: the higher it is, the paler the colours. For hi = 63 the
            // three floors are 0, 31 and 45.
            int lo = sat == 0 ? 0 : sat == 1 ? hi / 2 : hi * 5 / 7;
            // Goes from lo at k = 0 to hi at k = 4 in integer steps: 0, 15, 31, 47, 63 for the
            // first ring.
            auto ramp = [&](int k) { return lo + (hi - lo) * k / 4; };
            for (int h = 0; h < 24; ++h) {
                // Six edges of four hues each. An edge stops one step short of its far corner,
                // because the next edge begins there; so no corner comes twice.
                int seg = h / 4, k = h % 4;
                int r, g, b;
                switch (seg) {
                    case 0: r = ramp(k), g = lo, b = hi; break;       // blue to magenta
                    case 1: r = hi, g = lo, b = ramp(4 - k); break;   // magenta to red
                    case 2: r = hi, g = ramp(k), b = lo; break;       // red to yellow
                    case 3: r = ramp(4 - k), g = hi, b = lo; break;   // yellow to green
                    case 4: r = lo, g = hi, b = ramp(k); break;       // green to cyan
                    default: r = lo, g = ramp(4 - k), b = hi; break;  // cyan to blue
                }
                dac[entry * 3 + 0] = static_cast<std::uint8_t>(r);
                dac[entry * 3 + 1] = static_cast<std::uint8_t>(g);
                dac[entry * 3 + 2] = static_cast<std::uint8_t>(b);
                ++entry;
            }
        }
    }
}

void default_256_palette(std::array<std::uint8_t, 768>& dac) {
    // Worked out once: every mode set to 13h loads it.
    static const std::array<std::uint8_t, 768> table = [] {
        std::array<std::uint8_t, 768> t{};
        work_out_256_palette(t);
        return t;
    }();
    dac = table;
}

// Null until a machine is booted, so callers have to check the result.
Vga* current_vga() { return machine_booted() ? find_device<Vga>() : nullptr; }

// The CRTC registers whose writes must run timing_changed. Register 09h is absent because the
// values worked out from it are computed afresh on each call.
bool timing_register(std::uint8_t index) {
    return index <= 0x07 || (index >= 0x10 && index <= 0x12) || index == 0x15 || index == 0x16;
}

}  // namespace

Vga* vga() { return current_vga(); }

// --- geometry ---

int Vga::display_scanlines() const {
    // Bits 8 and 9 of the line number sit in bits 1 and 6 of the overflow register 07h. The
    // register holds the last line, hence the 1 added: 8Fh with bit 8 set is 399, so 400 lines.
    return (crtc[0x12] | ((crtc[0x07] & 0x02) << 7) | ((crtc[0x07] & 0x40) << 3)) + 1;
}

int Vga::visible_scanlines() const {
    // The start of blanking can cut the picture short of the display end, so the smaller of the
    // two counts. Its bit 9 is kept in register 09h, not in 07h.
    int blank = (crtc[0x15] | ((crtc[0x07] & 0x08) << 5) | ((crtc[0x09] & 0x20) << 4)) + 1;
    return std::min(display_scanlines(), blank);
}

int Vga::vertical_total() const {
    // The CRTC holds the total less two: BFh with bit 8 set is 447, for 449 lines.
    return (crtc[0x06] | ((crtc[0x07] & 0x01) << 8) | ((crtc[0x07] & 0x20) << 4)) + 2;
}

int Vga::retrace_start_line() const {
    return crtc[0x10] | ((crtc[0x07] & 0x04) << 6) | ((crtc[0x07] & 0x80) << 2);
}

int Vga::retrace_lines() const {
    // The register gives only the low four bits of the line where the retrace ends, so the length
    // is a difference modulo 16: start 19Ch and end Eh make 2 lines. Equal digits mean a full 16.
    int n = ((crtc[0x11] & 0x0F) - (retrace_start_line() & 0x0F)) & 0x0F;
    return n == 0 ? 16 : n;
}

int Vga::scanlines_per_row() const {
    // Five bits hold the row height less one, and bit 7 shows each line twice: 41h makes 2 scan
    // lines, C1h makes 4.
    return ((crtc[0x09] & 0x1F) + 1) * ((crtc[0x09] & 0x80) ? 2 : 1);
}

// --- timing ---

Time Vga::nominal_frame_length() const {
    // The choices are in order of precedence: a fixed rate from the settings wins over an extended
    // mode's rate, and that over the registers.
    if (refresh_override_hz > 0) return static_cast<Time>(double(ns_per_s) / refresh_override_hz);
    if (svga) return static_cast<Time>(double(ns_per_s) / (svga->height >= 480 ? 59.94 : 70.086));
    int htotal = crtc[0x00] + 5;
    int dots = (seq[1] & 0x01) ? 8 : 9;
    // At half the dot clock each character lasts twice as long, which is counted here as twice the
    // dots.
    if (seq[1] & 0x08) dots *= 2;
    double clock = ((misc >> 2) & 3) == 1 ? clock_28mhz : clock_25mhz;
    int vtotal = vertical_total();
    // Programs write the CRTC one register at a time, so the totals can be senseless in between.
    // Such values get the ordinary 70 Hz frame instead of a tiny one.
    if (htotal < 10 || vtotal < 100) return static_cast<Time>(double(ns_per_s) / 70.086);
    // 100 characters of 8 dots on 449 lines are 359200 dots, which at 25.175 MHz last about 14.27
    // ms.
    return static_cast<Time>(double(htotal) * dots * vtotal / clock * double(ns_per_s));
}

// Must run after any change to what scan_timing or nominal_frame_length reads. Setting
// lines_frame_length to 0 makes find_scan_line rebuild its tables even when the frame length stays
// the same.
void Vga::timing_changed() {
    scan = scan_timing();
    scan_line = ScanLine{};
    lines_frame_length = 0;
    Time nominal = nominal_frame_length();
    // An unchanged length keeps the frame's origin, so writing the same value again does not throw
    // the beam back to the top.
    if (frame_length != 0 && nominal == frame_length && retrace_jitter == 0) return;
    frame_origin = machine_booted() ? machine().clock.now() : 0;
    frame_length = nominal;
}

// Moves the frame's origin forward until t lies inside the frame that starts there. A time before
// the end of the current frame changes nothing.
void Vga::advance_frames(Time t) {
    if (t < frame_origin + frame_length) return;
    Time nominal = nominal_frame_length();
    // Whole frames can be skipped by one division when they all have the same length. With jitter
    // that is also done after a gap of more than 1000 frames, to avoid stepping through each of
    // them.
    if (retrace_jitter == 0 || t - frame_origin > 1000 * frame_length) {
        frame_origin += ((t - frame_origin) / frame_length) * frame_length;
        if (retrace_jitter == 0) return;
    }
    while (t >= frame_origin + frame_length) {
        frame_origin += frame_length;
        // xorshift: the unstable machine's frames wander, the same on every run
        jitter_seed ^= jitter_seed << 13;
        jitter_seed ^= jitter_seed >> 7;
        jitter_seed ^= jitter_seed << 17;
        // With a jitter of 5 the span is 11, so the remainder runs from 0 to 10 and the length
        // from nominal - 5 to nominal + 5.
        Time span = 2 * retrace_jitter + 1;
        frame_length = nominal - retrace_jitter + static_cast<Time>(jitter_seed % std::uint64_t(span));
    }
}

// Gathers what the scan-line search needs, so that a status read does not have to decode
// registers. The picture's share of a line is kept as a fraction, for exact integer arithmetic.
Vga::ScanTiming Vga::scan_timing() const {
    ScanTiming g;
    if (svga) {
        // Low modes are scanned twice: 200 lines show as 400 of the frame's 449, while 480 lines
        // are part of 525.
        g.vdisplay = svga->height < 400 ? svga->height * 2 : svga->height;
        g.vtotal = g.vdisplay >= 480 ? 525 : 449;
        g.retrace_start = g.vdisplay + (g.vdisplay >= 480 ? 10 : 12);
        g.retrace_lines = 2;
        g.shown_num = 4, g.shown_den = 5;
    } else {
        g.vtotal = std::max(vertical_total(), 2);
        g.vdisplay = display_scanlines();
        g.retrace_start = retrace_start_line();
        g.retrace_lines = retrace_lines();
        // Displayed characters over the total, for example 80 of 100.
        g.shown_num = crtc[0x01] + 1, g.shown_den = crtc[0x00] + 5;
    }
    // The retrace can be programmed to start beyond the last line; in_retrace needs a start inside
    // the frame.
    g.retrace_start %= g.vtotal;
    return g;
}

bool Vga::ScanTiming::in_retrace(int line) const {
    int from_start = line - retrace_start;
    if (from_start < 0) from_start += vtotal;
    return from_start < retrace_lines;
}

// In whole nanoseconds from the frame's start: line n starts at the first
// nanosecond at or after n * frame / vtotal, and its picture ends at the first
// at or after (n + shown) * frame / vtotal, in exact integer arithmetic.
void Vga::find_scan_line(Time t) {
    if (frame_length <= 0) timing_changed();
    advance_frames(t);
    const ScanTiming& g = scan;
    // The tables depend on the frame length, so with jitter they are rebuilt when a new frame
    // differs from the last. timing_changed forces a rebuild through the same test.
    if (lines_frame_length != frame_length) {
        // Division rounded up: 10 over 4 lines gives 3.
        auto at = [&](std::int64_t scaled) { return (scaled + g.vtotal - 1) / g.vtotal; };
        // One entry more than there are lines, so the last line's end can be looked up like any
        // other. It equals the frame length.
        line_starts.resize(std::size_t(g.vtotal) + 1);
        picture_ends.resize(std::size_t(g.vtotal));
        for (int n = 0; n <= g.vtotal; ++n) line_starts[std::size_t(n)] = at(std::int64_t(n) * frame_length);
        for (int n = 0; n < g.vtotal; ++n) {
            // Programmed wider than the line, the picture fills it.
            std::int64_t shown = (std::int64_t(n) * frame_length * g.shown_den + frame_length * g.shown_num +
                                  g.shown_den - 1) / g.shown_den;
            // Lines below the picture end it where they start, so they count as blank from their
            // first nanosecond.
            picture_ends[std::size_t(n)] =
                n < g.vdisplay ? at(std::min(shown, std::int64_t(n + 1) * frame_length)) : line_starts[std::size_t(n)];
        }
        lines_frame_length = frame_length;
    }
    Time pos = t - frame_origin;
    // Most often the line after the one looked at last.
    int line = scan_line.line + 1;
    if (line >= g.vtotal || pos < line_starts[std::size_t(line)] || pos >= line_starts[std::size_t(line) + 1])
        line = int(pos * g.vtotal / frame_length);
    ScanLine& l = scan_line;
    l.line = line;
    l.start = frame_origin + line_starts[std::size_t(line)];
    l.end = frame_origin + line_starts[std::size_t(line) + 1];
    l.shown_end = frame_origin + picture_ends[std::size_t(line)];
    l.retrace = g.in_retrace(line);
}

// Bit 3 is the vertical retrace and bit 0 is set while no picture is shown. Polling within one
// line is answered from the cached line.
std::uint8_t Vga::input_status(Time t) {
    if (t < scan_line.start || t >= scan_line.end) find_scan_line(t);
    return static_cast<std::uint8_t>((scan_line.retrace ? 0x08 : 0) | (t < scan_line.shown_end ? 0 : 0x01));
}

// Tells how long the value from input_status stays valid, so that a waiting loop can be skipped
// forward. During the picture that is the picture's end on this line.
Time Vga::input_status_change(Time t) {
    if (t < scan_line.start || t >= scan_line.end) find_scan_line(t);
    const ScanLine& l = scan_line;
    if (t < l.shown_end) return l.shown_end;
    // Blank until a line starts with a picture or the retrace changes; the
    // frame's end is as far as this frame's timing says anything.
    const ScanTiming& g = scan;
    // Looks for the first later line that would alter either bit; blank lines with the same
    // retrace state are passed over.
    for (int next = l.line + 1; next < g.vtotal; ++next) {
        bool shown = next < g.vdisplay && g.shown_num > 0;
        if (shown || g.in_retrace(next) != l.retrace) return frame_origin + line_starts[std::size_t(next)];
    }
    return frame_origin + frame_length;
}

// --- DAC ---

std::uint32_t Vga::dac_rgb(std::uint8_t index) const {
    // Widens each six-bit level to eight bits by repeating its top two bits, so 42 becomes 170 and
    // 63 becomes 255.
    const std::uint8_t* e = &dac[index * 3];
    auto up = [](std::uint8_t c) { return std::uint32_t((c << 2) | (c >> 4)); };
    return (up(e[0]) << 16) | (up(e[1]) << 8) | up(e[2]);
}

// --- ports ---

std::uint8_t Vga::read_port(std::uint16_t port) {
    bool colour = misc & 1;
    // Bit 0 of the miscellaneous register places the CRTC and status ports at 3Dxh or 3Bxh. The
    // set not in use reads as an empty bus.
    if ((port >= 0x3B0 && port <= 0x3BF && colour) || (port >= 0x3D0 && port <= 0x3DF && !colour)) return 0xFF;
    switch (port) {
        case 0x3C0: return static_cast<std::uint8_t>(attr_index | (attr_pas ? 0x20 : 0));
        case 0x3C1: return attr_index < attr.size() ? attr[attr_index] : 0x00;
        case 0x3C2: return 0x10;
        case 0x3C3: return 0x01;
        case 0x3C4: return seq_index;
        // Registers past the standard ones belong to the particular chip; the graphics and CRTC
        // data ports divide their indexes likewise.
        case 0x3C5: return seq_index <= 4 ? seq[seq_index] : chip_seq_read(*this, seq_index);
        case 0x3C6: return pel_mask;
        case 0x3C7: return dac_reading ? 0x03 : 0x00;
        case 0x3C8: return dac_write_index;
        case 0x3C9: {
            // Three reads deliver red, green and blue, after which the index moves on, so a
            // program can read the palette in one run.
            std::uint8_t v = dac[dac_read_index * 3 + dac_read_step];
            if (++dac_read_step == 3) {
                dac_read_step = 0;
                ++dac_read_index;
            }
            return v;
        }
        case 0x3CA: return feature;
        case 0x3CC: return misc;
        case 0x3CD: return chip_3cd_read(*this);
        case 0x3CE: return gc_index;
        case 0x3CF: return gc_index <= 8 ? gc[gc_index] : chip_gc_read(*this, gc_index);
        case 0x3B4:
        case 0x3D4: return crtc_index;
        case 0x3B5:
        case 0x3D5: return crtc_index <= 0x18 ? crtc[crtc_index] : chip_crtc_read(*this, crtc_index);
        case 0x3BA:
        case 0x3DA:
            // This side effect is part of the port's contract: after a status read the next write
            // to 3C0h is taken as an index.
            attr_flipflop = false;
            return input_status(machine().clock.now());
        default: return 0xFF;
    }
}

// Gives the time until which reading the port again would yield the same value. Returning now
// means that nothing is promised.
Time Vga::read_change(std::uint16_t port, Time now) {
    bool colour = misc & 1;
    if ((port >= 0x3B0 && port <= 0x3BF && colour) || (port >= 0x3D0 && port <= 0x3DF && !colour)) return time_never;
    // Input status is what programs wait on; the other registers change
    // only when written (or step on reading, like the DAC's).
    if ((port == 0x3DA || port == 0x3BA) && !attr_flipflop) return input_status_change(now);
    return now;
}

void Vga::write_port(std::uint16_t port, std::uint8_t value) {
    bool colour = misc & 1;
    if ((port >= 0x3B0 && port <= 0x3BF && colour) || (port >= 0x3D0 && port <= 0x3DF && !colour)) return;
    switch (port) {
        case 0x3C0:
            // Index and data share this port, and the flip-flop tells which of them comes next. It
            // turns over even when the index names no register, to keep the pairs in step.
            if (!attr_flipflop) {
                attr_index = value & 0x1F;
                attr_pas = value & 0x20;
            } else if (attr_index < attr.size()) {
                attr[attr_index] = value;
            }
            attr_flipflop = !attr_flipflop;
            return;
        case 0x3C2:
            misc = value;
            timing_changed();
            return;
        case 0x3C4: seq_index = value; return;
        case 0x3C5:
            if (seq_index <= 4) {
                seq[seq_index] = value;
                // Register 1 holds the dots per character and the halved clock, both of which go
                // into the frame length.
                if (seq_index == 1) timing_changed();
            } else {
                chip_seq_write(*this, seq_index, value);
            }
            return;
        case 0x3C6: pel_mask = value; return;
        case 0x3C7:
            dac_read_index = value;
            dac_read_step = 0;
            dac_reading = true;
            return;
        case 0x3C8:
            dac_write_index = value;
            dac_write_step = 0;
            dac_reading = false;
            return;
        case 0x3C9:
            // The parts wait in dac_pending and reach the palette together with the third, so no
            // half-written colour can be displayed. Writing 3C8h starts the triple afresh.
            dac_pending[dac_write_step] = value & 0x3F;  // the DAC keeps six bits
            if (++dac_write_step == 3) {
                std::memcpy(&dac[dac_write_index * 3], dac_pending.data(), 3);
                dac_write_step = 0;
                ++dac_write_index;
            }
            return;
        case 0x3CD: chip_3cd_write(*this, value); return;
        case 0x3CE: gc_index = value; return;
        case 0x3CF:
            if (gc_index <= 8) gc[gc_index] = value;
            else chip_gc_write(*this, gc_index, value);
            return;
        case 0x3B4:
        case 0x3D4: crtc_index = value; return;
        case 0x3B5:
        case 0x3D5: {
            std::uint8_t i = crtc_index;
            if (i > 0x18) {
                chip_crtc_write(*this, i, value);
                return;
            }
            if ((crtc[0x11] & 0x80) && i <= 0x07) {
                // Write-protected: only the line compare bit of 07h goes through.
                if (i != 0x07) return;
                // With 1Fh in the register, a write of 00h stores 0Fh: bit 4 is taken from the new
                // value and the other bits stay.
                value = static_cast<std::uint8_t>((crtc[0x07] & ~0x10) | (value & 0x10));
            }
            crtc[i] = value;
            if (timing_register(i)) timing_changed();
            return;
        }
        case 0x3BA:
        case 0x3DA: feature = value; return;
        default: return;
    }
}

// --- memory ---

std::int64_t Vga::map_offset(std::uint32_t offset) const {
    if (svga) {
        if (offset >= 0x10000) return -1;  // the window is 64 KB: nothing spills past it
        // Added in 64 bits, so a high window base cannot wrap round to the start of memory.
        std::uint64_t a = std::uint64_t(window_base) + offset;
        return a < vram.size() ? std::int64_t(a) : -1;
    }
    // The map is chosen by bits 2 and 3 of graphics register 6: 128 KB or 64 KB from A0000h, or 32
    // KB from B0000h or from B8000h.
    switch ((gc[6] >> 2) & 3) {
        case 0: return offset;
        case 1: return offset < 0x10000 ? std::int64_t(offset) : -1;
        case 2: return offset >= 0x10000 && offset < 0x18000 ? std::int64_t(offset - 0x10000) : -1;
        default: return offset >= 0x18000 ? std::int64_t(offset - 0x18000) : -1;
    }
}

std::uint8_t Vga::read_planar(std::uint32_t o) {
    o &= 0xFFFF;
    // The four planes of a cell lie side by side in vram. Each read loads them all into the
    // latches, which later writes combine with, whichever plane is returned.
    std::memcpy(latch.data(), &vram[std::size_t(o) * 4], 4);
    if (!(gc[5] & 0x08)) return latch[gc[4] & 3];
    // Colour compare: a bit is set where every plane that counts matches.
    std::uint8_t result = 0xFF;
    for (int p = 0; p < 4; ++p) {
        if (!(gc[7] & (1 << p))) continue;
        // For compare colour 5 with all planes counting, planes 0 and 2 are taken as they are and
        // planes 1 and 3 inverted. A bit survives only where the pixel is 5. With no plane
        // counting the result is FFh.
        result &= (gc[2] & (1 << p)) ? latch[p] : static_cast<std::uint8_t>(~latch[p]);
    }
    return result;
}

// Takes one CPU byte to the enabled planes of a cell. Results can depend on the latches, so the
// order of the guest's reads and writes has to be kept.
void Vga::write_planar(std::uint32_t o, std::uint8_t value) {
    o &= 0xFFFF;
    int mode = gc[5] & 3;
    int op = (gc[3] >> 3) & 3;
    std::uint8_t mask = gc[8];
    std::uint8_t data = ror8(value, gc[3] & 7);
    std::uint8_t* cell = &vram[std::size_t(o) * 4];
    for (int p = 0; p < 4; ++p) {
        if (!(seq[2] & (1 << p))) continue;
        std::uint8_t bit = static_cast<std::uint8_t>(1 << p);
        std::uint8_t v;
        switch (mode) {
            case 0:
                // Planes enabled in register 1 take a solid 0 or 1 from register 0 instead of the
                // CPU's data.
                v = (gc[1] & bit) ? ((gc[0] & bit) ? 0xFF : 0x00) : data;
                v = alu(v, latch[p], op);
                // Bits outside the mask come from the latch, not from memory: mask F0h with data
                // FFh over a latch of 00h writes F0h.
                v = static_cast<std::uint8_t>((v & mask) | (latch[p] & ~mask));
                break;
            // Copies the latches of the last read, which moves a whole four-plane cell with a
            // single byte access.
            case 1: v = latch[p]; break;
            case 2:
                // The low four bits of the value are a colour, one bit for each plane.
                v = (value & bit) ? 0xFF : 0x00;
                v = alu(v, latch[p], op);
                v = static_cast<std::uint8_t>((v & mask) | (latch[p] & ~mask));
                break;
            default: {
                // Here the rotated data narrows the bit mask, and the colour comes from register
                // 0.
                std::uint8_t m = data & mask;
                v = alu((gc[0] & bit) ? 0xFF : 0x00, latch[p], op);
                v = static_cast<std::uint8_t>((v & m) | (latch[p] & ~m));
                break;
            }
        }
        cell[p] = v;
    }
}

std::uint8_t Vga::read8(std::uint32_t offset) {
    std::int64_t a = map_offset(offset);
    if (a < 0) return 0xFF;
    if (svga || text_mode()) return std::size_t(a) < vram.size() ? vram[std::size_t(a)] : 0xFF;
    if (chain4()) {
        // Cell i >> 2, plane i & 3 is byte i of vram, so chain-4 reads are linear. The latches
        // still have to be loaded with the whole cell around the byte.
        std::size_t base = std::size_t(a) & 0xFFFC;
        std::memcpy(latch.data(), &vram[base], 4);
        return vram[std::size_t(a) & 0xFFFF];
    }
    return read_planar(std::uint32_t(a));
}

void Vga::write8(std::uint32_t offset, std::uint8_t value) {
    std::int64_t a = map_offset(offset);
    if (a < 0) return;
    if (svga || text_mode()) {
        if (std::size_t(a) < vram.size()) vram[std::size_t(a)] = value;
        return;
    }
    if (chain4()) {
        std::size_t i = std::size_t(a) & 0xFFFF;
        int plane = int(i & 3);
        if (!(seq[2] & (1 << plane))) return;
        // The usual register state, in which the write logic would store the byte unchanged.
        if ((gc[5] & 3) == 0 && gc[1] == 0 && gc[3] == 0 && gc[8] == 0xFF) {
            vram[i] = value;
            return;
        }
        // The write logic acts on the one plane chain-4 selects.
        std::uint8_t saved_mask = seq[2];
        // The map mask is borrowed for this one call and must be put back, since the guest can
        // read it.
        seq[2] = static_cast<std::uint8_t>(1 << plane);
        write_planar(std::uint32_t(i >> 2), value);  // plane offset i >> 2 is this byte's cell
        seq[2] = saved_mask;
        return;
    }
    write_planar(std::uint32_t(a), value);
}

void Vga::read_block(std::uint32_t offset, std::uint8_t* dst, std::size_t n) {
    bool linear = svga || text_mode() || chain4();
    if (!linear) {
        // Plane reads depend on the read mode and the latches, so they are left to the general
        // routine.
        MemoryAperture::read_block(offset, dst, n);
        return;
    }
    while (n > 0) {
        std::int64_t a = map_offset(offset);
        if (a < 0) {
            *dst++ = 0xFF;
            ++offset, --n;
            continue;
        }
        // The run that stays inside the mapped range and inside memory.
        std::size_t room;
        if (svga) room = 0x10000 - offset;
        else if (chain4() && !text_mode()) room = 0x10000 - (std::size_t(a) & 0xFFFF);
        else room = vram.size() - std::size_t(a);
        room = std::min({room, n, vram.size() - std::size_t(a)});
        if (room == 0) room = 1;
        if (chain4() && !svga && !text_mode()) {
            std::size_t i = std::size_t(a) & 0xFFFF;
            std::memcpy(dst, &vram[i], room);
            // Leaves the latches as single reads would, holding the last byte's cell: six bytes
            // from 5 end at 10, which is in the cell at 8.
            std::memcpy(latch.data(), &vram[(i + room - 1) & 0xFFFC], 4);
        } else {
            std::memcpy(dst, &vram[std::size_t(a)], room);
        }
        dst += room, offset += std::uint32_t(room), n -= room;
    }
}

void Vga::write_block(std::uint32_t offset, const std::uint8_t* src, std::size_t n) {
    bool planar = !svga && !text_mode() && !chain4();
    std::uint8_t planes = seq[2] & 0x0F;
    // Set/reset matters only for the planes being written, so enable bits of other planes do not
    // prevent the fast copy.
    if (planar && (gc[5] & 3) == 0 && (gc[1] & planes) == 0 && (gc[3] & 0x1F) == 0 && gc[8] == 0xFF) {
        // A picture copied into the planes (write mode 0, nothing set,
        // rotated or combined, every bit written) puts each byte as it is
        // into every plane the map mask enables; the latches take no part.
        while (n > 0) {
            std::int64_t a = map_offset(offset);
            if (a < 0) {
                ++src, ++offset, --n;
                continue;
            }
            // A run that stays inside the 64 KB of cell offsets and inside
            // the mapped range goes in one tight loop; a run whose far end
            // leaves the map (the 32 KB windows) is taken a byte at a time.
            std::size_t cell_at = std::size_t(a) & 0xFFFF;
            std::size_t room = std::min(n, std::size_t(0x10000) - cell_at);
            if (room > 1 && map_offset(offset + std::uint32_t(room - 1)) != a + std::int64_t(room - 1)) room = 1;
            std::uint8_t* cells = &vram[cell_at * 4];
            if (planes == 0x0F) {
                for (std::size_t i = 0; i < room; ++i) {
                    // Repeats the byte for all four planes: ABh becomes ABABABABh. As the bytes
                    // are equal, the host's byte order does not matter.
                    const std::uint32_t all = src[i] * 0x01010101u;
                    std::memcpy(cells + i * 4, &all, 4);
                }
            } else {
                for (int p = 0; p < 4; ++p)
                    if (planes & (1 << p))
                        for (std::size_t i = 0; i < room; ++i) cells[i * 4 + std::size_t(p)] = src[i];
            }
            src += room, offset += std::uint32_t(room), n -= room;
        }
        return;
    }
    // The same conditions as the short cut in write8, but with all four planes enabled, since a
    // run touches each of them in turn.
    bool plain_chain4 = !svga && !text_mode() && chain4() && seq[2] == 0x0F && (gc[5] & 3) == 0 &&
                        gc[1] == 0 && gc[3] == 0 && gc[8] == 0xFF;
    if (!(svga || text_mode() || plain_chain4)) {
        MemoryAperture::write_block(offset, src, n);
        return;
    }
    while (n > 0) {
        std::int64_t a = map_offset(offset);
        if (a < 0) {
            if (svga) return;  // past the window's end: the rest goes nowhere
            ++src, ++offset, --n;
            continue;
        }
        std::size_t room;
        if (svga) room = 0x10000 - offset;
        else if (plain_chain4) room = 0x10000 - (std::size_t(a) & 0xFFFF);
        else room = vram.size() - std::size_t(a);
        // The run must not leave the window, the request or the memory, whichever ends first.
        room = std::min({room, n, vram.size() - std::size_t(a)});
        // A run of no bytes would keep the loop going without progress.
        if (room == 0) return;
        std::size_t i = plain_chain4 ? (std::size_t(a) & 0xFFFF) : std::size_t(a);
        std::memcpy(&vram[i], src, room);
        src += room, offset += std::uint32_t(room), n -= room;
    }
}

// --- register sets of the BIOS modes ---

void Vga::load_text_mode() {
    // Cleared before timing_changed runs, which would otherwise go on using the extended mode's
    // timing.
    svga = nullptr;
    misc = 0x67;
    static const std::uint8_t s[5] = {0x03, 0x00, 0x03, 0x00, 0x02};
    static const std::uint8_t g[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF};
    static const std::uint8_t a[21] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
                                       0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00};
    std::memcpy(seq.data(), s, 5);
    std::memcpy(gc.data(), g, 9);
    std::memcpy(attr.data(), a, 21);
    std::fill(crtc.begin(), crtc.begin() + 25, 0);
    std::memcpy(crtc.data(), text_crtc, 25);
    attr_pas = true;
    pel_mask = 0xFF;
    text_palette(dac);
    // The registers were copied in without write_port, so the timing is refreshed here, once, when
    // the whole set is in place.
    timing_changed();
}

// Also the starting point of the extended modes, which set svga after it. Video memory is left as
// it is; clearing is up to the caller.
void Vga::load_mode13() {
    svga = nullptr;
    misc = 0x63;
    static const std::uint8_t s[5] = {0x03, 0x01, 0x0F, 0x00, 0x0E};
    static const std::uint8_t g[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF};
    std::memcpy(seq.data(), s, 5);
    std::memcpy(gc.data(), g, 9);
    // Maps the sixteen palette registers to themselves.
    for (int i = 0; i < 16; ++i) attr[i] = static_cast<std::uint8_t>(i);
    attr[0x10] = 0x41, attr[0x11] = 0x00, attr[0x12] = 0x0F, attr[0x13] = 0x00, attr[0x14] = 0x00;
    std::fill(crtc.begin(), crtc.begin() + 25, 0);
    std::memcpy(crtc.data(), mode13_crtc, 25);
    attr_pas = true;
    pel_mask = 0xFF;
    default_256_palette(dac);
    timing_changed();
}

// The result points into vesa_modes, and svga keeps it while the mode is set, so the list must not
// be changed meanwhile.
const VesaMode* Vga::find_vesa_mode(std::uint16_t number) const {
    for (const auto& m : vesa_modes)
        if (m.number == number) return &m;
    return nullptr;
}

bool Vga::set_vesa_mode(std::uint16_t number, bool clear) {
    const VesaMode* m = find_vesa_mode(number);
    // Both tests come before any change, so a refusal leaves the current mode running.
    if (!m || !vesa_mode_fits(*m)) return false;
    load_mode13();  // the standard registers stay as a 256-colour mode has them
    // Has to follow load_mode13, which clears it. The timing is then worked out again below,
    // because it now depends on the mode's height.
    svga = m;
    bios_mode = number;
    window_pos = 0;
    window_base = 0;
    if (clear) std::memset(vram.data(), 0, vram.size());
    timing_changed();
    return true;
}

// Sets a mode without looking it up or checking that it fits, which is left to the caller. The
// address of m is kept in svga, so m must outlive the mode.
void Vga::set_chip_mode(const VesaMode& m, bool clear) {
    load_mode13();
    svga = &m;
    bios_mode = m.number;
    window_pos = 0;
    window_base = 0;
    if (clear) std::memset(vram.data(), 0, vram.size());
    timing_changed();
}

}  // namespace pc
