// Handle I/O over the DOS services. Text mode is the run-time's, as on DOS:
// reading turns CR LF into LF and stops at Ctrl-Z, writing turns LF into
// CR LF; binary mode passes bytes through.
#include <cstring>
#include <string>

#include "pc/crt/runtime.h"
#include "pc/machine.h"

namespace pc::crt {

namespace {

// Checks only that the number falls inside the 256-entry table, not that the handle is open; DOS
// finds that out at the next call. The null it gives for other numbers becomes ebadf in read,
// write, lseek and setmode.
HandleMode* mode_of(int handle) {
    if (handle < 0 || handle >= static_cast<int>(runtime().handles.size())) return nullptr;
    return &runtime().handles[static_cast<size_t>(handle)];
}

// Goes through int86 rather than dos_call, so asking after a missing file leaves errno_value and
// doserrno_value as they were. open with O_CREAT relies on that, since a missing file is no
// failure there.
bool exists(const char* path) {
    Regs r;
    r.a.x(0x4300);
    r.ds_edx = const_cast<char*>(path);
    int86(0x21, r);
    return !r.cf;
}

int dos_open(const char* path, int access) {
    Regs r;
    r.a.h(0x3D);
    r.a.l(static_cast<std::uint8_t>(access));
    r.ds_edx = const_cast<char*>(path);
    return dos_call(r) == 0 ? static_cast<int>(r.a.x()) : -1;
}

// must_be_new picks the DOS call that refuses a name already there; the other call empties an
// existing file.
int dos_create(const char* path, bool read_only, bool must_be_new) {
    Regs r;
    r.a.h(must_be_new ? 0x5B : 0x3C);
    r.c.x(read_only ? 0x01 : 0x00);
    r.ds_edx = const_cast<char*>(path);
    return dos_call(r) == 0 ? static_cast<int>(r.a.x()) : -1;
}

}  // namespace

int dos_read(int handle, void* buf, unsigned n) {
    Regs r;
    r.a.h(0x3F);
    r.b.x(static_cast<std::uint16_t>(handle));
    r.c.e = n;
    r.ds_edx = buf;
    return dos_call(r) == 0 ? static_cast<int>(r.a.e) : -1;
}

int dos_write(int handle, const void* buf, unsigned n) {
    Regs r;
    r.a.h(0x40);
    r.b.x(static_cast<std::uint16_t>(handle));
    r.c.e = n;
    r.ds_edx = const_cast<void*>(buf);
    return dos_call(r) == 0 ? static_cast<int>(r.a.e) : -1;
}

// DOS takes the offset as two 16-bit halves. 70000 (0x11170) goes as 1 and 0x1170; a step back of
// 6 goes as 0xFFFF and 0xFFFA, which is why the cast to unsigned comes first.
long dos_seek(int handle, long offset, int whence) {
    Regs r;
    r.a.h(0x42);
    r.a.l(static_cast<std::uint8_t>(whence));
    r.b.x(static_cast<std::uint16_t>(handle));
    auto off = static_cast<std::uint32_t>(offset);
    r.c.x(static_cast<std::uint16_t>(off >> 16));
    r.d.x(static_cast<std::uint16_t>(off));
    return dos_call(r) == 0 ? static_cast<long>(r.a.e) : -1L;
}

int open(const char* path, int flags, int mode) {
    if (!path) return fail_errno(einval);
    int access = flags & 3;
    // The low two bits hold read, write or both; the fourth value has no meaning and is refused
    // before DOS is asked.
    if (access == 3) return fail_errno(einval);
    // Permission as the DOS run-times take it: without S_IWRITE (0x80) a
    // new file is read-only; 0 means the usual read and write.
    bool read_only = mode != 0 && !(mode & 0x80);
    int h = -1;
    if (flags & O_CREAT) {
        if (flags & O_EXCL) {
            h = dos_create(path, read_only, true);
        } else if (exists(path)) {
            // mode counts only for a new file, so one that is already there is emptied without the
            // read-only attribute, whatever mode says.
            h = (flags & O_TRUNC) ? dos_create(path, false, false) : dos_open(path, access);
        } else {
            h = dos_create(path, read_only, false);
        }
    } else {
        h = dos_open(path, access);
        // Writing zero bytes makes DOS cut the file at the current position, which is 0 just after
        // opening. If that fails, the handle is closed again; a close that succeeds does not touch
        // errno, so the caller sees the error of the write.
        if (h >= 0 && (flags & O_TRUNC) && dos_write(h, "", 0) < 0) {
            close(h);
            return -1;
        }
    }
    if (h < 0) return -1;
    HandleMode* m = mode_of(h);
    // DOS gave a handle beyond the table, so its mode could not be kept. It is closed rather than
    // leaked.
    if (!m) {
        close(h);
        return fail_errno(emfile);
    }
    // Text is the default: a handle is binary only if O_BINARY is given.
    m->text = !(flags & O_BINARY);
    m->append = flags & O_APPEND;
    return h;
}


// Translates in place: the output index never passes the input index, so no unread byte is
// overwritten. Because CR LF shrinks to one byte, a result below n does not mean the end of the
// file; only 0 does.
int read(int handle, void* buf, unsigned n) {
    HandleMode* m = mode_of(handle);
    if (!m) return fail_errno(ebadf);
    if (!m->text || n == 0) return dos_read(handle, buf, n);
    auto* b = static_cast<unsigned char*>(buf);
    for (;;) {
        int got = dos_read(handle, b, n);
        if (got <= 0) return got;
        unsigned out = 0;
        for (int i = 0; i < got; ++i) {
            unsigned char c = b[i];
            if (c == 0x1A) {
                // Steps back so that the file position rests on the Ctrl-Z and the next read stops
                // there again with 0. With 10 bytes read and the Ctrl-Z at index 4, the seek is -6
                // and 4 or fewer bytes are returned.
                dos_seek(handle, i - got, 1);  // Ctrl-Z stays the end
                return static_cast<int>(out);
            }
            if (c == '\r') {
                if (i + 1 < got) {
                    // A CR before LF is dropped here and the LF is copied on the next round; a CR
                    // before anything else is kept.
                    if (b[i + 1] != '\n') b[out++] = '\r';
                    continue;
                }
                // The CR is the last byte held, so its partner may still be in the file. One more
                // byte is read to decide: an LF makes the pair a single LF, anything else is put
                // back by the seek, and at the end of the file the CR stands alone.
                unsigned char next = 0;
                if (dos_read(handle, &next, 1) == 1) {
                    if (next == '\n') {
                        b[out++] = '\n';
                        continue;
                    }
                    dos_seek(handle, -1, 1);
                }
                b[out++] = '\r';
                continue;
            }
            b[out++] = c;
        }
        if (out > 0) return static_cast<int>(out);
    }
}

// Returns the count in source bytes, never counting the CRs it adds, so a caller can compare the
// result with n.
int write(int handle, const void* buf, unsigned n) {
    HandleMode* m = mode_of(handle);
    if (!m) return fail_errno(ebadf);
    // Append mode seeks to the end before each write, so an lseek in between cannot make it
    // overwrite earlier data.
    if (m->append && dos_seek(handle, 0, 2) < 0) return -1;
    if (!m->text) return dos_write(handle, buf, n);
    const auto* b = static_cast<const char*>(buf);
    const char* const end = b + n;
    size_t lines = 0;
    // Counting the LFs first gives the exact output size, one added CR for each, so the buffer is
    // chosen once and the copy below needs no bounds checks.
    for (const char* p = b; (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))); ++p) ++lines;
    // A line of a report is made on the stack, and a text a line at a time:
    // every printf of a program comes here.
    char small[512];
    std::string large;
    const size_t size = n + lines;
    char* out = small;
    if (size > sizeof small) {
        large.resize(size);
        out = large.data();
    }
    char* o = out;
    for (const char* p = b; p < end;) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = lf ? lf : end;
        std::memcpy(o, p, size_t(stop - p));
        o += stop - p;
        if (!lf) break;
        *o++ = '\r';
        *o++ = '\n';
        p = lf + 1;
    }
    int put = dos_write(handle, out, static_cast<unsigned>(size));
    if (put < 0) return -1;
    if (static_cast<size_t>(put) == size) return static_cast<int>(n);
    // A short write (a full disk): count the source bytes that made it.
    unsigned done = 0;
    // A CR right before an LF is one that was added, so it is not counted. If "a\nb" goes out as 4
    // bytes and only 2 are written, those are the a and the added CR, and the result is 1.
    for (size_t k = 0; k < static_cast<size_t>(put); ++k)
        if (out[k] != '\r' || k + 1 >= size || out[k + 1] != '\n') ++done;
    return static_cast<int>(done);
}

// Resetting the entry keeps the text and append flags from passing to the next file that gets the
// same number. Error 6 is DOS's invalid handle.
int close(int handle) {
    Regs r;
    r.a.h(0x3E);
    r.b.x(static_cast<std::uint16_t>(handle));
    unsigned error = dos_call(r);
    // A close that could not put the file on the disk still frees the
    // handle; only a handle that was not open stays as it was.
    if (error != 6)
        if (HandleMode* m = mode_of(handle)) *m = HandleMode{};
    return error == 0 ? 0 : -1;
}

int _commit(int handle) {
    Regs r;
    r.a.h(0x68);
    r.b.x(static_cast<std::uint16_t>(handle));
    return dos_call(r) == 0 ? 0 : -1;
}

long lseek(int handle, long offset, int whence) {
    if (!mode_of(handle)) return fail_errno(ebadf);
    return dos_seek(handle, offset, whence);
}

long tell(int handle) { return lseek(handle, 0, 1); }

// Finds the length by seeking to the end, then goes back to where the caller was; the position is
// moved for a moment even though the call only asks.
long filelength(int handle) {
    long here = lseek(handle, 0, 1);
    if (here < 0) return -1;
    long end = dos_seek(handle, 0, 2);
    dos_seek(handle, here, 0);
    return end;
}

// Compares byte positions only. A text read that stopped at a Ctrl-Z rests before the physical
// end, so the answer there is 0.
int eof(int handle) {
    long here = lseek(handle, 0, 1);
    if (here < 0) return -1;
    long len = filelength(handle);
    if (len < 0) return -1;
    return here >= len ? 1 : 0;
}

// Changes only how later calls translate; bytes already read or written are not revisited. The old
// mode is returned so that a caller can restore it.
int setmode(int handle, int mode) {
    HandleMode* m = mode_of(handle);
    if (!m) return fail_errno(ebadf);
    if (mode != O_TEXT && mode != O_BINARY) return fail_errno(einval);
    int old = m->text ? O_TEXT : O_BINARY;
    m->text = mode == O_TEXT;
    return old;
}

}  // namespace pc::crt
