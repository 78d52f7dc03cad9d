/*
 * Plays FLI and FLC animations from a stream. flc_open copies the header, fills in or converts the
 * fields that FLI lacks or counts differently, and leaves the stream at the first frame. flc_play
 * then takes frame after frame: frame_next peeks a whole frame, flc_frame_decode draws its chunks,
 * and flc_wait takes events until the frame's time is up. Many chunks hold just the changes to the
 * picture before, so frames must be decoded in order onto what the last one left. The header copy
 * in the player is the state these steps share.
 */
#include "pirovane/platform/flc_player.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/program.h"
#include "pirovane/platform/draw_target.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {

namespace {

constexpr std::uint16_t fli_magic = 0xAF11, flc_magic = 0xAF12, frame_magic = 0xF1FA;

// Built byte by byte, low byte first, so the address needs no alignment.
std::uint32_t u16(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8); }
std::uint32_t u32(const std::uint8_t* p) { return u16(p) | u16(p + 2) << 16; }
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// A chunk's data, read with its end in sight: running past it marks the
// chunk bad instead of reading what follows.
struct Reader {
    const std::uint8_t* p;
    std::int32_t left;
    bool bad = false;

    // Only checks; the callers move on. A failed read gives 0 or null and leaves the position
    // alone, so loops have to test bad, as the 0 alone looks like data.
    bool take(std::int32_t n) {
        if (n > left) {
            bad = true;
            return false;
        }
        return true;
    }
    int byte() {
        if (!take(1)) return 0;
        --left;
        return *p++;
    }
    // The cast gives the byte its sign: 0xFE becomes -2.
    int sbyte() { return std::int8_t(byte()); }
    int word() {
        if (!take(2)) return 0;
        left -= 2;
        p += 2;
        return int(u16(p - 2));
    }
    // Points into the chunk itself, so the result lasts no longer than the frame in the stream's
    // memory.
    const std::uint8_t* bytes(std::int32_t n) {
        if (n < 0 || !take(n)) return nullptr;
        left -= n;
        p += n;
        return p - n;
    }
};

// Each packet skips some indices, then sets a run of colours. The palette takes six-bit values, so
// eight-bit ones lose their low two bits: 255 becomes 63.
bool colours(Reader& r, bool six_bit) {
    int packets = r.word(), index = 0;
    for (int k = 0; k < packets && !r.bad; ++k) {
        index += r.byte();
        int count = r.byte();
        // One byte cannot hold 256, so 0 stands for the full palette.
        if (count == 0) count = 256;
        const std::uint8_t* rgb = r.bytes(3 * count);
        if (!rgb) break;
        // Colours past the last index have nowhere to go.
        int n = std::min(count, 256 - index);
        if (n > 0) {
            std::uint8_t shifted[768];
            for (int i = 0; i < 3 * n; ++i) shifted[i] = six_bit ? rgb[i] : std::uint8_t(rgb[i] >> 2);
            palette_set_range(index, n, shifted);
        }
        index += count;
    }
    return !r.bad;
}

// Draws changed lines in units of two pixels. The top two bits of each word tell what it is; with
// both clear it is the number of packets on the line. Skip words and last-pixel words do not count
// as lines, but each uses up two bytes, so the loop ends even in a damaged chunk.
bool word_delta(Reader& r, int x0, int y, int width) {
    int lines = r.word();
    while (lines > 0 && !r.bad) {
        int word = r.word();
        if (r.bad) break;
        switch (word & 0xC000) {
        case 0xC000:
            // 0xFFFE is -2 as a signed word, so y grows by 2.
            y -= std::int16_t(word);  // a negative count of lines to skip
            continue;
        case 0x8000:
            // Sets the last pixel of the line that follows, which pairs cannot reach when the
            // width is odd; y therefore stays.
            pixel_draw(x0 + width - 1, y, word & 0xFF);
            continue;
        case 0x4000:
            continue;  // not defined by the format: passed over
        }
        int x = x0;
        for (int packet = 0; packet < word && !r.bad; ++packet) {
            x += r.byte();
            // Counts pairs, not pixels: 3 copies 6 pixels, and -4 repeats one pair over 8 pixels,
            // x to x + 7.
            int count = r.sbyte();
            if (count > 0) {
                const std::uint8_t* px = r.bytes(2 * count);
                if (px) image_put(px, x, y, 2 * count, 1);
                x += 2 * count;
            } else if (count < 0) {
                const std::uint8_t* pair = r.bytes(2);
                if (pair) line_draw_pattern(x, y, x + 2 * -count - 1, y, pair, 0, 2);
                x += 2 * -count;
            }
        }
        --lines;
        ++y;
    }
    return !r.bad;
}

// Starts at the line given by the first word and goes down one line at a time; a line without
// packets just moves y on. A positive count copies pixels and a negative one repeats a colour, the
// reverse of byte_run.
bool byte_delta(Reader& r, int x0, int y) {
    y += r.word();
    int lines = r.word();
    for (int line = 0; line < lines && !r.bad; ++line, ++y) {
        int packets = r.byte(), x = x0;
        for (int k = 0; k < packets && !r.bad; ++k) {
            x += r.byte();
            int count = r.sbyte();
            if (count > 0) {
                const std::uint8_t* px = r.bytes(count);
                if (px) image_put(px, x, y, count, 1);
                x += count;
            } else if (count < 0) {
                int colour = r.byte();
                // With count -5 this fills x to x + 4, and the subtraction below moves x on by 5.
                if (!r.bad) rect_fill(x, y, x - count - 1, y, colour);
                x -= count;
            }
        }
    }
    return !r.bad;
}

// Covers the full picture, row by row. Here a negative count copies that many pixels and a
// positive one repeats a colour.
bool byte_run(Reader& r, int x0, int y0, int width, int height) {
    for (int row = 0; row < height && !r.bad; ++row) {
        r.byte();  // the packet count: the width tells where the row ends
        for (int x = 0; x < width && !r.bad;) {
            int count = r.sbyte();
            if (count < 0) {
                const std::uint8_t* px = r.bytes(-count);
                if (px) image_put(px, x0 + x, y0 + row, -count, 1);
                x -= count;
            } else {
                int colour = r.byte();
                if (count > 0 && !r.bad) rect_fill(x0 + x, y0 + row, x0 + x + count - 1, y0 + row, colour);
                // A run of none would stay on the spot: the row is damaged.
                if (count == 0) r.bad = true;
                x += count;
            }
        }
    }
    return !r.bad;
}

// The messages that make flc_wait break off the play. Others that arrive during a wait are taken
// from the queue and dropped.
bool is_stop_event(int message) { return message == 2 || message == 8 || message == 200; }

}  // namespace

int flc_width(const FlcPlayer* p) { return int(u16(p->header + 8)); }
int flc_height(const FlcPlayer* p) { return int(u16(p->header + 10)); }
int flc_frame_count(const FlcPlayer* p) { return int(u16(p->header + 6)); }

int flc_open(FlcPlayer* p, const char* name, std::int32_t ring_size, std::int32_t credit, int packed, int flags) {
    // Forgets whatever p held, so a player that is still open must go through flc_close first.
    // Null buffers mean drawing straight to the current target, and x and y start at 0 until
    // flc_center or the caller sets them.
    std::memset(p, 0, sizeof *p);
    p->flags = flags;
    p->stream = stream_open(name, ring_size, 100000, packed ? stream_packed : 0);
    if (!p->stream) return flc_cannot_open;
    stream_add_credit(p->stream, credit);
    // Gives back what has been acquired so far and passes the result code through, so each later
    // failure can leave with one return. stream_close returns memory that is freed here.
    auto fail = [&](int result) {
        mem_delete(p->buffer_a);
        mem_delete(p->buffer_b);
        p->buffer_a = p->buffer_b = nullptr;
        mem_delete(stream_close(p->stream));
        p->stream = nullptr;
        return result;
    };
    // Peeked, not consumed: the FLC branch below counts its skip from the start of the file, the
    // header included.
    const std::uint8_t* header = stream_peek(p->stream, 128, 0);
    if (!header) return fail(flc_cannot_open);
    std::memcpy(p->header, header, 128);
    std::snprintf(p->name, sizeof p->name, "%s", name);
    int magic = int(u16(p->header + 4));
    if (magic != fli_magic && magic != flc_magic) return fail(flc_cannot_open);
    if (flags & flc_double_buffer) {
        std::size_t bytes = std::size_t(flc_width(p)) * std::size_t(flc_height(p));
        // A frame buffer is a memory target: at most 64 KB.
        if (bytes == 0 || bytes > 0x10000) return fail(flc_no_memory);
        p->buffer_a = static_cast<std::uint8_t*>(mem_new(bytes));
        p->buffer_b = static_cast<std::uint8_t*>(mem_new(bytes));
        if (!p->buffer_a || !p->buffer_b) return fail(flc_no_memory);
    }
    if (magic == flc_magic) {
        std::uint32_t first = u32(p->header + 80);
        // The header itself is passed over with the bytes before the first
        // frame, in pieces the stream holds.
        for (std::uint32_t left = first; left > 0;) {
            // A first frame at 100000 is reached in two pieces, 65536 and 34464 bytes.
            std::int32_t n = std::int32_t(std::min<std::uint32_t>(left, 65536));
            if (!stream_peek(p->stream, n, 0)) return fail(flc_cannot_open);
            stream_consume(p->stream, n, 0);
            left -= std::uint32_t(n);
        }
        // Offset 84 is where flc_play resumes when it loops. It equals the first frame's place
        // until that frame has been played and its size is known.
        put32(p->header + 84, first);
    } else {
        put32(p->header + 80, 128);
        put32(p->header + 84, 128);
        stream_consume(p->stream, 128, 0);
        // FLI gives the frame time in 1/70 s; this makes it milliseconds as in FLC, so 5 becomes
        // 71.
        put32(p->header + 16, u32(p->header + 16) * 1000 / 70);
    }
    return 0;
}

void flc_center(FlcPlayer* p) {
    // 320 by 200 on a 640 by 480 screen lands at 160, 140. A picture larger than the screen gets a
    // negative corner, which the clip in flc_frame_decode allows for.
    p->x = (platform.screen_width - flc_width(p)) / 2;
    p->y = (platform.screen_height - flc_height(p)) / 2;
}

void flc_close(FlcPlayer* p) {
    mem_delete(p->buffer_a);
    mem_delete(p->buffer_b);
    p->buffer_a = p->buffer_b = nullptr;
    if (p->stream) mem_delete(stream_close(p->stream));
    p->stream = nullptr;
}

// Draws the chunks of one frame. The caller must have as many bytes in memory as the frame's first
// field says, since the bounds here are checked against that size. A damaged chunk ends the loop
// with flc_bad_frame, but what was drawn before it stays.
int flc_frame_decode(FlcPlayer* p, const std::uint8_t* frame, const std::uint8_t* chunks) {
    const int w = flc_width(p), h = flc_height(p);
    const std::int32_t size = std::int32_t(u32(frame));
    const int count = int(u16(frame + 6));
    OffscreenTarget a{};
    ClipState saved;
    clip_save(&saved);
    int x = p->x, y = p->y;
    if (p->buffer_a) {
        a.buffer = p->buffer_a;
        a.width = std::uint16_t(w);
        a.height = h;
        draw_target_push(&a);
    } else {
        // The frame's own coordinates are outside bytes: nothing is drawn
        // beyond the animation's place on the screen.
        clip_set(std::max(x, 0), std::max(y, 0), std::min(x + w - 1, platform.screen_width - 1),
                 std::min(y + h - 1, platform.screen_height - 1));
    }
    bool ok = w > 0 && h > 0;
    std::int32_t at = std::int32_t(chunks - frame);
    for (int k = 0; k < count && ok; ++k) {
        if (at + 6 > size) {
            ok = false;
            break;
        }
        const std::uint8_t* chunk = frame + at;
        std::int32_t chunk_size = std::int32_t(u32(chunk));
        // A chunk smaller than its header, or running past its frame.
        if (chunk_size < 6 || chunk_size > size - at) {
            ok = false;
            break;
        }
        Reader r{chunk + 6, chunk_size - 6};
        switch (u16(chunk + 4)) {
        case 4: ok = colours(r, false); break;
        case 11: ok = colours(r, true); break;
        case 7: ok = word_delta(r, x, y, w); break;
        case 12: ok = byte_delta(r, x, y); break;
        case 13: rect_fill(x, y, x + w - 1, y + h - 1, 0); break;
        case 15: ok = byte_run(r, x, y, w, h); break;
        case 16: {
            // A picture's width by height can pass what a signed count holds;
            // no chunk carries that many bytes.
            const std::int64_t area = std::int64_t(w) * h;
            if (const std::uint8_t* px = area <= r.left ? r.bytes(std::int32_t(area)) : nullptr) {
                image_put(px, x, y, w, h);
            } else {
                ok = false;
            }
            break;
        }
        // Other chunk types are passed over by their size and do not make the frame bad.
        default: break;
        }
        at += chunk_size;
    }
    if (p->buffer_a) {
        draw_target_pop(&a);
        // The callback draws on the copy. Anything it adds stays out of buffer_a, which the next
        // frame's changes build on.
        std::memcpy(p->buffer_b, p->buffer_a, std::size_t(w) * std::size_t(h));
        if (p->callback) {
            OffscreenTarget b{};
            b.buffer = p->buffer_b;
            b.width = std::uint16_t(w);
            b.height = h;
            draw_target_push(&b);
            p->callback(p, p->frame, 2);
            draw_target_pop(&b);
        }
        image_put(p->buffer_b, 0, 0, w, h);
    }
    clip_restore(&saved);
    return ok ? 0 : flc_bad_frame;
}

namespace {
// The frame at the stream's read position, decoded and consumed; its size
// through `bytes`.
int frame_next(FlcPlayer* p, std::int32_t* bytes) {
    // Peeks the 16-byte frame header first to learn the size, then the whole frame from the same
    // position. When a check fails here nothing is consumed.
    const std::uint8_t* head = stream_peek(p->stream, 16, 0);
    if (!head || u16(head + 4) != frame_magic) return flc_bad_frame;
    std::int32_t size = std::int32_t(u32(head));
    if (size < 16 || size > p->stream->peek_limit) return flc_bad_frame;
    int result = 0;
    // A frame of exactly 16 bytes has no chunks: the picture stays as it is, and the frame still
    // takes its turn.
    if (size > 16) {
        const std::uint8_t* frame = stream_peek(p->stream, size, 0);
        if (!frame) return flc_bad_frame;
        result = flc_frame_decode(p, frame, frame + 16);
    }
    // Comes after decoding, which reads straight from the stream's memory. A frame with a bad
    // chunk is consumed as well.
    stream_consume(p->stream, size, 0);
    *bytes = size;
    return result;
}
}  // namespace

int flc_frame_read(FlcPlayer* p) {
    std::int32_t size = 0;
    return frame_next(p, &size);
}

int flc_wait(std::uint32_t deadline) {
    // The signed difference holds when the tick count wraps: with a deadline of 5 and the count at
    // 0xFFFFFFFE it is -7, so the wait goes on. If the deadline has already passed, no event is
    // taken.
    while (std::int32_t(platform.timer_ticks - deadline) < 0) {
        NORMAL* window;
        int message, a, b;
        if (event_get(&window, &message, &a, &b) && is_stop_event(message)) return flc_stopped;
    }
    return 0;
}

// Shows each frame for the given number of ticks, or for the header's time when ticks is below 1:
// 71 ms gives 7 ticks. The callback gets 0 before a frame and 1 after it, and 2 from the decoder
// when there are buffers. Setting p->stop from it ends a looping play at the end of the current
// pass, not at once.
int flc_play(FlcPlayer* p, FlcCallback callback, int ticks, int loop) {
    p->callback = callback;
    if (ticks < 1) ticks = int(u32(p->header + 16) / 10);
    if (loop) p->stream->flags |= stream_loop;
    p->stop = 0;
    int result = 0;
    const int frames = flc_frame_count(p);
    for (int i = 0;;) {
        if (i >= frames) {
            // Looping needs frames after the first to repeat.
            if (!loop || p->stop || frames < 2) return result;
            stream_finish_block(p->stream);
            // Passes over the header and the first frame, so the new pass begins with frame 1.
            std::uint32_t skip = u32(p->header + 84);
            for (std::uint32_t left = skip; left > 0;) {
                std::int32_t n = std::int32_t(std::min<std::uint32_t>(left, 65536));
                if (!stream_peek(p->stream, n, 0)) return flc_bad_frame;
                stream_consume(p->stream, n, 0);
                left -= std::uint32_t(n);
            }
            i = 1;
        }
        // Taken before the callback and the decoding, so the time they need counts as part of the
        // frame's own.
        std::uint32_t deadline = platform.timer_ticks + std::uint32_t(ticks);
        p->frame = i;
        if (p->callback) p->callback(p, i, 0);
        std::int32_t size = 0;
        result = frame_next(p, &size);
        if (result < 0) {
            p->stop = 1;
            return result;
        }
        // The first frame's size is known now, so the place of the second can be stored: a first
        // frame at 128 with 20000 bytes puts it at 20128.
        if (i == 0) put32(p->header + 84, u32(p->header + 80) + std::uint32_t(size));
        if (p->callback) p->callback(p, i, 1);
        if (flc_wait(deadline) == flc_stopped) {
            p->stop = 1;
            return flc_stopped;
        }
        ++i;
    }
}

// Sets the palette scaled by level / steps, without changing the caller's 768 bytes: 63 at level 8
// of 16 becomes 31. Level is meant to lie between 0 and steps. With steps 0 the palette is set
// unscaled, which also avoids a division by zero.
void flc_palette_fade_step(const std::uint8_t* palette, int level, int steps) {
    std::uint8_t scaled[768];
    for (int i = 0; i < 768; ++i) scaled[i] = std::uint8_t(steps ? palette[i] * level / steps : palette[i]);
    palette_set_range(0, 256, scaled);
}

}  // namespace pirovane
