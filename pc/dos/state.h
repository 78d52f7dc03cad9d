// DOS's own state on a booted machine (one per machine). Shared by the
// files of pc/dos; nothing outside pc/dos reaches into it.
#pragma once
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/dos/dos.h"

namespace pc::dos {

struct OpenFile {
    bool used = false;
    Device device = Device::none;
    int driver = -1;  // which driver's device (char_device_of)
    int fd = -1;
    std::uint8_t access = 0;  // 0 read, 1 write, 2 read and write
    // DOS keeps the file's position itself, so a seek from the start or the
    // current place asks nothing of the host and reads and writes go to it
    // directly. A handle duplicated shares the host's offset with its copy,
    // as DOS's copies share one position: from then on both use that offset.
    std::int64_t position = 0;
    bool host_position = false;
    char drive = 0;
    std::string dos_path;
    std::string host_path;
    // Bytes were written through this handle: its close makes the host put
    // them on the disk before it answers.
    bool written = false;
};

// One block of the arena: a header paragraph, then `size` paragraphs.
struct MemBlock {
    std::uint16_t header = 0;
    std::uint16_t size = 0;
    bool free = true;
    std::uint16_t segment() const { return static_cast<std::uint16_t>(header + 1); }
};

struct SearchDir {
    std::string host_dir;
    char drive = 0;
};

// The names of one host directory as DOS looks them up: each 8.3 name with
// the host spellings that give it, in byte order. Kept while the directory
// is unchanged (the same inode, change and modification times), and
// brought up to date in place by DOS's own changes, so that looking up
// names that are not there does not read the whole directory each time.
struct DirIndex {
    // The host spellings of one 8.3 name, in byte order.
    struct Names {
        std::vector<std::string> hosts;
    };
    using Spellings = std::unordered_map<std::string, Names>;
    DirStamp stamp;
    // A listing taken while the directory's time could still move within
    // the same clock tick is used once and read again next time.
    bool trusted = false;
    Spellings spellings;
    // Entries of names gone, kept with their room for the next new name: a
    // program that makes and removes files, each under a name of its own,
    // or a directory read again after a change, allocates nothing once
    // the directory has held that many names.
    std::vector<Spellings::node_type> spare;
};

// A drive root's real path, kept while the root names this directory,
// and that directory opened (-1 when it could not be), so that entries
// under it are looked up from there rather than down the whole host path.
struct RealRoot {
    std::string path;
    std::uint64_t device = 0, inode = 0;
    int fd = -1;
};

// A drive root as a search (OneSearch) first saw it.
struct RootSeen {
    bool taken = false;
    std::string path;  // its real path, "" when it is not there
    struct stat st {};
};

struct State {
    std::map<char, std::string> roots;   // drive letter -> host directory
    std::map<char, RealRoot> real_roots;
    char look_up_drive = 0;               // the drive of the look-up under way, while it runs
    int searches = 0;                     // OneSearch scopes alive
    RootSeen roots_seen[26];
    char drive = 'C';
    std::map<char, std::string> cwd;     // "DIR\SUB", "" at the root
    std::vector<OpenFile> handles;

    // The disk transfer area: a flat pointer, and its real-mode address
    // when a real-mode caller set it.
    std::uint8_t* dta = nullptr;
    std::uint16_t dta_segment = 0, dta_offset = 0;

    std::vector<SearchDir> search_dirs;   // find first/next keeps an index here
    // What find first saw of each searched directory: find next walks this,
    // so that deleting the entry just found skips nothing.
    std::map<std::uint32_t, std::vector<DirEntry>> listings;

    // Hidden, system and archive bits DOS was asked to keep (host files
    // have no such bits); read-only is the host's write permission.
    std::map<std::string, std::uint8_t> attributes;

    std::unordered_map<std::string, DirIndex> dir_index;  // by host directory

    std::vector<MemBlock> arena;
    std::vector<std::function<void(std::uint32_t, std::uint32_t)>> release_watchers;

    ExecFn exec;                          // the command interpreter's runner of program files
    std::uint8_t child_status = 0;        // function 4Dh: the last program's exit status
    std::vector<CriticalError> critical;
    std::vector<InjectedFault> faults;
    bool killed = false;                  // an injected kill stopped the run

    std::int64_t calendar_base_ns = 0;    // the calendar at machine time 0, ns since 1970
    std::uint8_t version_major = 6, version_minor = 22;
    long read_rate = 0;                   // bytes a second a read takes; 0 no time
    long disk_free = -1;                  // bytes 36h reports free; -1 the host's
    std::string printer;                  // host spool file for PRN, placed by the profile
    std::string printer_dos;              // or the spool file on a drive ("C:\PRINTER.OUT")
    bool printer_refused = false;         // the drive's spool file could not be written (said once)

    int pending_scan = -1;                // direct console input: the second byte of an extended key
    std::string console_line;             // cooked console input not yet read

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State();
};

State& state();

// Fixed places in the DOS area of low memory (segment 0050h).
constexpr std::uint16_t dos_segment = 0x0050;
constexpr std::uint16_t indos_offset = 0x0020;
constexpr std::uint16_t critical_header_offset = 0x0030;  // a device header for int 24h

// Days since 1970-01-01 and back (proleptic Gregorian).
std::int64_t days_from_civil(int y, int m, int d);
void civil_from_days(std::int64_t days, int& y, int& m, int& d);
// DOS's own changes to a host directory, kept in its index: an entry made
// (a file, a directory, the new name of a rename) and one gone. Before the
// change, index_before_change sees whether the host changed the directory
// since the index was taken (the times after DOS's change would hide it).
void index_before_change(const Resolved& entry);
void index_note_added(const std::string& host_path);
void index_note_removed(const std::string& host_path);
// Whether a directory listing begun at `listed` (the host's coarse clock)
// can be kept until the directory's times move: false while a change in
// the same clock tick could still leave them as they were.
bool listing_settled(const struct stat& st, const timespec& listed);
// A host directory's identity and times as a stamp.
DirStamp stamp_of(const struct stat& st);
// A host entry's attributes as DOS reports them (read-only from the host's
// write permission, the others as DOS was asked to keep them).
std::uint8_t entry_attributes(const std::string& host_path, bool is_dir, bool writable);

// A host file time (seconds since 1970) in DOS packed form.
void dos_stamp(std::int64_t seconds, std::uint16_t& time, std::uint16_t& date);

}  // namespace pc::dos
