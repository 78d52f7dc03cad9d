#include "pc/video/video_bios.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/log.h"
#include "pc/machine.h"
#include "pc/video/vga.h"

namespace pc {

namespace {

int text_columns() { return mem_read16(bda_columns); }
int text_rows() { return mem_read8(bda_rows_minus_one) + 1; }
std::uint8_t active_page() { return mem_read8(bda_active_page); }

std::uint32_t cell_offset(std::uint8_t page, int row, int col) {
    return std::uint32_t(page) * mem_read16(bda_page_size) + std::uint32_t(row * text_columns() + col) * 2;
}

std::uint16_t cursor_of(std::uint8_t page) { return mem_read16(bda_cursor_pos + 2u * (page & 7)); }

// The page's cursor in the data area and, for the page shown, in the CRTC;
// the page's place and the screen's width as the caller read them.
void place_cursor(Vga& v, std::uint8_t page, int row, int col, bool shown, std::uint32_t page_base, int cols) {
    mem_write16(bda_cursor_pos + 2u * (page & 7), static_cast<std::uint16_t>((row << 8) | col));
    if (shown) {
        const std::uint32_t at = page_base / 2 + std::uint32_t(row * cols + col);
        v.crtc[0x0E] = static_cast<std::uint8_t>(at >> 8);
        v.crtc[0x0F] = static_cast<std::uint8_t>(at);
    }
}

void set_cursor(Vga& v, std::uint8_t page, int row, int col) {
    const bool shown = page == active_page();
    place_cursor(v, page, row, col, shown, shown ? std::uint32_t(page) * mem_read16(bda_page_size) : 0,
                 shown ? text_columns() : 0);
}

void put_cell(Vga& v, std::uint32_t off, std::uint8_t ch, int attr) {
    if (off + 1 >= v.vram.size()) return;
    v.vram[off] = ch;
    if (attr >= 0) v.vram[off + 1] = static_cast<std::uint8_t>(attr);
}

// Sets `cells` cells from `at` to one character and attribute: the first
// cell is copied over the rest in doubling blocks.
void fill_cells(std::uint8_t* at, std::size_t cells, std::uint8_t ch, std::uint8_t attr) {
    if (cells == 0) return;
    const std::size_t bytes = cells * 2;
    at[0] = ch;
    at[1] = attr;
    for (std::size_t done = 2; done < bytes; done *= 2) std::memcpy(at + done, at, std::min(done, bytes - done));
}

// Scrolls the window (top, left)-(bottom, right) of the active page up by n
// lines (down when n is negative); n = 0 blanks it. Every line a console
// prints at the bottom scrolls the whole screen, so the rows are moved and
// blanked as blocks of the card's memory; a row that runs past its end
// is taken a cell at a time, each cell that lies in it moved or blanked.
void scroll(Vga& v, int n, int top, int left, int bottom, int right, std::uint8_t attr) {
    int cols = text_columns(), rows = text_rows();
    bottom = std::min(bottom, rows - 1);
    right = std::min(right, cols - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    if (n == 0 || std::abs(n) >= height) n = height * (n < 0 ? -1 : 1);
    const std::uint32_t base = std::uint32_t(active_page()) * mem_read16(bda_page_size);
    const std::size_t size = v.vram.size();
    auto cell = [&](int row, int col) { return base + std::uint32_t(row * cols + col) * 2; };
    // Rows first..last of the window, all in video memory.
    auto inside = [&](int last) { return cell(last, right) + 1 < size; };
    // A window as wide as the screen is one stretch of memory from its top
    // row to its bottom one.
    const bool whole_rows = left == 0 && right == cols - 1;
    const std::size_t width = std::size_t(right - left + 1);
    auto move_row = [&](int from, int to) {
        if (inside(std::max(from, to))) {
            std::memmove(&v.vram[cell(to, left)], &v.vram[cell(from, left)], width * 2);
            return;
        }
        for (int c = left; c <= right; ++c) {
            std::uint32_t s = cell(from, c), d = cell(to, c);
            if (s + 1 < size && d + 1 < size) {
                v.vram[d] = v.vram[s];
                v.vram[d + 1] = v.vram[s + 1];
            }
        }
    };
    // Moves `count` rows from row `from` to row `to`, in the order that
    // never overwrites a row before it has moved.
    auto move_rows = [&](int from, int to, int count) {
        if (count <= 0) return;
        if (whole_rows && inside(std::max(from, to) + count - 1)) {
            std::memmove(&v.vram[cell(to, 0)], &v.vram[cell(from, 0)], std::size_t(count) * width * 2);
            return;
        }
        if (to < from) {
            for (int i = 0; i < count; ++i) move_row(from + i, to + i);
        } else {
            for (int i = count - 1; i >= 0; --i) move_row(from + i, to + i);
        }
    };
    auto blank_rows = [&](int first, int last) {
        if (first > last) return;
        if (whole_rows && inside(last)) {
            fill_cells(&v.vram[cell(first, 0)], std::size_t(last - first + 1) * width, ' ', attr);
            return;
        }
        for (int r = first; r <= last; ++r) {
            if (inside(r)) {
                fill_cells(&v.vram[cell(r, left)], width, ' ', attr);
                continue;
            }
            for (int c = left; c <= right; ++c) put_cell(v, cell(r, c), ' ', attr);
        }
    };
    if (n > 0) {
        move_rows(top + n, top, height - n);
        blank_rows(std::max(top, bottom - n + 1), bottom);
    } else {
        n = -n;
        move_rows(top, top + n, height - n);
        blank_rows(top, std::min(bottom, top + n - 1));
    }
}

// Every character a program prints passes here, so the data area is read
// once per character: the page, its cursor, the screen's size and the
// page's place.
void teletype(Vga& v, std::uint8_t ch) {
    const std::uint8_t page = active_page();
    const std::uint16_t pos = cursor_of(page);
    int row = pos >> 8, col = pos & 0xFF;
    const int cols = text_columns(), rows = text_rows();
    const std::uint32_t page_base = std::uint32_t(page) * mem_read16(bda_page_size);
    switch (ch) {
        case 0x07: return;  // the bell: nothing to hear here
        case 0x08:
            if (col > 0) --col;
            break;
        case 0x0A: ++row; break;
        case 0x0D: col = 0; break;
        default:
            put_cell(v, page_base + std::uint32_t(row * cols + col) * 2, ch, -1);
            if (++col >= cols) {
                col = 0;
                ++row;
            }
    }
    if (row >= rows) {
        scroll(v, 1, 0, 0, rows - 1, cols - 1, 0x07);
        row = rows - 1;
    }
    place_cursor(v, page, row, col, true, page_base, cols);
}

// Every cell of the eight text pages a space, light grey on black. A
// program's exit to DOS sets the text mode, so this runs on every error a
// program ends with: the first cell is copied over the rest in doubling
// blocks instead of cell by cell.
void blank_text_pages(std::vector<std::uint8_t>& vram) {
    constexpr std::size_t bytes = 0x8000;
    vram[0] = 0x20;
    vram[1] = 0x07;
    for (std::size_t done = 2; done < bytes; done *= 2) std::memcpy(&vram[done], &vram[0], std::min(done, bytes - done));
}

}  // namespace

void video_set_mode(int mode, bool clear) {
    Vga* v = vga();
    if (!v) return;
    if (mode == 2 || mode == 3) {
        v->load_text_mode();
        v->bios_mode = mode;
        if (clear) blank_text_pages(v->vram);
        mem_write16(bda_columns, 80);
        mem_write16(bda_page_size, 0x1000);
        mem_write8(bda_rows_minus_one, 24);
        mem_write16(bda_char_height, 16);
        mem_write16(bda_cursor_shape, 0x0607);
    } else if (mode == 0x13) {
        v->load_mode13();
        v->bios_mode = mode;
        // One block write: the whole card's memory cleared byte by byte was
        // a thirtieth of the park's start-up under the sanitizers.
        if (clear) std::memset(v->vram.data(), 0, v->vram.size());
        mem_write16(bda_columns, 40);
        mem_write16(bda_page_size, 0xFA00);
        mem_write8(bda_rows_minus_one, 24);
        mem_write16(bda_char_height, 8);
    } else if (const VesaMode* chip_mode = chip_bios_mode(*v, mode)) {
        v->set_chip_mode(*chip_mode, clear);
        mem_write16(bda_columns, static_cast<std::uint16_t>(chip_mode->width / 8));
        mem_write8(bda_rows_minus_one, static_cast<std::uint8_t>(chip_mode->height / 16 - 1));
        mem_write16(bda_char_height, 16);
    } else {
        // A mode this card's BIOS does not offer: nothing changes.
        log_unsupported("video BIOS", "mode " + hex_code(unsigned(mode)));
        return;
    }
    mem_write8(bda_video_mode, static_cast<std::uint8_t>(mode));
    mem_write16(bda_page_offset, 0);
    for (int p = 0; p < 8; ++p) mem_write16(bda_cursor_pos + 2u * p, 0);
    mem_write8(bda_active_page, 0);
    mem_write16(bda_crtc_port, 0x3D4);
    v->crtc[0x0E] = v->crtc[0x0F] = 0;
}

void video_bios_call(Regs& r) {
    Vga* v = vga();
    if (!v) return;
    std::uint8_t page = r.b.h() & 7;
    switch (r.a.h()) {
        case 0x00:
            video_set_mode(r.a.l() & 0x7F, !(r.a.l() & 0x80));
            return;
        case 0x01:
            mem_write16(bda_cursor_shape, r.c.x());
            v->crtc[0x0A] = r.c.h();
            v->crtc[0x0B] = r.c.l();
            return;
        case 0x02:
            if (v->text_mode()) set_cursor(*v, page, r.d.h(), r.d.l());
            else mem_write16(bda_cursor_pos + 2u * page, r.d.x());
            return;
        case 0x03:
            r.d.x(cursor_of(page));
            r.c.x(mem_read16(bda_cursor_shape));
            return;
        case 0x06:
        case 0x07:
            if (!v->text_mode()) return;
            scroll(*v, r.a.h() == 0x06 ? r.a.l() : -int(r.a.l()), r.c.h(), r.c.l(), r.d.h(), r.d.l(), r.b.h());
            return;
        case 0x08: {
            if (!v->text_mode()) return;
            std::uint16_t pos = cursor_of(page);
            std::uint32_t off = cell_offset(page, pos >> 8, pos & 0xFF);
            if (off + 1 < v->vram.size()) r.a.x(static_cast<std::uint16_t>(v->vram[off] | (v->vram[off + 1] << 8)));
            return;
        }
        case 0x09:
        case 0x0A: {
            if (!v->text_mode()) return;
            std::uint16_t pos = cursor_of(page);
            int row = pos >> 8, col = pos & 0xFF, cols = text_columns();
            int cells = std::min<int>(r.c.x(), (text_rows() - row) * cols - col);
            for (int i = 0; i < cells; ++i) {
                int at = row * cols + col + i;
                put_cell(*v, cell_offset(page, at / cols, at % cols), r.a.l(), r.a.h() == 0x09 ? r.b.l() : -1);
            }
            return;
        }
        case 0x0E:
            if (v->text_mode()) teletype(*v, r.a.l());
            return;
        case 0x0F:
            r.a.l(mem_read8(bda_video_mode));
            r.a.h(static_cast<std::uint8_t>(text_columns()));
            r.b.h(active_page());
            return;
        case 0x12:
            if (r.b.l() == 0x36) {
                // Screen off and on: the sequencer's screen-off bit.
                if (r.a.l() == 1) v->seq[1] |= 0x20;
                else v->seq[1] &= static_cast<std::uint8_t>(~0x20);
                r.a.l(0x12);
                return;
            }
            chip_ati_mode_query(*v, r.a.x(), r.b.x(), r.ebp);
            return;
        case 0x1A:
            if (r.a.l() == 0x00) {
                r.a.l(0x1A);
                r.b.l(0x08);  // VGA with a colour display
                r.b.h(0x00);
            }
            return;
        case 0x4F:
            vesa_call(*v, r);
            return;
        default:
            log_unsupported("video BIOS", "function " + hex_code(r.a.h()) + " (int 10h)");
            return;
    }
}

namespace {

std::vector<VesaMode> parse_vesa_modes(const std::string& list) {
    static const VesaMode known[] = {
        {0x100, 640, 400, 8},  {0x101, 640, 480, 8},  {0x10D, 320, 200, 15},
        {0x10E, 320, 200, 16}, {0x110, 640, 480, 15}, {0x111, 640, 480, 16},
    };
    std::vector<VesaMode> out;
    std::size_t pos = 0;
    while (pos < list.size()) {
        std::size_t end = list.find(',', pos);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(pos, end - pos);
        pos = end + 1;
        if (item.empty()) continue;
        char* tail = nullptr;
        unsigned long n = std::strtoul(item.c_str(), &tail, 16);
        const VesaMode* found = nullptr;
        for (const auto& k : known)
            if (tail && *tail == '\0' && k.number == n) found = &k;
        if (found) out.push_back(*found);
        else std::fprintf(stderr, "pc: vesa_modes: no such mode \"%s\" (known: 100 101 10D 10E 110 111)\n", item.c_str());
    }
    return out;
}

}  // namespace

void install_video(Machine& m) {
    const Profile& p = m.profile;
    Vga& v = add_device<Vga>();

    std::string chip_name = p.get("video_chip", "vga");
    if (auto kind = chip_from_name(chip_name)) {
        v.chip = *kind;
    } else {
        std::fprintf(stderr, "pc: unknown video_chip \"%s\"; fitting a plain VGA\n", chip_name.c_str());
        v.chip = ChipKind::vga;
    }
    long kb = p.get_int_in("video_memory_kb", 1024, 256, 16384);
    v.memory_bytes = std::uint32_t(kb) * 1024;
    v.vesa_present = v.chip != ChipKind::none && p.get_bool("vesa", chip_has_vesa_by_default(v.chip));
    v.vesa_version = static_cast<std::uint16_t>(p.get_int_in("vesa_version", 0x0102, 0, 0xFFFF));
    long gran = p.get_int_in("vesa_granularity", 64, 4, 64);
    if (gran != 4 && gran != 8 && gran != 16 && gran != 32 && gran != 64)
        throw ProfileError("profile key vesa_granularity: \"" + p.get("vesa_granularity") + "\" is not 4, 8, 16, 32 or 64");
    v.vesa_granularity_kb = int(gran);
    v.vesa_modes = parse_vesa_modes(p.get("vesa_modes", v.chip == ChipKind::vesa101 ? "101" : "100,101,10D,10E,111"));
    v.refresh_override_hz = p.get_real_in("refresh_hz", 0, 20, 200);
    v.retrace_jitter = p.get_int_in("retrace_jitter_us", 0, 0, 2000) * ns_per_us;
    std::string rev = p.get("ati_revision", "4");
    v.chip_state.ati_revision = rev.empty() ? '4' : rev[0];
    v.vram = zeroed<std::uint8_t>(std::max<std::size_t>(v.memory_bytes, 256 * 1024));

    Vga* vp = &v;
    map_ports(0x3B0, 0x3DF, [vp](std::uint16_t port) { return vp->read_port(port); },
              [vp](std::uint16_t port, std::uint8_t value) { vp->write_port(port, value); },
              [vp](std::uint16_t port, Time now) { return vp->read_change(port, now); });
    map_memory(0xA0000, 0xBFFFF, vp);
    chip_install(m, v);
    if (v.vesa_present) vesa_write_rom(v);
    m.vectors[0x10] = [](Regs& r) { video_bios_call(r); };

    // Equipment word: an 80-column colour display.
    mem_write16(0x410, static_cast<std::uint16_t>((mem_read16(0x410) & ~0x30) | 0x20));
    video_set_mode(3, true);
}

}  // namespace pc
