// What the tests use to watch the stand-ins of pending.cpp: which of the
// pieces still to come were asked for, how often, and with which
// arguments. Program code never includes this.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wendmoor {

struct StandInCalls {
    std::map<std::string, long> counts;  // by name
    std::vector<std::string> log;        // "name(arguments)", while keep_log is set
    bool keep_log = false;
};

StandInCalls& stand_in_calls();
void stand_in_calls_reset();

// Run by the pointer zones' stand-in each frame in the park view, where the
// zones will write the local player's command; kept across the program's
// own resets so that a test can build through a whole run.
std::function<void()>& zone_dispatch_hook();

}  // namespace wendmoor
