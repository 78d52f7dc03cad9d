/*
 * Checks and converts DOS file names, between the spelling a program or the host uses, the
 * upper-case 8.3 string and the blank-padded 11-character form. Names from a program and names
 * from the host both go through split_83, but the first are cut to fit while the second must fit
 * already. The functions that build the 11-character form check no characters and drop what
 * overflows a field, and fcb_match then compares two such forms position by position. Device names
 * are recognised apart from this, by the part before the first dot, with char_device_of asked when
 * no built-in name fits.
 */
#include "pc/dos/names.h"

#include <cstring>

#include "pc/dos/dos.h"

namespace pc::dos {

namespace {

// Characters DOS takes in a file name besides letters and digits.
bool name_char(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the string's own terminator, so a NUL character would pass without the
    // second test.
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != '\0';
}

// Splits at the only dot and fails on a second one, leaving base and ext unset. Both are views
// into s and must not outlive it. Lengths are left to the caller, and has_dot tells "NAME." from
// "NAME", which both give an empty ext.
bool split_83(std::string_view s, std::string_view& base, std::string_view& ext, bool& has_dot) {
    size_t dot = s.find('.');
    has_dot = dot != std::string_view::npos;
    if (!has_dot) {
        base = s;
        ext = {};
        return true;
    }
    if (s.find('.', dot + 1) != std::string_view::npos) return false;
    base = s.substr(0, dot);
    ext = s.substr(dot + 1);
    return true;
}

}  // namespace

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

bool has_wildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

std::optional<std::string> program_name(std::string_view component, bool allow_wildcards) {
    std::string_view base, ext;
    bool has_dot;
    if (!split_83(component, base, ext, has_dot)) return std::nullopt;
    // Refuses "." as well, while ".." already failed in the split.
    if (base.empty()) return std::nullopt;
    auto ok = [&](std::string_view part) {
        for (char c : part) {
            if (name_char(c)) continue;
            if (allow_wildcards && (c == '*' || c == '?')) continue;
            return false;
        }
        return true;
    };
    // Checked before the cut, so a bad character past the eighth still refuses the name.
    if (!ok(base) || !ok(ext)) return std::nullopt;
    std::string out = upper(base.substr(0, 8));
    if (!ext.empty()) out += "." + upper(ext.substr(0, 3));
    return out;
}

std::optional<std::string> host_name(std::string_view host) {
    std::string_view base, ext;
    bool has_dot;
    if (!split_83(host, base, ext, has_dot)) return std::nullopt;
    // "NAME." is refused here, while program_name turns it into "NAME" and so never yields a name
    // with a trailing dot.
    if (base.empty() || base.size() > 8 || ext.size() > 3 || (has_dot && ext.empty())) return std::nullopt;
    for (char c : host)
        if (c != '.' && !name_char(c)) return std::nullopt;
    return upper(host);
}

FcbName to_fcb(std::string_view name) {
    FcbName f;
    f.fill(' ');
    // Split at the dot like other names, "." would come out all blank.
    if (name == "." || name == "..") {
        for (size_t i = 0; i < name.size(); ++i) f[i] = '.';
        return f;
    }
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    for (size_t i = 0; i < base.size() && i < 8; ++i) f[i] = upper(base[i]);
    if (dot != std::string_view::npos) {
        std::string_view ext = name.substr(dot + 1);
        for (size_t i = 0; i < ext.size() && i < 3; ++i) f[8 + i] = upper(ext[i]);
    }
    return f;
}

FcbName pattern_fcb(std::string_view pattern) {
    FcbName f;
    f.fill(' ');
    if (pattern == "." || pattern == "..") return to_fcb(pattern);
    size_t dot = pattern.find('.');
    auto fill = [&](std::string_view part, size_t at, size_t width) {
        for (size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                for (size_t j = i; j < width; ++j) f[at + j] = '?';
                return;
            }
            f[at + i] = upper(part[i]);
        }
    };
    fill(pattern.substr(0, dot), 0, 8);
    if (dot != std::string_view::npos) fill(pattern.substr(dot + 1), 8, 3);
    return f;
}

bool fcb_match(const FcbName& pattern, const FcbName& name) {
    // Only a '?' in the pattern is wild; one in the name is an ordinary character.
    for (size_t i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

std::string from_fcb(const FcbName& fcb) {
    std::string base(fcb.begin(), fcb.begin() + 8), ext(fcb.begin() + 8, fcb.end());
    while (!base.empty() && base.back() == ' ') base.pop_back();
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    return ext.empty() ? base : base + "." + ext;
}

Device device_of(std::string_view name) {
    // Every look-up of a name asks, so the base is compared letter by
    // letter where it lies, not as a string made in capitals.
    const std::string_view base = name.substr(0, name.find('.'));
    // Must come before the length test below, which returns for every base that is not 3 or 4
    // long.
    if (base.size() == 6 && same_letters(base, "CLOCK$")) return Device::clock;
    // Also guards the indexing of base[0] to base[3] further down.
    if (base.size() != 3 && base.size() != 4) return char_device_of(name) >= 0 ? Device::driver : Device::none;
    const char a = upper(base[0]), b = upper(base[1]), c = upper(base[2]);
    auto is = [&](const char* three) { return a == three[0] && b == three[1] && c == three[2]; };
    if (base.size() == 3) {
        if (is("CON")) return Device::con;
        if (is("NUL")) return Device::nul;
        if (is("PRN")) return Device::prn;
        if (is("AUX")) return Device::aux;
        return char_device_of(name) >= 0 ? Device::driver : Device::none;
    }
    const char digit = base[3];
    if (is("LPT") && digit >= '1' && digit <= '3') return Device::prn;
    if (is("COM") && digit >= '1' && digit <= '4') return Device::aux;
    // "COM5" and "LPT4" end here, so they are devices only if a driver claims them.
    return char_device_of(name) >= 0 ? Device::driver : Device::none;
}

bool is_device_name(std::string_view name) { return device_of(name) != Device::none; }

}  // namespace pc::dos
