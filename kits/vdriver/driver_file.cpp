// The driver files: which drivers are built in, how a file names one, and
// the file the sample data set holds for each.
#include <cstring>

#include "kits/vdriver/driver_internal.h"

namespace vdriver {

namespace {

// The 640x400 drivers draw on 400 lines; VESA480 takes the 640x480 mode and
// uses its first 400.
const Builtin builtins[] = {
    {"MCGA", Family::mcga, Chip::none, 320, 200, 0x13, 200},
    {"VESA", Family::vesa, Chip::none, 640, 400, 0x100, 400},
    {"ATI", Family::chip, Chip::ati, 640, 400, 0x61, 400},
    {"VESA480", Family::vesa, Chip::none, 640, 400, 0x101, 480},
    {"WD", Family::chip, Chip::wd, 640, 400, 0x5E, 400},
    {"TRIDENT", Family::chip, Chip::trident, 640, 400, 0x5C, 400},
    {"TSENG", Family::chip, Chip::et3000, 640, 400, 0x2F, 400},
    {"TSENG4K", Family::chip, Chip::et4000, 640, 400, 0x2F, 400},
    {"HEADLAND", Family::chip, Chip::headland, 640, 400, 0x66, 400},
    {"CIRR542X", Family::chip, Chip::cirrus542x, 640, 400, 0x5E, 400},
    {"CIRR5410", Family::chip, Chip::cirrus5410, 640, 400, 0x5E, 400},
    {"S3", Family::chip, Chip::s3, 640, 400, 0x68, 400},
    {"VS640480", Family::vesa, Chip::none, 640, 480, 0x101, 480},
    {"AT640480", Family::chip, Chip::ati, 640, 480, 0x62, 480},
    {"WD640480", Family::chip, Chip::wd, 640, 480, 0x5F, 480},
    {"TR640480", Family::chip, Chip::trident, 640, 480, 0x5D, 480},
    {"TS640480", Family::chip, Chip::et3000, 640, 480, 0x2E, 480},
    {"T4640480", Family::chip, Chip::et4000, 640, 480, 0x2E, 480},
    {"HD640480", Family::chip, Chip::headland, 640, 480, 0x67, 480},
    {"CX640480", Family::chip, Chip::cirrus542x, 640, 480, 0x5F, 480},
    {"C0640480", Family::chip, Chip::cirrus5410, 640, 480, 0x5F, 480},
    {"S3640480", Family::chip, Chip::s3, 640, 480, 0x69, 480},
};

}  // namespace

const Builtin* builtin_of(const std::uint8_t* image, std::size_t size) {
    if (!image || size < file_bytes) return nullptr;
    if (std::memcmp(image + signature_offset, signature, sizeof signature) != 0) return nullptr;
    // Every far call asks again (the name lives in the writable image, so
    // it is read each time); a program draws through one driver, so the
    // last name matched answers nearly every call with one compare.
    struct Last {
        std::uint8_t name[name_bytes];
        const Builtin* driver = nullptr;
    };
    thread_local Last last;
    const std::uint8_t* field = image + name_offset;
    if (last.driver && std::memcmp(last.name, field, name_bytes) == 0) return last.driver;
    char name[name_bytes + 1] = {};
    std::memcpy(name, field, name_bytes);
    for (const Builtin& b : builtins) {
        if (std::strcmp(b.name, name) == 0) {
            std::memcpy(last.name, field, name_bytes);
            last.driver = &b;
            return &b;
        }
    }
    return nullptr;
}

bool driver_known(const std::uint8_t* image, std::size_t size) {
    if (!builtin_of(image, size)) return false;
    // Each entry field must lead to that entry's own code: a call through a
    // field that led elsewhere would run another entry on its arguments.
    for (int e = 0; e < entry_count; ++e) {
        std::uint32_t at = pc::get_le16(image + entries_offset + 4 * std::uint32_t(e) + 2);
        if (at > size - stub_bytes || image[at] != 'V' || image[at + 1] != 'E' || image[at + 2] != e) return false;
    }
    return true;
}

std::vector<std::string> driver_names() {
    std::vector<std::string> out;
    for (const Builtin& b : builtins) out.emplace_back(b.name);
    return out;
}

std::vector<std::uint8_t> driver_file(const std::string& name) {
    const Builtin* d = nullptr;
    for (const Builtin& b : builtins)
        if (name == b.name) d = &b;
    if (!d) return {};
    std::vector<std::uint8_t> f(file_bytes, 0);
    f[bank_offset] = no_bank;
    pc::put_le(&f[banked_offset], d->family == Family::mcga ? 0 : 1, 2);
    pc::put_le(&f[bytes_per_line_offset], std::uint16_t(d->width), 2);
    for (int e = 0; e < entry_count; ++e) {
        std::uint32_t stub = stubs_offset + stub_bytes * std::uint32_t(e);
        pc::put_le(&f[entries_offset + 4 * std::uint32_t(e) + 2], std::uint16_t(stub), 2);
        f[stub] = 'V';
        f[stub + 1] = 'E';
        f[stub + 2] = std::uint8_t(e);
        f[stub + 3] = 0xCB;  // RETF
    }
    std::memcpy(&f[signature_offset], signature, sizeof signature);
    std::memcpy(&f[name_offset], d->name, std::strlen(d->name));
    return f;
}

bool font_valid(const std::uint8_t* font, std::size_t size) {
    if (!font || size < 4) return false;
    int first = font[0], last = font[1], height = font[3];
    if (last < first) return true;  // no characters
    std::size_t table_end = 4 + 2 * std::size_t(last - first + 1);
    if (table_end > size) return false;
    for (int c = first; c <= last; ++c) {
        std::size_t at = 4 + std::size_t(pc::get_le16(font + 4 + 2 * (c - first)));
        if (at >= size) return false;
        if (glyph_record_bytes(font[at], height) > size - at) return false;
    }
    return true;
}

}  // namespace vdriver
