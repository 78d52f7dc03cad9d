// What the tests use to watch the stand-ins of pending.cpp: which of the
// pieces still to come were asked for, how often, and with which
// arguments; the double click they answer and the pointer zones' work they
// stand in for. Program code never includes this: the watch is installed
// into the game's stand-ins by this library, which only the tests link.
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
// Clears the calls and the waiting double click.
void stand_in_calls_reset();

// The double click the stand-in reports waiting, until it is cleared.
bool& double_click_pending();

// Run by the pointer zones' stand-in each frame in the park view, where the
// zones will write the local player's command; kept across the program's
// own resets so that a test can build through a whole run.
std::function<void()>& zone_dispatch_hook();

}  // namespace wendmoor
