// Writer of the park game's input recordings (RECORD.GAM): one 6-byte
// record a frame, little-endian: scan code; buttons in bits 0-1 and the
// shift state (1 Shift, 2 Ctrl, 4 Alt) in bits 2-4; pointer x in bits 0-9;
// pointer y in bits 0-8. At most 3999 records.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sampledata::wendmoor {

struct DemoFrame {
    std::uint8_t scan = 0;
    std::uint8_t modifiers = 0;  // 1 Shift, 2 Ctrl, 4 Alt
    std::uint8_t buttons = 0;    // 1 left, 2 right
    int x = 0, y = 0;
};

constexpr std::size_t recording_frames_max = 3999;

std::vector<std::uint8_t> recording_bytes(const std::vector<DemoFrame>& frames);

// A year of the park the main menu's start loads: start from the main menu
// (F1), raise the game speed to 3 (F4 three times, four ticks a frame),
// wait the given frames, leave with Alt+Esc and quit from the main menu
// (F2). The default waits past the 12000 ticks of a year.
std::vector<DemoFrame> demo_year_frames(int idle_frames = 3100);

// Writes bytes to a host file; false on failure.
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace sampledata::wendmoor
