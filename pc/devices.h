// Fits the devices a profile asks for to a freshly booted machine.
#pragma once

namespace pc {
struct Machine;
void install_devices(Machine& m);
}  // namespace pc
