// Buffered streams on handles. The buffer holds raw file bytes; text-mode
// translation happens as bytes leave or enter it, so a stream's position
// is always a true file position, as fseek and ftell need.
#include <algorithm>
#include <cstring>

#include "pc/crt/runtime.h"

namespace pc::crt {

namespace {

constexpr size_t buffer_size = 4096;

// Buffers of closed streams, taken again by the next ones: a program that
// opens a file for every record it reads would otherwise have a fresh
// buffer allocated and cleared for each. What a buffer held is never read:
// a stream reads only the bytes it has put there since.
std::vector<std::vector<std::uint8_t>>& spare_buffers() {
    static std::vector<std::vector<std::uint8_t>> spares;
    return spares;
}

void take_buffer(FILE* f) {
    if (f->buf.size() >= buffer_size) return;
    auto& spares = spare_buffers();
    if (!spares.empty() && f->buf.empty()) {
        f->buf = std::move(spares.back());
        spares.pop_back();
    }
    if (f->buf.size() < buffer_size) f->buf.resize(buffer_size);
}

void give_buffer_back(FILE* f) {
    constexpr size_t kept = 8;
    auto& spares = spare_buffers();
    if (f->buf.size() == buffer_size && spares.size() < kept) spares.push_back(std::move(f->buf));
}

bool flush_writes(FILE* f) {
    if (!f->writing || f->len == 0) return true;
    if (f->append && dos_seek(f->handle, 0, 2) < 0) {
        f->error = true;
        return false;
    }
    int put = dos_write(f->handle, f->buf.data(), static_cast<unsigned>(f->len));
    bool ok = put == static_cast<int>(f->len);
    f->len = 0;
    if (!ok) f->error = true;
    return ok;
}

// Leaves reading or writing so that the handle stands at the stream's position.
bool settle(FILE* f) {
    if (f->standard && !f->writing) {  // the console has no position to go back to
        f->pos = f->len = 0;
        f->pushed = -1;
        return true;
    }
    if (f->writing) {
        bool ok = flush_writes(f);
        f->writing = false;
        return ok;
    }
    if (f->len > 0 || f->pos > 0 || f->pushed >= 0) {
        long at = f->buf_start + static_cast<long>(f->pos) - (f->pushed >= 0 ? 1 : 0);
        f->pos = f->len = 0;
        f->pushed = -1;
        if (dos_seek(f->handle, at, 0) < 0) return false;
        f->buf_start = at;
    }
    return true;
}

bool start_reading(FILE* f) {
    if (!f->readable) {
        f->error = true;
        errno_value = ebadf;
        return false;
    }
    if (f->writing) {
        settle(f);
        f->buf_start = dos_seek(f->handle, 0, 1);
    } else if (f->len == 0 && f->pos == 0) {
        f->buf_start = f->standard ? 0 : dos_seek(f->handle, 0, 1);
    }
    return true;
}

bool start_writing(FILE* f) {
    if (!f->writable) {
        f->error = true;
        errno_value = ebadf;
        return false;
    }
    if (!f->writing) {
        settle(f);
        f->writing = true;
        f->len = 0;
    }
    return true;
}

// Reads the next bytes into the emptied buffer; false at the end or on an error.
bool refill(FILE* f) {
    f->buf_start += static_cast<long>(f->len);
    f->pos = f->len = 0;
    take_buffer(f);
    // The console hands out a line at a time; a file fills the buffer.
    int got = dos_read(f->handle, f->buf.data(), static_cast<unsigned>(f->buf.size()));
    if (got < 0) {
        f->error = true;
        return false;
    }
    if (got == 0) {
        f->eof = true;
        return false;
    }
    f->len = static_cast<size_t>(got);
    return true;
}

int raw_getc(FILE* f) {
    if (f->pos == f->len && !refill(f)) return -1;
    return f->buf[f->pos++];
}

int stream_getc(FILE* f) {
    if (f->pushed >= 0) {
        int c = f->pushed;
        f->pushed = -1;
        return c;
    }
    int c = raw_getc(f);
    if (c < 0 || !f->text) return c;
    if (c == 0x1A) {
        --f->pos;  // Ctrl-Z ends a text file and stays where it is
        f->eof = true;
        return -1;
    }
    if (c == '\r') {
        int next = raw_getc(f);
        if (next == '\n') return '\n';
        if (next >= 0) --f->pos;
        f->eof = false;
        return '\r';
    }
    return c;
}

void put_bytes(FILE* f, const char* p, size_t n) {
    take_buffer(f);
    if (!f->text) {
        // The buffer is written out when it has room for less than a line
        // end, as the text loop below does, so a binary stream writes the
        // same pieces; copied a stretch at a time, not byte by byte.
        while (n > 0) {
            if (f->len + 2 > f->buf.size() && !flush_writes(f)) return;
            const size_t take = std::min(n, f->buf.size() - 1 - f->len);
            std::memcpy(f->buf.data() + f->len, p, take);
            f->len += take;
            p += take;
            n -= take;
        }
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        if (f->len + 2 > f->buf.size() && !flush_writes(f)) return;
        if (p[i] == '\n') f->buf[f->len++] = '\r';
        f->buf[f->len++] = static_cast<std::uint8_t>(p[i]);
    }
}

FILE* make_stream(int handle, bool readable, bool writable, bool append, bool text) {
    auto f = std::make_unique<FILE>();
    f->handle = handle;
    f->readable = readable;
    f->writable = writable;
    f->append = append;
    f->text = text;
    FILE* raw = f.get();
    runtime().files.push_back(std::move(f));
    return raw;
}

FILE* standard_stream(int i) {
    Runtime& rt = runtime();
    if (!rt.std_streams[i]) {
        FILE* f = make_stream(i, i == 0, i != 0, false, true);
        f->standard = true;
        rt.std_streams[i] = f;
    }
    return rt.std_streams[i];
}

}  // namespace

FILE* stderr_stream() { return standard_stream(2); }

FILE* fopen(const char* path, const char* mode) {
    if (!path || !mode) {
        errno_value = einval;
        return nullptr;
    }
    char kind = mode[0];
    bool plus = std::strchr(mode, '+') != nullptr;
    bool text = std::strchr(mode, 'b') == nullptr;
    int flags = O_BINARY;
    switch (kind) {
    case 'r': flags |= plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT; break;
    default: errno_value = einval; return nullptr;
    }
    int h = open(path, flags);
    if (h < 0) return nullptr;
    return make_stream(h, kind == 'r' || plus, kind != 'r' || plus, kind == 'a', text);
}

int fclose(FILE* f) {
    if (!f) return -1;
    Runtime& rt = runtime();
    bool ok = settle(f);
    if (!f->standard && close(f->handle) < 0) ok = false;
    for (int i = 0; i < 3; ++i)
        if (rt.std_streams[i] == f) rt.std_streams[i] = nullptr;
    auto it = std::find_if(rt.files.begin(), rt.files.end(), [f](auto& p) { return p.get() == f; });
    if (it != rt.files.end()) {
        give_buffer_back(f);
        rt.files.erase(it);
    }
    return ok ? 0 : -1;
}

int fgetc(FILE* f) {
    if (!f || !start_reading(f)) return -1;
    return stream_getc(f);
}

int ungetc(int c, FILE* f) {
    if (!f || c < 0 || f->pushed >= 0) return -1;
    if (!f->writing && !f->text && f->pos > 0 && f->buf[f->pos - 1] == c) {
        --f->pos;
    } else {
        f->pushed = c & 0xFF;
    }
    f->eof = false;
    return c & 0xFF;
}

std::size_t fread(void* buf, std::size_t size, std::size_t count, FILE* f) {
    if (!f || size == 0 || count == 0) return 0;
    if (count > static_cast<std::size_t>(-1) / size) return 0;
    if (!start_reading(f)) return 0;
    auto* out = static_cast<std::uint8_t*>(buf);
    std::size_t want = size * count, done = 0;
    if (f->text) {
        while (done < want) {
            int c = stream_getc(f);
            if (c < 0) break;
            out[done++] = static_cast<std::uint8_t>(c);
        }
        return done / size;
    }
    if (f->pushed >= 0 && done < want) {
        out[done++] = static_cast<std::uint8_t>(f->pushed);
        f->pushed = -1;
    }
    size_t held = std::min(f->len - f->pos, want - done);
    if (held > 0) std::memcpy(out + done, f->buf.data() + f->pos, held);
    f->pos += held;
    done += held;
    if (done < want && want - done >= buffer_size) {
        // A large read goes straight to the caller's buffer.
        f->buf_start += static_cast<long>(f->len);
        f->pos = f->len = 0;
        while (done < want) {
            unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(want - done, 0x40000000));
            int got = dos_read(f->handle, out + done, chunk);
            if (got < 0) {
                f->error = true;
                break;
            }
            if (got == 0) {
                f->eof = true;
                break;
            }
            f->buf_start += got;
            done += static_cast<size_t>(got);
        }
    }
    // The rest through the buffer, filled as getc fills it.
    while (done < want) {
        if (f->pos == f->len && !refill(f)) break;
        const size_t take = std::min(f->len - f->pos, want - done);
        std::memcpy(out + done, f->buf.data() + f->pos, take);
        f->pos += take;
        done += take;
    }
    return done / size;
}

std::size_t fwrite(const void* buf, std::size_t size, std::size_t count, FILE* f) {
    if (!f || size == 0 || count == 0) return 0;
    if (count > static_cast<std::size_t>(-1) / size) return 0;
    if (!start_writing(f)) return 0;
    std::size_t n = size * count;
    const auto* p = static_cast<const char*>(buf);
    if (f->standard) {
        // The console streams are not held back.
        int put = write(f->handle, p, static_cast<unsigned>(n));
        if (put < 0) {
            f->error = true;
            return 0;
        }
        return static_cast<std::size_t>(put) / size;
    }
    if (!f->text && n >= buffer_size) {
        if (!flush_writes(f)) return 0;
        if (f->append && dos_seek(f->handle, 0, 2) < 0) return 0;
        int put = dos_write(f->handle, p, static_cast<unsigned>(n));
        if (put < 0 || static_cast<std::size_t>(put) < n) f->error = true;
        return put < 0 ? 0 : static_cast<std::size_t>(put) / size;
    }
    put_bytes(f, p, n);
    return f->error ? 0 : count;
}

int fputc(int c, FILE* f) {
    char ch = static_cast<char>(c);
    return fwrite(&ch, 1, 1, f) == 1 ? (c & 0xFF) : -1;
}

char* fgets(char* buf, int n, FILE* f) {
    if (!f || !buf || n <= 0 || !start_reading(f)) return nullptr;
    int i = 0;
    while (i < n - 1) {
        // The bytes already in the buffer up to one that ends the line or
        // needs translating (CR, Ctrl-Z) go over in one piece.
        if (f->pushed < 0 && f->pos < f->len) {
            const char* from = reinterpret_cast<const char*>(f->buf.data() + f->pos);
            size_t take = std::min(f->len - f->pos, static_cast<size_t>(n - 1 - i));
            for (char stop : {'\n', '\r', '\x1A'}) {
                if (stop != '\n' && !f->text) break;
                if (const void* at = std::memchr(from, stop, take)) take = static_cast<size_t>(static_cast<const char*>(at) - from);
            }
            if (take > 0) {
                std::memcpy(buf + i, from, take);
                i += static_cast<int>(take);
                f->pos += take;
                continue;
            }
        }
        int c = stream_getc(f);
        if (c < 0) break;
        buf[i++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buf[i] = '\0';
    return i == 0 ? nullptr : buf;
}

int fputs(const char* s, FILE* f) {
    size_t n = std::strlen(s);
    return fwrite(s, 1, n, f) == n ? 0 : -1;
}

int vfprintf(FILE* f, const char* fmt, va_list ap) {
    std::string s = format(fmt, ap);
    if (fwrite(s.data(), 1, s.size(), f) != s.size()) return -1;
    return static_cast<int>(s.size());
}

int fprintf(FILE* f, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vfprintf(f, fmt, ap);
    va_end(ap);
    return n;
}

int fseek(FILE* f, long offset, int whence) {
    if (!f || whence < 0 || whence > 2) return fail_errno(einval);
    if (whence == 1) {
        long here = ftell(f);
        if (here < 0) return -1;
        offset += here;
        whence = 0;
    }
    if (!settle(f)) return -1;
    long at = dos_seek(f->handle, offset, whence);
    if (at < 0) return -1;
    f->buf_start = at;
    f->eof = false;
    return 0;
}

long ftell(FILE* f) {
    if (!f) return fail_errno(einval);
    if (f->writing) {
        long here = dos_seek(f->handle, 0, f->append ? 2 : 1);
        return here < 0 ? -1 : here + static_cast<long>(f->len);
    }
    if (f->len == 0 && f->pos == 0 && f->pushed < 0) return dos_seek(f->handle, 0, 1);
    return f->buf_start + static_cast<long>(f->pos) - (f->pushed >= 0 ? 1 : 0);
}

int feof(FILE* f) { return f && f->eof ? 1 : 0; }
int ferror(FILE* f) { return f && f->error ? 1 : 0; }

int fflush(FILE* f) {
    if (!f) {
        flush_all_streams();
        return 0;
    }
    if (f->writing) return flush_writes(f) ? 0 : -1;
    return 0;
}

void rewind(FILE* f) {
    if (!f) return;
    fseek(f, 0, 0);
    f->error = false;
}

void flush_all_streams() {
    for (auto& f : runtime().files)
        if (f->writing) flush_writes(f.get());
}

void close_all_streams() {
    Runtime& rt = runtime();
    while (!rt.files.empty()) fclose(rt.files.back().get());
}

}  // namespace pc::crt
