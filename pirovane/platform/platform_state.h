// What the platform layer keeps: the screen mode and font, the keyboard,
// the mouse, the timer, the input queue, the clip, the palettes, the
// program's directories, the resource block, the disk streams, the fatal
// exit's clean-ups and the timer chip's tick for the sound. One aggregate,
// so that a test can start from a fresh one.
#pragma once
#include <cstdint>

#include "pirovane/platform/disk_stream.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/keyboard.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/video.h"
#include "pirovane/sound/pit_tick.h"

namespace pirovane {

struct PlatformState {
    VideoState video{};
    // The screen the game draws on and its default font, fixed by video_init.
    std::int32_t screen_width = 640;
    std::int32_t screen_height = 480;
    const BitmapFont* current_font = nullptr;
    std::int32_t char_width = 0;
    std::int32_t char_height = 16;
    KeyboardState keyboard{};
    Mouse mouse{};
    // Written only by the tick handler.
    std::uint32_t timer_ticks = 0;
    TimerState timer_state{};
    InputQueue input_queue{};
    ClipState clip_state{0, 0, 0, 0, 0};
    // The game's palette ("Pirovane.Pal") and its greying table, built at
    // start.
    std::uint8_t game_palette[768] = {};
    std::uint8_t grey_remap_table[256] = {};
    DirectoryState directories{};
    std::uint8_t* resource_block = nullptr;
    std::int32_t resource_block_refs = 0;
    StreamShared streams{};
    FatalCleanups fatal_cleanups{};
    PitTickState pit_tick{};
};

extern PlatformState platform;

}  // namespace pirovane
