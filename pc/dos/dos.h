// DOS on the machine: the interrupt 21h services, drives mapped onto host
// directories, file handles, find first/next, the memory arena below
// 640 KB, the calendar and the critical-error path through interrupt 24h.
// Programs reach all of this through int86(0x21, ...) or the run-time
// (pc/crt); tests and the command interpreter use the functions below.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/names.h"

namespace pc {
struct Machine;
struct Regs;
}  // namespace pc

namespace pc::dos {

// DOS error codes (AX with carry set).
enum Error : std::uint16_t {
    ok = 0,
    invalid_function = 0x01,
    file_not_found = 0x02,
    path_not_found = 0x03,
    too_many_open_files = 0x04,
    access_denied = 0x05,
    invalid_handle = 0x06,
    insufficient_memory = 0x08,
    invalid_block = 0x09,
    invalid_data = 0x0D,
    invalid_drive = 0x0F,
    remove_current_directory = 0x10,
    not_same_device = 0x11,
    no_more_files = 0x12,
    write_fault = 0x1D,
    read_fault = 0x1E,
    disk_full = 0x27,
    file_exists = 0x50,
    invalid_format = 0x0B,
    fail_on_int24 = 0x53,
};

// A host directory as a look-up saw it: which one, and its times.
struct DirStamp {
    bool known = false;
    std::uint64_t device = 0, inode = 0;
    std::int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const DirStamp&) const = default;
};

// A DOS path resolved onto its drive's host directory.
struct Resolved {
    char drive = 0;          // 'A'..'Z'
    std::string dos_path;    // canonical: "C:\DIR\FILE.TXT", the root "C:\"
    std::string host_path;   // the entry, or where a new entry would go
    std::string name;        // the last component in 8.3 form ("" for the root)
    bool exists = false;
    bool is_dir = false;
    std::uint8_t attrib = 0;  // an entry found: its attributes as the look-up saw them
    Device device = Device::none;
    DirStamp parent;         // the directory holding the entry, as the look-up saw it
};

// Resolves a path given by a program (either separator, any case, drive
// letters, "." and ".."). The parent directory must exist; the last
// component need not. Returns 0 or a DOS error (path_not_found).
std::uint16_t resolve(std::string_view path, Resolved& out);

// The first of several names that is a file (not a directory or a device):
// `path` with each of `extensions` appended in turn (".COM", ".EXE",
// ".BAT"), each found as resolve() finds it, the directories on the way
// walked once for all. Returns the index of the extension, with `out`
// resolved to its file; -1 when none is a file.
int first_file(std::string_view path, std::span<const std::string_view> extensions, Resolved& out);

// While one lives, look-ups take each drive root's stat once: a program
// looked for in several directories (the current one, then along PATH) is
// one search of the drive as it stood when the search began, not a look at
// the root for each directory. Nothing may change the drive meanwhile.
struct OneSearch {
    OneSearch();
    ~OneSearch();
    OneSearch(const OneSearch&) = delete;
    OneSearch& operator=(const OneSearch&) = delete;
};

// One entry of a host directory as DOS lists it.
struct DirEntry {
    std::string name;       // 8.3, upper case
    std::string host_path;
    bool is_dir = false;
    std::uint32_t size = 0;
    std::uint8_t attrib = 0;
    std::uint16_t time = 0, date = 0;  // DOS packed form
};
// The visible entries of a resolved directory, sorted by name.
std::vector<DirEntry> list_directory(const std::string& host_dir);

// --- drives ---
// The host directory a drive letter maps to, or "" when none.
std::string drive_root(char letter);
bool drive_valid(char letter);
char current_drive();  // 'A'..'Z'
// The current directory of a drive without drive and leading backslash
// ("WMDEMO\DATA"; "" at the root).
std::string current_directory(char letter);

// --- memory below 640 KB, in paragraphs (also DPMI 0100h-0102h) ---
std::uint16_t mem_alloc(std::uint16_t paragraphs, std::uint16_t& segment, std::uint16_t& largest);
std::uint16_t mem_free(std::uint16_t segment);
std::uint16_t mem_resize(std::uint16_t segment, std::uint16_t paragraphs, std::uint16_t& largest);
std::uint16_t mem_largest();
// Called with the linear range [first, end) of memory given back to the
// arena (a block freed, or the part a resize cut off): what lay there is
// gone, as far as anyone may rely on it.
void watch_releases(std::function<void(std::uint32_t first, std::uint32_t end)> watcher);

// --- program execution (function 4B00h) ---
// What the command interpreter is handed to run: the program's DOS path,
// the command tail's bytes (without its length byte and carriage return)
// and the environment block's strings ("NAME=value", in block order).
struct ExecRequest {
    std::string path;
    std::string tail;
    std::vector<std::string> environment;
    bool inherit_environment = false;  // the caller gave none: the program gets a copy of the machine's
};
// Runs a program file: its exit status (0-255), or -1 when there is no such
// file and -2 when nothing can run it. Set by the command interpreter.
using ExecFn = std::function<int(const ExecRequest&)>;
void set_exec(ExecFn exec);
// Runs a program as function 4B00h does: 0, or the DOS error (file not
// found, invalid format); the program's exit status is kept for 4Dh.
std::uint16_t exec_program(const ExecRequest& request);
// The strings of an environment block in the megabyte (up to the empty one
// that ends it) and a command tail (a length byte, then the bytes).
std::vector<std::string> environment_block_at(std::uint32_t linear);
std::string command_tail_at(std::uint32_t linear);

// --- the calendar: a fixed start (profile dos.date, dos.time) plus machine time ---
struct DateTime {
    int year = 1995, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, hundredths = 0;
    int day_of_week = 0;  // 0 Sunday
};
DateTime local_time();
std::int64_t seconds_since_1970();  // on the machine's calendar
std::uint16_t pack_date(const DateTime& t);
std::uint16_t pack_time(const DateTime& t);

// --- critical errors (interrupt 24h), injected by tests ---
enum class Access { any, read, write };
struct CriticalError {
    char drive = 'A';
    std::string path;       // a DOS path prefix such as "C:\DATA\LEVEL.DAT"; "" any path on the drive
    std::uint8_t code = 2;  // the error code in DI: 2 drive not ready, 0Bh read fault, ...
    Access access = Access::any;
    int times = -1;         // how often it fires; -1 every time
};
void inject_critical_error(const CriticalError& e);
void clear_critical_errors();
// Called by the services before they touch a drive: raises interrupt 24h
// for an injected error and follows the handler's answer (ignore, retry,
// abort, fail). Returns 0 to go on or fail_on_int24.
std::uint16_t critical_check(char drive, const std::string& dos_path, Access access);

// --- host faults, injected by tests ---
// A file operation that meets an injected fault fails as the host would
// have failed it (a full disk, an I/O error): DOS reports it to the program
// as it reports the host's own. A kill stops the run there, as a killed
// process stops: the step does not happen, RunKilled is thrown, and from
// then on no DOS call reaches a host file (the program's clean-ups, run as
// the exception passes, change nothing on the disk) until the faults are
// cleared, as a new run after the kill would find the disk.
enum class HostStep { write, close, commit, rename, remove };
enum class HostFault { no_space, io_error, kill };
struct InjectedFault {
    HostStep step = HostStep::write;
    std::string path;   // a DOS path prefix ("C:\SCORES"); "" any file. A rename matches either name.
    int skip = 0;       // matching calls let through first: 2 strikes the third
    HostFault fault = HostFault::io_error;
    int times = 1;      // how often it strikes once reached; -1 every time
};
void inject_fault(const InjectedFault& f);
// Clears the faults and ends a kill: the disk is as the killed run left it.
void clear_faults();
// The run was stopped by an injected kill at `what` ("write C:\X.TMP").
struct RunKilled {
    std::string what;
};
// Whether an injected kill has stopped the run.
bool run_killed();
// Called by the services at each step that reaches the host: 0 to go on,
// or the host error (ENOSPC, EIO) the step is to fail with; throws
// RunKilled for a kill.
int host_fault(HostStep step, const std::string& dos_path, const std::string& other_path = {});

// --- the console device ---
// Text for the console: reaches pc::console_write (CR LF as a new line)
// and the BIOS teletype when a video BIOS is fitted.
void console_out(std::string_view bytes);
// Keys through the BIOS keyboard (interrupt 16h); without one, no key ever comes.
bool keyboard_fitted();
bool key_waiting();
// Waits for a key; AH scan code, AL character. 0 when no keyboard is fitted.
std::uint16_t key_wait();
// Whether Ctrl+C or Ctrl+Break was pressed since the last look: the key
// (or the BIOS's break flag) is taken, any other key is left waiting.
bool break_pressed();

// --- character devices of resident drivers ---
// A device a resident driver offers under its name (up to eight letters),
// found in every directory as CON is: what a program writes to it is handed
// to `take`; it reads as empty.
void add_char_device(std::string_view name, std::function<void(std::string_view)> take);
// The driver's device a last path component names ("MVPROAS", any case,
// any extension), -1 for none.
int char_device_of(std::string_view name);
void char_device_write(int device, std::string_view bytes);

// The int 21h dispatcher (fitted at boot).
void int21(Regs& r);
// Fits DOS to a booted machine: state, vectors 21h, 24h, 2Fh (and 67h
// when EMS is fitted), the real-mode vector table.
void install_dos(Machine& m);

}  // namespace pc::dos
