// The windowing toolkit's own pictures and sounds, in the game palette:
// the two dialog background tiles, the window frames' corner ornaments,
// the scroll bars' arrows and thumb, the message boxes' icons, and the
// clicks the buttons and dialogs play.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pvdata {

using Bytes = std::vector<std::uint8_t>;

// "BG0.pcx" (deep blue damask) and "BG1.pcx" (burgundy marbled paper):
// 64 by 64, seamless, dark enough that the text colour reads on them.
// Their parity marks how deeply a window is stacked, so they differ in hue.
constexpr int background_tile_size = 64;
Bytes background_tile_pixels(int which);

// "leafs.bin": four 12 by 12 corner pictures (top left, top right, bottom
// left, bottom right), raw pixels, that meet the frame's two-pixel light
// top and left edges and dark bottom and right edges.
constexpr int corner_size = 12;
Bytes corner_leaves();

// 16 by 16 raw pictures of the scroll bars: the arrows pointing up, down,
// left and right, and the thumb, a round knob.
constexpr int arrow_size = 16;
enum class Arrow { up, down, left, right };
Bytes arrow_picture(Arrow direction);
Bytes thumb_picture();

// 64 by 64 raw message-box icons on the boxes' black: a question (a blue
// disc with a white question mark) and an exclamation (a gold warning
// triangle with a dark exclamation mark).
constexpr int icon_size = 64;
Bytes question_icon();
Bytes exclamation_icon();

// Short RIFF WAVE files (8-bit unsigned mono, 11,025 Hz): "start1.snd", the
// soft chime of a window opening; "click1.snd" and "click2.snd", a button
// going down and coming up again.
Bytes window_open_sound();
Bytes press_click_sound();
Bytes release_click_sound();

// Every file of the toolkit's art under its name in the data set (the
// sounds under "s/").
struct NamedFile {
    std::string name;
    Bytes bytes;
};
std::vector<NamedFile> toolkit_files();

}  // namespace pvdata
