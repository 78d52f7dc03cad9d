// The game's eight sound effects, synthesised at the rate each is played
// at (the mixer's clock over the sample's period), and the figure's walk.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sampledata/dovrake/street_data.h"

namespace dovrake_data {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double mixer_clock = 0x372C00;  // samples a second = clock / period

// A small deterministic noise source.
struct Noise {
    std::uint32_t s = 22222;
    double next() {
        s = s * 1664525u + 1013904223u;
        return ((s >> 8) & 0xFFFF) / 32768.0 - 1.0;
    }
};

std::vector<std::uint8_t> to_bytes(const std::vector<double>& v) {
    double peak = 1e-9;
    for (double x : v) peak = std::max(peak, std::fabs(x));
    std::vector<std::uint8_t> out;
    for (double x : v) out.push_back(std::uint8_t(std::int8_t(std::lround(x / peak * 120))));
    return out;
}

// Seconds of sound at the rate of a period, from f(t, noise).
template <class F>
std::vector<std::uint8_t> make(int period, double seconds, F f) {
    const double rate = mixer_clock / period;
    Noise noise;
    std::vector<double> v;
    for (int i = 0; i < int(seconds * rate); ++i) v.push_back(f(i / rate, noise));
    return to_bytes(v);
}

// A gun shot: a crack of noise over a falling thump.
std::vector<std::uint8_t> gun_shot() {
    double low = 0;
    return make(150, 0.3, [&](double t, Noise& n) {
        low += (n.next() - low) * 0.08;
        return n.next() * std::exp(-t * 40) * 0.8 + low * std::exp(-t * 9) * 3 +
               std::sin(2 * pi * (90 - 60 * t) * t) * std::exp(-t * 14) * 0.6;
    });
}

// A ricochet: a whine sliding down, with the tick of the hit.
std::vector<std::uint8_t> ricochet() {
    double phase = 0;
    return make(200, 0.5, [&](double t, Noise& n) {
        phase += 2 * pi * (2600 - 3000 * t) / (mixer_clock / 200);
        return std::sin(phase) * std::exp(-t * 4) * std::min(1.0, t * 80) + n.next() * std::exp(-t * 90);
    });
}

// A squish: wet, low, bubbling noise.
std::vector<std::uint8_t> squish() {
    double low = 0;
    return make(400, 0.35, [&](double t, Noise& n) {
        low += (n.next() - low) * 0.15;
        return low * (1 + std::sin(2 * pi * 28 * t)) * std::exp(-t * 7);
    });
}

// Squeaks: short high chirps rising and falling.
std::vector<std::uint8_t> squeaks(int period, double seconds, const std::vector<double>& starts, double pitch) {
    double phase = 0;
    const double rate = mixer_clock / period;
    return make(period, seconds, [&](double t, Noise&) {
        double a = 0, f = pitch;
        for (double s : starts) {
            double u = (t - s) / 0.07;
            if (u >= 0 && u < 1) {
                a = std::sin(pi * u);
                f = pitch * (1 + 0.35 * std::sin(pi * u));
            }
        }
        phase += 2 * pi * f / rate;
        return a * (std::sin(phase) + 0.3 * std::sin(2 * phase));
    });
}

// A boink: a rubbery tone dropping in pitch.
std::vector<std::uint8_t> boink() {
    double phase = 0;
    return make(300, 0.3, [&](double t, Noise&) {
        phase += 2 * pi * (520 * std::exp(-t * 5) + 120) / (mixer_clock / 300);
        return std::sin(phase) * std::exp(-t * 9) * std::min(1.0, t * 200);
    });
}

// A clang: inharmonic metal partials ringing out.
std::vector<std::uint8_t> clang() {
    const double partials[5][2] = {{523, 1}, {1240, 0.7}, {1890, 0.5}, {2710, 0.35}, {3460, 0.2}};
    return make(400, 0.8, [&](double t, Noise& n) {
        double s = n.next() * std::exp(-t * 200) * 0.5;
        for (const auto& p : partials) s += p[1] * std::sin(2 * pi * p[0] * t) * std::exp(-t * (2 + p[0] / 900));
        return s;
    });
}

}  // namespace

void add_sounds(Files& out) {
    out["GUN.SB"] = gun_shot();
    out["RICOCHET.SB"] = ricochet();
    out["SQUISH.SB"] = squish();
    out["SQUEAK.SB"] = squeaks(200, 0.25, {0.0, 0.12}, 3200);
    out["RATTY.SB"] = squeaks(50, 0.45, {0.0, 0.08, 0.16, 0.3}, 2600);
    out["BOINK.SB"] = boink();
    out["RATTY2.SB"] = squeaks(50, 0.5, {0.0, 0.1, 0.14, 0.28, 0.38}, 3600);
    out["CLANG.SB"] = clang();
    out["CHAPPY.CAV"] = bytes(chappy_cav());
}

// Twelve frames of a walk: legs and arms swinging in opposite pairs about
// their joints, the head nodding; every tagged part in every frame.
std::string chappy_cav() {
    std::string s = "# the figure's walk, twelve frames from frame 0\r\n";
    struct Joint {
        int tag;
        double x, y, z, swing;
    } joints[] = {{1, -0.055, -0.2, 0, 28}, {2, 0.055, -0.2, 0, -28}, {3, -0.145, 0.06, 0, -24},
                  {4, 0.145, 0.06, 0, 24},  {5, 0, 0.08, 0, 0}};
    char line[200];
    for (int f = 0; f < 12; ++f) {
        s += "frame " + std::to_string(f) + "\r\n";
        double w = std::sin(2 * pi * f / 12);
        for (const Joint& j : joints) {
            double a = (j.tag == 5 ? 4 * std::sin(4 * pi * f / 12) : j.swing * w) * pi / 180;
            double c = std::cos(a), sn = std::sin(a);
            // A turn about x: the limb swings forward and back.
            std::snprintf(line, sizeof line, "transform %d 1 0 0 0 %.5f %.5f 0 %.5f %.5f %.4f %.4f %.4f\r\n", j.tag, c,
                          sn, -sn, c, j.x, j.y, j.z);
            s += line;
        }
    }
    return s;
}

}  // namespace dovrake_data
