// Large files read while they play: a disk stream reads its file into a
// ring at a paced rate, earning a byte credit every tick and reading in
// 8,192-byte steps from the polled callbacks, so that reading is spread
// over time instead of stalling the display or the sound. The rate is
// measured once per run by timing reads of "INTRO.C13" in the start
// directory. A packed stream (our own LZ scheme) is unpacked into a window
// that keeps 8,192 bytes of history.
#pragma once
#include <cstdint>

namespace pirovane {

enum StreamFlag : std::uint8_t {
    stream_packed = 1,
    stream_no_poll = 2,       // no background refill
    stream_loop = 4,          // the file again from its start at its end
    stream_conventional = 8,  // buffers in conventional memory
};

// peek and consume flags.
enum StreamAccess : int {
    stream_no_wait = 1,  // no refill; a peek gives null when the bytes are not there
    stream_raw = 2,      // the file's own bytes of a packed stream
};

struct DiskStream {
    DiskStream* next;
    int handle;
    std::int32_t ring_size;
    std::uint32_t last_tick;
    std::int32_t write_pos, read_pos;
    std::int32_t rate;
    std::uint8_t flags;
    std::uint8_t* ring;
    std::uint8_t* window;
    std::int32_t window_size;
    std::int32_t window_fill;
    std::int32_t window_read;
    std::int32_t file_length;
    std::int32_t to_read;
    std::int32_t unpacked_length;
    std::int32_t unpacked_left;
    std::int32_t credit;
    // Ours: the largest peek the buffers hold contiguously, and whether the
    // packed data turned out to be damaged (every later peek gives null).
    std::int32_t peek_limit;
    bool broken;
    // Ours: the unread bytes in the ring, so that an emptied ring is not
    // taken for a full one at the end of a file.
    std::int32_t ring_bytes;
};

struct StreamShared {
    DiskStream* open = nullptr;
    std::int32_t rate = 0;  // 0 until measured
    bool polled = false;
};

// The stream, or null when the file cannot be opened or memory is short.
DiskStream* stream_open(const char* name, std::int32_t ring_size, std::int32_t extra, int flags);
// The record, for the caller to free with mem_delete.
DiskStream* stream_close(DiskStream* stream);
// n contiguous bytes at the read position, waiting for them; null with
// stream_no_wait when they are not there yet, and always past the end of a
// stream that does not loop, for more than the buffers hold, or once packed
// data proved damaged.
std::uint8_t* stream_peek(DiskStream* stream, std::int32_t n, int flags);
void stream_consume(DiskStream* stream, std::int32_t n, int flags);
// Skips the rest of the unpacked data and starts counting it again.
void stream_finish_block(DiskStream* stream);
void stream_add_credit(DiskStream* stream, std::int32_t n);
void stream_refill(DiskStream* stream, bool force);
// The polled callback: a refill of every stream that allows one.
void stream_poll_all();
// The bytes a tick this disk reads at, measured on the file.
std::int32_t stream_calibrate(const char* name);

}  // namespace pirovane
