// The music window: a control nobody sees, whose handler is the background
// music picker, woken by a toolkit timer every 300 ticks while dialogs run.
// It lives for the whole run.
#pragma once

#include "pirovane/gui/normal.h"

namespace pirovane {

constexpr int music_window_id = 101;
constexpr int music_window_period = 300;


void music_window_open();

}  // namespace pirovane
