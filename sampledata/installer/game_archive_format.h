// The park game's self-unpacking archive ("game.exe" on its disk): one
// header, a directory of fixed-size entries (name, size, checksum), then
// every file's bytes in directory order. The writer here and the command
// interpreter's unpacker both take the layout, the name rules and the
// checksum from this file, so the two cannot drift apart.
// docs/game-archive.md describes the format.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    std::string signature;       // the signature above, byte for byte
    std::uint32_t version = 0;
    std::uint32_t file_count = 0;
    std::uint32_t data_size = 0;  // the sum of all entries' sizes
};

struct Entry {
    std::string name;            // name_width raw bytes; the path up to the first NUL
    std::uint32_t size = 0;
    std::uint32_t crc = 0;       // crc32() of the file's bytes
};

// ---- one generic little-endian codec, walked over a table per record ----

template <class R>
struct Field {
    enum Kind { unsigned_int, signed_int, text };
    std::size_t offset;
    std::size_t width;
    Kind kind;
    std::uint32_t R::*number = nullptr;
    std::string R::*bytes = nullptr;
};

inline const std::array<Field<Header>, 4>& header_fields() {
    static const std::array<Field<Header>, 4> fields{{
        {0, 6, Field<Header>::text, nullptr, &Header::signature},
        {6, 2, Field<Header>::unsigned_int, &Header::version, nullptr},
        {8, 4, Field<Header>::unsigned_int, &Header::file_count, nullptr},
        {12, 4, Field<Header>::unsigned_int, &Header::data_size, nullptr},
    }};
    return fields;
}

inline const std::array<Field<Entry>, 3>& entry_fields() {
    static const std::array<Field<Entry>, 3> fields{{
        {0, name_width, Field<Entry>::text, nullptr, &Entry::name},
        {64, 4, Field<Entry>::unsigned_int, &Entry::size, nullptr},
        {68, 4, Field<Entry>::unsigned_int, &Entry::crc, nullptr},
    }};
    return fields;
}

// Reads a record from `size` bytes at `p` (the caller has checked the length).
template <class R, std::size_t N>
R decode(const std::array<Field<R>, N>& fields, const std::uint8_t* p) {
    R r{};
    for (const Field<R>& f : fields) {
        if (f.kind == Field<R>::text) {
            r.*f.bytes = std::string(reinterpret_cast<const char*>(p + f.offset), f.width);
            continue;
        }
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < f.width; ++i) v |= std::uint32_t(p[f.offset + i]) << (8 * i);
        if (f.kind == Field<R>::signed_int && f.width < 4 && (v >> (8 * f.width - 1)) != 0)
            v |= ~std::uint32_t(0) << (8 * f.width);
        r.*f.number = v;
    }
    return r;
}

// Writes a record at `p`; text shorter than its field is padded with NULs.
template <class R, std::size_t N>
void encode(const std::array<Field<R>, N>& fields, const R& r, std::uint8_t* p) {
    for (const Field<R>& f : fields) {
        if (f.kind == Field<R>::text) {
            const std::string& s = r.*f.bytes;
            for (std::size_t i = 0; i < f.width; ++i)
                p[f.offset + i] = i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0;
            continue;
        }
        std::uint32_t v = r.*f.number;
        for (std::size_t i = 0; i < f.width; ++i) p[f.offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// ---- checksum: the common reflected CRC-32 (polynomial EDB88320h) ----

inline std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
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

inline bool is_device_name(std::string_view base) {
    std::string up;
    for (char c : base) up += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    for (std::string_view dev : {"CON", "PRN", "AUX", "NUL", "CLOCK$", "COM1", "COM2", "COM3", "COM4", "LPT1",
                                 "LPT2", "LPT3"})
        if (up == dev) return true;
    return false;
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

// The name stored in an entry's field: the bytes before the first NUL, and
// only NULs after it (anything else there is damage).
inline bool field_name(const std::string& field, std::string& name) {
    std::size_t nul = field.find('\0');
    if (nul == std::string::npos) return false;
    for (std::size_t i = nul; i < field.size(); ++i)
        if (field[i] != '\0') return false;
    name = field.substr(0, nul);
    return true;
}

}  // namespace game_archive
