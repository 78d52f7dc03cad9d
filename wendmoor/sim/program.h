// The park program's settings, made by the switches and the start-up and
// read everywhere else.
#pragma once
#include <cstdint>

namespace wendmoor {

// Demo mode bits.
constexpr std::uint8_t demo_record = 1;
constexpr std::uint8_t demo_play_back = 2;

// Display modes.
constexpr std::uint16_t display_lowres = 1;  // 320x200, mode 13h
constexpr std::uint16_t display_hires = 8;   // 640x480, VESA mode 101h

struct Program {
    std::uint8_t demo_mode = 0;
    std::uint8_t effects_enabled = 1;
    std::uint8_t music_enabled = 1;
    std::uint8_t language = 0;          // 0-9
    std::uint8_t network_players = 0;   // 0 one machine
    std::uint16_t load_slot = 0;        // 0 none, n: saved slot n - 1
    std::uint16_t debug_level = 0;

    std::uint16_t display_mode = 0;
    std::uint8_t hires_available = 0;   // 9 yes, 1 no
    std::uint8_t display_scale = 0;
    std::uint16_t cell_width = 0;
    std::uint16_t cell_height = 0;

    int pointer_sprite = -1;            // entry of the pointer table; -1 none set
    std::int16_t pointer_x = 0;
    std::int16_t pointer_y = 0;
    std::int16_t warp_x = -1;           // pending pointer warp, -1 none
    std::int16_t warp_y = -1;

    int thing_records = 0;              // records the thing table could be given

    // The input recording: a buffer of demo_record_slots records and the
    // frame count.
    std::uint8_t* record_buffer = nullptr;
    std::uint16_t record_count = 0;
};

Program& program();
void program_reset();

inline bool demo_mode_on() { return program().demo_mode != 0; }

}  // namespace wendmoor
