/*
 * Reads files ahead of their users through a ring buffer, so that data are mostly at hand when
 * asked for. Elapsed timer ticks earn a stream credit in bytes, which stream_refill turns into
 * reads at write_pos; a user peeks at a contiguous run from read_pos and then consumes it. A
 * packed stream has a second stage, a window into which groups from the ring are unpacked and
 * which also holds the history for back references. Open streams are linked in platform.streams,
 * where the poll callback finds them, and stay there until closed.
 */
#include "pirovane/platform/disk_stream.h"

#include <algorithm>
#include <cstring>

#include "pc/program.h"
#include "pirovane/platform/dpmi.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {


namespace {

// Unforced reads are reckoned in whole multiples of this, and smaller credit waits for later
// ticks.
constexpr std::int32_t step_bytes = 8192;
constexpr std::int32_t default_rate = 1500;
// Room behind a packed stream's ring for the part of a peek that wraps. Unpacking peeks at up to
// 2065 bytes, of which at most 2064 can lie past the ring's end.
constexpr std::int32_t packed_tail = 3089;
// A reference has 13 bits of distance, at most 8191, so this much kept output before window_read
// is enough for it.
constexpr std::int32_t history = 8192;
// Unpacking starts no group at position 2048 or later, and a group takes at most 17 bytes (a flag
// byte and eight references of two), so it ends by 2064 and lies whole within this peek.
constexpr std::int32_t raw_group_peek = 2065;

bool full(const DiskStream* s) { return s->ring_bytes >= s->ring_size; }

// Reads n bytes of the file into the ring at `at`; the ticks it took.
std::uint32_t read_into(DiskStream* s, std::int32_t at, std::int32_t n) {
    std::uint32_t start = platform.timer_ticks;
    int got = n > 0 ? pc::crt::read(s->handle, s->ring + at, unsigned(n)) : 0;
    if (got < n) {
        // The file is shorter than it was: what is missing reads as 0 and
        // nothing more is read.
        std::memset(s->ring + at + std::max(got, 0), 0, std::size_t(n - std::max(got, 0)));
        s->to_read = n;
    }
    // Callers keep n within to_read and the free room. After a short read to_read was set to n, so
    // this brings it to 0.
    s->to_read -= n;
    s->ring_bytes += n;
    return platform.timer_ticks - start;
}

std::uint8_t* buffer_new(std::int32_t bytes, bool conventional) {
    if (!conventional) return static_cast<std::uint8_t*>(mem_new(std::size_t(bytes)));
    std::uint32_t at = dos_mem_alloc(std::uint32_t(bytes));
    return at ? pc::linear(at) : nullptr;
}

void buffer_free(std::uint8_t* p, bool conventional) {
    if (!conventional) mem_delete(p);
}

// For a stream that stream_open gives up before linking it. Unlike stream_close it frees the
// struct as well.
void stream_free(DiskStream* s) {
    bool conventional = s->flags & stream_conventional;
    buffer_free(s->ring, conventional);
    buffer_free(s->window, conventional);
    pc::crt::close(s->handle);
    mem_delete(s);
}

// Lowest byte first. A value of 2^31 or more comes out negative, which stream_open takes as a
// broken file.
std::int32_t u32(const std::uint8_t* p) { return std::int32_t(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24); }

}  // namespace

// Measures how many bytes a tick the disk delivers, by reading the named file for up to 200 ticks.
// Without the file or the memory for it the default rate is returned.
std::int32_t stream_calibrate(const char* name) {
    int handle = file_open_start(name, pc::crt::O_RDONLY | pc::crt::O_BINARY, 0);
    if (handle < 0) return default_rate;
    auto* scratch = static_cast<std::uint8_t*>(mem_new(step_bytes));
    std::int32_t rate = default_rate;
    if (scratch) {
        std::uint32_t start = platform.timer_ticks;
        // The first 100 ticks of reading are left out of the count; the next 100 are measured.
        bool ended = pc::crt::read(handle, scratch, 2719) < 2719;
        while (!ended && platform.timer_ticks - start < 100) ended = pc::crt::read(handle, scratch, step_bytes) < step_bytes;
        std::int64_t count = 0;
        std::uint32_t from = platform.timer_ticks;
        while (!ended && platform.timer_ticks - start < 200) {
            int got = pc::crt::read(handle, scratch, step_bytes);
            ended = got < step_bytes;
            count += std::max(got, 0);
        }
        // A file that ends first measures what it gave; one read at once is
        // as fast as the reckoning goes.
        std::uint32_t spent = platform.timer_ticks - from;
        if (ended) count = spent ? count * 100 / spent : 9000 * 100;
        // Rounds to the nearest multiple of 1500 bytes a tick. 400000 bytes in 100 ticks give
        // 475000 / 150000 = 3, so a rate of 4500.
        rate = std::clamp(std::int32_t((count + 75000) / 150000 * 1500), 1500, 9000);
        mem_delete(scratch);
    }
    pc::crt::close(handle);
    return rate;
}

// extra is how much a user may peek at once: a packed stream allows just that, an unpacked one 512
// more. On failure nothing stays open or allocated for the caller, and the result is null.
DiskStream* stream_open(const char* name, std::int32_t ring_size, std::int32_t extra, int flags) {
    // One callback serves the streams together; if adding it failed, the next open tries again.
    if (!platform.streams.polled) platform.streams.polled = poll_callback_add(stream_poll_all) != 0;
    int handle = file_open_either(name, pc::crt::O_RDONLY | pc::crt::O_BINARY, 0);
    if (handle < 0) return nullptr;
    auto* s = static_cast<DiskStream*>(heap_alloc_retry(sizeof(DiskStream)));
    if (!s) {
        pc::crt::close(handle);
        return nullptr;
    }
    std::memset(s, 0, sizeof *s);
    s->handle = handle;
    s->flags = std::uint8_t(flags);
    // At least 1, because positions are taken modulo the size.
    s->ring_size = std::max(ring_size, 1);
    s->file_length = std::int32_t(pc::crt::filelength(handle));
    // Measured on the first open and then kept, as stream_calibrate never gives 0.
    if (!platform.streams.rate) platform.streams.rate = stream_calibrate("INTRO.C13");
    s->rate = std::min(platform.streams.rate, s->file_length);
    bool packed = flags & stream_packed, conventional = flags & stream_conventional;
    std::int32_t tail = packed ? packed_tail : std::max(extra, 0) + 512;
    s->peek_limit = packed ? std::max(extra, 0) : tail;
    s->ring = buffer_new(s->ring_size + tail, conventional);
    if (packed && s->ring) {
        // Holds 8192 bytes of history, the largest peek and 1536 bytes to spare for the margins
        // peek_packed keeps.
        s->window_size = std::max(extra, 0) + 9728;
        s->window = buffer_new(s->window_size, conventional);
    }
    if (!s->ring || (packed && !s->window) || s->file_length < (packed ? 4 : 0)) {
        stream_free(s);
        return nullptr;
    }
    if (packed) {
        std::uint8_t length[4];
        pc::crt::read(handle, length, 4);
        // A stored length past what a signed count holds is a broken file:
        // counting it down would wrap rather than reach the end.
        if (u32(length) < 0) {
            stream_free(s);
            return nullptr;
        }
        s->unpacked_length = u32(length);
        s->to_read = s->file_length - 4;
    } else {
        s->unpacked_length = s->file_length;
        s->to_read = s->file_length;
    }
    s->unpacked_left = s->unpacked_length;
    // The rate is also the size of the first read, so it may pass neither the ring nor the data
    // left.
    s->rate = std::min({s->rate, s->ring_size, s->to_read});
    read_into(s, 0, s->rate);
    s->write_pos = s->rate % s->ring_size;
    s->read_pos = 0;
    s->last_tick = platform.timer_ticks;
    s->next = platform.streams.open;
    platform.streams.open = s;
    return s;
}

// Takes the stream off the open list first, so that polling no longer reaches it, then gives up
// its buffers and file. The struct itself is not freed but handed back, with null buffer pointers.
DiskStream* stream_close(DiskStream* s) {
    if (!s) return s;
    for (DiskStream** p = &platform.streams.open; *p; p = &(*p)->next) {
        if (*p == s) {
            *p = s->next;
            break;
        }
    }
    bool conventional = s->flags & stream_conventional;
    buffer_free(s->ring, conventional);
    buffer_free(s->window, conventional);
    s->ring = s->window = nullptr;
    pc::crt::close(s->handle);
    return s;
}

// Catches up tick by tick from last_tick to now and reads what the credit allows. Unforced, it
// leaves small credit standing and does not fill the ring; forced, it spends even a partial step
// on the last tick. While the pump is busy it reads nothing.
void stream_refill(DiskStream* s, bool force) {
    while (!platform.timer_state.pump_busy) {
        if (s->last_tick == platform.timer_ticks || s->to_read <= 0) break;
        ++s->last_tick;
        s->credit += s->rate;
        std::int32_t n;
        if (s->credit >= step_bytes) {
            // At a rate of 1500, five ticks give 7500 and read nothing; the sixth makes 9000, so
            // 8192 are read and 808 stay as credit.
            n = s->credit / step_bytes * step_bytes;
            s->credit -= n;
        } else if (!force || s->last_tick != platform.timer_ticks) {
            continue;
        } else {
            n = s->credit;
            s->credit = 0;
        }
        n = std::min(n, s->to_read);
        if (n <= 0 || full(s)) break;
        std::int32_t free = s->ring_size - s->ring_bytes;
        // With a ring of 65536, write_pos 60000, read_pos 20000 and n 8192, the read is split:
        // 5536 bytes up to the end, then 2656 from the start.
        if (s->write_pos + n > s->ring_size) {
            if (s->read_pos > s->write_pos) {
                // The free room ends at the read position.
                if (!force) break;
                std::uint32_t took = read_into(s, s->write_pos, free);
                if (took >= 2 && n <= step_bytes) s->last_tick = platform.timer_ticks;
                s->write_pos = s->read_pos;
                break;
            }
            std::int32_t first = s->ring_size - s->write_pos;
            std::uint32_t took = read_into(s, s->write_pos, first);
            s->write_pos = 0;
            n -= first;
            free -= first;
            if (took >= 2 && n <= step_bytes) {
                s->last_tick = platform.timer_ticks;
                break;
            }
            if (n == 0) continue;
        }
        if (n >= free) {
            // It would fill the ring: only a forced refill does.
            if (!force || free == 0) break;
            std::uint32_t took = read_into(s, s->write_pos, free);
            if (took >= 2) s->last_tick = platform.timer_ticks;
            s->write_pos = (s->write_pos + free) % s->ring_size;
            break;
        }
        std::uint32_t took = read_into(s, s->write_pos, n);
        s->write_pos = (s->write_pos + n) % s->ring_size;
        // The read itself took two ticks or more. Those ticks are skipped, or they would earn
        // credit for yet another slow read and hold the caller here.
        if (took >= 2) {
            s->last_tick = platform.timer_ticks;
            break;
        }
    }
    // A looping stream goes back to its first data byte, past the stored length if packed, so the
    // next refill carries straight on from the start.
    if ((s->flags & stream_loop) && s->to_read <= 0) {
        bool packed = s->flags & stream_packed;
        pc::crt::lseek(s->handle, packed ? 4 : 0, 0);
        s->to_read = s->file_length - (packed ? 4 : 0);
    }
}

namespace {

// Gives n contiguous bytes at read_pos without taking them, refilling until they are there. Null
// means more than the limit was asked for, the data end first, waiting is not allowed or no refill
// gets further.
std::uint8_t* peek_raw(DiskStream* s, std::int32_t n, int flags) {
    if (n > s->peek_limit || n > s->ring_size) return nullptr;
    for (;;) {
        std::int32_t have = s->ring_bytes;
        bool at_end = !(s->flags & stream_loop) && s->to_read <= 0;
        // More than n bytes are wanted, not just n, unless the ring is full or the file has no
        // more to give.
        if (have > n || full(s) || (have == n && at_end)) break;
        if (flags & stream_no_wait) return nullptr;
        // Bytes past the end of a stream that does not loop do not exist.
        if (!(s->flags & stream_loop) && n - have > s->to_read) return nullptr;
        std::int32_t before = s->to_read;
        // Makes at least one tick due, since a refill within the same tick would otherwise do
        // nothing.
        --s->last_tick;
        stream_refill(s, true);
        if (s->to_read == before && s->ring_bytes == have) return nullptr;  // no way on (the pump runs)
    }
    // The wrapped part is copied behind the ring's end to make the run contiguous: ring size
    // 65536, read_pos 65000 and n 1000 copy 464 bytes. The tail allocated in stream_open is there
    // for this.
    if (s->read_pos + n > s->ring_size)
        std::memcpy(s->ring + s->ring_size, s->ring, std::size_t(s->read_pos + n - s->ring_size));
    return s->ring + s->read_pos;
}

// Raw bytes the reader can still get (a looping stream: always enough).
std::int32_t raw_available(const DiskStream* s) {
    if (s->flags & stream_loop) return raw_group_peek;
    return s->ring_bytes + s->to_read;
}

// Unpacks until n bytes lie ready at window_read. A later call may slide the window, so the
// pointer should not be kept past the next peek.
std::uint8_t* peek_packed(DiskStream* s, std::int32_t n, int flags) {
    if (s->broken || n > s->peek_limit) return nullptr;
    // Near the window's end the content slides down, keeping up to 8192 consumed bytes as history.
    // The margin of 256 is wider than the 200 below, so the unpacking loop has room to run at
    // least once.
    if (s->window_read + n + 256 >= s->window_size) {
        std::int32_t keep = std::min(history, s->window_read);
        std::int32_t from = s->window_read - keep;
        std::memmove(s->window, s->window + from, std::size_t(s->window_fill - from));
        s->window_fill -= from;
        s->window_read = keep;
    }
    while (s->window_fill - s->window_read < n) {
        std::int32_t m = std::min(raw_group_peek, raw_available(s));
        if (m <= 0) return nullptr;
        const std::uint8_t* raw = peek_raw(s, m, stream_raw | (flags & stream_no_wait));
        if (!raw) return nullptr;
        std::int32_t pos = 0;
        bool block_end = false, cut = false;
        // A group unpacks to at most 8 * 9 = 72 bytes, so the 200 left free here hold the last one
        // started.
        while (pos < 2048 && s->window_fill < s->window_size - 200 && !block_end && !cut) {
            if (pos >= m) break;
            std::uint8_t flag = raw[pos++];
            for (int bit = 0; bit < 8 && !s->broken; ++bit) {
                // A group the file's end cuts short: the data end there.
                if (pos + ((flag & (1 << bit)) ? 1 : 2) > m) {
                    pos = m;
                    cut = true;
                    break;
                }
                if (flag & (1 << bit)) {
                    s->window[s->window_fill++] = raw[pos++];
                    continue;
                }
                int w = raw[pos] | raw[pos + 1] << 8;
                pos += 2;
                // The low three bits are the length less 2, the rest the distance. Bytes 0x23 0x01
                // make 0x0123: distance 36, length 5.
                int distance = w >> 3, length = (w & 7) + 2;
                // Distance 0 ends the block. The remaining bits of this flag byte are dropped, and
                // the next flag byte follows directly.
                if (distance == 0) {
                    block_end = true;
                    break;
                }
                // A reference before the history the window holds cannot be
                // met: the data are damaged.
                if (distance > s->window_fill) {
                    s->broken = true;
                    break;
                }
                // Copied byte by byte because source and target may overlap: distance 1 with
                // length 9 repeats the last byte nine times.
                for (int k = 0; k < length; ++k, ++s->window_fill)
                    s->window[s->window_fill] = s->window[s->window_fill - distance];
            }
            if (s->broken) return nullptr;
        }
        // Takes the used bytes from the ring only. The raw flag leaves unpacked_left alone, which
        // counts what the user consumes.
        stream_consume(s, pos, stream_raw | stream_no_wait);
        if (pos == 0) return nullptr;
    }
    return s->window + s->window_read;
}

}  // namespace

std::uint8_t* stream_peek(DiskStream* s, std::int32_t n, int flags) {
    if (!s || n < 0) return nullptr;
    if (!(flags & stream_no_wait)) stream_refill(s, false);
    if (!(s->flags & stream_packed) || (flags & stream_raw)) return peek_raw(s, n, flags);
    return peek_packed(s, n, flags);
}

// Gives up n bytes after a peek, which frees their room in the ring or leaves them as history in
// the window.
void stream_consume(DiskStream* s, std::int32_t n, int flags) {
    if (!(s->flags & stream_packed) || (flags & stream_raw)) {
        n = std::clamp(n, 0, s->ring_bytes);
        s->read_pos = (s->read_pos + n) % s->ring_size;
        s->ring_bytes -= n;
    } else {
        // Not clamped as the ring's count is, so n must not pass what was peeked.
        s->window_read += n;
    }
    if (!(flags & stream_raw)) {
        s->unpacked_left -= n;
        // A looping stream counts on into its next round: length 1000 with 100 left and 300
        // consumed gives -200, then 800.
        if ((s->flags & stream_loop) && s->unpacked_left < 0) s->unpacked_left += s->unpacked_length;
    }
    if (!(flags & stream_no_wait)) stream_refill(s, false);
}

// Skips what is left of the data in pieces no larger than a peek allows, then sets the count back
// to the full length, even if the data ended early.
void stream_finish_block(DiskStream* s) {
    while (s->unpacked_left > 0) {
        std::int32_t n = std::min(s->unpacked_left, std::max(s->peek_limit, 1));
        if (!stream_peek(s, n, 0)) break;
        stream_consume(s, n, 0);
    }
    s->unpacked_left = s->unpacked_length;
}

// Grants n bytes beyond what time has earned and moves last_tick back two ticks, so that the
// refill does not find itself up to date and return at once.
void stream_add_credit(DiskStream* s, std::int32_t n) {
    s->credit += n;
    s->last_tick -= 2;
    stream_refill(s, false);
}

// The poll callback that stream_open registers; streams opened with stream_no_poll are refilled
// only through their own calls.
void stream_poll_all() {
    for (DiskStream* s = platform.streams.open; s; s = s->next)
        if (!(s->flags & stream_no_poll)) stream_refill(s, false);
}

}  // namespace pirovane
