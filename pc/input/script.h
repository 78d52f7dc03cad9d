// Input scripts: timed keys, text, mouse moves and clicks, snapshots and
// quit, scheduled on the machine clock. The format is documented in
// docs/input-script.md.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace pc {

struct ScriptError : std::runtime_error {
    explicit ScriptError(const std::string& what) : std::runtime_error(what) {}
};

// The exit status of a run whose script's snapshot could not be written.
constexpr int snapshot_failed_status = 3;

// Schedules a script's events from the machine's present time on. Throws
// ScriptError (naming the line) before scheduling anything when a line is
// not understood.
void load_script_text(const std::string& text);

// A key by its script name: its set-1 code and whether it sends E0h first.
bool key_from_name(const std::string& name, std::uint8_t& scancode, bool& extended);

}  // namespace pc
