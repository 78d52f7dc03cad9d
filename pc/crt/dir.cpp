// Files, directories, attributes, find first/next and drives through the
// DOS services.
#include <cstring>
#include <string>

#include "pc/crt/runtime.h"
#include "pc/dos/names.h"
#include "pc/machine.h"

namespace pc::crt {

namespace {

// For the calls that need just a function number and a path; nonzero is the DOS error code.
unsigned path_call(std::uint8_t ah, const char* path) {
    Regs r;
    r.a.h(ah);
    r.ds_edx = const_cast<char*>(path);
    return dos_call(r);
}

// The 43-byte disk transfer area DOS fills, copied into a find_t.
void copy_out(const std::uint8_t* dta, find_t* f) {
    record_read(find_codec(), *f, dta);
    // The name takes bytes 30 to 42 of the area; ending its last byte keeps it a valid string
    // whatever was found.
    f->name[12] = '\0';
}

// Searches with a transfer area of its own and gives the program's back.
unsigned find_call(std::uint8_t ah, const char* pattern, unsigned attrib, std::uint8_t* dta) {
    Regs saved;
    saved.a.h(0x2F);
    int86(0x21, saved);
    Regs r;
    r.a.h(0x1A);
    r.ds_edx = dta;
    int86(0x21, r);
    Regs f;
    f.a.h(ah);
    f.c.x(static_cast<std::uint16_t>(attrib));
    f.ds_edx = const_cast<char*>(pattern);
    // The result is kept until the old transfer area is back, which happens on failure too: dta is
    // the caller's local array and must not stay DOS's target after the return.
    unsigned e = dos_call(f);
    Regs back;
    back.a.h(0x1A);
    back.ds_edx = saved.es_edi;
    int86(0x21, back);
    return e;
}

}  // namespace

const RecordCodec<find_t>& find_codec() {
    // DOS packs these fields without gaps (26 + 4 = 30, 30 + 13 = 43), while the compiler may pad
    // find_t before size, so a plain memcpy of the whole area would misplace size and name.
    static const auto codec = record_table<find_t>("find", 43, {
        field("reserved", 0, &find_t::reserved),
        field("attrib", 21, &find_t::attrib),
        field("wr_time", 22, &find_t::wr_time),
        field("wr_date", 24, &find_t::wr_date),
        field("size", 26, &find_t::size),
        field("name", 30, &find_t::name),
    });
    return codec;
}

int remove(const char* path) { return path_call(0x41, path) ? -1 : 0; }
int unlink(const char* path) { return remove(path); }

int rename(const char* from, const char* to) {
    Regs r;
    r.a.h(0x56);
    r.ds_edx = const_cast<char*>(from);
    r.es_edi = const_cast<char*>(to);
    return dos_call(r) ? -1 : 0;
}

int mkdir(const char* path) { return path_call(0x39, path) ? -1 : 0; }

int rmdir(const char* path) { return path_call(0x3A, path) ? -1 : 0; }

int chdir(const char* path) { return path_call(0x3B, path) ? -1 : 0; }

char* getcwd(char* buf, int n) {
    Regs d;
    d.a.h(0x19);
    int86(0x21, d);
    char dir[64] = {};
    Regs r;
    r.a.h(0x47);
    r.d.l(0);
    r.ds_esi = dir;
    if (dos_call(r)) return nullptr;
    size_t len = strnlen(dir, sizeof dir);
    // DOS gives the directory without drive or leading backslash, so three characters and the
    // final zero are added: "SAVE" needs 8 bytes, and n = 7 is refused.
    if (!buf || n <= 0 || static_cast<size_t>(n) <= len + 3) {
        errno_value = einval;
        return nullptr;
    }
    buf[0] = static_cast<char>('A' + d.a.l());
    buf[1] = ':';
    buf[2] = '\\';
    std::memcpy(buf + 3, dir, len);
    buf[len + 3] = '\0';
    return buf;
}

bool is_device_name(std::string_view name) { return dos::is_device_name(name); }

int access(const char* path, int mode) {
    unsigned attrib = 0;
    if (_dos_getfileattr(path, &attrib)) return -1;
    // Only a write request is checked against the read-only bit; for other modes it is enough that
    // the attributes could be read.
    if ((mode & 2) && (attrib & 0x01)) return fail_errno(eacces);
    return 0;
}

unsigned _dos_getfileattr(const char* path, unsigned* attrib) {
    Regs r;
    r.a.x(0x4300);
    r.ds_edx = const_cast<char*>(path);
    unsigned e = dos_call(r);
    if (!e && attrib) *attrib = r.c.x();
    return e;
}

unsigned _dos_setfileattr(const char* path, unsigned attrib) {
    Regs r;
    r.a.x(0x4301);
    r.c.x(static_cast<std::uint16_t>(attrib));
    r.ds_edx = const_cast<char*>(path);
    return dos_call(r);
}

unsigned _dos_findfirst(const char* pattern, unsigned attrib, find_t* f) {
    std::uint8_t dta[43] = {};
    unsigned e = find_call(0x4E, pattern, attrib, dta);
    if (!e) copy_out(dta, f);
    return e;
}

unsigned _dos_findnext(find_t* f) {
    std::uint8_t dta[43] = {};
    // These 21 bytes are all that carries the search on from the previous call, so f must be one
    // that _dos_findfirst filled and the program must leave them alone.
    std::memcpy(dta, f->reserved, 21);
    unsigned e = find_call(0x4F, nullptr, 0, dta);
    if (!e) copy_out(dta, f);
    return e;
}

unsigned _dos_findclose(find_t*) { return 0; }

void _dos_getdrive(unsigned* drive) {
    Regs r;
    r.a.h(0x19);
    int86(0x21, r);
    // DOS counts drives from 0 and the run-time from 1: C: comes back as 2 and is given as 3.
    // _dos_setdrive takes the one off again.
    if (drive) *drive = r.a.l() + 1u;
}

void _dos_setdrive(unsigned drive, unsigned* total) {
    Regs r;
    r.a.h(0x0E);
    r.d.l(static_cast<std::uint8_t>(drive - 1));
    int86(0x21, r);
    if (total) *total = r.a.l();
}

unsigned _dos_getdiskfree(unsigned drive, diskfree_t* d) {
    Regs r;
    r.a.h(0x36);
    // Passed on unchanged, since this function itself takes 0 for the current drive and 1 for A:.
    r.d.l(static_cast<std::uint8_t>(drive));
    int86(0x21, r);
    // This function reports a bad drive through AX instead of the carry flag, so the error is
    // recorded here by hand.
    if (r.a.x() == 0xFFFF) {
        set_dos_error(0x0F);
        return 0x0F;
    }
    if (d) {
        d->sectors_per_cluster = r.a.x();
        d->avail_clusters = r.b.x();
        d->bytes_per_sector = r.c.x();
        d->total_clusters = r.d.x();
    }
    return 0;
}

}  // namespace pc::crt
