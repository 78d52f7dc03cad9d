// Four thin calls of the DPMI host (interrupt 31h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "pc/record_codec.h"

namespace pirovane {

// The host's 50-byte register block of a simulated real-mode interrupt.
struct RealModeRegisters {
    std::uint32_t edi = 0, esi = 0, ebp = 0, reserved = 0, ebx = 0, edx = 0, ecx = 0, eax = 0;
    std::uint16_t flags = 0, es = 0, ds = 0, fs = 0, gs = 0, ip = 0, cs = 0, sp = 0, ss = 0;
};
const pc::RecordCodec<RealModeRegisters>& real_mode_registers_codec();

// Simulates real-mode interrupt n with the registers given (function 0300h,
// no stack words copied) and reads back what the interrupt left in them.
void dpmi_realmode_int(int n, RealModeRegisters& regs);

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
