/*
 * Keeps one pending callback per Wake on the machine clock, cancelling the old event when the time
 * changes; a negative time leaves none.
 */
#include "pc/sound/frame_clock.h"

#include <utility>

#include "pc/machine.h"

namespace pc {

void Wake::set(Time when, std::function<void(Time)> fn) {
    if (when == at && (when < 0 || id)) return;
    Clock& c = machine().clock;
    if (id) c.cancel(id);
    id = 0;
    at = when;
    if (when < 0) return;
    id = c.schedule_at(when, [this, f = std::move(fn)](Time due) {
        id = 0;
        at = -1;
        f(due);
    });
}

}  // namespace pc
