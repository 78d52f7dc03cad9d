// The park game's self-unpacking archive ("game.exe" on its disk): one
// header, a directory of fixed-size entries (name, size, checksum), then
// every file's bytes in directory order. The command interpreter unpacks
// it; the disk's writer (sampledata/installer) and the unpacker both take
// the layout, the name rules and the checksum from this file, so the two
// cannot drift apart.
// docs/game-archive.md describes the format.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/names.h"
#include "pc/record_codec.h"

namespace game_archive {

// "KPSFX" and an end-of-file mark, so a TYPE of the file stops at once.
constexpr std::string_view signature{"KPSFX\x1A", 6};
constexpr std::uint32_t version = 1;

constexpr std::size_t header_size = 16;
constexpr std::size_t entry_size = 72;
constexpr std::size_t name_width = 64;   // NUL-padded, so at most 63 characters
constexpr std::size_t max_name_length = name_width - 1;
constexpr std::uint32_t max_files = 4096;

struct Header {
    char signature[6] = {};  // the signature above, byte for byte
    std::uint32_t version = 0;
    std::uint32_t file_count = 0;
    std::uint32_t data_size = 0;  // the sum of all entries' sizes
};

struct Entry {
    char name[name_width] = {};  // the path, then NULs (see field_name)
    std::uint32_t size = 0;
    std::uint32_t crc = 0;  // crc32() of the file's bytes
};

// Both records go through the machine's one record codec.
inline const pc::RecordCodec<Header>& header_codec() {
    static const auto codec = pc::record_table<Header>("header", header_size, {
        pc::field("signature", 0, &Header::signature),
        pc::field("version", 6, 2, &Header::version),
        pc::field("file_count", 8, &Header::file_count),
        pc::field("data_size", 12, &Header::data_size),
    });
    return codec;
}

inline const pc::RecordCodec<Entry>& entry_codec() {
    static const auto codec = pc::record_table<Entry>("entry", entry_size, {
        pc::field("name", 0, &Entry::name),
        pc::field("size", name_width, &Entry::size),
        pc::field("crc", name_width + 4, &Entry::crc),
    });
    return codec;
}

// ---- checksum: the common reflected CRC-32 (polynomial EDB88320h) ----

// Eight bytes a step through eight tables (table k: the CRC of a byte
// followed by k zero bytes), so that a megabyte program is checked in a few
// hundred microseconds.
inline std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    static const auto tables = [] {
        std::array<std::array<std::uint32_t, 256>, 8> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (std::size_t k = 1; k < 8; ++k)
            for (std::uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint32_t lo = c ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                std::uint32_t(p[3]) << 24);
        c = tables[7][lo & 0xFF] ^ tables[6][(lo >> 8) & 0xFF] ^ tables[5][(lo >> 16) & 0xFF] ^ tables[4][lo >> 24] ^
            tables[3][p[4]] ^ tables[2][p[5]] ^ tables[1][p[6]] ^ tables[0][p[7]];
    }
    for (; n > 0; ++p, --n) c = tables[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// ---- names ----
// A name is a relative DOS path: 8.3 components joined by single
// backslashes. Nothing else is allowed (no drive, no root, no "." or "..",
// no device names), so an archive can only ever write below the directory
// it is unpacked in.

inline bool name_char_ok(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("_-$~!#%&@^(){}").find(c) != std::string_view::npos;
}

// The DOS devices every directory holds, and CLOCK$, which DOS also keeps.
inline bool is_device_name(std::string_view base) {
    if (pc::dos::is_device_name(base)) return true;
    std::string up;
    for (char c : base) up += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    return up == "CLOCK$";
}

inline bool component_ok(std::string_view c) {
    std::size_t dot = c.find('.');
    std::string_view base = c.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : c.substr(dot + 1);
    if (base.empty() || base.size() > 8) return false;
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
    for (char ch : base)
        if (!name_char_ok(ch)) return false;
    for (char ch : ext)
        if (!name_char_ok(ch)) return false;
    return !is_device_name(base);
}

// A name ending in a backslash stands for a directory (an entry of size 0):
// an empty directory belongs to a data set as much as a file does.
inline bool is_directory_name(std::string_view name) { return !name.empty() && name.back() == '\\'; }

// Splits a name into its components (a directory's without its final
// backslash); empty when the name breaks the rules.
inline std::vector<std::string> split_name(std::string_view name) {
    std::vector<std::string> parts;
    if (name.empty() || name.size() > max_name_length) return {};
    if (is_directory_name(name)) name.remove_suffix(1);
    std::size_t start = 0;
    while (true) {
        std::size_t bs = name.find('\\', start);
        std::string_view c = name.substr(start, bs == std::string_view::npos ? std::string_view::npos : bs - start);
        if (!component_ok(c)) return {};
        parts.emplace_back(c);
        if (bs == std::string_view::npos) break;
        start = bs + 1;
    }
    return parts;
}

inline bool name_ok(std::string_view name) { return !split_name(name).empty(); }

// Puts a name into an entry's field, NUL-padded; a name as long as the
// field or longer fills it without a NUL (which no reader takes).
inline void set_field_name(Entry& e, std::string_view name) {
    for (std::size_t i = 0; i < name_width; ++i) e.name[i] = i < name.size() ? name[i] : '\0';
}

// The name stored in an entry's field: the bytes before the first NUL, and
// only NULs after it (anything else there is damage).
inline bool field_name(const Entry& e, std::string& name) {
    const std::string_view field(e.name, name_width);
    std::size_t nul = field.find('\0');
    if (nul == std::string_view::npos) return false;
    for (std::size_t i = nul; i < field.size(); ++i)
        if (field[i] != '\0') return false;
    name = std::string(field.substr(0, nul));
    return true;
}

}  // namespace game_archive
