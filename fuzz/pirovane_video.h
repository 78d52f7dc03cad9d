// What the trading game's display targets share: the driver and fonts put
// where video_init looks, and everything it took given back after an input.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_machine.h"
#include "kits/vdriver/vdriver.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/video.h"
#include "sampledata/pirovane/font_writer.h"

namespace fuzz_pv {

inline void program_start() {
    static char program[] = "C:\\PIROVANE.EXE";
    char* argv[] = {program, nullptr};
    pirovane::path_init(argv);
}

// The game's text font.
inline void put_font(const char* dos_path) {
    static const std::vector<std::uint8_t> font = pvdata::font_file(16, 16);
    fuzz::keep_file(dos_path, font);
}

// The display's driver.
inline void put_driver() {
    static const std::vector<std::uint8_t> driver = vdriver::driver_file("VS640480");
    fuzz::keep_file("C:\\VS640480.386", driver);
}

inline void free_selector(std::uint16_t selector) {
    if (!selector) return;
    pc::Regs r;
    r.a.x(0x0001);
    r.b.x(selector);
    pc::int86(0x31, r);
}

// Everything video_init took, given back.
inline void video_release() {
    using namespace pirovane;
    free_selector(video.code_selector);
    free_selector(video.alias_selector);
    free_selector(video.spare_selector);
    mem_delete(video.driver);
    mem_delete(const_cast<BitmapFont*>(current_font));
    video = VideoState{};
    current_font = nullptr;
    screen_width = 640;
    screen_height = 480;
    char_width = 0;
    char_height = 16;
    clip_state = ClipState{0, 0, 0, 0, 0};
}

}  // namespace fuzz_pv
