// The game's sounds, synthesised: 8-bit unsigned mono samples. Bricks tink,
// pop, clink and thud by their kind; the racket bounces, appears with a
// rising sweep and goes with an explosion; an extra life chimes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "sampledata/zr/zr_art.h"
#include "zr/game/data_manifest.h"

namespace zrdata {

namespace {

namespace d = zr::data;

// A fixed noise sequence, the same on every build.
struct Noise {
    // The seed is fixed, so a fresh generator starts the same sequence over again.
    std::uint32_t state = 0x12345u;
    double next() {
        // Relies on unsigned arithmetic wrapping modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state, divided by 2^23, give 0 to just under 2, so the result
        // runs from -1 to just below 1; a shifted state of 0x800000 gives exactly 0.
        return static_cast<double>(state >> 8) / double(1 << 23) - 1.0;
    }
};

using Voice = std::function<double(double t, double length, Noise& noise)>;

// Calls the voice once per sample in time order, which voices with a memory need, and keeps the
// raw values until the loudest is known. The second pass scales by that peak, so a voice's overall
// gain has no effect, only the balance between its parts.
std::vector<std::uint8_t> render(int samples, double rate, const Voice& voice) {
    std::vector<double> v(static_cast<std::size_t>(samples), 0.0);
    // Each sound gets its own generator, so its noise does not depend on what was rendered before
    // it.
    Noise noise;
    // The tiny starting peak keeps a silent voice from dividing 0 by 0 below.
    double length = samples / rate, peak = 1e-9;
    for (int i = 0; i < samples; ++i) {
        v[std::size_t(i)] = voice(i / rate, length, noise);
        peak = std::max(peak, std::fabs(v[std::size_t(i)]));
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        // A short fade at both ends, so nothing clicks.
        double edge = std::min(1.0, std::min(i, samples - 1 - i) / 40.0);
        // The loudest sample reaches 0.9 of full scale: 128 + 0.9 * 127 rounds to 242 and 128 -
        // 0.9 * 127 to 14, both inside a byte. Silence is 128.
        double s = v[std::size_t(i)] / peak * 0.9 * edge;
        out[std::size_t(i)] = static_cast<std::uint8_t>(std::lround(128 + s * 127));
    }
    return out;
}

double sine(double f, double t) { return std::sin(2 * M_PI * f * t); }
// A triangle wave: +1 where a cycle starts, -1 at its middle. The position p needs f * t not to be
// negative.
double tri(double f, double t) {
    double p = std::fmod(f * t, 1.0);
    return 4 * std::fabs(p - 0.5) - 1;
}
double square(double f, double t) { return std::fmod(f * t, 1.0) < 0.5 ? 1.0 : -1.0; }

// Partials at 2.76, 5.4 and 8.9 times the base are not whole multiples, which makes the tone ring
// like metal. After decay seconds the level is down to about 0.37.
Voice metal(double f, double decay) {
    return [=](double t, double, Noise&) {
        double e = std::exp(-t / decay);
        return e * (sine(f, t) + 0.6 * sine(f * 2.76, t) + 0.35 * sine(f * 5.4, t) + 0.2 * sine(f * 8.9, t));
    };
}

Voice pop(double f) {
    return [=](double t, double, Noise& n) {
        // Falls from f towards 0.4 * f, for example from 900 towards 360.
        double pitch = f * (0.4 + 0.6 * std::exp(-t / 0.03));
        double e = std::exp(-t / 0.05);
        return e * (0.8 * tri(pitch, t) + 0.5 * n.next() * std::exp(-t / 0.01));
    };
}

Voice thud(double f) {
    return [=](double t, double, Noise& n) {
        double e = std::exp(-t / 0.08);
        // The frequency factor starts at 2 and settles at 1, so thud(90) drops from 180 towards 90
        // under a brief burst of noise.
        return e * (sine(f * (1 + std::exp(-t / 0.02)), t) + 0.3 * n.next() * std::exp(-t / 0.015));
    };
}

// Glides by equal ratios in equal times: from 200 to 1600 the halfway point is about 566 Hz, not
// 900. Both ends must be positive and different, since the phase divides by the logarithm of their
// ratio.
Voice sweep(double f0, double f1, bool noisy) {
    return [=](double t, double length, Noise& n) {
        double k = t / length;
        double f = f0 * std::pow(f1 / f0, k);
        // The integral of the gliding frequency, counted in cycles. The call to tri passes it as
        // the time at 1 Hz, so the pitch follows the glide exactly.
        double phase = f0 * length / std::log(f1 / f0) * (std::pow(f1 / f0, k) - 1);
        // A noisy sweep starts loud and fades to about 0.14 of its level; a clean one swells and
        // dies away as half a sine.
        double e = noisy ? std::exp(-t / (length * 0.5)) : std::sin(M_PI * k);
        (void)f;
        return e * ((noisy ? 0.5 : 1.0) * tri(1.0, phase) + (noisy ? 0.8 * n.next() : 0.0));
    };
}

// Note i starts at i * each seconds and rings on under the later ones, so the notes overlap and
// add up.
Voice notes(std::vector<double> pitches, double each, bool bell) {
    return [=](double t, double, Noise&) {
        double v = 0;
        for (std::size_t i = 0; i < pitches.size(); ++i) {
            double start = i * each;
            if (t < start) continue;
            double u = t - start;
            double e = std::exp(-u / (bell ? 0.25 : 0.08));
            v += e * (bell ? sine(pitches[i], u) + 0.3 * sine(pitches[i] * 2, u) : 0.6 * square(pitches[i], u));
        }
        return v;
    };
}

// The pitch value moves in a straight line from f0 to f1; metallic adds a partial at 3.1 times it.
Voice boing(double f0, double f1, bool metallic) {
    return [=](double t, double length, Noise&) {
        double f = f0 + (f1 - f0) * t / length;
        double e = std::exp(-t / 0.05);
        return e * (tri(f, t) + (metallic ? 0.5 * sine(f * 3.1, t) : 0.0));
    };
}

// The lambda is mutable because the filter's last value must survive from one sample to the next;
// every call to rumble starts it again at 0.
Voice rumble(double tau) {
    double low = 0;
    return [=](double t, double, Noise& n) mutable {
        low = low * 0.85 + n.next() * 0.15;  // rumbling: low-passed noise
        return std::exp(-t / tau) * (low * 3 + 0.2 * n.next());
    };
}

}  // namespace

// Sounds are joined in the order of their ids, each cut to its length in the manifest, so the
// assignments below may stand in any order.
std::vector<std::uint8_t> effect_sounds() {
    using namespace d::sound;
    const double r = d::effect_rate;
    // Each id below count needs a voice: calling an empty std::function throws
    // std::bad_function_call.
    std::vector<Voice> voices(count);
    voices[tink_high] = metal(2400, 0.03);
    voices[tink_mid] = metal(1900, 0.035);
    voices[tink_low] = metal(1500, 0.04);
    voices[racket_lost] = sweep(900, 60, true);
    voices[pop_1] = pop(900);
    voices[pop_2] = pop(1050);
    voices[pop_3] = pop(1200);
    voices[pop_4] = pop(1400);
    voices[clink_1] = metal(1200, 0.06);
    voices[clink_2] = metal(1350, 0.06);
    voices[clink_3] = metal(1000, 0.07);
    voices[clink_4] = metal(1600, 0.06);
    voices[thud_1] = thud(90);
    voices[thud_2] = thud(110);
    voices[thud_3] = thud(75);
    voices[wall_tick] = metal(3000, 0.008);
    voices[racket_bounce] = boing(520, 380, false);
    voices[racket_gun_bounce] = boing(520, 380, true);
    voices[second_bounce] = boing(700, 520, false);
    voices[appear_sweep] = sweep(200, 1600, false);
    voices[life_chime] = notes({523.3, 659.3, 784.0, 1046.5}, 0.12, true);
    voices[capsule_blip] = notes({880, 1320}, 0.05, false);
    voices[enemy_in] = sweep(150, 600, false);
    voices[enemy_out] = sweep(800, 100, true);
    voices[explosion] = rumble(0.2);
    voices[shot_zap] = sweep(2500, 800, false);
    voices[shot_laser] = sweep(1800, 400, false);
    voices[shot_bolt] = sweep(600, 150, true);
    voices[bonus_up] = notes({523.3, 659.3, 784.0, 1046.5, 1318.5}, 0.07, false);
    voices[bonus_down] = notes({784.0, 622.3, 523.3, 392.0}, 0.08, false);
    voices[glue_squelch] = [](double t, double, Noise& n) {
        // The frequency value wobbles between 60 and 180, 18 times a second.
        return std::exp(-t / 0.12) * (sine(120 + 60 * sine(18, t), t) + 0.2 * n.next());
    };
    std::vector<std::uint8_t> out;
    for (int s = 0; s < count; ++s) {
        auto bytes = render(d::sound_length[std::size_t(s)], r, voices[std::size_t(s)]);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    // Catches a length table whose sum disagrees with the manifest's end offset.
    if (static_cast<std::int32_t>(out.size()) != d::sounds_end) throw std::runtime_error("effect sounds: wrong length");
    return out;
}

std::vector<std::uint8_t> level_tune() {
    // A short fanfare: G C E G, then a held C.
    return render(d::level_tune_length, d::level_sample_rate,
                  [](double t, double, Noise&) {
                      static const double pitch[] = {392.0, 523.3, 659.3, 784.0, 1046.5};
                      static const double start[] = {0.0, 0.22, 0.44, 0.66, 0.95};
                      double v = 0;
                      for (int i = 0; i < 5; ++i) {
                          if (t < start[i]) continue;
                          double u = t - start[i];
                          // The last note decays four times more slowly than the others, which
                          // makes it the held one.
                          double e = i == 4 ? std::exp(-u / 0.6) : std::exp(-u / 0.15);
                          v += e * (0.6 * square(pitch[i], u) + 0.4 * tri(pitch[i] / 2, u));
                      }
                      return v;
                  });
}

}  // namespace zrdata

namespace zrdata {

std::vector<std::uint8_t> score_tune() {
    // A calm arpeggio in C that comes back to its start, for a loop: C E G
    // E, A C E C, F A C A, G B D B, eighth notes at 8000 Hz.
    static const double pitch[16] = {261.6, 329.6, 392.0, 329.6, 220.0, 261.6, 329.6, 261.6,
                                     174.6, 220.0, 261.6, 220.0, 196.0, 246.9, 293.7, 246.9};
    constexpr double note = 0.25;
    // 16 notes of 0.25 s make 32000 samples.
    return render(static_cast<int>(16 * note * 8000), 8000, [](double t, double, Noise&) {
        int i = std::min(15, static_cast<int>(t / note));
        double u = t - i * note;
        // The 4 ms attack starts each note from zero; only the current note sounds here, unlike in
        // notes().
        double e = std::exp(-u / 0.12) * std::min(1.0, u / 0.004);
        return 0.7 * e * (0.7 * tri(pitch[i], u) + 0.3 * sine(2 * pitch[i], u));
    });
}

}  // namespace zrdata

namespace zrdata {

std::vector<std::uint8_t> title_tune() {
    // A bright fanfare rising over a drone, about six seconds, at 8000 Hz.
    static const double pitch[12] = {261.6, 329.6, 392.0, 523.3, 392.0, 523.3, 659.3, 784.0, 659.3, 784.0, 880.0, 1046.5};
    constexpr double note = 0.4;
    // The tune has 12 notes but lasts 14 note lengths, 5.6 s, so the last one holds from 4.4 s to
    // the end.
    return render(static_cast<int>(14 * note * 8000), 8000, [](double t, double, Noise&) {
        // Without the limit, t = 5.0 would give index 12, past the end of the table.
        int i = std::min(11, static_cast<int>(t / note));
        double u = t - i * note, hold = i == 11 ? 1.5 : 0.3;
        double e = std::exp(-u / hold) * std::min(1.0, u / 0.01);
        return 0.55 * e * (0.6 * square(pitch[i], u) + 0.4 * tri(pitch[i] / 2, u)) + 0.15 * tri(130.8, t) * std::exp(-t / 4);
    });
}

std::vector<std::uint8_t> menu_tune() {
    // A soft bass and bell loop of two bars.
    static const double bass[4] = {130.8, 110.0, 87.3, 98.0};
    static const double bell[8] = {523.3, 659.3, 440.0, 523.3, 349.2, 440.0, 392.0, 493.9};
    constexpr double beat = 0.5;
    return render(static_cast<int>(8 * beat * 8000), 8000, [](double t, double, Noise&) {
        int b = std::min(7, static_cast<int>(t / beat));
        double u = t - b * beat;
        // Each bass note spans two beats. It runs on t rather than u, so the second beat renews
        // its loudness without restarting the wave.
        double v = 0.35 * tri(bass[b / 2], t) * (0.6 + 0.4 * std::exp(-u / 0.3));
        v += 0.35 * std::exp(-u / 0.2) * std::min(1.0, u / 0.005) * sine(bell[b], u);
        return v;
    });
}

}  // namespace zrdata

namespace zrdata {

std::vector<std::uint8_t> info_tune() {
    // A slow music-box loop at 7500 Hz.
    static const double pitch[8] = {659.3, 587.3, 523.3, 587.3, 659.3, 784.0, 659.3, 523.3};
    constexpr double note = 0.45;
    return render(static_cast<int>(8 * note * 7500), 7500, [](double t, double, Noise&) {
        int i = std::min(7, static_cast<int>(t / note));
        double u = t - i * note;
        // The partial at three times the pitch gives the music-box colour.
        return 0.6 * std::exp(-u / 0.35) * std::min(1.0, u / 0.004) * (0.7 * sine(pitch[i], u) + 0.3 * sine(3 * pitch[i], u));
    });
}

std::vector<std::uint8_t> exit_tune() {
    // A cheerful loop at 10980 Hz: a bass line and a tune over it.
    static const double tune[8] = {784.0, 659.3, 523.3, 659.3, 698.5, 587.3, 493.9, 587.3};
    static const double bass[2] = {130.8, 98.0};
    constexpr double beat = 0.3;
    return render(static_cast<int>(8 * beat * 10980), 10980, [](double t, double, Noise&) {
        int b = std::min(7, static_cast<int>(t / beat));
        double u = t - b * beat;
        // Beats 0 to 3 take the first bass note, beats 4 to 7 the second.
        double v = 0.3 * tri(bass[b / 4], t);
        v += 0.4 * std::exp(-u / 0.15) * std::min(1.0, u / 0.004) * square(tune[b], u);
        return v;
    });
}

}  // namespace zrdata
