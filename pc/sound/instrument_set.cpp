// The instrument set, synthesised: one looped sample for each family of
// eight General MIDI programs (additive harmonics, a whole number of cycles
// in each loop, some with a struck or plucked attack before it) and a drum
// kit of one-shots (swept sines and shaped noise). All at 22,050 samples a
// second; the noise comes from a fixed generator, so the set is the same on
// every run.
#include "pc/sound/instrument_set.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace pc {

namespace {

// Pi is written out here because standard C++ headers do not promise an M_PI.
constexpr double pi = 3.14159265358979323846;
constexpr std::uint32_t set_rate = 22050;

// Equal temperament with key 69 at 440 Hz: twelve keys double the pitch, so key 60 gives about
// 261.63 Hz. The argument is a double, so fractions of a key work too.
double key_hz(double key) { return 440.0 * std::pow(2.0, (key - 69.0) / 12.0); }

// A xorshift generator. Its state must not be 0, which would stay 0 for good; from a non-zero seed
// it cannot get there. Each instance starts from the same seed, so a sound's noise depends only on
// how many words that sound has drawn, not on what was made before it.
struct Noise {
    std::uint32_t s = 0x2545F491u;
    // -1..1
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Dividing by 2^31 maps the 32-bit state to 0..2, and taking 1 off centres it.
        return double(s) / 2147483648.0 - 1.0;
    }
};

// Scales the whole sound so that its largest swing lands at peak_wanted of full scale: 0.7 gives
// 22,937. Only the proportions within a sound matter to its callers, so amplitudes may add up to
// more than 1 without clipping.
std::vector<std::int16_t> to_words(const std::vector<double>& v, double peak_wanted = 0.7) {
    // The tiny floor keeps an empty or silent sound from dividing by zero; it comes out as zeros.
    double peak = 1e-9;
    for (double x : v) peak = std::max(peak, std::abs(x));
    std::vector<std::int16_t> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(v[i] / peak * peak_wanted * 32767.0));
    return out;
}

// A melodic family: harmonic amplitudes, an attack's extra brightness and
// noise (with their time constants), its root key.
struct Family {
    const char* name;
    int root_key;
    // Called with harmonics from 1 up; the result is relative, as to_words scales the sum.
    std::function<double(int harmonic)> amplitude;
    double bright = 0, bright_ms = 0;  // extra amplitude of the upper harmonics at the start
    double noise = 0, noise_ms = 0;    // a burst of noise at the start
    InstrumentVoice voice;
};

// The loop that holds a whole number of cycles closest to the root key's
// pitch, between 1,000 and 2,600 words: its length and cycles.
void best_loop(double hz, std::uint32_t& length, int& cycles) {
    double best = 1e9;
    for (std::uint32_t l = 1000; l <= 2600; ++l) {
        int k = int(std::lround(hz * l / set_rate));
        if (k < 1) continue;
        double err = std::abs(1200.0 * std::log2(k * double(set_rate) / l / hz));
        // The small margin makes near ties go to the shorter loop, not to rounding noise.
        if (err < best - 1e-9) {
            best = err;
            length = l;
            cycles = k;
        }
    }
}

// Builds an optional attack of 50 ms followed by one loop, all from the same sum of sines. For the
// piano, root key 60, that is 1,102 words of attack, a loop from 1,102 to 3,209 and 3,210 words in
// all, the last being the copy of the loop's first.
InstrumentSample melodic(const Family& f) {
    InstrumentSample s;
    s.name = f.name;
    s.rate = set_rate;
    s.root_key = f.root_key;
    s.looped = true;
    std::uint32_t loop = 0;
    int cycles = 1;
    best_loop(key_hz(f.root_key), loop, cycles);
    // The pitch the loop really gives. The harmonics must be built on this and not on the key's
    // exact pitch, or they would not close at the loop's end; the difference goes into fine_cents.
    const double hz = cycles * double(set_rate) / loop;
    s.fine_cents = int(std::lround(1200.0 * std::log2(hz / key_hz(f.root_key))));
    const std::uint32_t attack = (f.bright > 0 || f.noise > 0) ? set_rate / 20 : 0;
    s.loop_start = attack;
    s.loop_end = attack + loop;
    // Harmonics stop at 5,000 Hz, well under half the sample rate, so none folds back as a false
    // tone. At key 60 that leaves 19. A root above 5,000 Hz would still get its fundamental.
    const int harmonics = std::max(1, int(5000.0 / hz));
    std::vector<double> v(s.loop_end + 1);
    Noise noise;
    for (std::uint32_t i = 0; i <= s.loop_end; ++i) {
        const double t = double(i) / set_rate;
        // The loop's waveform, periodic over the loop: every harmonic makes
        // a whole number of cycles in it.
        const std::uint32_t phase_i = i >= s.loop_start ? (i - s.loop_start) % loop + s.loop_start : i;
        // Before the loop this is plain time, so the attack runs into the loop in phase. At
        // loop_end it has wrapped to loop_start and gives the same value again.
        const double tp = double(phase_i) / set_rate;
        double x = 0;
        // Zero from loop_start on: a decaying term inside the loop would make its end differ from
        // its beginning and be heard at every repeat.
        const double bright = i < s.loop_start ? f.bright * std::exp(-t * 1000.0 / f.bright_ms) : 0.0;
        for (int h = 1; h <= harmonics; ++h) {
            double a = f.amplitude(h);
            // The fundamental is left alone and the boost grows with the harmonic. With bright at
            // 3 and 19 harmonics, the top one starts at 1 + 3 * 18 / 19, about 3.8 times its
            // steady amplitude.
            if (bright > 0) a *= 1.0 + bright * (h - 1) / harmonics;
            x += a * std::sin(2 * pi * hz * h * tp);
        }
        if (i < s.loop_start && f.noise > 0) {
            // Faded out well before the loop begins.
            double fade = double(s.loop_start - i) / s.loop_start;
            x += f.noise * std::exp(-t * 1000.0 / f.noise_ms) * fade * noise.next();
        }
        v[i] = x;
    }
    // Attack and loop are scaled together, so a strong attack leaves the held part quieter.
    s.data = to_words(v);
    s.data[s.loop_end] = s.data[s.loop_start];
    return s;
}

// Hiss has no cycles to fit, so any length would loop; rate and root key keep their defaults. It
// takes the place of melodic() for the last family.
InstrumentSample noise_loop() {
    InstrumentSample s;
    s.name = "noise";
    s.looped = true;
    s.loop_start = 0;
    s.loop_end = 4096;
    std::vector<double> v(s.loop_end + 1);
    Noise n;
    double lp = 0;
    for (double& x : v) {
        // A one-pole low pass: each word moves three tenths of the way to the new noise value,
        // which dulls the hiss.
        lp += 0.3 * (n.next() - lp);
        x = lp;
    }
    s.data = to_words(v, 0.5);
    // Noise does not come round to its start as the melodic loops do, so the word after the loop
    // has to be copied.
    s.data[s.loop_end] = s.data[0];
    return s;
}

// A one-shot of `seconds`, each word from f(t, noise).
InstrumentSample drum(const char* name, double seconds, const std::function<double(double, Noise&)>& f) {
    InstrumentSample s;
    s.name = name;
    Noise n;
    std::vector<double> v(std::size_t(seconds * set_rate));
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = f(double(i) / set_rate, n);
    // The last few milliseconds fade to nothing: no click at the end.
    const std::size_t fade = std::min<std::size_t>(v.size(), set_rate / 200);
    // Counts back from the end: the last word is multiplied by 0, the one before by 1/110, and so
    // on over 110 words, about 5 ms.
    for (std::size_t i = 0; i < fade; ++i) v[v.size() - 1 - i] *= double(i) / fade;
    s.data = to_words(v, 0.8);
    return s;
}

// A swept sine: from f0 to f1 with a time constant, decaying.
double sweep_phase(double t, double f0, double f1, double tau) {
    // The integral of f1 + (f0 - f1) e^(-t/tau).
    return 2 * pi * (f1 * t + (f0 - f1) * tau * (1 - std::exp(-t / tau)));
}

// Noise through a first-difference high pass, kept between calls.
struct HighNoise {
    double last = 0;
    double operator()(Noise& n) {
        double x = n.next();
        double y = x - last;
        last = x;
        // Two neighbouring noise values differ by less than 2, so halving brings the result back
        // within -1..1.
        return y * 0.5;
    }
};

InstrumentSet make_set() {
    InstrumentSet set;
    // The level is an attenuation, so a larger number is a quieter voice. A sustain of 96 with a
    // long decay lets a held note die away, as the piano's does; decay 0 with sustain 0 holds it
    // at its peak, as the organ's does.
    auto vc = [](int attack, int decay, int sustain_db, int release, int level = 0) {
        InstrumentVoice v;
        v.attack_ms = attack;
        v.decay_ms = decay;
        v.sustain_db = sustain_db;
        v.release_ms = release;
        v.level_db = level;
        return v;
    };
    // The order is that of the General MIDI families: row f serves programs 8f to 8f + 7. The last
    // row has no amplitude function because only its voice is read; passing it to melodic() would
    // call an empty function.
    const Family families[16] = {
        {"piano", 60, [](int h) { return 1.0 / std::pow(h, 1.6); }, 3.0, 12, 0.4, 4, vc(2, 7000, 96, 400)},
        {"bell", 72, [](int h) { return h == 1 ? 1.0 : h == 4 ? 0.5 : h == 6 ? 0.25 : h == 9 ? 0.12 : 0.0; }, 1.5, 30, 0, 0, vc(1, 3500, 96, 600)},
        {"organ", 60, [](int h) { return h == 1 || h == 2 || h == 3 || h == 4 || h == 8 ? 1.0 / std::sqrt(h) : h == 6 ? 0.3 : 0.0; }, 0, 0, 0, 0, vc(8, 0, 0, 90, 3)},
        {"guitar", 52, [](int h) { return 1.0 / h; }, 2.0, 25, 0.2, 3, vc(2, 4500, 96, 300)},
        {"bass", 40, [](int h) { return h == 1 ? 1.0 : h == 2 ? 0.6 : h == 3 ? 0.3 : 0.1 / h; }, 1.0, 20, 0.1, 3, vc(3, 3000, 24, 150)},
        {"strings", 60, [](int h) { return 1.0 / h; }, 0, 0, 0, 0, vc(120, 0, 0, 350, 2)},
        {"choir", 60, [](int h) { return h <= 3 ? 1.0 / h : (h >= 8 && h <= 11) ? 0.15 : 0.02; }, 0, 0, 0, 0, vc(150, 0, 0, 400, 2)},
        {"brass", 60, [](int h) { return 1.0 / std::pow(h, 0.8); }, 0, 0, 0, 0, vc(40, 1500, 6, 150, 2)},
        {"reed", 60, [](int h) { return h % 2 ? 1.0 / h : 0.08 / h; }, 0, 0, 0, 0, vc(25, 0, 0, 120, 1)},
        {"flute", 72, [](int h) { return h == 1 ? 1.0 : h == 2 ? 0.2 : h == 3 ? 0.1 : 0.0; }, 0, 0, 0, 0, vc(50, 0, 0, 150, 1)},
        {"lead", 60, [](int h) { return h % 2 ? 1.0 / h : 0.0; }, 0, 0, 0, 0, vc(5, 0, 0, 100, 4)},
        {"pad", 60, [](int h) { return 1.0 / (h * h); }, 0, 0, 0, 0, vc(400, 0, 0, 800)},
        {"sparkle", 60, [](int h) { return h == 1 ? 0.8 : h == 5 ? 0.6 : h == 8 ? 0.4 : 0.05; }, 1.0, 40, 0, 0, vc(5, 4000, 20, 500, 2)},
        {"sitar", 60, [](int h) { return 1.0 / std::pow(h, 0.7); }, 2.5, 30, 0.2, 3, vc(2, 3500, 96, 300, 2)},
        {"wood", 72, [](int h) { return h == 1 ? 1.0 : h == 3 ? 0.4 : 0.0; }, 2.0, 8, 0.5, 3, vc(1, 900, 96, 100)},
        {"noise", 60, nullptr, 0, 0, 0, 0, vc(30, 0, 0, 300, 4)},
    };
    for (int f = 0; f < 16; ++f) {
        // One sample is pushed for each family, so the sample's index equals f, which the voices
        // below store.
        set.samples.push_back(f == 15 ? noise_loop() : melodic(families[f]));
        for (int p = 0; p < 8; ++p) {
            InstrumentVoice v = families[f].voice;
            v.sample = f;
            set.programs[std::size_t(f * 8 + p)] = v;
        }
    }

    // The drum kit.
    enum Drum { kick, snare, closed_hat, open_hat, tom, crash, ride, clap, rim, cowbell, tambourine, claves, drum_count };
    // The drums follow the 16 melodic samples. They must be pushed in the order of the enum above,
    // since a drum's index is first_drum plus its enumerator.
    const std::size_t first_drum = set.samples.size();
    set.samples.push_back(drum("kick", 0.4, [](double t, Noise& n) {
        return std::sin(sweep_phase(t, 130, 45, 0.03)) * std::exp(-t / 0.12) + 0.3 * n.next() * std::exp(-t / 0.003);
    }));
    // The high pass is captured by value and the lambda is mutable, so each drum keeps its own
    // filter state between words.
    set.samples.push_back(drum("snare", 0.3, [hp = HighNoise{}](double t, Noise& n) mutable {
        return 0.8 * hp(n) * std::exp(-t / 0.07) + 0.5 * std::sin(2 * pi * 185 * t) * std::exp(-t / 0.04);
    }));
    set.samples.push_back(drum("closed hat", 0.12, [hp = HighNoise{}](double t, Noise& n) mutable {
        return hp(n) * std::exp(-t / 0.02);
    }));
    set.samples.push_back(drum("open hat", 0.5, [hp = HighNoise{}](double t, Noise& n) mutable {
        return hp(n) * std::exp(-t / 0.15);
    }));
    set.samples.push_back(drum("tom", 0.5, [](double t, Noise& n) {
        return std::sin(sweep_phase(t, 190, 130, 0.05)) * std::exp(-t / 0.15) + 0.15 * n.next() * std::exp(-t / 0.01);
    }));
    set.samples.push_back(drum("crash", 1.1, [hp = HighNoise{}](double t, Noise& n) mutable {
        double metal = std::sin(2 * pi * 3150 * t) * 0.2 + std::sin(2 * pi * 4470 * t) * 0.15;
        return (hp(n) + metal) * std::exp(-t / 0.35);
    }));
    set.samples.push_back(drum("ride", 0.9, [hp = HighNoise{}](double t, Noise& n) mutable {
        double ping = std::sin(2 * pi * 2640 * t) * 0.5 + std::sin(2 * pi * 3720 * t) * 0.3;
        return ping * std::exp(-t / 0.3) + 0.35 * hp(n) * std::exp(-t / 0.25);
    }));
    set.samples.push_back(drum("clap", 0.3, [hp = HighNoise{}](double t, Noise& n) mutable {
        // Three quick slaps and the room after them.
        double e = 0;
        // Each slap counts only from its own start, 0, 11 and 22 ms, and falls with a 4 ms
        // constant, so little of one is left when the next comes.
        for (double at : {0.0, 0.011, 0.022}) e += t >= at ? std::exp(-(t - at) / 0.004) : 0.0;
        e += t >= 0.03 ? 0.6 * std::exp(-(t - 0.03) / 0.06) : 0.0;
        return hp(n) * e;
    }));
    set.samples.push_back(drum("rim", 0.08, [](double t, Noise& n) {
        return (std::sin(2 * pi * 1650 * t) + 0.4 * n.next()) * std::exp(-t / 0.012);
    }));
    set.samples.push_back(drum("cowbell", 0.35, [](double t, Noise&) {
        // Only the sign of the sine is kept, which makes a square wave.
        auto sq = [](double x) { return std::sin(x) >= 0 ? 1.0 : -1.0; };
        return (0.5 * sq(2 * pi * 587 * t) + 0.5 * sq(2 * pi * 845 * t)) * 0.5 * std::exp(-t / 0.09);
    }));
    set.samples.push_back(drum("tambourine", 0.3, [hp = HighNoise{}](double t, Noise& n) mutable {
        // The noise swells and sinks 30 times a second, between 0.2 and 1 of its strength.
        return hp(n) * (0.6 + 0.4 * std::sin(2 * pi * 30 * t)) * std::exp(-t / 0.08);
    }));
    set.samples.push_back(drum("claves", 0.1, [](double t, Noise&) {
        return std::sin(2 * pi * 2500 * t) * std::exp(-t / 0.02);
    }));

    // This must come before the assignments below: a default voice names sample 0, the piano, so
    // keys without a drum would sound it.
    for (InstrumentVoice& d : set.drums) d.sample = -1;
    // Gives several keys the same voice. The envelope holds its peak, since the samples carry
    // their own decay, and the long release, 32 dB a second, lets a drum ring on after its short
    // note ends. A later call for the same key replaces the earlier one.
    auto put = [&](std::initializer_list<int> keys, int which, int play_key = 60, int pan = 64, int level_db = 0) {
        for (int k : keys) {
            InstrumentVoice v;
            v.sample = int(first_drum) + which;
            v.key = play_key;
            v.attack_ms = 1;
            v.decay_ms = 0;
            v.sustain_db = 0;
            v.release_ms = 3000;
            v.pan = pan;
            v.level_db = level_db;
            set.drums[std::size_t(k)] = v;
        }
    };
    put({35, 36}, kick);
    put({37}, rim);
    put({38, 40}, snare);
    put({39}, clap);
    // The six toms are one sample, three semitones apart and panned from left to right. Play key
    // 50 is ten below the root of 60, so the sweep settles near 73 Hz and not 130.
    put({41}, tom, 50, 40);
    put({43}, tom, 53, 48);
    put({45}, tom, 56, 56);
    put({47}, tom, 59, 64);
    put({48}, tom, 62, 72);
    put({50}, tom, 65, 80);
    put({42, 44}, closed_hat, 60, 80, 2);
    put({46}, open_hat, 60, 80, 2);
    put({49, 57}, crash, 60, 50, 2);
    put({52, 55}, crash, 64, 78, 3);
    put({51, 59}, ride, 60, 84, 3);
    put({53}, ride, 62, 84, 2);
    put({54}, tambourine, 60, 88);
    put({56}, cowbell, 60, 70);
    put({58}, tambourine, 55, 40, 3);
    // The remaining percussion borrows kit samples at other pitches: key 76 plays the tom 16
    // semitones up, about 2.5 times as fast and so also shorter.
    put({60, 61}, tom, 76, 88, 3);
    put({62, 63, 64}, tom, 69, 36, 3);
    put({65, 66}, tom, 72, 48, 3);
    put({67, 68}, cowbell, 67, 80, 3);
    put({69, 70}, closed_hat, 50, 44, 4);
    put({71, 72}, claves, 70, 64, 4);
    put({73, 74}, tambourine, 48, 70, 4);
    put({75}, claves, 60, 80);
    put({76, 77}, claves, 52, 60, 2);
    put({78, 79}, tom, 80, 56, 4);
    put({80, 81}, cowbell, 84, 90, 4);
    return set;
}

// Lays the samples out one after another, an index into words being the ROM address. The first
// starts at 4 + 64 = 68; the piano's 3,210 words end at 3,278, and the next sample starts at
// 3,342.
SampleRom make_rom(const InstrumentSet& set) {
    SampleRom rom;
    constexpr std::uint32_t guard = 64;
    rom.words.assign(4, 0);
    // The first byte goes into the low half of the word, as a little-endian reader expects: 'Z'
    // and 'Q' make 0x515A.
    rom.words[2] = static_cast<std::uint16_t>(rom_id[0] | rom_id[1] << 8);
    rom.words[3] = static_cast<std::uint16_t>(rom_id[2] | rom_id[3] << 8);
    for (const InstrumentSample& s : set.samples) {
        rom.words.resize(rom.words.size() + guard, 0);
        RomSample r;
        r.start = std::uint32_t(rom.words.size());
        for (std::int16_t w : s.data) rom.words.push_back(static_cast<std::uint16_t>(w));
        r.end = std::uint32_t(rom.words.size());
        // Loop points become ROM addresses here. A one-shot keeps 0, 0, which no real loop can
        // have, since samples start beyond the header.
        if (s.looped) {
            r.loop_start = r.start + s.loop_start;
            r.loop_end = r.start + s.loop_end;
        }
        // Pushed for one-shots too, so that a voice's sample number indexes this list as well as
        // the set's.
        rom.samples.push_back(r);
    }
    rom.words.resize(rom.words.size() + guard, 0);
    return rom;
}

}  // namespace

const InstrumentSet& instrument_set() {
    // Built by the first call and kept until the program ends, so callers may hold the reference.
    static const InstrumentSet set = make_set();
    return set;
}

const SampleRom& sample_rom() {
    // Asks for the set through its accessor, so either function may be called first.
    static const SampleRom rom = make_rom(instrument_set());
    return rom;
}

}  // namespace pc
