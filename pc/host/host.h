// The host a machine shows itself through: headless (scripted or terminal
// input, snapshots, stdout) or a window.
#pragma once
#include <string>
#include <string_view>

namespace pc {
struct Machine;
// Starts the host that the machine's profile asks for; a window that cannot
// be opened leaves the machine headless.
void start_host(Machine& m);
// The headless host alone (scripts, terminal keys, PC_WAV).
void start_headless_host(Machine& m);
// Code page 437 bytes as the characters a DOS screen shows, in UTF-8.
std::string cp437_to_utf8(std::string_view text);
}  // namespace pc
