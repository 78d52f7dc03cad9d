// Find first/next. The search state lives in the 21 reserved bytes of the
// caller's disk transfer area, as on DOS: the drive, the pattern in
// directory form, the attribute, the index of the next entry and which
// directory is searched. Entries come in name order, so a search is stable.
#include <sys/stat.h>

#include <cstring>

#include "pc/dos/services.h"
#include "pc/dos/state.h"

namespace pc::dos {

namespace {

// Offsets in the disk transfer area.
constexpr int dta_drive = 0, dta_pattern = 1, dta_attrib_wanted = 12, dta_index = 13, dta_dir = 15;
constexpr int dta_attrib = 21, dta_time = 22, dta_date = 24, dta_size = 26, dta_name = 30;

void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, static_cast<std::uint16_t>(v));
    put16(p + 2, static_cast<std::uint16_t>(v >> 16));
}
std::uint32_t get32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }

// Normal, read-only and archive entries always match; hidden, system and
// directory entries only when asked for.
bool attribute_match(std::uint8_t have, std::uint16_t wanted) {
    return (have & 0x16 & ~wanted) == 0;
}

std::vector<DirEntry> read_listing(const SearchDir& sd) {
    std::vector<DirEntry> out = list_directory(sd.host_dir);
    // A directory below the root lists "." and ".." first.
    Resolved root;
    if (resolve(std::string(1, sd.drive) + ":\\", root) == ok && root.host_path != sd.host_dir) {
        DirEntry dot;
        dot.name = ".";
        dot.is_dir = true;
        dot.attrib = 0x10;
        DirEntry dotdot = dot;
        dotdot.name = "..";
        out.insert(out.begin(), {dot, dotdot});
    }
    return out;
}

bool still_there(const DirEntry& e) {
    struct stat st;
    return e.host_path.empty() || ::lstat(e.host_path.c_str(), &st) == 0;
}

std::uint16_t search(std::uint8_t* dta) {
    State& s = state();
    std::uint32_t dir = get32(dta + dta_dir);
    if (dta[dta_drive] == 0 || dir >= s.search_dirs.size()) return no_more_files;
    FcbName pattern;
    std::memcpy(pattern.data(), dta + dta_pattern, 11);
    std::uint16_t wanted = dta[dta_attrib_wanted];
    std::uint16_t index = static_cast<std::uint16_t>(dta[dta_index] | (dta[dta_index + 1] << 8));
    auto it = s.listings.find(dir);
    if (it == s.listings.end()) it = s.listings.emplace(dir, read_listing(s.search_dirs[dir])).first;
    const auto& entries = it->second;
    for (size_t i = index; i < entries.size(); ++i) {
        const DirEntry& e = entries[i];
        if (!attribute_match(e.attrib, wanted) || !fcb_match(pattern, to_fcb(e.name)) || !still_there(e)) continue;
        put16(dta + dta_index, static_cast<std::uint16_t>(i + 1));
        dta[dta_attrib] = e.attrib;
        put16(dta + dta_time, e.time);
        put16(dta + dta_date, e.date);
        put32(dta + dta_size, e.size);
        std::memset(dta + dta_name, 0, 13);
        std::memcpy(dta + dta_name, e.name.data(), std::min<size_t>(e.name.size(), 12));
        return ok;
    }
    put16(dta + dta_index, static_cast<std::uint16_t>(entries.size()));
    return no_more_files;
}

}  // namespace

std::uint16_t find_first(std::string_view pattern, std::uint16_t attrib, std::uint8_t* dta) {
    if (!dta) return invalid_function;
    std::memset(dta, 0, 43);
    // Split into the directory and the name pattern.
    size_t cut = pattern.find_last_of("\\/");
    std::string_view dir_part, name_part;
    if (cut != std::string_view::npos) {
        dir_part = pattern.substr(0, cut + 1);
        name_part = pattern.substr(cut + 1);
    } else if (pattern.size() >= 2 && pattern[1] == ':') {
        dir_part = pattern.substr(0, 2);
        name_part = pattern.substr(2);
    } else {
        name_part = pattern;
    }
    std::string dir(dir_part);
    if (dir.empty()) dir = ".";
    else if (dir.size() == 2 && dir[1] == ':') dir += ".";
    if (has_wildcards(dir)) return path_not_found;
    Resolved r;
    if (auto e = resolve(dir, r)) return e;
    if (auto e = critical_check(r.drive, r.dos_path, Access::any)) return e;
    if (!r.exists || !r.is_dir || r.device != Device::none) return path_not_found;
    if (name_part != "." && name_part != ".." && !name_part.empty() && !program_name(name_part, true))
        return file_not_found;
    // Only a volume label is asked for: there are none.
    if (attrib == 0x08) return no_more_files;

    State& s = state();
    std::uint32_t id = 0;
    while (id < s.search_dirs.size() && s.search_dirs[id].host_dir != r.host_path) ++id;
    if (id == s.search_dirs.size()) s.search_dirs.push_back({r.host_path, r.drive});
    s.listings[id] = read_listing(s.search_dirs[id]);  // a new search reads the directory afresh

    FcbName fcb = name_part.empty() ? FcbName{} : pattern_fcb(name_part);
    if (name_part.empty()) fcb.fill('\0');  // "DIR\" finds nothing
    dta[dta_drive] = static_cast<std::uint8_t>(r.drive - 'A' + 1);
    std::memcpy(dta + dta_pattern, fcb.data(), 11);
    dta[dta_attrib_wanted] = static_cast<std::uint8_t>(attrib);
    put32(dta + dta_dir, id);
    return search(dta);
}

std::uint16_t find_next(std::uint8_t* dta) {
    if (!dta) return invalid_function;
    return search(dta);
}

}  // namespace pc::dos
