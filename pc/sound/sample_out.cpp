#include "pc/sound/sample_out.h"

#include <algorithm>

#include "pc/host/audio.h"

namespace pc {

namespace {
using i128 = __int128;

// Output frames whose time lies before the exact time n / d nanoseconds.
std::int64_t frames_before(i128 n, i128 d) {
    i128 a = n * audio_rate;
    i128 b = d * ns_per_s;
    return static_cast<std::int64_t>((a + b - 1) / b);
}

// The machine time of output frame j, rounded up: the mix files a frame
// under the time it starts at.
Time output_time(std::int64_t j) { return static_cast<Time>((i128(j) * ns_per_s + audio_rate - 1) / audio_rate); }
}  // namespace

Time SampleOut::frame_time(std::int64_t k) const {
    i128 n = i128(t0) * den + i128(k) * num;
    return static_cast<Time>((n + den - 1) / den);
}

void SampleOut::emit(std::int64_t upto) {
    if (next_out < 0) next_out = upto;
    if (upto <= next_out) return;
    if (!holding) {
        // Silence: nothing is mixed, so what is ready goes on its own.
        if (!ready.empty()) {
            audio_mix(output_time(ready_first), ready.data(), ready.size() / 2);
            ready.clear();
        }
        next_out = upto;
        return;
    }
    if (ready.empty()) ready_first = next_out;
    for (std::int64_t j = next_out; j < upto; ++j) {
        ready.push_back(hold[0]);
        ready.push_back(hold[1]);
    }
    next_out = upto;
}

void SampleOut::emit_until_run_frame(std::int64_t k) {
    emit(frames_before(i128(t0) * den + i128(k) * num, den));
}

void SampleOut::emit_until_time(Time t) { emit(frames_before(t, 1)); }

void SampleOut::begin(Time start, std::int64_t period_num, std::int64_t period_den) {
    if (holding) {
        std::int64_t upto = frames_before(start, 1);
        if (ended) upto = std::min(upto, frames_before(i128(t0) * den + i128(pushed) * num, den));
        emit(upto);
    }
    holding = false;
    t0 = start;
    num = period_num;
    den = period_den;
    pushed = 1;
    running = true;
    ended = false;
    // Output frames before the run's first frame are not this run's.
    emit_until_time(start);
}

void SampleOut::push(std::int16_t left, std::int16_t right) {
    emit_until_run_frame(pushed);
    hold[0] = left;
    hold[1] = right;
    holding = true;
    ++pushed;
}

void SampleOut::end() {
    if (!running) return;
    running = false;
    ended = true;
}

void SampleOut::flush(Time until) {
    if (holding) {
        std::int64_t upto = frames_before(until, 1);
        if (ended) {
            std::int64_t stop = frames_before(i128(t0) * den + i128(pushed) * num, den);
            if (stop <= upto) {
                emit(stop);
                holding = false;
            } else {
                emit(upto);
            }
        } else {
            emit(upto);
        }
    }
    if (!ready.empty()) {
        audio_mix(output_time(ready_first), ready.data(), ready.size() / 2);
        ready.clear();
    }
}

}  // namespace pc
