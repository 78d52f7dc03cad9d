// Interrupt 21h: the DOS services as the programs call them, and DOS's
// start on a booted machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "pc/dos/services.h"
#include "pc/dos/state.h"
#include "pc/log.h"
#include "pc/machine.h"

namespace pc::dos {

// Answers the DOS calls a program makes through interrupt 21h and sets DOS up when the machine
// boots. install_dos must run first: it creates the State that everything here reaches through
// state(), fills in drives, handles, clock, memory arena and vectors, and hooks int21 to its
// interrupt. From then on int21 decodes the registers by function number, hands the work to file,
// memory, console or clock routines, and puts the outcome back into the registers. Running a child
// program goes through a callback given to set_exec, whose exit status is kept for a later call to
// fetch.
void default_critical_handler(Regs& r);  // critical.cpp

namespace {

// An ASCIIZ operand, at most a DOS path's length and a little.
std::string asciiz(const std::uint8_t* p) {
    // A null operand gives an empty string. The cap of 260 characters ends the copy when the
    // program's string has no terminating zero.
    std::string s;
    if (!p) return s;
    for (size_t i = 0; i < 260 && p[i]; ++i) s += static_cast<char>(p[i]);
    return s;
}

// Real-mode callers pass a 16-bit count in CX, and the upper half of ECX may hold leftovers;
// protected-mode callers use all 32 bits.
std::uint32_t count_of(const Regs& r) { return r.real_mode ? r.c.x() : r.c.e; }

// AX is written on failure alone, so a handler puts its own return value there after this call,
// and one that has none leaves AX as the caller had it.
void result(Regs& r, std::uint16_t error) {
    r.cf = error != ok;
    if (error) r.a.x(error);
}

// Direct console input (06h with DL = FFh, 07h, 08h): an extended key
// comes as 0, then its scan code on the next call.
bool direct_input(Regs& r, bool wait) {
    // pending_scan is -1 when no half of a key is held back. F1 arrives as 3B00h: the low byte is
    // 0, so AL becomes 0 and 3Bh is kept; the next call returns 3Bh without touching the keyboard.
    // A low byte of E0h, used for the grey keys, is treated the same way.
    State& s = state();
    if (s.pending_scan >= 0) {
        r.a.l(static_cast<std::uint8_t>(s.pending_scan));
        s.pending_scan = -1;
        return true;
    }
    // The held scan code is served before this test, so a caller that polls gets the second half
    // even when the keyboard has nothing new.
    if (!wait && !key_waiting()) {
        r.a.l(0);
        return false;
    }
    std::uint16_t k = key_wait();
    std::uint8_t c = static_cast<std::uint8_t>(k);
    if (c == 0 || c == 0xE0) {
        s.pending_scan = k >> 8;
        c = 0;
    }
    r.a.l(c);
    return true;
}

// Stores the gap between the wanted calendar time and now() rather than the time itself, so the
// date and time go on advancing with the machine's clock after being set. A hundredth is 10 ms,
// hence the factor of 10.
void set_calendar(const DateTime& t) {
    std::int64_t days = days_from_civil(t.year, t.month, t.day);
    std::int64_t ns = (days * 86400 + t.hour * 3600 + t.minute * 60 + t.second) * ns_per_s +
                      std::int64_t(t.hundredths) * 10 * ns_per_ms;
    state().calendar_base_ns = ns - now();
}

// The table allows February 29 days and the last line takes the 29th back in common years:
// 2001-02-29 passes the table but fails the leap test, while 2000-02-29 passes both. The month is
// checked before it indexes the table, so that order must stay.
bool valid_date(int y, int m, int d) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1980 || y > 2099 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return !(m == 2 && d == 29 && !leap);
}

// Each vector takes four bytes, offset word first and segment word after it: vector 21h lies at
// 84h.
std::uint32_t ivt(std::uint8_t n) { return std::uint32_t(n) * 4; }

}  // namespace

// AL is saved up front because handlers overwrite AX while they still need the subfunction. File
// and memory functions report through result() and the carry flag; several older ones signal
// failure in AL or AX instead and leave carry alone, as their callers expect.
void int21(Regs& r) {
    State& s = state();
    std::uint8_t al = r.a.l();
    switch (r.a.h()) {
    case 0x01: {  // keyboard input with echo
        direct_input(r, true);
        char c = static_cast<char>(r.a.l());
        // The 0 that announces an extended key is not a character and is not echoed.
        if (c) console_out(std::string_view(&c, 1));
        break;
    }
    case 0x02: {
        char c = static_cast<char>(r.d.l());
        console_out(std::string_view(&c, 1));
        r.a.l(static_cast<std::uint8_t>(c));
        break;
    }
    case 0x06:
        if (r.d.l() != 0xFF) {
            char c = static_cast<char>(r.d.l());
            console_out(std::string_view(&c, 1));
            r.a.l(static_cast<std::uint8_t>(c));
        } else {
            // ZF set tells the caller that no key was there, which AL = 0 alone could not, since
            // an extended key also starts with 0.
            r.zf = !direct_input(r, false);
        }
        break;
    case 0x07:
    case 0x08: direct_input(r, true); break;
    case 0x09: {
        const std::uint8_t* p = ds_dx(r);
        std::string text;
        // The text ends at a dollar sign, not at a zero byte. The limit of 65536 ends the scan if
        // none is found, and a null address prints nothing.
        for (size_t i = 0; p && i < 65536 && p[i] != '$'; ++i) text += static_cast<char>(p[i]);
        console_out(text);
        r.a.l('$');
        break;
    }
    // A held scan code counts as input ready, so a program that polls before reading still
    // collects the second half of an extended key.
    case 0x0B: r.a.l((s.pending_scan >= 0 || key_waiting()) ? 0xFF : 0x00); break;
    case 0x0E: r.a.l(select_drive(r.d.l())); break;
    case 0x19: r.a.l(static_cast<std::uint8_t>(s.drive - 'A')); break;
    case 0x1A:
        // The transfer area is kept in two forms: the host pointer that the find functions are
        // given, and the segment:offset pair that 2Fh returns to real-mode callers. Both must
        // change together. Protected-mode callers have no such pair, so it becomes 0:0.
        s.dta = ds_dx(r);
        s.dta_segment = r.real_mode ? r.ds : 0;
        s.dta_offset = r.real_mode ? r.d.x() : 0;
        break;
    case 0x25:
        // The real-mode table; the extender answers protected-mode callers
        // before DOS sees them.
        mem_write16(ivt(al), r.d.x());
        mem_write16(ivt(al) + 2, r.ds);
        break;
    case 0x2A: {
        DateTime t = local_time();
        r.c.x(static_cast<std::uint16_t>(t.year));
        r.d.h(static_cast<std::uint8_t>(t.month));
        r.d.l(static_cast<std::uint8_t>(t.day));
        r.a.l(static_cast<std::uint8_t>(t.day_of_week));
        break;
    }
    case 0x2B: {
        // Starting from the present time keeps the hour, minute and second when the date alone is
        // changed; 2Dh keeps the date in the same way.
        DateTime t = local_time();
        if (!valid_date(r.c.x(), r.d.h(), r.d.l())) {
            r.a.l(0xFF);
            break;
        }
        t.year = r.c.x(), t.month = r.d.h(), t.day = r.d.l();
        set_calendar(t);
        r.a.l(0);
        break;
    }
    case 0x2C: {
        DateTime t = local_time();
        r.c.h(static_cast<std::uint8_t>(t.hour));
        r.c.l(static_cast<std::uint8_t>(t.minute));
        r.d.h(static_cast<std::uint8_t>(t.second));
        r.d.l(static_cast<std::uint8_t>(t.hundredths));
        break;
    }
    case 0x2D: {
        DateTime t = local_time();
        if (r.c.h() > 23 || r.c.l() > 59 || r.d.h() > 59 || r.d.l() > 99) {
            r.a.l(0xFF);
            break;
        }
        t.hour = r.c.h(), t.minute = r.c.l(), t.second = r.d.h(), t.hundredths = r.d.l();
        set_calendar(t);
        r.a.l(0);
        break;
    }
    case 0x2F:
        // A protected-mode caller gets the flat address back in es_edi.
        r.es = s.dta_segment;
        r.b.x(s.dta_offset);
        r.es_edi = s.dta;
        break;
    case 0x30:
        r.a.l(s.version_major);
        r.a.h(s.version_minor);
        r.b.x(0xFF00);  // OEM number FFh
        r.c.x(0);
        break;
    case 0x33:
        if (al == 0x00) r.d.l(0);           // Ctrl-Break checking off
        else if (al == 0x05) r.d.l(3);      // booted from C:
        break;
    case 0x34:
        r.es = dos_segment;
        r.b.x(indos_offset);
        break;
    case 0x35:
        r.b.x(mem_read16(ivt(al)));
        r.es = mem_read16(ivt(al) + 2);
        break;
    case 0x36: {
        DiskFree f;
        // This function reports a bad drive by AX = FFFFh, not by the carry flag.
        if (disk_free(r.d.l(), f) != ok) {
            r.a.x(0xFFFF);
            break;
        }
        r.a.x(f.sectors_per_cluster);
        r.b.x(f.free_clusters);
        r.c.x(f.bytes_per_sector);
        r.d.x(f.total_clusters);
        break;
    }
    case 0x39: result(r, make_directory(asciiz(ds_dx(r)))); break;
    case 0x3A: result(r, remove_directory(asciiz(ds_dx(r)))); break;
    case 0x3B: result(r, change_directory(asciiz(ds_dx(r)))); break;
    case 0x3C:
    case 0x5B: {
        std::uint16_t h = 0;
        // 5Bh differs from 3Ch just in the flag passed here: in DOS it refuses a file that already
        // exists, where 3Ch truncates it.
        std::uint16_t e = file_create(asciiz(ds_dx(r)), r.c.x(), r.a.h() == 0x5B, h);
        result(r, e);
        // Writes all of EAX, so a 32-bit caller finds no stale upper half beside the handle.
        if (!e) r.a.e = h;
        break;
    }
    case 0x3D: {
        std::uint16_t h = 0;
        std::uint16_t e = file_open(asciiz(ds_dx(r)), al, h);
        result(r, e);
        if (!e) r.a.e = h;
        break;
    }
    case 0x3E: result(r, file_close(r.b.x())); break;
    case 0x3F: {
        std::uint32_t done = 0;
        std::uint8_t* buf = ds_dx(r);
        std::uint32_t n = count_of(r);
        std::uint16_t e = (buf || n == 0) ? file_read(r.b.x(), buf, n, done) : std::uint16_t(access_denied);
        result(r, e);
        if (!e) r.a.e = done;
        break;
    }
    case 0x40: {
        std::uint32_t done = 0;
        const std::uint8_t* buf = ds_dx(r);
        std::uint32_t n = count_of(r);
        // A null buffer is accepted for a count of 0, because DOS gives an empty write a meaning
        // of its own: it sets the file's length to the current position.
        std::uint16_t e = (buf || n == 0) ? file_write(r.b.x(), buf, n, done) : std::uint16_t(access_denied);
        result(r, e);
        if (!e) r.a.e = done;
        break;
    }
    case 0x41: result(r, file_delete(asciiz(ds_dx(r)))); break;
    case 0x42: {
        std::uint32_t pos = 0;
        // CX:DX is one signed 32-bit distance, so a program can seek backwards: CX = FFFFh with DX
        // = FFF6h is -10.
        auto off = static_cast<std::int32_t>((std::uint32_t(r.c.x()) << 16) | r.d.x());
        std::uint16_t e = file_seek(r.b.x(), off, al, pos);
        result(r, e);
        if (!e) {
            r.a.e = pos;
            // Real-mode callers read the new position from DX:AX, 32-bit ones from EAX. Position
            // 12345h gives AX = 2345h and DX = 1.
            r.d.x(static_cast<std::uint16_t>(pos >> 16));
        }
        break;
    }
    case 0x43: {
        std::string path = asciiz(ds_dx(r));
        if (al == 0) {
            std::uint16_t attrib = 0;
            std::uint16_t e = get_attributes(path, attrib);
            result(r, e);
            if (!e) r.c.x(attrib);
        } else if (al == 1) {
            result(r, set_attributes(path, r.c.x()));
        } else {
            result(r, invalid_function);
        }
        break;
    }
    case 0x44: {
        std::uint16_t info = 0;
        // The handle is looked up before the subfunction is considered, so a bad handle is
        // reported as such even with an unsupported AL.
        std::uint16_t e = handle_info(r.b.x(), info);
        if (e) {
            result(r, e);
        } else if (al == 0x00) {
            r.d.x(info);
            r.cf = false;
        } else if (al == 0x01) {
            // Setting device information is accepted without effect.
            r.cf = false;
        } else if (al == 0x06 || al == 0x07) {
            // FFh means ready, for input and output status alike.
            r.a.l(0xFF);
            r.cf = false;
        } else {
            result(r, invalid_function);
        }
        break;
    }
    case 0x45: {
        std::uint16_t h = 0;
        std::uint16_t e = handle_duplicate(r.b.x(), h);
        result(r, e);
        if (!e) r.a.e = h;
        break;
    }
    case 0x46: result(r, handle_force(r.b.x(), r.c.x())); break;
    case 0x47: {
        char letter = r.d.l() == 0 ? s.drive : static_cast<char>('A' + r.d.l() - 1);
        // DL counts from 1 for A:, with 0 for the current drive. The bound of 26 rejects values
        // that would run past Z.
        if (r.d.l() > 26 || !drive_valid(letter)) {
            result(r, invalid_drive);
            break;
        }
        std::uint8_t* out = ds_si(r);
        std::string cwd = current_directory(letter);
        if (out) {
            // The caller's buffer is 64 bytes by DOS convention: 63 characters at most, then the
            // zero.
            size_t n = std::min<size_t>(cwd.size(), 63);
            std::memcpy(out, cwd.data(), n);
            out[n] = 0;
        }
        result(r, ok);
        // Must follow result(), which leaves AX alone on success.
        r.a.x(0x0100);
        break;
    }
    case 0x48: {
        std::uint16_t seg = 0, largest = 0;
        // On failure BX tells the largest free block. Programs use this to measure memory: a
        // request for FFFFh paragraphs exceeds anything an arena below 640 KB can hold, so it
        // fails and returns the size to ask for next.
        std::uint16_t e = mem_alloc(r.b.x(), seg, largest);
        result(r, e);
        if (e) r.b.x(largest);
        else r.a.x(seg);
        break;
    }
    case 0x49: result(r, mem_free(r.es)); break;
    case 0x4A: {
        std::uint16_t largest = 0;
        // largest stays 0 when the segment is no allocated block, so BX is 0 then; when there is
        // too little room, it is the size the block could grow to.
        std::uint16_t e = mem_resize(r.es, r.b.x(), largest);
        result(r, e);
        if (e) r.b.x(largest);
        break;
    }
    case 0x4B: {
        if (al != 0x00) {
            log_unsupported("DOS", "function 4B" + hex_code(al) + " (int 21h load without execution)");
            result(r, invalid_function);
            break;
        }
        // ES:BX: the environment's segment (0: a copy of the caller's),
        // then the command tail's far address.
        const std::uint8_t* block = r.real_mode ? linear(seg_off(r.es, r.b.x())) : nullptr;
        // Protected-mode callers end here too, since the parameter block is read for real-mode
        // ones alone.
        if (!block) {
            result(r, invalid_data);
            break;
        }
        ExecRequest q;
        q.path = asciiz(ds_dx(r));
        // The fields are little-endian words, put together byte by byte because the block may lie
        // at an odd address.
        std::uint16_t env = static_cast<std::uint16_t>(block[0] | block[1] << 8);
        std::uint16_t tail_off = static_cast<std::uint16_t>(block[2] | block[3] << 8);
        std::uint16_t tail_seg = static_cast<std::uint16_t>(block[4] | block[5] << 8);
        q.inherit_environment = env == 0;
        if (env) q.environment = environment_block_at(std::uint32_t(env) * 16);
        q.tail = command_tail_at(seg_off(tail_seg, tail_off));
        // The child has run to its end when this returns, and its exit status then waits for 4Dh.
        result(r, exec_program(q));
        break;
    }
    // Leaves int21 by exception with the exit code, so nothing is written back to the registers.
    case 0x4C: throw ProgramExit{al};
    case 0x4D:
        r.a.l(s.child_status);
        r.a.h(0);  // ended normally
        break;
    case 0x4E: result(r, find_first(asciiz(ds_dx(r)), r.c.x(), s.dta)); break;
    // Takes no path: the search goes on from the transfer area, so the program must leave in
    // place, or set again with 1Ah, the area that 4Eh filled.
    case 0x4F: result(r, find_next(s.dta)); break;
    case 0x56: result(r, file_rename(asciiz(ds_dx(r)), asciiz(es_di(r)))); break;
    case 0x57: {
        std::uint16_t time = r.c.x(), date = r.d.x();
        // AL = 0 reads the stamp and AL = 1 sets it. Time and date are passed in both cases, but
        // copied back to CX and DX after a read alone.
        std::uint16_t e = al <= 1 ? handle_stamp(r.b.x(), al == 1, time, date) : std::uint16_t(invalid_function);
        result(r, e);
        if (!e && al == 0) {
            r.c.x(time);
            r.d.x(date);
        }
        break;
    }
    case 0x68: result(r, file_commit(r.b.x())); break;
    default:
        // An unknown function is logged and fails with carry set and AL = 0, and the program
        // carries on.
        log_unsupported("DOS", "function " + hex_code(r.a.h()) + " (int 21h)");
        r.a.l(0);
        r.cf = true;
        break;
    }
}

void set_exec(ExecFn exec) { state().exec = std::move(exec); }

std::uint16_t exec_program(const ExecRequest& request) {
    State& s = state();
    // The callback returns an exit status, -1 for a program not found, or another negative value
    // for one that cannot be run. With no callback set the result is -2, so the call fails as an
    // invalid format. The status is cut to a byte: 256 is stored as 0.
    int status = s.exec ? s.exec(request) : -2;
    if (status == -1) return file_not_found;
    if (status < 0) return invalid_format;
    s.child_status = static_cast<std::uint8_t>(status);
    return ok;
}

std::vector<std::string> environment_block_at(std::uint32_t linear_address) {
    // At most 32 KB, as DOS allows; a block that runs off the megabyte ends there.
    std::vector<std::string> out;
    // Strings end in a zero and an empty one ends the block: "A=1", 0, "B=2", 0, 0 gives two
    // entries. A string still open when the limit is reached is dropped.
    std::string cur;
    const std::uint32_t end = std::min<std::uint32_t>(linear_address + 0x8000, ram_size);
    for (std::uint32_t a = linear_address; a < end; ++a) {
        std::uint8_t c = mem_read8(a);
        if (c) {
            cur += static_cast<char>(c);
            continue;
        }
        if (cur.empty()) break;
        out.push_back(std::move(cur));
        cur.clear();
    }
    return out;
}

// The first byte is the length, and the characters are taken by that count, not up to a
// terminator. It is held to 127, what fits in the 128-byte tail area of a PSP, and reading also
// stops at the end of RAM.
std::string command_tail_at(std::uint32_t linear_address) {
    if (linear_address >= ram_size) return {};
    std::uint32_t n = std::min<std::uint32_t>(mem_read8(linear_address), 127);
    std::string t;
    for (std::uint32_t i = 1; i <= n && linear_address + i < ram_size; ++i) t += static_cast<char>(mem_read8(linear_address + i));
    return t;
}

namespace {

std::int64_t calendar_start(const Profile& p) {
    std::string date = p.get("dos.date", "1995-06-01");
    std::string time = p.get("dos.time", "12:00:00");
    // With "host" the date and time both come from the host's local clock, and dos.time is
    // ignored. The tm fields count years from 1900 and months from 0, hence the additions.
    if (date == "host") {
        std::time_t t = std::time(nullptr);
        std::tm lt{};
        localtime_r(&t, &lt);
        return (days_from_civil(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) * 86400 + lt.tm_hour * 3600 +
                lt.tm_min * 60 + lt.tm_sec) *
               ns_per_s;
    }
    int y = 1995, mo = 6, d = 1, h = 12, mi = 0, sec = 0;
    char extra = 0;
    // The trailing %c catches leftover text: "1995-06-01x" converts four fields, not three, and is
    // refused.
    if (std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &extra) != 3 || y < 1980 || y > 2099 ||
        !valid_date(y, mo, d))
        throw ProfileError("profile key dos.date: \"" + date + "\" is not a date YYYY-MM-DD from 1980-01-01 to 2099-12-31");
    sec = 0;
    // Seconds may be left out: "12:30" converts two fields and keeps sec at 0.
    int fields = std::sscanf(time.c_str(), "%2d:%2d:%2d%c", &h, &mi, &sec, &extra);
    if (fields < 2 || fields > 3 || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59)
        throw ProfileError("profile key dos.time: \"" + time + "\" is not a time HH:MM:SS from 00:00:00 to 23:59:59");
    return (days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + sec) * ns_per_s;
}

}  // namespace

void install_dos(Machine& m) {
    State& s = add_device<State>();
    const Profile& p = m.profile;
    for (auto& [letter, dir] : p.drives)
        if (!dir.empty()) s.roots[upper(letter)] = dir;
    s.drive = 'C';
    // Falls back to a mounted drive when there is no C:. A dos.start_drive that names a mounted
    // drive overrides this choice; another value is ignored.
    if (!s.roots.count('C') && !s.roots.empty()) s.drive = s.roots.begin()->first;
    // The prompt the program is typed at ("A:" then "installer").
    std::string start_drive = p.get("dos.start_drive");
    if (start_drive.size() == 1 && s.roots.count(upper(start_drive[0]))) s.drive = upper(start_drive[0]);

    // The lower limit of 5 guarantees room for the standard handles filled in below. They take 0
    // to 4, so a program's first own file gets handle 5.
    long files = p.get_int_in("dos.files", 40, 5, 255);
    s.handles.resize(static_cast<size_t>(files));
    const Device std_devices[] = {Device::con, Device::con, Device::con, Device::aux, Device::prn};
    for (int i = 0; i < 5; ++i) {
        s.handles[i].used = true;
        s.handles[i].device = std_devices[i];
        s.handles[i].access = 2;
    }

    Profile::Version version = p.get_version_in("dos.version", {6, 22}, 2, 20);
    s.version_major = static_cast<std::uint8_t>(version.major);
    s.version_minor = static_cast<std::uint8_t>(version.minor);
    // Read once: every read and every free-space call would otherwise look
    // them up, and a value out of range would stop the run in its middle.
    s.read_rate = p.get_int_in("dos.read_rate", 0, 0, 1000000000);
    s.disk_free = p.get_int_in("dos.disk_free", -1, -1, 0x7FFFFFFF);
    s.calendar_base_ns = calendar_start(p);
    // Tests whether the key is present, not whether it has a value, so an empty dos.printer also
    // replaces the default output file on C:.
    if (p.settings.count("dos.printer")) {
        s.printer = p.get("dos.printer");
    } else if (s.roots.count('C')) {
        s.printer_dos = "C:\\PRINTER.OUT";
    }

    // The arena below 640 KB, one free block to begin with.
    auto start = static_cast<std::uint32_t>(p.get_int_in("dos.memory_start", 0x600, 0x600, 0x9FFF0));
    // The 32 bytes above the start leave room for the header paragraph even after the start is
    // rounded up to a paragraph. With the defaults the header is at 60h and the size is A000h -
    // 60h - 1 = 9F9Fh paragraphs, usable from segment 61h.
    auto end = static_cast<std::uint32_t>(p.get_int_in("dos.memory_end", 0xA0000, long(start) + 32, 0xA0000));
    MemBlock all;
    all.header = static_cast<std::uint16_t>((start + 15) >> 4);
    all.size = static_cast<std::uint16_t>((end >> 4) - all.header - 1);
    s.arena.push_back(all);

    // The disk transfer area starts in the DOS area, as PSP:0080h would.
    s.dta_segment = dos_segment;
    s.dta_offset = 0x80;
    // Must name the same byte as the segment and offset just set.
    s.dta = m.ram.data() + std::uint32_t(dos_segment) * 16 + 0x80;

    // Every real-mode vector points at an IRET in the BIOS unless someone
    // set it; interrupt 67h stays 0 unless an EMS driver is fitted.
    m.ram[0xFFF53] = 0xCF;
    for (int n = 0; n < 256; ++n) {
        if (n == 0x67) continue;
        std::uint32_t a = std::uint32_t(n) * 4;
        // A vector that already has a value is kept, so DOS has to be installed after whatever
        // sets its own vectors.
        if (m.ram[a] | m.ram[a + 1] | m.ram[a + 2] | m.ram[a + 3]) continue;
        // Little-endian F000:FF53, which is linear FFF53h, where the IRET opcode CFh was just
        // stored.
        m.ram[a] = 0x53, m.ram[a + 1] = 0xFF, m.ram[a + 2] = 0x00, m.ram[a + 3] = 0xF0;
    }

    m.vectors[0x21] = int21;
    m.vectors[0x24] = default_critical_handler;
}

}  // namespace pc::dos
