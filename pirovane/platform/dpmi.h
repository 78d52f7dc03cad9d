// Four thin calls of the DPMI host (interrupt 31h).
#pragma once
#include <cstdint>

#include "pc/program.h"

namespace pirovane {

// Simulates real-mode interrupt n with the registers given (function 0300h,
// no stack words copied) and reads back what the interrupt left in them.
void dpmi_realmode_int(int n, pc::dpmi::RealModeCall& regs);

// Locks a linear range (function 0600h): 1 on success, 0 on failure.
int dpmi_lock(std::uint32_t address, std::uint32_t bytes);

// The address the host locks for a piece of the program's code or data.
std::uint32_t dpmi_linear(const void* p);

// The largest free block in bytes (function 0500h).
std::uint32_t dpmi_free_memory();

// The linear address of a new conventional-memory block, or 0 (function
// 0100h). Such blocks are never given back.
std::uint32_t dos_mem_alloc(std::uint32_t bytes);

}  // namespace pirovane
