// What the machine's tests (and the programs' tests that drive a machine)
// share: a fresh headless machine from a few profile settings, and machine
// time run forward to an exact moment.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/sound/mixer.h"

namespace pc::test {

// What the machine has sounded since the last listen() (tests listen to
// every run, as a window or PC_WAV would).
inline std::vector<std::int16_t>& captured_sound() {
    static std::vector<std::int16_t> frames;
    return frames;
}

// From here on the machine's sound is kept in captured_sound() (emptied).
inline void listen() {
    captured_sound().clear();
    audio_set_sink([](const std::int16_t* frames, std::size_t count) {
        captured_sound().insert(captured_sound().end(), frames, frames + 2 * count);
    });
}

// Boots a fresh headless machine with "key=value;..." settings and a
// generous watchdog, so a test that waits for ever fails instead of hanging.
inline Machine& boot_with(const std::string& settings, Profile p = Profile{}) {
    if (p.time_limit_s == 0) p.time_limit_s = 1000;
    p.parse_settings(settings);
    Machine& m = boot(p);
    listen();
    return m;
}

// Runs machine time forward by t with interrupts delivered, waking exactly
// at the end rather than at the next event after it.
inline void run_for(Time t) {
    Time end = now() + t;
    machine().clock.schedule_at(end, [](Time) {});
    while (now() < end) halt();
}

}  // namespace pc::test

namespace pc {
// Everything handed on since the test's machine booted.
inline const std::vector<std::int16_t>& audio_captured() { return test::captured_sound(); }
}  // namespace pc
