// FLI and FLC animations played from a disk stream: each frame's chunks are
// decoded straight from the stream to the screen through the clipped
// drawing primitives (or into two frame buffers), each frame waits for its
// time, and a click or key press stops the play.
#pragma once
#include <cstdint>

#include "pirovane/platform/disk_stream.h"

namespace pirovane {

struct FlcPlayer;
// Stage 0 before a frame is decoded, 1 after, 2 with the finished frame in
// buffer B as the drawing target (double buffering only).
using FlcCallback = void (*)(FlcPlayer* player, int frame, int stage);

constexpr int flc_double_buffer = 1;

struct FlcPlayer {
    std::uint8_t header[128];
    char name[80];
    std::int32_t x, y;
    DiskStream* stream;
    std::int32_t stop;
    std::int32_t flags;
    std::uint8_t* buffer_a;
    std::uint8_t* buffer_b;
    FlcCallback callback;
    std::int32_t frame;  // the frame being played, for the callback
};

// Results.
constexpr int flc_done = 0;
constexpr int flc_no_memory = -2;
constexpr int flc_cannot_open = -3;
constexpr int flc_bad_frame = -4;
constexpr int flc_stopped = -10;

int flc_width(const FlcPlayer* player);
int flc_height(const FlcPlayer* player);
int flc_frame_count(const FlcPlayer* player);

int flc_open(FlcPlayer* player, const char* name, std::int32_t ring_size, std::int32_t credit, int packed, int flags);
// ticks 0 or less: the file's speed. With loop the frames after the first
// repeat until the user stops them.
int flc_play(FlcPlayer* player, FlcCallback callback, int ticks, int loop);
void flc_center(FlcPlayer* player);
void flc_close(FlcPlayer* player);
// One frame read and decoded without waiting: 0 or -4.
int flc_frame_read(FlcPlayer* player);
// Until the tick reaches the deadline: 0, or -10 on a click or key press.
int flc_wait(std::uint32_t deadline);
// frame: the frame's 16-byte header and its sub-chunks after it.
int flc_frame_decode(FlcPlayer* player, const std::uint8_t* frame, const std::uint8_t* chunks);
// All 256 colours at level/steps of the palette, at once.
void flc_palette_fade_step(const std::uint8_t* palette, int level, int steps);

}  // namespace pirovane
