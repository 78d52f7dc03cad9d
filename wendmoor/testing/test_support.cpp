#include "wendmoor/testing/test_support.h"

#include <string_view>

#include "wendmoor/pending.h"

namespace wendmoor {

namespace {

struct Watched {
    StandInCalls calls;
    bool double_click = false;
    std::function<void()> zones;
};

Watched& watched() {
    // Built on first use, so it is ready even if a call comes while other globals are still being
    // set up.
    static Watched w;
    return w;
}

long watch(const char* name, const long* args, std::size_t count) {
    Watched& w = watched();
    const std::string_view n = name;
    if (n == "zone_dispatch") {
        if (w.zones) w.zones();
        return 0;
    }
    if (n == "double_click_request") return w.double_click ? 1 : 0;
    if (n == "double_click_request_clear") w.double_click = false;
    ++w.calls.counts[name];
    if (w.calls.keep_log) {
        std::string line = name;
        line += '(';
        for (std::size_t i = 0; i < count; ++i) line += (i ? ", " : "") + std::to_string(args[i]);
        line += ')';
        w.calls.log.push_back(line);
    }
    return 0;
}

// Watching from the start of the run, before any test asks.
void install() { stand_in_watch() = watch; }
[[maybe_unused]] const bool installed = (install(), true);

}  // namespace

StandInCalls& stand_in_calls() {
    install();
    return watched().calls;
}

void stand_in_calls_reset() {
    install();
    // This also turns keep_log off, so a test must set it after the reset. The zones hook is kept.
    watched().calls = StandInCalls{};
    watched().double_click = false;
}

bool& double_click_pending() {
    install();
    return watched().double_click;
}

std::function<void()>& zone_dispatch_hook() {
    install();
    return watched().zones;
}

}  // namespace wendmoor
