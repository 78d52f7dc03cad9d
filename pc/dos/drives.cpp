// Drive letters mapped onto host directories, and DOS paths resolved onto
// them. A path never leaves its drive: ".." stops at the root, names are
// matched case-insensitively against the host entries that are valid 8.3
// names, and a host link that points outside the drive is not there.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <span>
#include <cstdlib>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "pc/dos/state.h"
#include "pc/machine.h"

namespace pc::dos {

State& state() {
    State* s = find_device<State>();
    if (!s) throw std::logic_error("pc: DOS is not fitted to this machine");
    return *s;
}

namespace {

std::string real_path(const std::string& p) {
    char buf[PATH_MAX];
    if (!::realpath(p.c_str(), buf)) return {};
    return buf;
}

// The real path of a drive's root. Every DOS call starts from it, and
// realpath reads each link of the way, so it is kept while the root names
// the same directory (one stat); a root that is gone is not there. The
// answer is the kept path itself, good until the next call for the drive.
const std::string& root_real_path(char letter, const std::string& root, struct stat* root_stat = nullptr) {
    static const std::string none;
    State& s = state();
    struct stat own;
    struct stat& st = root_stat ? *root_stat : own;
    if (::stat(root.c_str(), &st) != 0) {
        auto gone = s.real_roots.find(letter);
        if (gone != s.real_roots.end()) {
            if (gone->second.fd >= 0) ::close(gone->second.fd);
            s.real_roots.erase(gone);
        }
        return none;
    }
    RealRoot& kept = s.real_roots[letter];
    if (!kept.path.empty() && kept.device == std::uint64_t(st.st_dev) && kept.inode == std::uint64_t(st.st_ino))
        return kept.path;
    kept.path = real_path(root);
    kept.device = std::uint64_t(st.st_dev);
    kept.inode = std::uint64_t(st.st_ino);
    if (kept.fd >= 0) ::close(kept.fd);
    kept.fd = -1;
    // The directory opened is the one just stat'ed, or none is kept. Held
    // open, its inode cannot go to another directory while it is kept.
    if (!kept.path.empty()) {
        kept.fd = ::open(kept.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat opened;
        if (kept.fd >= 0 && (::fstat(kept.fd, &opened) != 0 || opened.st_dev != st.st_dev ||
                             opened.st_ino != st.st_ino)) {
            ::close(kept.fd);
            kept.fd = -1;
        }
    }
    return kept.path;
}

// Where a host path is looked up from: the look-up's root directory, held
// open, and the path below it, or the whole path. The root's stat at the
// start of the look-up saw its path still name that directory, so both
// reach the same entry, the short way walking fewer names.
struct At {
    int dir;
    const char* path;
};

At at(const std::string& host_path) {
    State& s = state();
    if (s.look_up_drive == 0) return {AT_FDCWD, host_path.c_str()};
    auto kept = s.real_roots.find(s.look_up_drive);
    if (kept == s.real_roots.end() || kept->second.fd < 0) return {AT_FDCWD, host_path.c_str()};
    const std::string& r = kept->second.path;
    const int fd = kept->second.fd;
    if (host_path == r) return {fd, "."};
    const size_t skip = r == "/" ? 1 : r.size() + 1;
    if (host_path.size() > skip && host_path.compare(0, r.size(), r) == 0 && host_path[skip - 1] == '/')
        return {fd, host_path.c_str() + skip};
    return {AT_FDCWD, host_path.c_str()};
}

// Names the drive of a look-up for its scope, and puts back the one before
// (a look-up made within another).
struct LookingUpOn {
    char before;
    explicit LookingUpOn(char drive) : before(std::exchange(state().look_up_drive, drive)) {}
    ~LookingUpOn() { state().look_up_drive = before; }
    LookingUpOn(const LookingUpOn&) = delete;
    LookingUpOn& operator=(const LookingUpOn&) = delete;
};

bool inside(const std::string& path, const std::string& root) {
    if (path == root) return true;
    if (root == "/") return true;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

}  // namespace

std::string drive_root(char letter) {
    letter = upper(letter);
    auto& roots = state().roots;
    auto it = roots.find(letter);
    return it == roots.end() ? std::string() : it->second;
}

// Asked on every look-up and every directory query: the root is looked at
// where it lies rather than copied out.
bool drive_valid(char letter) {
    const auto& roots = state().roots;
    auto it = roots.find(upper(letter));
    return it != roots.end() && !it->second.empty();
}

char current_drive() { return state().drive; }

std::string current_directory(char letter) {
    auto& cwd = state().cwd;
    auto it = cwd.find(upper(letter));
    return it == cwd.end() ? std::string() : it->second;
}

namespace {

// One host entry as DOS sees it; false when DOS cannot see it (not an 8.3
// name, not a file or directory, or a link that leads off the drive).
bool probe_entry(const std::string& host_dir, const std::string& host, DirEntry& entry,
                 struct stat* entry_stat = nullptr) {
    State& s = state();
    auto name = host_name(host);
    if (!name) return false;
    std::string full;
    full.reserve(host_dir.size() + 1 + host.size());
    full += host_dir;
    full += '/';
    full += host;
    struct stat st;
    const At where = at(full);
    if (::fstatat(where.dir, where.path, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        std::string target = real_path(full);
        if (target.empty()) return false;
        // The link must stay under the real root of a mapped drive that
        // holds this directory.
        bool ok = false;
        for (auto& [letter, r] : s.roots) {
            const std::string& rr = root_real_path(letter, r);
            if (!rr.empty() && inside(host_dir, rr) && inside(target, rr)) ok = true;
        }
        if (!ok) return false;
        full = target;
        if (::stat(full.c_str(), &st) != 0) return false;
    }
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;
    entry = DirEntry{};
    entry.is_dir = S_ISDIR(st.st_mode);
    entry.size = entry.is_dir ? 0 : static_cast<std::uint32_t>(std::min<std::int64_t>(st.st_size, 0x7FFFFFFF));
    entry.attrib = entry_attributes(full, entry.is_dir, (st.st_mode & S_IWUSR) != 0);
    entry.name = std::move(*name);
    entry.host_path = std::move(full);
    dos_stamp(st.st_mtime, entry.time, entry.date);
    if (entry_stat) *entry_stat = st;
    return true;
}

std::int64_t stamp_ns(const timespec& t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

bool same_directory(const DirIndex& index, const struct stat& st) { return index.stamp == stamp_of(st); }

void take_stamp(DirIndex& index, const struct stat& st) { index.stamp = stamp_of(st); }

// Calls f with each name in a host directory ("." and ".." too). Reads
// them into a buffer on the stack: the C library's directory stream
// allocates 32 KB for every listing, and a program that looks up names
// not there (a fresh temporary name, a program tried as .COM, .EXE and
// .BAT) lists a directory that just changed on each one.
template <class F>
void each_name(const std::string& host_dir, F&& f) {
    const At where = at(host_dir);
    const int fd = ::openat(where.dir, where.path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char buffer[8192];
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
            f(static_cast<const char*>(e->d_name));
            at += e->d_reclen;
        }
    }
    ::close(fd);
}

// The spellings of a name in an index, a spare entry taking the name when
// it is new there.
DirIndex::Names& spellings_of(DirIndex& index, const std::string& name) {
    auto it = index.spellings.find(name);
    if (it != index.spellings.end()) return it->second;
    if (index.spare.empty()) return index.spellings[name];
    DirIndex::Spellings::node_type entry = std::move(index.spare.back());
    index.spare.pop_back();
    entry.key() = name;
    return index.spellings.insert(std::move(entry)).position->second;
}

// A name gone from an index: its entry is kept, emptied, for the next.
void retire(DirIndex& index, DirIndex::Spellings::iterator it) {
    it->second.hosts.clear();
    index.spare.push_back(index.spellings.extract(it));
}

// The index of a host directory, read again when the host changed it.
// `known` is the directory's stat when the caller has just taken it.
DirIndex* directory_index(const std::string& host_dir, const struct stat* known = nullptr) {
    State& s = state();
    struct stat st;
    const At where = at(host_dir);
    if (known) st = *known;
    else if (::fstatat(where.dir, where.path, &st, 0) != 0) st.st_mode = 0;
    if (!S_ISDIR(st.st_mode)) {
        s.dir_index.erase(host_dir);
        return nullptr;
    }
    DirIndex& index = s.dir_index[host_dir];
    if (index.trusted && same_directory(index, st)) return &index;
    while (!index.spellings.empty()) retire(index, index.spellings.begin());
    take_stamp(index, st);
    timespec listed{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &listed);
    each_name(host_dir, [&index](const char* host) {
        if (auto name = host_name(host)) spellings_of(index, *name).hosts.push_back(host);
    });
    for (auto& entry : index.spellings) std::sort(entry.second.hosts.begin(), entry.second.hosts.end());
    index.trusted = listing_settled(st, listed);
    return &index;
}

// The host directory holding a host entry. Every change DOS makes asks
// for it more than once, so it is written into one buffer kept for it.
const std::string& parent_of(const std::string& host_path) {
    static std::string dir;
    dir.assign(host_path, 0, host_path.rfind('/'));
    return dir;
}

// The index of the directory holding a host entry, when one is kept, with
// the entry's host name.
DirIndex* kept_index_of(const std::string& host_path, std::string& host) {
    size_t cut = host_path.rfind('/');
    if (cut == std::string::npos) return nullptr;
    host.assign(host_path, cut + 1);
    auto& all = state().dir_index;
    auto it = all.find(parent_of(host_path));
    return it == all.end() ? nullptr : &it->second;
}

// After DOS's own change: the directory's new times are the index's.
void restamp(DirIndex& index, const std::string& host_path) {
    struct stat st;
    const std::string& dir = parent_of(host_path);
    if (::stat(dir.c_str(), &st) != 0) {
        index.trusted = false;
        return;
    }
    take_stamp(index, st);
}

// The entry of one 8.3 name in a host directory. `dir_stat` is the
// directory's stat when the caller has just taken it; `entry_stat` gets the
// entry's. An index kept of the directory and still up to date answers
// first: a name that is not there costs no look at the host, and the
// spellings of one that is are probed in byte order (each time: DOS's own
// change takes the directory's new times as the index's, so a host change
// in the same tick of the host's clock leaves them as they were, and only
// the entry itself tells whether it is still there). Without one, the
// all-capitals spelling, when the host has it, comes first in byte order of
// all spellings and is the one DOS sees, so it is tried before the index is
// read.
bool find_entry(const std::string& host_dir, const std::string& name, DirEntry& out,
                const struct stat* dir_stat = nullptr, struct stat* entry_stat = nullptr) {
    if (dir_stat) {
        auto& all = state().dir_index;
        auto kept = all.find(host_dir);
        if (kept != all.end() && kept->second.trusted && same_directory(kept->second, *dir_stat)) {
            auto it = kept->second.spellings.find(name);
            if (it == kept->second.spellings.end() || it->second.hosts.empty()) return false;
            for (const std::string& host : it->second.hosts)
                if (probe_entry(host_dir, host, out, entry_stat)) return true;
            return false;
        }
    }
    if (probe_entry(host_dir, name, out, entry_stat)) return true;
    DirIndex* index = directory_index(host_dir, dir_stat);
    if (!index) return false;
    auto it = index->spellings.find(name);
    if (it == index->spellings.end()) return false;
    for (const std::string& host : it->second.hosts) {
        if (host != name && probe_entry(host_dir, host, out, entry_stat)) return true;
    }
    return false;
}

}  // namespace

// The host stamps a directory's change with its coarse clock (one tick is
// a few milliseconds), so a change made in the same tick as a listing
// would leave the times as they were. A listing begun once that clock had
// passed the directory's last change is kept: any later change gets a
// later time. Times with no part of a second come from a file system that
// keeps whole seconds (or two), whose times move that coarsely.
DirStamp stamp_of(const struct stat& st) {
    return {true, std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), stamp_ns(st.st_mtim), stamp_ns(st.st_ctim)};
}

bool listing_settled(const struct stat& st, const timespec& listed) {
    std::int64_t last = std::max(stamp_ns(st.st_mtim), stamp_ns(st.st_ctim));
    bool whole_seconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
    std::int64_t tick = whole_seconds ? 2'000'000'000 : 0;
    return stamp_ns(listed) > last + tick;
}

std::uint8_t entry_attributes(const std::string& host_path, bool is_dir, bool writable) {
    State& s = state();
    auto over = s.attributes.find(host_path);
    std::uint8_t extra = over != s.attributes.end() ? over->second : (is_dir ? 0x00 : 0x20);
    return static_cast<std::uint8_t>(extra | (is_dir ? 0x10 : 0) | (writable ? 0 : 0x01));
}

void index_before_change(const Resolved& entry) {
    std::string host;
    DirIndex* index = kept_index_of(entry.host_path, host);
    if (!index) return;
    // Someone else changed the directory since it was last seen: the times
    // DOS's change leaves would hide that, so the index goes and the next
    // look-up lists the directory again. The look-up that named the entry
    // has just seen the directory: the same directory, a moment before.
    const std::string& dir = parent_of(entry.host_path);
    bool same = false;
    if (entry.parent.known) {
        same = index->stamp == entry.parent;
    } else {
        struct stat st;
        same = ::stat(dir.c_str(), &st) == 0 && same_directory(*index, st);
    }
    if (!same) state().dir_index.erase(dir);
}

void index_note_added(const std::string& host_path) {
    std::string host;
    DirIndex* index = kept_index_of(host_path, host);
    if (!index) return;
    if (auto name = host_name(host)) {
        auto& names = spellings_of(*index, *name);
        auto at = std::lower_bound(names.hosts.begin(), names.hosts.end(), host);
        if (at == names.hosts.end() || *at != host) names.hosts.insert(at, host);
    }
    restamp(*index, host_path);
}

void index_note_removed(const std::string& host_path) {
    State& s = state();
    s.dir_index.erase(host_path);  // a directory removed takes its own index along
    std::string host;
    DirIndex* index = kept_index_of(host_path, host);
    if (!index) return;
    if (auto name = host_name(host)) {
        auto it = index->spellings.find(*name);
        if (it != index->spellings.end()) {
            std::erase(it->second.hosts, host);
            if (it->second.hosts.empty()) retire(*index, it);
        }
    }
    restamp(*index, host_path);
}

std::vector<DirEntry> list_directory(const std::string& host_dir) {
    std::vector<std::pair<std::string, DirEntry>> found;  // host name, entry
    each_name(host_dir, [&](const char* name) {
        std::string host = name;
        if (host == "." || host == "..") return;
        DirEntry entry;
        if (probe_entry(host_dir, host, entry)) found.emplace_back(host, std::move(entry));
    });
    // Two host names for one DOS name ("a.txt" and "A.TXT"): the first in
    // byte order is the one DOS sees.
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<DirEntry> out;
    std::unordered_set<std::string> seen;
    for (auto& found_entry : found) {
        DirEntry& entry = found_entry.second;
        if (seen.insert(entry.name).second) out.push_back(std::move(entry));
    }
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name < b.name; });
    return out;
}

namespace {

// The drive of a path and its components in 8.3 form, "." and ".." worked
// out against the drive's current directory. An empty path is the current
// directory.
std::uint16_t path_components(std::string_view path, char& drive, std::vector<std::string>& comps) {
    State& s = state();
    drive = s.drive;
    size_t i = 0;
    if (path.size() >= 2 && path[1] == ':') {
        drive = upper(path[0]);
        if (drive < 'A' || drive > 'Z') return path_not_found;
        i = 2;
    }
    std::string_view rest = path.substr(i);
    comps.clear();
    // Each name is taken where it lies: every DOS call with a path comes
    // here.
    auto each_name = [](std::string_view text, auto&& f) {
        size_t start = 0;
        for (size_t k = 0; k <= text.size(); ++k) {
            if (k < text.size() && text[k] != '\\' && text[k] != '/') continue;
            if (k > start && !f(text.substr(start, k - start))) return false;
            start = k + 1;
        }
        return true;
    };
    bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
    if (!absolute) {
        auto cwd = s.cwd.find(drive);
        if (cwd != s.cwd.end()) each_name(cwd->second, [&comps](std::string_view tok) {
            comps.emplace_back(tok);
            return true;
        });
    }
    bool valid = each_name(rest, [&comps](std::string_view tok) {
        if (tok == ".") return true;
        if (tok == "..") {
            if (!comps.empty()) comps.pop_back();
            return true;
        }
        auto n = program_name(tok);
        if (!n) return false;
        comps.push_back(std::move(*n));
        return true;
    });
    return valid ? ok : path_not_found;
}

// The host directory of a drive's root, with its stat; empty when the
// drive is not mapped or its root is gone.
const std::string& root_directory(char drive, struct stat& st) {
    static const std::string none;
    State& s = state();
    const auto& roots = s.roots;
    auto it = roots.find(drive);
    if (it == roots.end() || it->second.empty()) return none;
    if (s.searches == 0 || drive < 'A' || drive > 'Z') return root_real_path(drive, it->second, &st);
    RootSeen& seen = s.roots_seen[drive - 'A'];
    if (!seen.taken) {
        seen.path = root_real_path(drive, it->second, &seen.st);
        seen.taken = true;
    }
    st = seen.st;
    return seen.path;
}

// Walks the directories comps[0, n) down from the root directory `host`
// (whose stat `st` is): `host` and `st` end as the last one's. False when
// one is not there or not a directory. Each entry's stat stands for its
// directory's when the next name is looked up there: the same directory,
// a moment before.
bool walk_directories(std::string& host, struct stat& st, const std::vector<std::string>& comps, size_t n) {
    for (size_t k = 0; k < n; ++k) {
        DirEntry hit;
        struct stat entry_st;
        if (!find_entry(host, comps[k], hit, &st, &entry_st) || !hit.is_dir) return false;
        host = std::move(hit.host_path);
        st = entry_st;
    }
    return true;
}

std::string dos_path_of(char drive, const std::vector<std::string>& comps, std::string_view last = {}) {
    std::string out(1, drive);
    out += ":\\";
    for (size_t k = 0; k < comps.size(); ++k) {
        if (k) out += '\\';
        out += comps[k];
    }
    if (!last.empty()) {
        if (!comps.empty()) out += '\\';
        out += last;
    }
    return out;
}

}  // namespace

OneSearch::OneSearch() { ++state().searches; }

OneSearch::~OneSearch() {
    State& s = state();
    if (--s.searches > 0) return;
    for (RootSeen& seen : s.roots_seen) seen.taken = false;
}

std::uint16_t resolve(std::string_view path, Resolved& out) {
    out = Resolved{};
    if (path.empty()) return path_not_found;
    char drive = 0;
    // Every DOS call with a path comes here: the names go into one kept
    // list (nothing resolve calls resolves a path again).
    static std::vector<std::string> comps;
    // The drive is checked before the names, as a name refused on a drive
    // that is not there is still "path not found".
    drive = path.size() >= 2 && path[1] == ':' ? upper(path[0]) : state().drive;
    if (path.size() >= 2 && path[1] == ':' && (drive < 'A' || drive > 'Z')) return path_not_found;
    // The root's stat stands for its directory's when a name is looked up
    // there: the same directory, a moment before.
    struct stat dir_stat;
    // Kept, as the names are: the drive's root path is copied in place.
    static std::string host;
    host = root_directory(drive, dir_stat);
    if (host.empty()) return path_not_found;
    LookingUpOn on(state().searches == 0 ? drive : 0);
    if (auto e = path_components(path, drive, comps)) return e;

    out.drive = drive;
    out.dos_path = dos_path_of(drive, comps);
    if (comps.empty()) {
        out.exists = out.is_dir = true;
        out.host_path = host;
        return ok;
    }
    if (!walk_directories(host, dir_stat, comps, comps.size() - 1)) return path_not_found;
    const std::string& last = comps.back();
    out.name = last;
    Device dev = device_of(last);
    if (dev != Device::none) {
        out.device = dev;
        out.exists = true;
        return ok;
    }
    DirEntry hit;
    if (find_entry(host, last, hit, &dir_stat)) {
        out.exists = true;
        out.is_dir = hit.is_dir;
        out.attrib = hit.attrib;
        out.host_path = std::move(hit.host_path);
    } else {
        out.host_path = host + "/" + last;
    }
    // The directory the entry lies in, unless it is a link's target
    // elsewhere on the drive.
    if (parent_of(out.host_path) == host)
        out.parent = stamp_of(dir_stat);
    return ok;
}

int first_file(std::string_view path, std::span<const std::string_view> extensions, Resolved& out) {
    out = Resolved{};
    // The path up to its last name is the same for every candidate: only
    // that name takes each extension.
    size_t cut = path.find_last_of("\\/");
    cut = cut == std::string_view::npos ? 0 : cut + 1;
    if (cut < 2 && path.size() >= 2 && path[1] == ':') cut = 2;
    const std::string_view directory = path.substr(0, cut), stem = path.substr(cut);
    char drive = directory.size() >= 2 && directory[1] == ':' ? upper(directory[0]) : state().drive;
    if (directory.size() >= 2 && directory[1] == ':' && (drive < 'A' || drive > 'Z')) return -1;
    struct stat dir_stat;
    // Kept buffers, as resolve keeps its own (which the look-up of "."
    // below calls, so they are not shared).
    static std::string host;
    host = root_directory(drive, dir_stat);
    if (host.empty()) return -1;
    LookingUpOn on(state().searches == 0 ? drive : 0);
    static std::vector<std::string> comps;
    if (path_components(directory, drive, comps) != ok) return -1;
    if (!walk_directories(host, dir_stat, comps, comps.size())) return -1;
    for (size_t i = 0; i < extensions.size(); ++i) {
        std::string candidate(stem);
        candidate += extensions[i];
        if (candidate.empty()) continue;  // the directory itself
        if (candidate == "." || candidate == "..") {
            // Not a name in this directory: looked up on its own.
            std::string whole(directory);
            whole += candidate;
            Resolved r;
            if (resolve(whole, r) == ok && r.exists && !r.is_dir && r.device == Device::none) {
                out = std::move(r);
                return int(i);
            }
            continue;
        }
        auto name = program_name(candidate);
        if (!name || device_of(*name) != Device::none) continue;
        DirEntry hit;
        if (!find_entry(host, *name, hit, &dir_stat) || hit.is_dir) continue;
        out.drive = drive;
        out.dos_path = dos_path_of(drive, comps, *name);
        out.host_path = std::move(hit.host_path);
        out.attrib = hit.attrib;
        out.name = std::move(*name);
        out.exists = true;
        return int(i);
    }
    return -1;
}

}  // namespace pc::dos
