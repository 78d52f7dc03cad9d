/*
 * Turns a device's frames into 44.1 kHz stereo by sample and hold, in integer arithmetic. begin
 * anchors a run; push and pass first emit the output frames the held sample still covers and then
 * replace it; flush decides up to a given time and hands the result to audio_mix. They share
 * bound, the output frame at which the next device frame takes over.
 */
#include "pc/sound/sample_out.h"

#include <algorithm>

#include "pc/sound/mixer.h"

namespace pc {

namespace {
using i128 = __int128;
}  // namespace

Time SampleOut::frame_time(std::int64_t k) const {
    i128 n = i128(t0) * den + i128(k) * num;
    return static_cast<Time>((n + den - 1) / den);
}

void SampleOut::emit(std::int64_t upto) {
    if (next_out < 0) next_out = upto;
    if (upto <= next_out) return;
    if (!holding || !audio_heard()) {
        // Silence, or nobody listening: nothing is mixed, so what is ready
        // goes on its own.
        if (!ready.empty()) {
            audio_mix(audio_frame_time(ready_first), ready.data(), ready.size() / 2);
            ready.clear();
        }
        next_out = upto;
        return;
    }
    // ready has to stay one unbroken stretch from ready_first, which is why the branch above hands
    // it over before skipping frames.
    if (ready.empty()) ready_first = next_out;
    std::size_t at = ready.size();
    ready.resize(at + std::size_t(upto - next_out) * 2);
    for (std::int64_t j = next_out; j < upto; ++j, at += 2) {
        ready[at] = hold[0];
        ready[at + 1] = hold[1];
    }
    next_out = upto;
}

void SampleOut::begin(Time start, std::int64_t period_num, std::int64_t period_den) {
    if (holding) emit(ended ? std::min(audio_frames_before(start), bound) : audio_frames_before(start));
    holding = false;
    t0 = start;
    num = period_num;
    den = period_den;
    pushed = 1;
    running = true;
    ended = false;
    // Output frame j starts at j * 1e9 / 44100 ns; frame k of the run at
    // t0 + k * num / den. Scaled by den * 1e9 both are whole numbers.
    b = den * ns_per_s;
    // a / b is the start of frame 1 in output frames: 5.5125 for an 8000 Hz run from 0 (num
    // 125000, den 1), so bound is 6 and rest 0.4875 of b.
    i128 a = (i128(t0) * den + num) * audio_rate;
    bound = static_cast<std::int64_t>((a + b - 1) / b);
    rest = static_cast<std::int64_t>(i128(bound) * b - a);
    i128 d = i128(num) * audio_rate;
    step = static_cast<std::int64_t>(d / b);
    step_rest = static_cast<std::int64_t>(d % b);
    // Output frames before the run's first frame are not this run's.
    emit(audio_frames_before(start));
}

void SampleOut::push(std::int16_t left, std::int16_t right) {
    emit(bound);
    hold[0] = left;
    hold[1] = right;
    holding = true;
    ++pushed;
    bound += step;
    // rest is how far bound lies past the exact start. At 8000 Hz 0.4875 - 0.5125 is negative, so
    // bound goes from 6 + 5 to 12, for an exact 11.025.
    rest -= step_rest;
    if (rest < 0) {
        rest += b;
        ++bound;
    }
}

void SampleOut::pass(std::int64_t n) {
    if (n <= 0) return;
    emit(bound);
    hold[0] = hold[1] = 0;
    holding = true;
    pushed += n;
    const i128 r = i128(rest) - i128(n) * step_rest;
    bound += static_cast<std::int64_t>(i128(n) * step);
    if (r < 0) {
        // The carries that n pushes would have made, rounded up so that rest lands in 0 to b - 1.
        const i128 k = (-r + b - 1) / b;
        rest = static_cast<std::int64_t>(r + k * b);
        bound += static_cast<std::int64_t>(k);
    } else {
        rest = static_cast<std::int64_t>(r);
    }
}

void SampleOut::end() {
    if (!running) return;
    running = false;
    ended = true;
}

void SampleOut::flush(Time until) {
    if (holding) {
        std::int64_t upto = audio_frames_before(until);
        if (ended && bound <= upto) {
            emit(bound);
            holding = false;
        } else {
            emit(upto);
        }
    }
    if (!ready.empty()) {
        audio_mix(audio_frame_time(ready_first), ready.data(), ready.size() / 2);
        ready.clear();
    }
}

}  // namespace pc
