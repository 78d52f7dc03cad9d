// The progress window: a box with a few lines of text and, when a total is
// given, a bar with "n% Done" that long operations (saving, loading, making
// a world) draw and update. It is not modal and stays on the screen until
// its caller repaints the area; one is open at a time.
#pragma once
#include <cstdint>

#include "pirovane/gui/normal.h"

namespace pirovane {

struct ProgressWindow {
    std::uint32_t total = 0;   // 0: no bar
    std::int32_t last = -1;    // the percentage shown, -1 before the first
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // pixels
    std::int32_t bar_row = 0;    // text rows
    std::int32_t bar_width = 0;  // characters
};

// Draws the window centred on the screen: the message wrapped at 35
// characters (at most 10 lines) and, with a total, the bar at 0%.
void progress_open(NORMAL* parent, const char* message, std::uint32_t total);
void progress_set_total(std::uint32_t total);
// Redraws the bar when the percentage of done in the total changed.
void progress_update(std::uint32_t done);

}  // namespace pirovane
