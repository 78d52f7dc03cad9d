// How each driver finds its hardware, sets its mode and maps its banks: the
// MCGA driver through the BIOS's mode 13h, the VESA drivers through the
// VESA BIOS and its window function, each chip driver through its chip's
// own BIOS mode and bank register.
#include <cstring>

#include "kits/vdriver/driver_internal.h"

namespace vdriver {

namespace {

constexpr std::uint32_t window = 0xA0000;

void int10(pc::Regs& r) { pc::int86(0x10, r); }

std::uint8_t reg_read(std::uint16_t port, std::uint8_t index) {
    pc::outp(port, index);
    return pc::inp(std::uint16_t(port + 1));
}

void reg_write(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
    pc::outp(port, index);
    pc::outp(std::uint16_t(port + 1), value);
}

// Bit 0 of the miscellaneous output register tells whether the CRTC answers at the colour or the
// monochrome address.
std::uint16_t crtc_port() { return (pc::inp(0x3CC) & 1) ? 0x3D4 : 0x3B4; }

// The port is read from the video BIOS, so it means something only once chip_present has matched
// the signature there.
std::uint16_t ati_port() { return pc::mem_read16(0xC0010); }

// Tests whether port 3CDh holds a value written to it. The old value goes back because this is
// also the bank register that bank_switch writes.
bool tseng_present() {
    std::uint8_t old = pc::inp(0x3CD);
    pc::outp(0x3CD, 0x55);
    bool found = pc::inp(0x3CD) == 0x55;
    pc::outp(0x3CD, old);
    return found;
}

// Tells the two Tseng chips apart, which tseng_present cannot: only on the ET4000 does a change to
// CRTC register 33h read back.
bool et4000_register_33() {
    std::uint16_t crtc = crtc_port();
    std::uint8_t old = reg_read(crtc, 0x33);
    reg_write(crtc, 0x33, std::uint8_t(old ^ 0x0F));
    bool changed = reg_read(crtc, 0x33) != old;
    reg_write(crtc, 0x33, old);
    return changed;
}

// Whether the machine's chip is the driver's own.
bool chip_present(Chip chip) {
    switch (chip) {
        case Chip::cirrus542x:
            reg_write(0x3C4, 6, 0x12);
            return reg_read(0x3C4, 6) == 0x12;
        case Chip::cirrus5410:
            reg_write(0x3CE, 0x0A, 0xEC);
            return reg_read(0x3CE, 0x0A) == 0x01;
        case Chip::ati: {
            char sig[9];
            pc::mem_read(0xC0031, sig, sizeof sig);
            return std::memcmp(sig, "761295520", 9) == 0;
        }
        case Chip::wd:
            // Register 0Fh has to be written first, here as in bank_switch, to open register 09h
            // to writing.
            reg_write(0x3CE, 0x0F, 0x05);
            reg_write(0x3CE, 0x09, 0x5A);
            return reg_read(0x3CE, 0x09) == 0x5A;
        case Chip::et3000: return tseng_present() && !et4000_register_33();
        case Chip::et4000: return tseng_present() && et4000_register_33();
        case Chip::headland: {
            std::uint16_t crtc = crtc_port();
            reg_write(0x3C4, 6, 0xEA);
            std::uint8_t old = reg_read(crtc, 0x0C);
            reg_write(crtc, 0x0C, 0xCC);
            // The register reads back the value in 0Ch xor EAh: CCh xor EAh is 26h. Register 0Ch
            // is part of the display's start address, hence the restore.
            bool found = reg_read(crtc, 0x1F) == 0x26;
            reg_write(crtc, 0x0C, old);
            return found;
        }
        case Chip::trident: return reg_read(0x3C4, 0x0B) != 0;
        case Chip::s3:
            reg_write(0x3D4, 0x38, 0x48);
            return reg_read(0x3D4, 0x30) == 0x81;
        case Chip::none: return false;
    }
    return false;
}

std::uint8_t bios_mode() {
    pc::Regs r;
    r.a.h(0x0F);
    int10(r);
    return r.a.l();
}

std::uint32_t vesa_mode_set(std::uint8_t* image, const Builtin& d) {
    std::uint8_t info[512] = {};
    pc::Regs r;
    r.a.x(0x4F00);
    r.es_edi = info;
    int10(r);
    if (r.a.l() != 0x4F || std::memcmp(info, "VESA", 4) != 0) return mode_missing;
    std::uint16_t list_off = pc::get_le16(info + 0x0E), list_seg = pc::get_le16(info + 0x10);
    bool listed = false;
    // The list ends at FFFFh; the bound of 256 ends the search if that mark never comes.
    for (int i = 0; i < 256 && !listed; ++i) {
        std::uint16_t m = pc::mem_read16(pc::seg_off(list_seg, std::uint16_t(list_off + 2 * i)));
        if (m == 0xFFFF) break;
        listed = m == d.mode;
    }
    if (!listed) return mode_missing;
    // The BIOS counts memory in 64 KB blocks: 640x400 needs 256000 bytes and fits in 4 blocks
    // (262144), while 640x480 needs 307200 and takes 5.
    std::uint32_t memory = std::uint32_t(pc::get_le16(info + 0x12)) * 0x10000;
    if (memory < std::uint32_t(640 * d.mode_height)) return mode_no_memory;
    std::uint8_t mode_info[256] = {};
    r = pc::Regs{};
    r.a.x(0x4F01);
    r.c.x(d.mode);
    r.es_edi = mode_info;
    int10(r);
    std::uint16_t granularity = r.a.x() == 0x004F ? pc::get_le16(mode_info + 4) : 64;
    // A granularity over 64 KB could not reach every bank: at 128, bank 1 would come out as window
    // position 0.
    if (granularity == 0 || granularity > 64) granularity = 64;
    r = pc::Regs{};
    r.a.x(0x4F02);
    r.b.x(d.mode);
    int10(r);
    if (r.a.x() != 0x004F) return mode_missing;
    // Kept in the image because bank_switch reads it from there on each later call.
    pc::put_le(image + granularity_offset, granularity, 2);
    return mode_ok;
}

std::uint32_t chip_mode_set(std::uint8_t* image, const Builtin& d) {
    if (!chip_present(d.chip)) return mode_missing;
    pc::Regs r;
    r.a.x(d.mode);
    int10(r);
    // The mode call reports no result, so the current mode is read back to learn whether it was
    // taken.
    if (bios_mode() != d.mode) return mode_missing;
    // The chip's BIOS sets its modes whatever memory is fitted: write the
    // mode's last byte and read it back.
    std::uint32_t last = std::uint32_t(640 * d.mode_height) - 1;
    // For 640x400 the last byte is 255999, which is offset E7FFh in bank 3.
    bank_switch(image, d, int(last >> 16));
    std::uint32_t at = window + (last & 0xFFFF);
    bool fits = true;
    // The two values are each other's complement, so every bit must hold both a 0 and a 1; a
    // constant reading from absent memory cannot pass both.
    for (std::uint8_t probe : {std::uint8_t(0x5A), std::uint8_t(0xA5)}) {
        pc::mem_write8(at, probe);
        fits = fits && pc::mem_read8(at) == probe;
    }
    bank_switch(image, d, 0);
    if (!fits) {
        // The graphics mode is already on by now, so text mode 3 is set before the failure is
        // reported.
        r = pc::Regs{};
        r.a.x(0x0003);
        int10(r);
        return mode_no_memory;
    }
    return mode_ok;
}

}  // namespace

std::uint32_t mode_set(std::uint8_t* image, const Builtin& d) {
    // Setting a mode makes the remembered bank stale; no_bank makes the first banked drawing
    // switch again. Clearing the cached selector likewise has its base looked up anew.
    image[bank_offset] = no_bank;
    pc::put_le(image + cached_selector_offset, 0, 2);
    switch (d.family) {
        case Family::mcga: {
            pc::Regs r;
            r.a.x(0x0013);
            int10(r);
            return bios_mode() == 0x13 ? mode_ok : mode_missing;
        }
        case Family::vesa: return vesa_mode_set(image, d);
        case Family::chip: return chip_mode_set(image, d);
    }
    return mode_missing;
}

// Leaves the image's bank byte alone: callers that draw record the bank there themselves.
void bank_switch(const std::uint8_t* image, const Builtin& d, int bank) {
    std::uint8_t n = std::uint8_t(bank);
    switch (d.chip) {
        case Chip::none:
            if (d.family == Family::vesa) {
                std::uint16_t granularity = pc::get_le16(image + granularity_offset);
                // The driver file holds zero here until a VESA mode has been set.
                if (granularity == 0) granularity = 64;
                pc::Regs r;
                r.a.x(0x4F05);
                r.b.x(0);
                // The window position counts in granularity units: bank 3 is 3 at 64 KB and 48 at
                // 4 KB.
                r.d.x(std::uint16_t(bank * 64 / granularity));
                int10(r);
            }
            return;
        case Chip::cirrus542x:
            reg_write(0x3C4, 6, 0x12);
            // The register counts in 4 KB steps, sixteen to a bank, so bank 3 is written as 30h.
            reg_write(0x3CE, 0x09, std::uint8_t(n * 16));
            return;
        case Chip::cirrus5410:
            reg_write(0x3CE, 0x0A, 0xEC);
            reg_write(0x3CE, 0x09, std::uint8_t(n * 16));
            return;
        case Chip::ati: reg_write(ati_port(), 0xB2, std::uint8_t(n << 1)); return;
        case Chip::wd:
            reg_write(0x3CE, 0x0F, 0x05);
            reg_write(0x3CE, 0x09, std::uint8_t(n * 16));
            return;
        case Chip::et3000:
        case Chip::et4000: pc::outp(0x3CD, n); return;
        case Chip::headland:
            reg_write(0x3C4, 6, 0xEA);
            reg_write(0x3C4, 0xE8, std::uint8_t(n << 4));
            return;
        // The chip takes bit 1 of the bank inverted: bank 0 is written as 2 and bank 3 as 1.
        case Chip::trident: reg_write(0x3C4, 0x0E, std::uint8_t(n ^ 0x02)); return;
        case Chip::s3:
            // Register 38h opens the extended registers, so it has to come before the bank in 35h.
            reg_write(0x3D4, 0x38, 0x48);
            reg_write(0x3D4, 0x35, n);
            return;
    }
}

}  // namespace vdriver
