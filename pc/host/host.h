// The host a machine shows itself through: headless (scripted input,
// snapshots, stdout) or a window.
#pragma once

namespace pc {
struct Machine;
// Starts the host that the machine's profile asks for.
void start_host(Machine& m);
}  // namespace pc
