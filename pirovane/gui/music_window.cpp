/*
 * Keeps one zero-sized control in static storage, with the track picker as its handler and a
 * repeating timer to wake it.
 */
#include "pirovane/gui/music_window.h"

#include <optional>

#include "pirovane/pending.h"
#include "pirovane/platform/timer.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {


namespace {
std::optional<NORMAL> music_window_object;
}  // namespace

void music_window_open() {
    // The timer goes first, since emplace destroys the window it refers to.
    if (toolkit.music_window) gui_timer_remove(toolkit.music_window);
    music_window_object.emplace(nullptr, music_window_id, -1, -1, 0, 0, 0, 0, 7);
    toolkit.music_window = &*music_window_object;
    toolkit.music_window->handler = music_track_pick;
    gui_timer_add(toolkit.music_window, music_window_period);
}

}  // namespace pirovane
