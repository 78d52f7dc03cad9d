// DOS file handles over host files, and the services that act on names.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "pc/dos/services.h"
#include "pc/dos/state.h"
#include "pc/log.h"
#include "pc/machine.h"

namespace pc::dos {

State::~State() {
    // DOS closes what a program left open when it ends, putting what was
    // written on the disk; after a kill nothing more reaches it.
    for (auto& h : handles) {
        if (!h.used || h.fd < 0) continue;
        if (h.written && !killed) ::fsync(h.fd);
        ::close(h.fd);
    }
    for (auto& [letter, root] : real_roots)
        if (root.fd >= 0) ::close(root.fd);
}

namespace {

OpenFile* handle_of(std::uint16_t h) {
    auto& hs = state().handles;
    if (h >= hs.size() || !hs[h].used) return nullptr;
    return &hs[h];
}

std::uint16_t take_handle(OpenFile f, std::uint16_t& handle) {
    auto& hs = state().handles;
    for (std::uint16_t i = 0; i < hs.size(); ++i) {
        if (!hs[i].used) {
            f.used = true;
            hs[i] = std::move(f);
            handle = i;
            return ok;
        }
    }
    if (f.fd >= 0) ::close(f.fd);
    return too_many_open_files;
}

std::uint16_t host_error(int e) {
    switch (e) {
    case ENOENT: return file_not_found;
    case ENOTDIR: return path_not_found;
    case EMFILE:
    case ENFILE: return too_many_open_files;
    default: return access_denied;
    }
}

// A step that puts bytes or names on the disk failed: a full disk and an
// I/O error are told apart, as DOS tells them, never taken for success.
std::uint16_t host_write_error(int e) {
    switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return disk_full;
    case EIO: return write_fault;
    default: return host_error(e);
    }
}

// Makes the host put a file's bytes on the disk (a close after writes, the
// commit call).
std::uint16_t sync_file(int fd, HostStep step, const std::string& dos_path) {
    if (int injected = host_fault(step, dos_path)) return host_write_error(injected);
    if (::fsync(fd) != 0 && errno != EINVAL) return host_write_error(errno);
    return ok;
}

// Makes the host put a directory's entries on the disk: a renamed file is
// under its new name after a crash only once its directory is synced.
std::uint16_t sync_directory(const std::string& host_path) {
    std::string dir = host_path.substr(0, host_path.find_last_of('/'));
    if (dir.empty()) dir = "/";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return host_write_error(errno);
    std::uint16_t e = ::fsync(fd) != 0 && errno != EINVAL ? host_write_error(errno) : std::uint16_t(ok);
    ::close(fd);
    return e;
}

std::string host_directory(const std::string& host_path) { return host_path.substr(0, host_path.find_last_of('/')); }

// Closes a handle's host file as DOS's close does: what was written through
// it reaches the disk first, and a failure there is the close's answer.
// The handle is free whatever the answer.
std::uint16_t close_host_file(OpenFile was) {
    if (was.fd < 0) return ok;
    std::uint16_t e = ok;
    try {
        if (was.written && !state().killed) e = sync_file(was.fd, HostStep::close, was.dos_path);
    } catch (const RunKilled&) {
        ::close(was.fd);
        throw;
    }
    if (::close(was.fd) != 0 && was.written && e == ok && !state().killed) e = host_write_error(errno);
    return e;
}

// Whether the look-up's view of an entry still stands: within one call it
// does, unless a critical error's handler ran program code in between,
// which may have changed the entry through DOS.
bool look_up_stands() { return state().critical.empty(); }

// An entry the look-up found is read-only as the look-up saw it: a second
// stat of it would only walk the host path again.
bool read_only(const Resolved& r) {
    if (look_up_stands()) return (r.attrib & 0x01) != 0;
    struct stat st;
    return ::stat(r.host_path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

// The spool file on its drive, opened by the rules every DOS file follows,
// so that a host link of its name cannot carry printed text off the drive.
int open_drive_spool(State& s) {
    Resolved r;
    int fd = -1;
    if (resolve(s.printer_dos, r) == ok && r.device == Device::none && !r.is_dir) {
        int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (r.exists ? 0 : O_EXCL);
        fd = ::open(r.host_path.c_str(), flags, 0644);
    }
    if (fd < 0 && !s.printer_refused) {
        s.printer_refused = true;
        std::fprintf(stderr, "pc: the printer file %s cannot be written on its drive; printed text is discarded\n",
                     s.printer_dos.c_str());
    }
    return fd;
}

// The printer spool: text sent to PRN is appended to a file, C:\PRINTER.OUT
// unless the profile places it on the host.
void spool(std::string_view bytes) {
    State& s = state();
    int fd = -1;
    if (!s.printer_dos.empty()) {
        fd = open_drive_spool(s);
    } else if (!s.printer.empty()) {
        fd = ::open(s.printer.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    if (fd < 0) return;
    ssize_t w = ::write(fd, bytes.data(), bytes.size());
    (void)w;
    ::close(fd);
}

// Cooked console input: a line typed with echo, ended by Enter, handed
// out as it is asked for, CR LF included.
std::uint32_t console_read(std::uint8_t* buf, std::uint32_t n) {
    State& s = state();
    if (s.console_line.empty()) {
        if (!keyboard_fitted()) return 0;
        std::string line;
        for (;;) {
            std::uint16_t k = key_wait();
            char c = static_cast<char>(k & 0xFF);
            if (k == 0) return 0;
            if (c == '\r') break;
            if (c == '\b') {
                if (!line.empty()) {
                    line.pop_back();
                    console_out("\b \b");
                }
                continue;
            }
            if (c == 0 || static_cast<unsigned char>(c) == 0xE0) continue;  // cursor and function keys
            if (line.size() >= 126) continue;
            line += c;
            console_out(std::string_view(&c, 1));
        }
        console_out("\r\n");
        s.console_line = line + "\r\n";
    }
    std::uint32_t take = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(s.console_line.size()));
    std::copy_n(s.console_line.begin(), take, buf);
    s.console_line.erase(0, take);
    return take;
}

// The clock device's record: days since 1980-01-01, minutes, hours,
// hundredths, seconds, as much of it as is asked for.
std::uint32_t clock_read(std::uint8_t* buf, std::uint32_t n) {
    DateTime t = local_time();
    auto days = static_cast<std::uint16_t>(days_from_civil(t.year, t.month, t.day) - days_from_civil(1980, 1, 1));
    const std::uint8_t record[6] = {static_cast<std::uint8_t>(days), static_cast<std::uint8_t>(days >> 8),
                                    static_cast<std::uint8_t>(t.minute), static_cast<std::uint8_t>(t.hour),
                                    static_cast<std::uint8_t>(t.hundredths), static_cast<std::uint8_t>(t.second)};
    std::uint32_t take = std::min<std::uint32_t>(n, sizeof record);
    std::copy_n(record, take, buf);
    return take;
}

}  // namespace

std::uint16_t file_open(std::string_view path, std::uint8_t access, std::uint16_t& handle) {
    access &= 0x07;
    if (access > 2) return 0x0C;  // invalid access code
    Resolved r;
    if (auto e = resolve(path, r)) return e;
    if (r.device != Device::none) {
        OpenFile f;
        f.device = r.device;
        if (r.device == Device::driver) f.driver = char_device_of(r.name);
        f.access = access;
        f.drive = r.drive;
        f.dos_path = r.dos_path;
        return take_handle(std::move(f), handle);
    }
    if (auto e = critical_check(r.drive, r.dos_path, Access::any)) return e;
    if (!r.exists) return file_not_found;
    if (r.is_dir) return access_denied;
    if (access != 0 && read_only(r)) return access_denied;
    int flags = (access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR) | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(r.host_path.c_str(), flags);
    if (fd < 0) return host_error(errno);
    OpenFile f;
    f.fd = fd;
    f.access = access;
    f.drive = r.drive;
    f.dos_path = std::move(r.dos_path);
    f.host_path = std::move(r.host_path);
    return take_handle(std::move(f), handle);
}

std::uint16_t file_create(std::string_view path, std::uint16_t attrib, bool must_be_new, std::uint16_t& handle) {
    if (attrib & 0x18) return access_denied;  // no volume labels or directories through here
    Resolved r;
    if (auto e = resolve(path, r)) return e;
    if (r.device != Device::none) {
        if (must_be_new) return file_exists;
        return file_open(path, 2, handle);
    }
    if (auto e = critical_check(r.drive, r.dos_path, Access::write)) return e;
    if (state().killed) return write_fault;
    if (r.exists && must_be_new) return file_exists;
    if (r.exists && (r.is_dir || read_only(r))) return access_denied;
    int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_CREAT | (r.exists ? O_TRUNC : O_EXCL);
    if (!r.exists) index_before_change(r);
    int fd = ::open(r.host_path.c_str(), flags, 0644);
    if (fd < 0) return host_error(errno);
    if (!r.exists) index_note_added(r.host_path);
    State& s = state();
    s.attributes.erase(r.host_path);
    std::uint8_t extra = static_cast<std::uint8_t>((attrib & 0x06) | 0x20);
    if (extra != 0x20) s.attributes[r.host_path] = extra;
    if (attrib & 0x01) ::fchmod(fd, 0444);
    OpenFile f;
    f.fd = fd;
    f.access = 2;
    f.drive = r.drive;
    f.dos_path = std::move(r.dos_path);
    f.host_path = std::move(r.host_path);
    return take_handle(std::move(f), handle);
}

std::uint16_t file_close(std::uint16_t handle) {
    OpenFile* f = handle_of(handle);
    if (!f) return invalid_handle;
    OpenFile was = std::move(*f);
    *f = OpenFile{};
    return close_host_file(std::move(was));
}

std::uint16_t file_commit(std::uint16_t handle) {
    OpenFile* f = handle_of(handle);
    if (!f) return invalid_handle;
    if (f->fd < 0) return ok;
    if (state().killed) return write_fault;
    if (auto e = sync_file(f->fd, HostStep::commit, f->dos_path)) return e;
    f->written = false;
    return ok;
}

std::uint16_t file_read(std::uint16_t handle, std::uint8_t* buf, std::uint32_t n, std::uint32_t& done) {
    done = 0;
    OpenFile* f = handle_of(handle);
    if (!f) return invalid_handle;
    if (f->access == 1) return access_denied;
    switch (f->device) {
    case Device::con: done = console_read(buf, n); return ok;
    case Device::clock: done = clock_read(buf, n); return ok;
    case Device::nul:
    case Device::prn:
    case Device::aux:
    case Device::driver: return ok;
    case Device::none: break;
    }
    if (auto e = critical_check(f->drive, f->dos_path, Access::read)) return e;
    f = handle_of(handle);  // the handler may have closed files
    if (!f) return invalid_handle;
    while (done < n) {
        ssize_t got = f->host_position ? ::read(f->fd, buf + done, n - done)
                                       : ::pread(f->fd, buf + done, n - done, off_t(f->position));
        if (got < 0) {
            if (errno == EINTR) continue;
            return access_denied;
        }
        if (got == 0) break;
        done += static_cast<std::uint32_t>(got);
        f->position += got;
    }
    // A disk of the profile's speed: the read takes its time, and the
    // machine's interrupts go on meanwhile, as DOS lets them while it waits.
    long rate = state().read_rate;
    if (rate > 0 && done > 0) {
        Clock& clock = machine().clock;
        Time end = clock.now() + Time(done) * ns_per_s / rate;
        bool flags = save_flags();
        sti();
        // From event to event (a halt is the wait for the next one) until
        // the read is done.
        while (clock.now() < end) {
            Time next = clock.next_event();
            if (next < 0 || next >= end) {
                if (clock.mode == ClockMode::realtime) {
                    halt();
                    continue;
                }
                clock.advance_to(end);
                break;
            }
            halt();
        }
        restore_flags(flags);
    }
    return ok;
}

std::uint16_t file_write(std::uint16_t handle, const std::uint8_t* buf, std::uint32_t n, std::uint32_t& done) {
    done = 0;
    OpenFile* f = handle_of(handle);
    if (!f) return invalid_handle;
    if (f->access == 0) return access_denied;
    switch (f->device) {
    case Device::con: console_out(std::string_view(reinterpret_cast<const char*>(buf), n)); done = n; return ok;
    case Device::prn: spool(std::string_view(reinterpret_cast<const char*>(buf), n)); done = n; return ok;
    case Device::driver:
        char_device_write(f->driver, std::string_view(reinterpret_cast<const char*>(buf), n));
        done = n;
        return ok;
    case Device::clock:
        log_unsupported("DOS", "setting the date and time through CLOCK$");
        done = n;
        return ok;
    case Device::nul:
    case Device::aux: done = n; return ok;
    case Device::none: break;
    }
    if (auto e = critical_check(f->drive, f->dos_path, Access::write)) return e;
    f = handle_of(handle);
    if (!f) return invalid_handle;
    if (state().killed) return write_fault;
    // An injected fault takes the place of the host's first answer.
    int injected = host_fault(HostStep::write, f->dos_path);
    f->written = true;
    if (n == 0) {
        off_t pos = f->host_position ? ::lseek(f->fd, 0, SEEK_CUR) : off_t(f->position);
        if (injected) return host_write_error(injected);
        if (pos < 0 || ::ftruncate(f->fd, pos) != 0) return host_write_error(errno);
        return ok;
    }
    while (done < n) {
        ssize_t put = -1;
        if (injected) {
            errno = injected;
            injected = 0;
        } else {
            put = f->host_position ? ::write(f->fd, buf + done, n - done)
                                   : ::pwrite(f->fd, buf + done, n - done, off_t(f->position));
        }
        if (put < 0) {
            if (errno == EINTR) continue;
            // A full disk takes what fits and says so by the count, as DOS
            // does; when nothing fit, the write fails with the full disk.
            bool full = errno == ENOSPC || errno == EFBIG || errno == EDQUOT;
            if (full && done > 0) break;
            return host_write_error(errno);
        }
        done += static_cast<std::uint32_t>(put);
        f->position += put;
    }
    return ok;
}

std::uint16_t file_seek(std::uint16_t handle, std::int32_t offset, int whence, std::uint32_t& position) {
    OpenFile* f = handle_of(handle);
    if (!f) return invalid_handle;
    if (whence < 0 || whence > 2) return invalid_function;
    if (f->fd < 0) {
        position = 0;
        return ok;
    }
    off_t base = 0;
    if (whence == 1) base = f->host_position ? ::lseek(f->fd, 0, SEEK_CUR) : off_t(f->position);
    // The end is the host's: a file grown or cut behind DOS's back is seen.
    if (whence == 2) base = ::lseek(f->fd, 0, SEEK_END);
    off_t target = base + offset;
    if (target < 0 || target > 0xFFFFFFFFLL) return invalid_function;
    if (f->host_position) {
        off_t got = ::lseek(f->fd, target, SEEK_SET);
        if (got < 0) return invalid_function;
        target = got;
    }
    f->position = target;
    position = static_cast<std::uint32_t>(target);
    return ok;
}

std::uint16_t handle_info(std::uint16_t handle, std::uint16_t& info) {
    OpenFile* f = handle_of(handle);
    if (!f) return invalid_handle;
    switch (f->device) {
    case Device::con: info = handle == 0 ? 0x80D1 : 0x80D2; break;  // device, console in or out
    case Device::nul: info = 0x8084; break;
    case Device::clock: info = 0x8088; break;
    case Device::prn:
    case Device::aux:
    case Device::driver: info = 0x8080; break;
    case Device::none: info = static_cast<std::uint16_t>((f->drive - 'A') & 0x3F); break;
    }
    return ok;
}

std::uint16_t handle_stamp(std::uint16_t handle, bool set, std::uint16_t& time, std::uint16_t& date) {
    OpenFile* f = handle_of(handle);
    if (!f) return invalid_handle;
    if (f->fd < 0) {
        time = date = 0;
        return ok;
    }
    if (set) {
        int y = 1980 + (date >> 9), mo = (date >> 5) & 15, d = date & 31;
        int h = time >> 11, mi = (time >> 5) & 63, sec = (time & 31) * 2;
        std::int64_t secs = days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + sec;
        struct timespec ts[2];
        ts[0].tv_sec = ts[1].tv_sec = static_cast<time_t>(secs);
        ts[0].tv_nsec = ts[1].tv_nsec = 0;
        ::futimens(f->fd, ts);
        return ok;
    }
    struct stat st;
    if (::fstat(f->fd, &st) != 0) return access_denied;
    dos_stamp(st.st_mtime, time, date);
    return ok;
}

namespace {

// A copy of an open file for another handle: the two share the host's
// offset from now on.
bool share_host_file(OpenFile& f, OpenFile& copy) {
    if (f.fd < 0) return true;
    copy.fd = ::fcntl(f.fd, F_DUPFD_CLOEXEC, 0);
    if (copy.fd < 0) return false;
    if (!f.host_position) ::lseek(f.fd, off_t(f.position), SEEK_SET);
    f.host_position = copy.host_position = true;
    return true;
}

}  // namespace

std::uint16_t handle_duplicate(std::uint16_t handle, std::uint16_t& copy) {
    OpenFile* f = handle_of(handle);
    if (!f) return invalid_handle;
    OpenFile c = *f;
    if (!share_host_file(*f, c)) return too_many_open_files;
    return take_handle(std::move(c), copy);
}

std::uint16_t handle_force(std::uint16_t handle, std::uint16_t target) {
    OpenFile* f = handle_of(handle);
    auto& hs = state().handles;
    if (!f || target >= hs.size()) return invalid_handle;
    if (handle == target) return ok;
    OpenFile c = *f;
    if (!share_host_file(*f, c)) return too_many_open_files;
    std::uint16_t closed = hs[target].used ? close_host_file(std::move(hs[target])) : std::uint16_t(ok);
    hs[target] = std::move(c);
    return closed;
}

std::uint16_t file_delete(std::string_view path) {
    Resolved r;
    if (auto e = resolve(path, r)) return e;
    if (has_wildcards(r.name)) return file_not_found;
    if (r.device != Device::none) return access_denied;
    if (auto e = critical_check(r.drive, r.dos_path, Access::write)) return e;
    if (!r.exists) return file_not_found;
    if (r.is_dir || read_only(r)) return access_denied;
    if (state().killed) return write_fault;
    if (int injected = host_fault(HostStep::remove, r.dos_path)) return host_write_error(injected);
    index_before_change(r);
    if (::unlink(r.host_path.c_str()) != 0) return host_error(errno);
    index_note_removed(r.host_path);
    state().attributes.erase(r.host_path);
    return ok;
}

std::uint16_t file_rename(std::string_view from, std::string_view to) {
    Resolved a, b;
    if (auto e = resolve(from, a)) return e;
    if (auto e = resolve(to, b)) return e;
    if (a.device != Device::none || b.device != Device::none) return access_denied;
    if (a.drive != b.drive) return not_same_device;
    if (auto e = critical_check(a.drive, a.dos_path, Access::write)) return e;
    if (!a.exists) return file_not_found;
    if (b.exists) return access_denied;
    if (a.is_dir) {
        // Directories are renamed in place only.
        auto parent = [](const std::string& p) { return p.substr(0, p.rfind('\\')); };
        if (parent(a.dos_path) != parent(b.dos_path)) return access_denied;
    }
    if (state().killed) return write_fault;
    if (int injected = host_fault(HostStep::rename, a.dos_path, b.dos_path)) return host_write_error(injected);
    index_before_change(a);
    index_before_change(b);
    if (::rename(a.host_path.c_str(), b.host_path.c_str()) != 0) return host_write_error(errno);
    index_note_removed(a.host_path);
    index_note_added(b.host_path);
    State& s = state();
    auto it = s.attributes.find(a.host_path);
    if (it != s.attributes.end()) {
        s.attributes[b.host_path] = it->second;
        s.attributes.erase(a.host_path);
    }
    // The new name is on the disk only with its directory (and the old one
    // gone only with its own): a failure here leaves the rename done but
    // not kept through a crash, and is reported.
    std::uint16_t e = sync_directory(b.host_path);
    if (e == ok && host_directory(a.host_path) != host_directory(b.host_path)) e = sync_directory(a.host_path);
    return e;
}

std::uint16_t get_attributes(std::string_view path, std::uint16_t& attrib) {
    Resolved r;
    if (auto e = resolve(path, r)) return e;
    if (r.device != Device::none) return file_not_found;
    if (auto e = critical_check(r.drive, r.dos_path, Access::any)) return e;
    if (!r.exists) return file_not_found;
    if (r.name.empty()) return file_not_found;  // the root has no entry
    if (look_up_stands()) {
        attrib = r.attrib;
        return ok;
    }
    struct stat st;
    bool writable = ::stat(r.host_path.c_str(), &st) != 0 || (st.st_mode & S_IWUSR);
    attrib = entry_attributes(r.host_path, r.is_dir, writable);
    return ok;
}

std::uint16_t set_attributes(std::string_view path, std::uint16_t attrib) {
    Resolved r;
    if (auto e = resolve(path, r)) return e;
    if (r.device != Device::none) return file_not_found;
    if (auto e = critical_check(r.drive, r.dos_path, Access::write)) return e;
    if (!r.exists || r.name.empty()) return file_not_found;
    if ((attrib & 0x08) || ((attrib & 0x10) && !r.is_dir)) return access_denied;
    struct stat st;
    if (::stat(r.host_path.c_str(), &st) != 0) return file_not_found;
    mode_t mode = st.st_mode & 07777;
    mode = (attrib & 0x01) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    if (::chmod(r.host_path.c_str(), mode) != 0) return access_denied;
    std::uint8_t extra = static_cast<std::uint8_t>(attrib & 0x26);
    State& s = state();
    if (extra == (r.is_dir ? 0 : 0x20)) s.attributes.erase(r.host_path);
    else s.attributes[r.host_path] = extra;
    return ok;
}

std::uint16_t make_directory(std::string_view path) {
    Resolved r;
    if (auto e = resolve(path, r)) return e;
    if (r.name.empty() || r.device != Device::none) return access_denied;
    if (auto e = critical_check(r.drive, r.dos_path, Access::write)) return e;
    if (r.exists) return access_denied;
    index_before_change(r);
    if (::mkdir(r.host_path.c_str(), 0755) != 0) return errno == ENOENT ? path_not_found : access_denied;
    index_note_added(r.host_path);
    return ok;
}

std::uint16_t remove_directory(std::string_view path) {
    Resolved r;
    if (auto e = resolve(path, r)) return e;
    if (r.name.empty() || r.device != Device::none) return access_denied;
    if (auto e = critical_check(r.drive, r.dos_path, Access::write)) return e;
    if (!r.exists || !r.is_dir) return path_not_found;
    std::string cwd = std::string(1, r.drive) + ":\\" + current_directory(r.drive);
    if (cwd == r.dos_path) return remove_current_directory;
    index_before_change(r);
    if (::rmdir(r.host_path.c_str()) != 0) return access_denied;
    index_note_removed(r.host_path);
    state().attributes.erase(r.host_path);
    return ok;
}

std::uint16_t change_directory(std::string_view path) {
    Resolved r;
    if (auto e = resolve(path, r)) return e;
    if (auto e = critical_check(r.drive, r.dos_path, Access::any)) return e;
    if (!r.exists || !r.is_dir) return path_not_found;
    state().cwd[r.drive] = r.dos_path.substr(3);
    return ok;
}

std::uint8_t select_drive(std::uint8_t drive) {
    State& s = state();
    char letter = static_cast<char>('A' + drive);
    if (drive < 26 && drive_valid(letter)) s.drive = letter;
    char last = 'E';  // LASTDRIVE: at least E, else the last mapped letter
    for (auto& [l, root] : s.roots) last = std::max(last, l);
    return static_cast<std::uint8_t>(last - 'A' + 1);
}

std::uint16_t disk_free(std::uint8_t drive, DiskFree& out) {
    char letter = drive == 0 ? current_drive() : static_cast<char>('A' + drive - 1);
    if (drive > 26 || !drive_valid(letter)) return invalid_drive;
    if (auto e = critical_check(letter, std::string(1, letter) + ":\\", Access::any)) return e;
    std::uint64_t total = 0, avail = 0;
    struct statvfs vs;
    if (::statvfs(drive_root(letter).c_str(), &vs) == 0) {
        total = std::uint64_t(vs.f_blocks) * vs.f_frsize;
        avail = std::uint64_t(vs.f_bavail) * vs.f_frsize;
    }
    long fixed = state().disk_free;
    if (fixed >= 0) {
        avail = static_cast<std::uint64_t>(fixed);
        total = std::max(total, avail);
    }
    // 32 KB clusters of 512-byte sectors, at most 65535 of them: what DOS
    // shows of a 2 GB disk.
    constexpr std::uint64_t cluster = 64 * 512;
    out.sectors_per_cluster = 64;
    out.bytes_per_sector = 512;
    out.total_clusters = static_cast<std::uint16_t>(std::min<std::uint64_t>(total / cluster, 0xFFFF));
    out.free_clusters = static_cast<std::uint16_t>(std::min<std::uint64_t>(avail / cluster, out.total_clusters));
    return ok;
}

}  // namespace pc::dos
