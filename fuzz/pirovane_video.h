// What the trading game's display targets share: the driver and fonts put
// where video_init looks, and everything it took given back after an input;
// or the display opened once and kept, put back as it was after an input.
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
#include "pirovane/platform/platform_state.h"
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
    free_selector(platform.video.code_selector);
    free_selector(platform.video.alias_selector);
    free_selector(platform.video.spare_selector);
    mem_delete(platform.video.driver);
    mem_delete(const_cast<BitmapFont*>(platform.current_font));
    platform.video = VideoState{};
    platform.current_font = nullptr;
    platform.screen_width = 640;
    platform.screen_height = 480;
    platform.char_width = 0;
    platform.char_height = 16;
    platform.clip_state = ClipState{0, 0, 0, 0, 0};
}

// The display as the game opens it (the VS640480 driver, the 16-point
// font), opened by the first input and kept for the process: opening it
// loads and links the driver and sets the mode, which cost more than most
// inputs' own work. The files it reads are put in place for that once.
struct Display {
    pirovane::VideoState video;
    const pirovane::BitmapFont* font = nullptr;
    std::int32_t char_width = 0, char_height = 0;
    std::uint16_t screen_selector = 0, banked = 0, bytes_per_line = 0;
    std::uint8_t bank = 0;
};

inline Display& display_open() {
    static Display* d = nullptr;
    if (d) return *d;
    using namespace pirovane;
    static const std::vector<std::uint8_t> driver = vdriver::driver_file("VS640480");
    static const std::vector<std::uint8_t> font = pvdata::font_file(16, 16);
    fuzz::put_file("C:\\VS640480.386", driver);
    fuzz::put_file("C:\\CHAR1616.FNT", font);
    program_start();
    video_init(12, "CHAR1616");
    d = new Display{platform.video,
                    platform.current_font,
                    platform.char_width,
                    platform.char_height,
                    video_driver_word(vdriver::screen_selector_offset),
                    video_driver_word(vdriver::banked_offset),
                    video_driver_word(vdriver::bytes_per_line_offset),
                    video_driver_bank()};
    return *d;
}

// What an input may have changed of the open display put back: where the
// driver draws (an offscreen target left pushed), the bank it named, the
// font and the clip rectangle. The pixels on the screen are left: no input
// reads them.
inline void display_reset() {
    using namespace pirovane;
    const Display& d = display_open();
    platform.video = d.video;
    video_driver_word_set(vdriver::screen_selector_offset, d.screen_selector);
    video_driver_word_set(vdriver::banked_offset, d.banked);
    video_driver_word_set(vdriver::bytes_per_line_offset, d.bytes_per_line);
    if (video_driver_bank() != d.bank) video_driver_bank_restore(d.bank);
    platform.current_font = d.font;
    platform.char_width = d.char_width;
    platform.char_height = d.char_height;
    platform.screen_width = 640;
    platform.screen_height = 480;
    platform.clip_state = ClipState{0, 0, 0, 0, 0};
}

}  // namespace fuzz_pv
