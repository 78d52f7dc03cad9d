// Input recording: in demo mode every frame's pointer, buttons, scan code
// and shift state is one 6-byte record, put in place of "RECORD.GAM" when a
// recording run ends and played back frame for frame with -P.
#pragma once
#include <cstdint>
#include <span>

#include "pc/record_codec.h"

namespace wendmoor {

constexpr std::size_t demo_record_size = 6;
constexpr int demo_record_slots = 4000;   // the buffer
constexpr int demo_record_frames = 3999;  // at most this many are counted and kept
constexpr std::size_t demo_buffer_size = demo_record_size * demo_record_slots;  // 24000
constexpr const char* demo_file_name = "RECORD.GAM";

struct DemoInputRecord {
    std::uint8_t scan = 0;     // 0 no key
    std::uint8_t buttons = 0;  // bits 0-1 buttons (left, right), bits 2-4 shift state
    std::uint16_t x = 0;       // bits 0-9
    std::uint16_t y = 0;       // bits 0-8
};
const pc::RecordCodec<DemoInputRecord>& demo_input_record_codec();

// Packs one frame's input the way the recording stores it.
DemoInputRecord demo_record_pack(std::uint8_t scan, std::uint8_t modifiers, std::uint8_t buttons, int x, int y);

// The recording step of each frame in demo mode.
void demo_input_frame();

// Before anything starts: with -P, whether RECORD.GAM holds a recording
// to play back. A missing, empty or cut-short one would play nothing, the
// game idling for good; it is named on the console and the run ends.
bool demo_recording_playable();

// Whether a copy left by a replace that stopped half-way is a whole
// recording.
bool demo_recording_whole(std::span<const std::uint8_t> bytes);

// Start-up and shut-down of the recording: the buffer, reading the file for
// play back and writing it after a recording.
void demo_buffer_open();
void demo_buffer_close();

}  // namespace wendmoor
