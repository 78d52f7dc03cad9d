/*
 * Scripts a run of input frames, packs them into the game's demo record format and writes bytes to
 * disk. The frames from demo_year_frames are in the form recording_bytes takes, and its result is
 * what write_file stores. The functions share no state, and the record layout comes from the
 * game's own codec.
 */
#include "sampledata/wendmoor/recording_writer.h"

#include <fstream>

#include "wendmoor/platform/demo_input.h"

namespace sampledata::wendmoor {

namespace {
constexpr std::uint8_t scan_esc = 0x01, scan_f1 = 0x3B, scan_f2 = 0x3C, scan_f4 = 0x3E;
constexpr std::uint8_t alt = 4;
}  // namespace

// Each frame packed and stored as the game records it.
std::vector<std::uint8_t> recording_bytes(const std::vector<DemoFrame>& frames) {
    const auto& codec = ::wendmoor::demo_input_record_codec();
    // Frames beyond recording_frames_max are dropped silently.
    const std::size_t n = frames.size() < recording_frames_max ? frames.size() : recording_frames_max;
    std::vector<std::uint8_t> out(n * codec.size);
    for (std::size_t i = 0; i < n; ++i) {
        const DemoFrame& f = frames[i];
        pc::record_write(codec, ::wendmoor::demo_record_pack(f.scan, f.modifiers, f.buttons, f.x, f.y),
                         out.data() + i * codec.size);
    }
    return out;
}

std::vector<DemoFrame> demo_year_frames(int idle_frames) {
    std::vector<DemoFrame> frames;
    auto key = [&](std::uint8_t scan, std::uint8_t modifiers = 0) { frames.push_back({scan, modifiers, 0, 320, 200}); };
    // The first frame's poll comes before the main menu's own; F1 in both.
    key(scan_f1);
    key(scan_f1);
    for (int i = 0; i < 3; ++i) key(scan_f4);
    // Idle frames hold the pointer still with no key. With idle_frames at 100 the list has 2 + 3 +
    // 100 + 2 = 107 entries.
    for (int i = 0; i < idle_frames; ++i) frames.push_back({0, 0, 0, 320, 200});
    key(scan_esc, alt);
    key(scan_f2);
    return frames;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // If the file can't be opened, the write does nothing and this returns false.
    return bool(out);
}

}  // namespace sampledata::wendmoor
