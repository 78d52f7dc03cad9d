/*
 * Chooses a video driver file, loads it and turns its entries into ordinary calls. The probes test
 * chip registers and BIOS answers to get an index into the name table; video_init reads that file,
 * builds its segment descriptors through DPMI, sets the mode, then loads the font and fixes the
 * screen size. The result lives in platform.video, which the drawing wrappers read on each call.
 * Before a driver is loaded those wrappers do nothing and return 0, so video_init has to run
 * first.
 */
#include "pirovane/platform/video.h"

#include <cstring>

#include "kits/vdriver/vdriver.h"
#include "pirovane/platform/dpmi.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {

// A name's position is its meaning. The probes return these positions as plain numbers, and
// video_init takes the screen size from them: 0 is 320x200, 1 to 11 are 640x400, and the rest are
// 640x480. Inserting or reordering a name changes all of that.
const char* const video_driver_names[video_driver_count] = {
    "MCGA",     "VESA",     "ATI",      "VESA480",  "WD",       "TRIDENT",  "TSENG",    "TSENG4K",
    "HEADLAND", "CIRR542X", "CIRR5410", "S3",       "VS640480", "AT640480", "WD640480", "TR640480",
    "TS640480", "T4640480", "HD640480", "CX640480", "C0640480", "S3640480", "CUSTOM",
};


namespace {

constexpr std::uint32_t bios_mode_byte = 0x449;

// DPMI services take their function number in AX and answer in the same registers, so a caller
// that reuses r for another request clears it first.
void int31(pc::Regs& r) { pc::int86(0x31, r); }

// --- the probes ---

std::uint16_t crtc_port() { return (pc::inp(0x3CC) & 1) ? 0x3D4 : 0x3B4; }

// Both tests write a key and look for the chip's own answer. Register 6 must read 0Fh after 0 and
// 12h after 12h; a chip that fails this gets a second chance at 3CEh index 0Ah, where ECh must
// read back as 1 rather than as itself.
int probe_cirrus(int mode) {
    vga_reg_write(0x3C4, 6, 0);
    if (vga_reg_read(0x3C4, 6) == 0x0F) {
        vga_reg_write(0x3C4, 6, 0x12);
        if (vga_reg_read(0x3C4, 6) == 0x12) return mode == 0x100 ? 9 : 19;
    }
    vga_reg_write(0x3CE, 0x0A, 0xEC);
    if (vga_reg_read(0x3CE, 0x0A) == 1) return mode == 0x100 ? 10 : 20;
    return 0;
}

// The BIOS runs in real mode and can only fill memory below 1 MB, so a DOS block is borrowed
// through DPMI. It holds the controller data at 0, the mode data at 100h and the stack growing
// down from 1F0h. From the allocation on there is a single way out, which frees the block.
int probe_vesa(int mode) {
    pc::Regs r;
    r.a.x(0x0100);
    // DPMI counts in paragraphs of 16 bytes, so this asks for 32 of them.
    r.b.x(512 / 16);
    int31(r);
    if (r.cf) return 0;
    std::uint16_t segment = r.a.x(), selector = r.d.x();
    std::uint32_t block = pc::seg_off(segment, 0);
    int index = 0;
    pc::dpmi::RealModeCall call;
    call.eax = 0x4F00;
    call.es = segment;
    call.edi = 0;
    call.ss = segment;
    call.sp = 0x1F0;
    dpmi_realmode_int(0x10, call);
    char signature[4];
    pc::mem_read(block, signature, 4);
    // AL reads 4Fh when the BIOS knows the function; the signature confirms that the block was
    // filled as well.
    if ((call.eax & 0xFF) == 0x4F && std::memcmp(signature, "VESA", 4) == 0) {
        // The mode list is a far pointer, offset word first, and may lie outside the borrowed
        // block, in the BIOS ROM for example.
        std::uint16_t list_off = pc::mem_read16(block + 0x0E), list_seg = pc::mem_read16(block + 0x10);
        pc::dpmi::RealModeCall info;
        info.eax = 0x4F01;
        info.ecx = std::uint32_t(mode);
        info.es = segment;
        info.edi = 0x100;
        info.ss = segment;
        info.sp = 0x1F0;
        dpmi_realmode_int(0x10, info);
        bool has_100 = false, has_101 = false;
        // A list that never ends is cut where a real one would have.
        for (int i = 0; i < 1024; ++i) {
            std::uint16_t m = pc::mem_read16(pc::seg_off(list_seg, std::uint16_t(list_off + 2 * i)));
            if (m == 0xFFFF) break;
            has_100 |= m == 0x100;
            has_101 |= m == 0x101;
        }
        // With 100h wanted but only 101h listed, index 3 is taken instead, which video_init still
        // treats as a 640x400 screen. With neither listed the index stays 0 and video_detect goes
        // on to the next probe.
        if (mode == 0x100) index = has_100 ? 1 : has_101 ? 3 : 0;
        else if (mode == 0x101 && has_101) index = 12;
    }
    // The registers still hold the answer to the allocation, so they are cleared before the
    // request that frees the block by its selector.
    r = pc::Regs{};
    r.a.x(0x0101);
    r.d.x(selector);
    int31(r);
    return index;
}

// Recognises the board by the text in its video ROM, then works out the memory size from a
// register whose place and bits depend on the revision character. The size matters for mode 101h
// only, where less than 512 KB ends the program instead of returning 0.
int probe_ati(int mode) {
    char signature[9];
    pc::mem_read(0xC0031, signature, 9);
    if (std::memcmp(signature, "761295520", 9) != 0) return 0;
    char revision = char(pc::mem_read8(0xC0043));
    std::uint16_t port = pc::mem_read16(0xC0010);
    // Setting bit 5 folds upper-case letters to lower case, so 'A' and 'a' take the same branch.
    char lower = char(revision | 0x20);
    int kb = 256;
    if (revision == '1' || revision == '2') {
        kb = (vga_reg_read(port, 0xBB) & 0x20) ? 512 : 256;
    } else if (revision == '3') {
        kb = (vga_reg_read(port, 0xB0) & 0x10) ? 512 : 256;
    } else if (revision >= '4' && revision <= '6') {
        static const int sizes[4] = {256, 1024, 512, 1024};
        // Bits 3 and 4 select the size: a register value of 10h gives index 2, so 512 KB.
        kb = sizes[(vga_reg_read(port, 0xB0) & 0x18) >> 3];
    } else if (lower >= 'a' && lower <= 'c') {
        static const int sizes[4] = {512, 1024, 2048, 4096};
        // Bits 2 and 3 select the size here: 08h gives index 2, so 2048 KB.
        kb = sizes[(pc::inp(0x36EE) & 0x0C) >> 2];
    }
    pc::dpmi::RealModeCall query;
    query.eax = mode == 0x100 ? 0x1261 : 0x1262;
    query.ebx = 0x5506;
    // BP goes in as FFFFh, and finding it unchanged afterwards means the BIOS offered no such
    // mode.
    query.ebp = 0xFFFF;
    dpmi_realmode_int(0x10, query);
    if (mode == 0x101 && kb < 512) {
        pc::crt::printf("Error: insufficient video memory available.\n");
        pc::crt::exit(1);
    }
    if ((query.ebp & 0xFFFF) == 0xFFFF) return 0;
    return mode == 0x100 ? 2 : 13;
}

// Register 0Fh is the lock of register 09h. Two different values must stick while it is open and a
// third write must be ignored while it is closed; plain VGA hardware does not pass both halves.
// The writes run even after a failed check, so the restore at the end starts from a known state.
int probe_western_digital() {
    std::uint8_t old_0f = vga_reg_swap(0x3CE, 0x0F, 5);
    std::uint8_t old_09 = vga_reg_swap(0x3CE, 0x09, 5);
    bool found = vga_reg_read(0x3CE, 0x09) == 5;
    vga_reg_write(0x3CE, 0x09, 0x0A);
    found = found && vga_reg_read(0x3CE, 0x09) == 0x0A;
    vga_reg_write(0x3CE, 0x0F, 0);
    vga_reg_write(0x3CE, 0x09, 5);
    found = found && vga_reg_read(0x3CE, 0x09) != 5;
    // 09h takes its old value only while unlocked.
    vga_reg_write(0x3CE, 0x0F, 5);
    vga_reg_write(0x3CE, 0x09, old_09);
    vga_reg_write(0x3CE, 0x0F, old_0f);
    return found ? 4 : 0;
}

// The patterns 55h and AAh are complements, so reading both back shows that each bit of port 3CDh
// can hold a 0 and a 1. CRTC register 33h then separates the two families: it keeps a changed low
// half only on the ET4000.
int probe_tseng(int mode, std::uint16_t crtc) {
    std::uint8_t v = pc::inp(0x3CD);
    pc::outp(0x3CD, std::uint8_t((v & 0xC0) | 0x55));
    if (pc::inp(0x3CD) != 0x55) return 0;
    pc::outp(0x3CD, 0xAA);
    if (pc::inp(0x3CD) != 0xAA) return 0;
    std::uint8_t old = vga_reg_read(crtc, 0x33);
    vga_reg_write(crtc, 0x33, std::uint8_t(old ^ 0x0F));
    bool et4000 = vga_reg_read(crtc, 0x33) != old;
    vga_reg_write(crtc, 0x33, old);
    if (et4000) return mode == 0x100 ? 7 : 17;
    return mode == 0x100 ? 6 : 16;
}

// The identification register answers with CRTC 0Ch xor EAh, so CCh in 0Ch must give 26h. That is
// why 0Ch is loaded before the check and put back straight after it.
int probe_headland(int mode, std::uint16_t crtc) {
    std::uint8_t old_6 = vga_reg_swap(0x3C4, 6, 0xEA);
    std::uint8_t old_0c = vga_reg_swap(crtc, 0x0C, 0xCC);
    bool found = vga_reg_read(crtc, 0x1F) == 0x26;
    vga_reg_write(crtc, 0x0C, old_0c);
    if (!found || !(old_6 & 1)) vga_reg_write(0x3C4, 6, 0xAE);
    return found ? (mode == 0x100 ? 8 : 18) : 0;
}

// Bit 1 of register 0Eh reads back inverted on this chip: writing 0 shows it set and writing 0Fh
// shows it clear.
int probe_trident(int mode) {
    std::uint8_t old_0b = vga_reg_read(0x3C4, 0x0B);
    if (old_0b == 0) return 0;
    std::uint8_t old_0e = vga_reg_swap(0x3C4, 0x0E, 0);
    bool found = (vga_reg_read(0x3C4, 0x0E) & 2) != 0;
    if (found) {
        vga_reg_write(0x3C4, 0x0E, 0x0F);
        found = (vga_reg_read(0x3C4, 0x0E) & 2) == 0;
    }
    // Because of that inversion, the value read earlier needs bit 1 flipped to read the same
    // again: 07h was read, 05h is written, and 07h reads back.
    vga_reg_write(0x3C4, 0x0E, found ? std::uint8_t(old_0e ^ 2) : old_0e);
    vga_reg_write(0x3C4, 0x0B, old_0b);
    return found ? (mode == 0x100 ? 5 : 15) : 0;
}

// The identification in register 30h is read after 48h has gone into register 38h, which unlocks
// it. A chip that was found is left with 0 there, any other with its old value.
int probe_s3(int mode) {
    std::uint8_t old = vga_reg_swap(0x3D4, 0x38, 0x48);
    bool found = vga_reg_read(0x3D4, 0x30) == 0x81;
    vga_reg_write(0x3D4, 0x38, found ? 0 : old);
    return found ? (mode == 0x100 ? 11 : 21) : 0;
}

// --- loading ---

[[noreturn]] void load_failure(const char* file) {
    pc::crt::printf("Error loading %s!\n", file);
    pc::crt::exit(255);
}

// The file whole, length + 16 bytes of room; null when it cannot be read.
std::uint8_t* driver_read(const char* file, std::uint32_t& length) {
    int handle = file_open_either(file, pc::crt::O_RDONLY | pc::crt::O_BINARY, 0);
    if (handle < 0) return nullptr;
    long size = pc::crt::filelength(handle);
    std::uint8_t* image = size >= 0 ? static_cast<std::uint8_t*>(mem_new(std::size_t(size) + 16)) : nullptr;
    // A short read counts as failure. On success the caller owns the block, and length is written
    // in that case only.
    bool whole = image && pc::crt::read(handle, image, unsigned(size)) == size;
    pc::crt::close(handle);
    if (!whole) {
        mem_delete(image);
        return nullptr;
    }
    length = std::uint32_t(size);
    return image;
}

std::uint16_t descriptor_new() {
    pc::Regs r;
    r.a.x(0x0000);
    r.c.x(1);
    int31(r);
    return r.a.x();
}

// The limit travels as CX:DX, high word first: 10000h goes as 1 and 0.
void descriptor_limit(std::uint16_t selector, std::uint32_t limit) {
    pc::Regs r;
    r.a.x(0x0008);
    r.b.x(selector);
    r.c.x(std::uint16_t(limit >> 16));
    r.d.x(std::uint16_t(limit));
    int31(r);
}

void descriptor_base(std::uint16_t selector, std::uint32_t base) {
    pc::Regs r;
    r.a.x(0x0007);
    r.b.x(selector);
    r.c.x(std::uint16_t(base >> 16));
    r.d.x(std::uint16_t(base));
    int31(r);
}

void descriptor_rights(std::uint16_t selector, std::uint8_t rights, std::uint8_t extended) {
    pc::Regs r;
    r.a.x(0x0009);
    r.b.x(selector);
    r.c.l(rights);
    r.c.h(extended);
    int31(r);
}

// The loaded bytes as a 32-bit code segment with a data alias.
void driver_link(std::uint8_t* image, std::uint32_t length) {
    // The header words are written through platform.video.driver, which must therefore point at
    // the image already. The base and limit come before the alias, because DPMI copies them into
    // the alias as they are at that moment.
    VideoState& v = platform.video;
    v.code_selector = descriptor_new();
    // The limit is a 16-bit value, as the file is below 64 KB.
    descriptor_limit(v.code_selector, length & 0xFFFF);
    descriptor_base(v.code_selector, dpmi_linear(image));
    std::uint8_t descriptor[8] = {};
    pc::Regs r;
    r.a.x(0x000B);
    r.b.x(v.code_selector);
    r.es_edi = descriptor;
    int31(r);
    // Bit 3 of the access byte turns the data descriptor into a code descriptor, and 40h makes its
    // default size 32 bits. Starting from the fetched descriptor keeps its privilege level.
    descriptor_rights(v.code_selector, std::uint8_t(descriptor[5] | 0x08), std::uint8_t((descriptor[6] & 0xF0) | 0x40));
    r = pc::Regs{};
    r.a.x(0x000A);
    r.b.x(v.code_selector);
    int31(r);
    v.alias_selector = r.a.x();
    // Protected mode forbids writes through a code selector, so the driver gets the data alias in
    // its header.
    video_driver_word_set(vdriver::alias_offset, v.alias_selector);
    // Table entries are 4 bytes with the offset in the upper word, so entry 3 is read 14 bytes
    // into the table.
    for (int e = 0; e < vdriver::entry_count; ++e)
        v.entries[e] = FarEntry{v.code_selector, video_driver_word(vdriver::entries_offset + 4 * std::uint32_t(e) + 2)};
    r = pc::Regs{};
    r.a.x(0x0002);
    r.b.x(0xA000);
    int31(r);
    video_driver_word_set(vdriver::screen_selector_offset, r.a.x());
}

vdriver::Call driver_call() {
    vdriver::Call c;
    c.memory_selector = platform.video.spare_selector;
    c.memory = platform.video.spare_memory;
    c.memory_limit = platform.video.spare_limit;
    return c;
}

std::uint32_t call_entry(int entry, vdriver::Call& c) {
    if (!platform.video.driver) return 0;
    vdriver::far_call(platform.video.driver, platform.video.driver_bytes, platform.video.entries[entry].offset, c);
    return c.regs.a.e;
}

template <class... A>
std::uint32_t call_stack(int entry, A... args) {
    // Arguments fill the stack slots from index 0 in the order given. They are held as uintptr_t
    // so that a pointer passes whole.
    vdriver::Call c = driver_call();
    std::uintptr_t values[] = {std::uintptr_t(args)...};
    for (std::size_t i = 0; i < sizeof...(A); ++i) c.stack[i] = values[i];
    return call_entry(entry, c);
}

// Coordinates travel as 32-bit stack words.
std::uint32_t word(int v) { return std::uint32_t(v); }

}  // namespace

std::uint8_t vga_reg_read(std::uint16_t port, std::uint8_t index) {
    pc::outp(port, index);
    return pc::inp(std::uint16_t(port + 1));
}

std::uint8_t vga_reg_swap(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
    std::uint8_t old = vga_reg_read(port, index);
    // The read has left the index selected, so only the data port needs writing.
    pc::outp(std::uint16_t(port + 1), value);
    return old;
}

void vga_reg_write(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
    pc::outp(port, index);
    pc::outp(std::uint16_t(port + 1), value);
}

// The first probe with an answer wins, so the order is a preference: a Cirrus chip gets its own
// driver even beside a VESA BIOS, while the chips after probe_vesa are reached only when that
// finds no suitable mode.
int video_detect(int mode) {
    std::uint16_t crtc = crtc_port();
    if (int i = probe_cirrus(mode)) return i;
    if (int i = probe_vesa(mode)) return i;
    if (int i = probe_ati(mode)) return i;
    if (int i = probe_western_digital()) return i;
    if (int i = probe_tseng(mode, crtc)) return i;
    if (int i = probe_headland(mode, crtc)) return i;
    if (int i = probe_trident(mode)) return i;
    return probe_s3(mode);
}

int video_init(int index, const char* font_name) {
    VideoState& v = platform.video;
    // Past the table (a negative index too) is the MCGA driver.
    if (unsigned(index) >= unsigned(video_driver_count)) index = 0;
    // The longest names have 8 characters, so with ".386" and the terminator 13 bytes are used.
    char file[16];
    std::snprintf(file, sizeof file, "%s.386", video_driver_names[index]);
    std::uint32_t length = 0;
    std::uint8_t* image = driver_read(file, length);
    // A file too short for its header, too long for its segment or with a
    // signature of no driver cannot be called: it fails like a missing one.
    if (!image || length < vdriver::header_end || length > 0xFFFF || !vdriver::driver_known(image, length)) {
        mem_delete(image);
        load_failure(file);
    }
    // These must be set before driver_link and video_driver_set_mode, which both work through
    // platform.video.
    v.driver = image;
    v.driver_bytes = length;
    driver_link(image, length);

    switch (video_driver_set_mode()) {
        case vdriver::mode_ok: break;
        case vdriver::mode_missing:
            pc::crt::printf("Error selecting graphics mode.\n");
            pc::crt::exit(1);
        case vdriver::mode_no_memory:
            pc::crt::printf("Error: insufficient video memory available.\n");
            pc::crt::exit(1);
        default: pc::crt::exit(1);
    }
    v.saved_bios_mode = pc::mem_read8(bios_mode_byte);

    if (font_name) {
        platform.current_font = font_load(font_name);
        // A named font gives its cell size by measurement, with 'W' standing for the width; the
        // two default fonts have theirs written out.
        platform.char_width = font_char_width('W', platform.current_font);
        platform.char_height = font_height(platform.current_font);
    } else if (index == 0) {
        platform.current_font = font_load("CHAR68");
        platform.char_width = 6, platform.char_height = 8;
    } else {
        platform.current_font = font_load("CHAR1216");
        platform.char_width = 12, platform.char_height = 16;
    }

    if (index == 0) platform.screen_width = 320, platform.screen_height = 200;
    else if (index <= 11) platform.screen_width = 640, platform.screen_height = 400;
    else platform.screen_width = 640, platform.screen_height = 480;
    pc::mem_write8(bios_mode_byte, 6);

    v.target_depth = 0;
    // This descriptor is for drawing into memory. It gets a limit and writable 32-bit data rights
    // here but no base, and driver_call passes its selector along with every call.
    v.spare_selector = descriptor_new();
    descriptor_limit(v.spare_selector, 0x10000);
    descriptor_rights(v.spare_selector, 0x92, 0x40);
    return 0;
}

void video_text_mode() {
    pc::mem_write8(bios_mode_byte, platform.video.saved_bios_mode);
    pc::Regs r;
    r.a.x(0x0003);
    pc::int86(0x10, r);
}

// The word is stored low byte first. The offset is not compared with driver_bytes, so offset + 1
// must lie inside the file.
std::uint16_t video_driver_word(std::uint32_t offset) {
    if (!platform.video.driver) return 0;
    return std::uint16_t(platform.video.driver[offset] | (platform.video.driver[offset + 1] << 8));
}

void video_driver_word_set(std::uint32_t offset, std::uint16_t value) {
    if (!platform.video.driver) return;
    platform.video.driver[offset] = std::uint8_t(value);
    platform.video.driver[offset + 1] = std::uint8_t(value >> 8);
}

std::uint32_t video_driver_set_mode() {
    vdriver::Call c = driver_call();
    return call_entry(vdriver::entry_set_mode, c);
}

void video_driver_line(int x1, int y1, int x2, int y2, int colour) {
    call_stack(vdriver::entry_line, word(x1), word(y1), word(x2), word(y2), word(colour));
}

// This entry takes its arguments in registers instead of on the stack, so the assignment of
// coordinates to registers is part of the driver's interface.
void video_driver_filled_rect(int x1, int y1, int x2, int y2, int colour) {
    vdriver::Call c = driver_call();
    c.regs.edi = word(x1);
    c.regs.a.e = word(y1);
    c.regs.c.e = word(x2);
    c.regs.esi = word(y2);
    c.regs.b.e = word(colour);
    call_entry(vdriver::entry_filled_rect, c);
}

void video_driver_put_image(const std::uint8_t* pixels, int x, int y, int width, int height, int skip) {
    call_stack(vdriver::entry_put_image, pixels, word(x), word(y), word(width), word(height), word(skip));
}

void video_driver_get_image(int x, int y, std::uint8_t* destination, int width, int height) {
    call_stack(vdriver::entry_get_image, word(x), word(y), destination, word(width), word(height));
}

void video_driver_put_masked(const std::uint8_t* pixels, int x, int y, int width, int height, int skip) {
    call_stack(vdriver::entry_put_masked, pixels, word(x), word(y), word(width), word(height), word(skip));
}

int video_driver_glyph(int character, int x, int y, int colour, const BitmapFont* font, int left_cut, int right_limit,
                       int top_cut, int bottom_limit) {
    return int(call_stack(vdriver::entry_glyph, word(character), word(x), word(y), word(colour), font, word(left_cut),
                          word(right_limit), word(top_cut), word(bottom_limit)));
}

void video_driver_pixel(int x, int y, int colour) {
    vdriver::Call c = driver_call();
    c.regs.c.e = word(x);
    c.regs.a.e = word(y);
    c.regs.b.e = word(colour);
    call_entry(vdriver::entry_pixel, c);
}

int video_driver_pattern_line(int x1, int y1, int x2, int y2, const std::uint8_t* pattern, int phase, int period) {
    return int(call_stack(vdriver::entry_pattern_line, word(x1), word(y1), word(x2), word(y2), pattern, word(phase),
                          word(period)));
}

std::uint8_t video_driver_bank() { return platform.video.driver ? platform.video.driver[vdriver::bank_offset] : vdriver::no_bank; }

void video_driver_bank_restore(std::uint8_t bank) {
    // The bank goes in DL, the low byte of EDX.
    vdriver::Call c = driver_call();
    c.regs.d.l(bank);
    call_entry(vdriver::entry_bank_restore, c);
}

}  // namespace pirovane
