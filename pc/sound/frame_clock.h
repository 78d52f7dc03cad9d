// When a sound device's frames fall due: a run of frames at one rate, frame
// k (counted from 1) due a whole period after frame k - 1 and the first a
// period after the run starts, as a device takes a period to fetch its
// first sample. The period is an exact fraction of a nanosecond, so a run
// keeps its rate over any length of machine time.
#pragma once
#include <cstdint>
#include <functional>

#include "pc/clock.h"

namespace pc {

struct FrameClock {
    Time t0 = 0;
    std::int64_t num = 1, den = 1;  // the period: num / den ns
    std::int64_t done = 0;          // frames taken so far
    Time next = 0;                  // when the next frame falls due

    void start(Time t, std::int64_t period_num, std::int64_t period_den) {
        t0 = t;
        num = period_num;
        den = period_den;
        done = 0;
        next = due_time(1);
    }
    void advance(std::int64_t n) {
        done += n;
        next = due_time(done + 1);
    }
    // Frames due by t and not yet taken.
    std::int64_t due(Time t) const {
        if (t < next) return 0;
        return static_cast<std::int64_t>((__int128(t - t0) * den) / num) - done;
    }
    // When frame k falls due, rounded up to whole ns.
    Time due_time(std::int64_t k) const {
        __int128 n = __int128(t0) * den + __int128(k) * num;
        return static_cast<Time>((n + den - 1) / den);
    }
};

// A device's one pending event on the machine clock (a block's end, the
// next sample it must fetch), moved as the device's plans change.
struct Wake {
    EventId id = 0;
    Time at = -1;

    // Calls fn at `when` (nothing when negative) instead of what was set.
    void set(Time when, std::function<void(Time)> fn);
    void cancel() { set(-1, {}); }
};

}  // namespace pc
