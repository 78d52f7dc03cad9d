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
    FindArea a;
    record_read(find_area_codec(), a, dta);
    if (a.drive == 0 || a.dir >= s.search_dirs.size()) return no_more_files;
    FcbName pattern;
    std::memcpy(pattern.data(), a.pattern, 11);
    auto it = s.listings.find(a.dir);
    if (it == s.listings.end()) it = s.listings.emplace(a.dir, read_listing(s.search_dirs[a.dir])).first;
    const auto& entries = it->second;
    for (size_t i = a.index; i < entries.size(); ++i) {
        const DirEntry& e = entries[i];
        if (!attribute_match(e.attrib, a.attrib_wanted) || !fcb_match(pattern, to_fcb(e.name)) || !still_there(e))
            continue;
        a.index = static_cast<std::uint16_t>(i + 1);
        a.attrib = e.attrib;
        a.time = e.time;
        a.date = e.date;
        a.size = e.size;
        std::memset(a.name, 0, sizeof a.name);
        std::memcpy(a.name, e.name.data(), std::min<size_t>(e.name.size(), 12));
        record_write(find_area_codec(), a, dta);
        return ok;
    }
    a.index = static_cast<std::uint16_t>(entries.size());
    record_write(find_area_codec(), a, dta);
    return no_more_files;
}

}  // namespace

const RecordCodec<FindArea>& find_area_codec() {
    static const auto codec = record_table<FindArea>("find_area", 43, {
        field("drive", 0, &FindArea::drive),
        field("pattern", 1, &FindArea::pattern),
        field("attrib_wanted", 12, &FindArea::attrib_wanted),
        field("index", 13, &FindArea::index),
        field("dir", 15, &FindArea::dir),
        field("spare", 19, &FindArea::spare),
        field("attrib", 21, &FindArea::attrib),
        field("time", 22, &FindArea::time),
        field("date", 24, &FindArea::date),
        field("size", 26, &FindArea::size),
        field("name", 30, &FindArea::name),
    });
    return codec;
}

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
    FindArea a;
    a.drive = static_cast<std::uint8_t>(r.drive - 'A' + 1);
    std::memcpy(a.pattern, fcb.data(), 11);
    a.attrib_wanted = static_cast<std::uint8_t>(attrib);
    a.dir = id;
    record_write(find_area_codec(), a, dta);
    return search(dta);
}

std::uint16_t find_next(std::uint8_t* dta) {
    if (!dta) return invalid_function;
    return search(dta);
}

}  // namespace pc::dos
