// The trading game's intro animation, "vuq-117.flc" with its palette
// "VUQ-117.PAL": a galley rowing across the lagoon at dawn, Venice on the
// horizon, while the game's title appears. Drawn with cairo, the title in
// DejaVu Serif through FreeType, and quantised to the animation's own
// palette; colour 255 is its backdrop (the intro fills the screen with it
// around the picture).
#pragma once
#include <cstdint>
#include <vector>

#include "sampledata/pirovane/flc_writer.h"

namespace pvdata {

constexpr int intro_width = 320, intro_height = 200;

Animation intro_animation();
// The palette the animation ends on, as a palette file's 768 bytes.
Bytes intro_palette();

}  // namespace pvdata
