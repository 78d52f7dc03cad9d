#include "pirovane/gui/music_window.h"

#include <optional>

#include "pirovane/pending.h"
#include "pirovane/platform/timer.h"

namespace pirovane {

NORMAL* music_window = nullptr;

namespace {
std::optional<NORMAL> music_window_object;
}  // namespace

void music_window_open() {
    if (music_window) gui_timer_remove(music_window);
    music_window_object.emplace(nullptr, music_window_id, -1, -1, 0, 0, 0, 0, 7);
    music_window = &*music_window_object;
    music_window->handler = music_track_pick;
    gui_timer_add(music_window, music_window_period);
}

}  // namespace pirovane
