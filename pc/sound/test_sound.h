// What the sound devices' tests measure in the captured mix: a pitch and
// a peak level.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pc/sound/mixer.h"

namespace pc::test {

// The fundamental of one channel over frames [from, to) of stereo frames,
// by autocorrelation between min_hz and max_hz (the lag refined between
// its neighbours); 0 when nothing sounds there.
inline double pitch_of(const std::vector<std::int16_t>& out, std::size_t from, std::size_t to, int channel,
                       double min_hz = 50, double max_hz = 2000) {
    to = std::min(to, out.size() / 2);
    if (to <= from + 16) return 0;
    std::vector<double> x(to - from);
    double energy = 0;
    for (std::size_t i = from; i < to; ++i) {
        x[i - from] = out[i * 2 + std::size_t(channel)];
        energy += x[i - from] * x[i - from];
    }
    if (energy == 0) return 0;
    const std::size_t lo = std::size_t(audio_rate / max_hz), hi = std::min(x.size() / 2, std::size_t(audio_rate / min_hz));
    std::vector<double> r(hi + 2, 0);
    for (std::size_t lag = lo; lag <= hi + 1 && lag < x.size(); ++lag) {
        double s = 0, e0 = 0, e1 = 0;
        for (std::size_t i = 0; i + lag < x.size(); ++i) {
            s += x[i] * x[i + lag];
            e0 += x[i] * x[i];
            e1 += x[i + lag] * x[i + lag];
        }
        r[lag] = e0 > 0 && e1 > 0 ? s / std::sqrt(e0 * e1) : 0;
    }
    // The first lag whose correlation comes close to the best: the period,
    // not a multiple of it.
    double best = 0;
    for (std::size_t lag = lo; lag <= hi; ++lag) best = std::max(best, r[lag]);
    std::size_t at = lo;
    for (std::size_t lag = lo + 1; lag <= hi; ++lag) {
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            at = lag;
            break;
        }
    }
    double a = r[at - 1], b = r[at], c = r[at + 1];
    double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
    return audio_rate / (double(at) + shift);
}

inline int peak_of(const std::vector<std::int16_t>& out, std::size_t from, std::size_t to, int channel) {
    int p = 0;
    for (std::size_t i = from; i < to && i * 2 < out.size(); ++i) p = std::max(p, std::abs(int(out[i * 2 + std::size_t(channel)])));
    return p;
}

}  // namespace pc::test
