// Fits the devices a profile asks for to a freshly booted machine.
#pragma once

namespace pc {
struct Machine;
void install_devices(Machine& m);
// The processor's kind, mode and I/O privilege level (pc/cpu.cpp).
void install_cpu(Machine& m);
}  // namespace pc
