// What the machine's tests (and the programs' tests that drive a machine)
// share: a fresh headless machine from a few profile settings, and machine
// time run forward to an exact moment.
#pragma once
#include <string>

#include "pc/machine.h"

namespace pc::test {

// Boots a fresh headless machine with "key=value;..." settings and a
// generous watchdog, so a test that waits for ever fails instead of hanging.
inline Machine& boot_with(const std::string& settings, Profile p = Profile{}) {
    if (p.time_limit_s == 0) p.time_limit_s = 1000;
    p.parse_settings(settings);
    return boot(p);
}

// Runs machine time forward by t with interrupts delivered, waking exactly
// at the end rather than at the next event after it.
inline void run_for(Time t) {
    Time end = now() + t;
    machine().clock.schedule_at(end, [](Time) {});
    while (now() < end) halt();
}

}  // namespace pc::test
