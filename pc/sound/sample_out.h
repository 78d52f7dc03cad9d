// A sound device's frames into the machine's mix. A device plays frames one
// after another at its own rate, each sounding from its own machine time;
// every 44.1 kHz output frame takes the device frame sounding at its time
// (sample and hold). Times are kept as exact fractions of a nanosecond, so
// a device playing at 44,100 Hz comes out sample for sample and a run is
// the same every time.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/clock.h"

namespace pc {

struct SampleOut {
    // The run of frames being played: frame k sounds from t0 + k * num / den
    // nanoseconds on; the first frame pushed is frame 1, as a device takes a
    // period to fetch its first frame.
    Time t0 = 0;
    std::int64_t num = 1, den = 1;
    std::int64_t pushed = 0;   // the number of the next frame to push
    bool running = false;
    bool ended = false;        // the run ended; its last frame sounds to its period's end
    bool holding = false;      // the last frame pushed still sounds
    std::int16_t hold[2] = {0, 0};
    std::int64_t next_out = -1;  // first output frame not yet decided
    std::vector<std::int16_t> ready;  // decided frames from ready_first on
    std::int64_t ready_first = 0;

    // Starts a run (ending the one before at t0).
    void begin(Time t0, std::int64_t period_num, std::int64_t period_den);
    // The run's next frame.
    void push(std::int16_t left, std::int16_t right);
    // The run's next n frames, which nobody hears: they keep the run's
    // time as silence.
    void pass(std::int64_t n);
    // The run ends: the last frame pushed sounds to the end of its period.
    void end();
    // Decides every output frame before `until` and hands the decided frames
    // to the mix.
    void flush(Time until);

    // When frame k of the run starts sounding, rounded up to whole ns.
    Time frame_time(std::int64_t k) const;

  private:
    void emit(std::int64_t upto);  // decides the output frames before output frame upto
    // The first output frame at or after the next frame's start, as
    // ceil(a / b) kept as bound = a / b rounded up with bound * b - a = rest;
    // each frame adds step (its period in output frames, same form).
    std::int64_t bound = 0, rest = 0, b = 1, step = 0, step_rest = 0;
};

}  // namespace pc
