#include "fuzz/support/fuzz_machine.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "pc/crt/crt.h"
#include "pc/crt/runtime.h"
#include "pc/dos/dos.h"
#include "pc/dos/names.h"
#include "pc/dos/services.h"
#include "pc/dos/state.h"

// The host's file calls come after the run-time's header, whose own names
// (O_RDONLY and the like) the host's macros would replace.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fuzz {

namespace {

std::string& base() {
    static std::string dir;
    return dir;
}

std::string& c_root() {
    static std::string root;
    return root;
}

std::string& d_root() {
    static std::string root;
    return root;
}

void remove_drives() {
    std::error_code ec;
    if (!base().empty()) std::filesystem::remove_all(base(), ec);
}

// What identifies a host file's contents and attributes as they were left:
// any write, truncation, rename or change of mode moves its change time.
struct Signature {
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};
    mode_t mode = 0;
    bool operator==(const Signature& o) const {
        return inode == o.inode && size == o.size && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec && mode == o.mode;
    }
};

bool signature_of(int dir_fd, const char* name, Signature& out) {
    struct stat st;
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
    out = Signature{st.st_ino, st.st_size, st.st_ctim, st.st_mode};
    return true;
}

// A file put in place with keep_file or update_file as it was written, and
// the sweep of begin_input that last found it so.
struct Kept {
    Signature signature;
    std::uint64_t seen = 0;
    bool removed = false;  // removed by the target, until update_file makes it anew
};

// The sweeps of begin_input, counted: a file's `seen` is good for the
// input whose sweep it names.
std::uint64_t& sweep_count() {
    static std::uint64_t count = 0;
    return count;
}

// The files put in place with keep_file and update_file, by host path.
std::map<std::string, Kept>& kept() {
    static std::map<std::string, Kept> files;
    return files;
}

// True when a kept file at this path (a name in the directory of dir_fd)
// is as it was written; notes that this sweep found it so.
bool kept_as_written(int dir_fd, const std::string& path, const char* name) {
    auto it = kept().find(path);
    Signature now;
    if (it == kept().end() || it->second.removed || !signature_of(dir_fd, name, now) ||
        !(now == it->second.signature))
        return false;
    it->second.seen = sweep_count();
    return true;
}

// The files of rewrite_file, by host path: end_input leaves them for the
// next input to write over.
std::set<std::string>& rewritten() {
    static std::set<std::string> files;
    return files;
}

// The directories below a root that update_file keeps, by host path, with
// the inode each was made as: begin_input empties them but leaves them.
std::map<std::string, ino_t>& kept_directories() {
    static std::map<std::string, ino_t> dirs;
    return dirs;
}

// A directory that a sweep left holding only kept entries: its stamp then
// and the host paths of those entries (the first `count`). While the stamp
// stays, nothing was added or removed there, and the next sweep looks only
// at these. A listing is made invalid, not removed, and its paths are
// written over in place: an input that ends holding more blocks than it
// began with is run again by the fuzzer to look for a leak.
struct Listing {
    bool valid = false;
    pc::dos::DirStamp stamp;
    std::size_t count = 0;
    std::vector<std::string> paths;
};

std::map<std::string, Listing>& listings() {
    static std::map<std::string, Listing> dirs;
    return dirs;
}

// The host's notice of changes in the directories a sweep left holding
// only kept entries. While it reports nothing but writes to kept files,
// each of which is still as written, nothing else was added, removed or
// changed there since that sweep, and the next sweep need look at nothing
// else: the park game's data set is eighteen kept files, and a stat of each
// for every input cost more than the notice's one read.
struct Watch {
    int fd = -1;
    bool made = false;
    // The last sweep left every directory it went through holding only kept
    // entries, each directory watched.
    bool armed = false;
    std::map<int, std::string> dirs;    // by watch descriptor
    std::map<std::string, ino_t> inode; // the directory each watch is on
};

Watch& watch() {
    static Watch w;
    if (!w.made) {
        w.made = true;
        w.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    return w;
}

constexpr std::uint32_t watched_changes = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                          IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

// Watches a directory the sweep left holding only kept entries (stat `st`)
// unless it is watched already; false when it cannot be.
bool watch_directory(const std::string& dir, const struct stat& st) {
    Watch& w = watch();
    if (w.fd < 0) return false;
    auto at = w.inode.find(dir);
    if (at != w.inode.end() && at->second == st.st_ino) return true;
    const int wd = ::inotify_add_watch(w.fd, dir.c_str(), watched_changes | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (wd < 0) return false;
    w.dirs[wd] = dir;
    w.inode[dir] = st.st_ino;
    return true;
}

bool watched(const std::string& dir, const struct stat& st) {
    const Watch& w = watch();
    auto at = w.inode.find(dir);
    return at != w.inode.end() && at->second == st.st_ino;
}

// The names in a directory but "." and "..". Reads them with getdents64
// into a buffer on the stack: the C library's directory stream allocates
// 32 KB for every listing, and under the address sanitizer each allocation
// is fresh memory, which cost a sizeable part of a small input's time.
std::vector<std::string> names_in(int fd) {
    alignas(8) char buffer[4096];
    std::vector<std::string> names;
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            // The kernel's record: inode (8 bytes), offset (8), record
            // length (2), type (1), then the name.
            unsigned short length;
            std::memcpy(&length, buffer + at + 16, sizeof length);
            const char* name = buffer + at + 19;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names.emplace_back(name);
            at += length;
        }
    }
    return names;
}

// A kept directory entry as update_file left it: the same inode, still a
// directory the sweep can enter.
bool kept_directory_as_left(int dir_fd, const std::string& path, const char* name, struct stat& st) {
    auto d = kept_directories().find(path);
    return d != kept_directories().end() && ::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(st.st_mode) && st.st_ino == d->second && (st.st_mode & 0700) == 0700;
}

void empty_directory(const std::string& dir, bool keep, const struct stat* known = nullptr);

// The sweep of a directory whose listing was remembered and whose stamp has
// not moved: true when each entry is still as kept (kept directories swept
// in turn). False leaves the rest to a full sweep.
bool sweep_remembered(const std::string& dir, const struct stat* known) {
    auto it = listings().find(dir);
    if (it == listings().end() || !it->second.valid) return false;
    struct stat st;
    if (known) st = *known;
    else if (::stat(dir.c_str(), &st) != 0) return false;
    const Listing& listing = it->second;
    if (!(pc::dos::stamp_of(st) == listing.stamp)) return false;
    if (!watched(dir, st)) watch().armed = false;
    for (std::size_t i = 0; i < listing.count; ++i) {
        const std::string& path = listing.paths[i];
        if (kept_as_written(AT_FDCWD, path, path.c_str())) continue;
        struct stat entry;
        if (kept_directory_as_left(AT_FDCWD, path, path.c_str(), entry)) {
            empty_directory(path, true, &entry);
            continue;
        }
        return false;
    }
    return true;
}

// Removes everything in a directory (made writable first: an input may
// have made it read-only) but, when asked, the kept files that are still as
// they were written. `known` is the directory's stat when the caller has
// just taken it.
void empty_directory(const std::string& dir, bool keep, const struct stat* known) {
    if (keep && sweep_remembered(dir, known)) return;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    const std::vector<std::string> names = names_in(fd);
    std::vector<std::string> left;
    bool only_kept = keep;
    for (const std::string& name : names) {
        if (keep) {
            std::string path = dir + "/" + name;
            if (kept_as_written(fd, path, name.c_str())) {
                left.push_back(std::move(path));
                continue;
            }
            struct stat st;
            if (kept_directory_as_left(fd, path, name.c_str(), st)) {
                empty_directory(path, true, &st);
                left.push_back(std::move(path));
                continue;
            }
        }
        if (::unlinkat(fd, name.c_str(), 0) == 0) continue;
        if (errno == EISDIR || errno == EPERM) {
            ::fchmodat(fd, name.c_str(), 0700, 0);
            empty_directory(dir + "/" + name, false);
            if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0) continue;
        }
        only_kept = false;
    }
    if (keep) {
        timespec before{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &before);
        struct stat st;
        Listing& listing = listings()[dir];
        const bool known_now = ::fstat(fd, &st) == 0;
        if (!(only_kept && known_now && watch_directory(dir, st))) watch().armed = false;
        // Kept by the rule DOS keeps its own index by: only once the host's
        // coarse clock had passed the directory's last change.
        listing.valid = only_kept && known_now && pc::dos::listing_settled(st, before);
        if (listing.valid) {
            listing.stamp = pc::dos::stamp_of(st);
            listing.count = left.size();
            if (listing.paths.size() < left.size()) listing.paths.resize(left.size());
            for (std::size_t i = 0; i < left.size(); ++i) listing.paths[i] = left[i];
        }
    }
    ::close(fd);
}

// What the last input left open (its loader gave up by a program exit or
// the watchdog half-way through) is closed, as DOS closes a program's files
// when it ends; otherwise the handles run out after a few dozen inputs and
// every later input is refused before it reaches the loader.
void close_what_was_left_open() {
    pc::crt::Runtime& rt = pc::crt::runtime();
    std::vector<pc::crt::FILE*> left;
    for (auto& f : rt.files)
        if (!f->standard) left.push_back(f.get());
    for (pc::crt::FILE* f : left) pc::crt::fclose(f);
    auto& handles = pc::dos::state().handles;
    for (std::size_t h = 5; h < handles.size(); ++h)
        if (handles[h].used) pc::crt::close(static_cast<int>(h));
    // What DOS kept of the input's directory searches goes with it: the
    // listings were read within the input, and libFuzzer runs an input
    // again, looking for a leak, when it ends holding blocks it allocated.
    // No search goes on from one input into the next.
    pc::dos::State& dos = pc::dos::state();
    dos.listings.clear();
    dos.search_dirs.clear();
}

// The current directory of C: and D: their roots, C: the current drive.
void back_to_the_roots() {
    pc::dos::State& dos = pc::dos::state();
    if (!dos.cwd['D'].empty()) pc::crt::chdir("D:\\");
    if (dos.drive != 'C') pc::crt::_dos_setdrive(3, nullptr);
    if (!dos.cwd['C'].empty()) pc::crt::chdir("C:\\");
}

// Removes through DOS what an input left in a directory (but the kept
// files that are as they were written). DOS's index of each directory then
// stays as its own changes left it, instead of being read again after a
// change behind its back, and what DOS noted of the entries is given back
// within the input that made them (libFuzzer runs an input again when it
// ends holding more memory than it began with). What DOS cannot remove is
// left to begin_input.
// True when nothing but the kept files as written is left.
bool remove_through_dos(const std::string& dir, const std::string& dos_dir, bool keep) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const std::vector<std::string> names = names_in(fd);
    bool all = true;
    for (const std::string& name : names) {
        if (keep && kept_as_written(fd, dir + "/" + name, name.c_str())) continue;
        auto dos_name = pc::dos::host_name(name);
        struct stat st;
        if (!dos_name || *dos_name != name || ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            all = false;
            continue;
        }
        // Only a file the next put can write over stays.
        if (keep && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) && rewritten().count(dir + "/" + name)) continue;
        const std::string dos_path = dos_dir + name;
        if (S_ISDIR(st.st_mode)) {
            if (!(st.st_mode & S_IWUSR)) pc::dos::set_attributes(dos_path, 0x10);
            all &= remove_through_dos(dir + "/" + name, dos_path + "\\", false);
            all &= pc::dos::remove_directory(dos_path) == pc::dos::ok;
        } else if (S_ISREG(st.st_mode)) {
            if (!(st.st_mode & S_IWUSR)) pc::dos::set_attributes(dos_path, 0x20);
            all &= pc::dos::file_delete(dos_path) == pc::dos::ok;
        } else {
            all = false;
        }
    }
    ::close(fd);
    return all;
}

// Set by end_input when it left only the kept files as written: the next
// begin_input need not list the drives again. An input that returns
// before its end_input leaves it cleared.
bool& drives_clean() {
    static bool clean = false;
    return clean;
}

// The host paths the next input's start looks at before it trusts that
// nothing else changed: the names the watch reported and the kept files
// forgotten since, a file no longer kept having to be gone. Written over
// in place from input to input: an input that ends holding more blocks
// than it began with is run again by the fuzzer to look for a leak.
struct ToLook {
    std::vector<std::string> paths;
    std::size_t count = 0;
    void add(std::string_view dir, std::string_view name) {
        if (count == paths.size()) paths.emplace_back();
        std::string& path = paths[count];
        path.assign(dir);
        if (!name.empty()) {
            path += '/';
            path += name;
        }
        const auto end = paths.begin() + std::ptrdiff_t(count);
        if (std::find(paths.begin(), end, path) == end) ++count;
    }
};

ToLook& to_look() {
    static ToLook look;
    return look;
}

// Reads what the watch reported since the last input began. True when the
// directories of the last sweep are as it left them: each name reported
// there and each kept file forgotten since is now a kept file as written
// or nothing (a file a target removed, a temporary name come and gone),
// and nothing was reported of the directories themselves. The kept files
// that sweep found as written are then found so by this one.
bool untouched_since_last_sweep() {
    Watch& w = watch();
    ToLook& look = to_look();
    bool quiet = w.fd >= 0 && w.armed;
    alignas(inotify_event) char buffer[4096];
    while (w.fd >= 0) {
        const ssize_t n = ::read(w.fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            inotify_event e;
            std::memcpy(&e, buffer + at, sizeof e);
            const char* name = buffer + at + sizeof e;
            at += ssize_t(sizeof e + e.len);
            auto dir = w.dirs.find(e.wd);
            if (e.mask & IN_IGNORED) {
                // The directory is gone: the next sweep that keeps one
                // there watches it anew.
                if (dir != w.dirs.end()) {
                    w.inode.erase(dir->second);
                    w.dirs.erase(dir);
                }
                quiet = false;
            }
            if (!quiet) continue;
            if (e.len == 0 || name[0] == 0 || dir == w.dirs.end()) {
                quiet = false;
                continue;
            }
            look.add(dir->second, name);
        }
        // A read stops short of the buffer's end only where the next
        // report would not fit.
        if (sizeof buffer - std::size_t(n) >= sizeof(inotify_event) + NAME_MAX + 1) break;
    }
    for (std::size_t i = 0; quiet && i < look.count; ++i) {
        const std::string& path = look.paths[i];
        struct stat st;
        auto file = kept().find(path);
        if (file != kept().end() && !file->second.removed) {
            quiet = kept_as_written(AT_FDCWD, path, path.c_str());
        } else {
            quiet = ::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
        }
    }
    look.count = 0;
    if (!quiet) return false;
    for (auto& [path, file] : kept())
        if (!file.removed && file.seen + 1 == sweep_count()) file.seen = sweep_count();
    return true;
}

}  // namespace

pc::Machine& machine(std::string_view settings) {
    if (pc::machine_booted()) return pc::machine();
    // In memory where the host has it: every input makes and removes files,
    // and on a disk that is most of an input's time.
    std::error_code ec;
    std::string dir = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
    std::string tmpl = dir + "/dosfive-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    base() = tmpl;
    c_root() = base() + "/c";
    d_root() = base() + "/d";
    std::filesystem::create_directories(c_root());
    std::filesystem::create_directories(d_root());
    std::atexit(remove_drives);
    pc::Profile p;
    p.drives['C'] = c_root();
    p.drives['D'] = d_root();
    p.parse_settings(std::string(settings));
    pc::Machine& m = pc::boot(p);
    m.console_out = [](std::string_view) {};
    return m;
}

const std::string& drive_c() { return c_root(); }
const std::string& drive_d() { return d_root(); }

void begin_input(pc::Time budget) {
    pc::Machine& m = machine();
    // The last input may have ended at its budget: the clock stands at that
    // limit, and the first call below would end this input before it began.
    m.clock.limit = 0;
    close_what_was_left_open();
    ++sweep_count();
    if (drives_clean()) {
        to_look().count = 0;
    } else if (!untouched_since_last_sweep()) {
        watch().armed = watch().fd >= 0;
        empty_directory(c_root(), true);
        empty_directory(d_root(), true);
    }
    drives_clean() = false;
    // Each DOS call resolves its path on the host: made only when the last
    // input moved away from the roots.
    back_to_the_roots();
    m.clock.limit = m.clock.time + budget;
}

void end_input() {
    pc::Machine& m = machine();
    m.clock.limit = 0;
    close_what_was_left_open();
    back_to_the_roots();
    const bool c_clean = remove_through_dos(c_root(), "C:\\", true);
    const bool d_clean = remove_through_dos(d_root(), "D:\\", true);
    drives_clean() = c_clean && d_clean;
    // A target that removes what its inputs leave seldom sweeps, and the
    // watch's reports of its removals would only pile up.
    Watch& w = watch();
    if (w.fd >= 0) ::close(w.fd);
    w.fd = -1;
    w.armed = false;
    w.dirs.clear();
    w.inode.clear();
}

void check_confined() {
    const int fd = ::open(base().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) std::abort();
    for (const std::string& name : names_in(fd)) {
        if (name != "c" && name != "d") {
            std::fprintf(stderr, "fuzz: %s/%s was written outside the drives\n", base().c_str(), name.c_str());
            std::abort();
        }
    }
    ::close(fd);
}

namespace {

// Writes the file through DOS's handle calls, as a program's copy does:
// create (or cut), writes of at most 64 KB - 1 as DOS takes them, close.
// A stream's fopen looked the name up twice (its attributes, then the
// create). When `host` is given, the host path DOS made the file at and an
// fd of it (-1 for a device) are given back from the handle before it is
// closed, so the caller need not look the name up again.
bool create_through_dos(const char* dos_path, Input bytes, std::string* host = nullptr, int* fd = nullptr) {
    std::uint16_t handle = 0;
    if (pc::dos::file_create(dos_path, 0, false, handle) != pc::dos::ok) return false;
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes.size();) {
        const auto n = std::uint32_t(std::min<std::size_t>(0xFFFF, bytes.size() - at));
        std::uint32_t done = 0;
        ok = pc::dos::file_write(handle, bytes.data() + at, n, done) == pc::dos::ok && done == n;
        at += n;
    }
    if (ok && host) {
        const pc::dos::OpenFile& f = pc::dos::state().handles[handle];
        *host = f.host_path;
        *fd = f.fd < 0 ? -1 : ::fcntl(f.fd, F_DUPFD_CLOEXEC, 0);
    }
    return pc::dos::file_close(handle) == pc::dos::ok && ok;
}

}  // namespace

bool put_file(const char* dos_path, Input bytes) { return create_through_dos(dos_path, bytes); }

bool keep_file(const char* dos_path, Input bytes) {
    // Resolving the DOS path costs more than the check: the host path is
    // remembered by the DOS path.
    static std::map<std::string, std::string> host_of;
    auto known = host_of.find(dos_path);
    if (known != host_of.end()) {
        auto it = kept().find(known->second);
        Signature now;
        if (it != kept().end() && signature_of(AT_FDCWD, known->second.c_str(), now) && now == it->second.signature)
            return true;
    }
    if (!put_file(dos_path, bytes)) return false;
    pc::dos::Resolved where;
    if (pc::dos::resolve(dos_path, where) != pc::dos::ok || !where.exists || where.is_dir) return true;
    const std::string& host = where.host_path;
    const std::string dir = host.substr(0, host.rfind('/'));
    Signature now;
    // Only the drives' roots are swept file by file; anything deeper is
    // written anew for every input.
    if ((dir == c_root() || dir == d_root()) && signature_of(AT_FDCWD, host.c_str(), now)) {
        kept()[host] = Kept{now};
        host_of[dos_path] = host;
    }
    return true;
}

bool rewrite_file(const char* dos_path, Input bytes) {
    if (!put_file(dos_path, bytes)) return false;
    // Resolving the DOS path costs more than the write: once a path.
    static std::set<std::string> known;
    if (!known.insert(dos_path).second) return true;
    pc::dos::Resolved where;
    if (pc::dos::resolve(dos_path, where) != pc::dos::ok || !where.exists || where.is_dir) return true;
    const std::string& host = where.host_path;
    const std::string dir = host.substr(0, host.rfind('/'));
    if (dir == c_root() || dir == d_root()) rewritten().insert(host);
    return true;
}

namespace {

// The file of update_file as it was left: where it is on the host, its
// bytes, and the host file open for writing them again.
struct Updated {
    std::string host;
    std::vector<std::uint8_t> bytes;
    int fd = -1;
};

// Writes bytes at a place of the host file.
bool write_at(int fd, std::size_t at, const std::uint8_t* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t put = ::pwrite(fd, bytes, n, off_t(at));
        if (put <= 0) {
            if (put < 0 && errno == EINTR) continue;
            return false;
        }
        bytes += put;
        at += std::size_t(put);
        n -= std::size_t(put);
    }
    return true;
}

// Writes what differs from the file as it was left, in stretches of 4 KB,
// straight into the host file: DOS keeps nothing of a file's bytes (no
// handle of it is open between inputs, and its directory entry stays as
// it was), so the bytes are what a write through DOS would have left,
// without a DOS open, seek, write and close for each file that changed.
// Each stretch goes into the kept copy first and is written from there:
// libFuzzer's copy of an input above 128 KB is new memory for every input,
// and the kernel reading pages it has not touched before cost twenty times
// what reading the kept copy does (a write of 40 KB: 63 us against 10).
bool rewrite_changes(Updated& file, Input bytes) {
    constexpr std::size_t stretch = 4096;
    const std::size_t common = std::min(bytes.size(), file.bytes.size());
    bool ok = true;
    for (std::size_t at = 0; ok && at < common;) {
        std::size_t n = std::min(stretch, common - at);
        if (std::memcmp(bytes.data() + at, file.bytes.data() + at, n) == 0) {
            at += n;
            continue;
        }
        // Neighbouring stretches that differ go in one write.
        while (at + n < common) {
            const std::size_t more = std::min(stretch, common - at - n);
            if (std::memcmp(bytes.data() + at + n, file.bytes.data() + at + n, more) == 0) break;
            n += more;
        }
        std::memcpy(file.bytes.data() + at, bytes.data() + at, n);
        ok = write_at(file.fd, at, file.bytes.data() + at, n);
        at += n;
    }
    const std::size_t old_size = file.bytes.size();
    file.bytes.resize(bytes.size());
    if (ok && bytes.size() > common) {
        std::memcpy(file.bytes.data() + common, bytes.data() + common, bytes.size() - common);
        ok = write_at(file.fd, common, file.bytes.data() + common, bytes.size() - common);
    }
    if (ok && bytes.size() < old_size) ok = ::ftruncate(file.fd, off_t(bytes.size())) == 0;
    if (!ok) file.bytes.assign(bytes.begin(), bytes.end());
    return ok;
}

using UpdatedFiles = std::map<std::string, Updated, std::less<>>;

UpdatedFiles& updated() {
    static UpdatedFiles files;
    return files;
}

// A file of update_file no longer kept: the next input's start makes sure
// that it is gone before it trusts the watch.
void forget(UpdatedFiles::iterator it) {
    if (it->second.fd >= 0) ::close(it->second.fd);
    to_look().add(it->second.host, {});
    kept().erase(it->second.host);
    updated().erase(it);
}

}  // namespace

bool update_file(const char* dos_path, Input bytes) {
    UpdatedFiles& files = updated();
    auto known = files.find(std::string_view(dos_path));
    if (known != files.end()) {
        Updated& file = known->second;
        auto kept_file = kept().find(file.host);
        Signature now;
        // The sweep of this input's begin_input has just found it as written.
        const bool as_written = kept_file != kept().end() && !kept_file->second.removed &&
                                (kept_file->second.seen == sweep_count() ||
                                 (signature_of(AT_FDCWD, file.host.c_str(), now) && now == kept_file->second.signature));
        if (as_written) {
            // A file as the last input left it costs no DOS call.
            if (std::equal(bytes.begin(), bytes.end(), file.bytes.begin(), file.bytes.end())) return true;
            struct stat st;
            if (!rewrite_changes(file, bytes) || ::fstat(file.fd, &st) != 0) {
                forget(known);
                return false;
            }
            kept_file->second.signature = Signature{st.st_ino, st.st_size, st.st_ctim, st.st_mode};
            return true;
        }
        forget(known);
    }
    std::string host;
    int fd = -1;
    if (!create_through_dos(dos_path, bytes, &host, &fd)) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    std::string root;
    for (const std::string* r : {&c_root(), &d_root()})
        if (host.compare(0, r->size() + 1, *r + "/") == 0) root = *r;
    struct stat st;
    if (fd < 0) return true;
    if (root.empty() || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return true;
    }
    // The directories between the root and the file stay with it.
    for (std::size_t slash = host.find('/', root.size() + 1); slash != std::string::npos;
         slash = host.find('/', slash + 1)) {
        struct stat dir_st;
        const std::string dir = host.substr(0, slash);
        if (::stat(dir.c_str(), &dir_st) != 0) {
            ::close(fd);
            return true;
        }
        kept_directories()[dir] = dir_st.st_ino;
    }
    kept()[host] = Kept{Signature{st.st_ino, st.st_size, st.st_ctim, st.st_mode}};
    files[dos_path] = Updated{host, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), fd};
    return true;
}

void remove_updated(const char* dos_path) {
    pc::crt::remove(dos_path);
    // Marked, not forgotten: what it holds is given back when update_file
    // makes it anew, in the input that takes as much again (an input that
    // ends holding more blocks than it began with is run again by the
    // fuzzer to look for a leak).
    auto it = updated().find(std::string_view(dos_path));
    if (it == updated().end()) return;
    auto file = kept().find(it->second.host);
    if (file != kept().end()) file->second.removed = true;
    to_look().add(it->second.host, {});
}

}  // namespace fuzz
