// Test support: an interrupt reached as protected-mode code reaches a
// real-mode service, a simulated real-mode interrupt (DPMI 0300h) with its
// call structure in the caller's memory.
#pragma once
#include <cstdint>

#include "pc/dpmi/dpmi.h"
#include "pc/machine.h"
#include "pc/record_codec.h"

namespace pc::test {

// Runs interrupt `vector` with the registers of `c`, which comes back as the
// service left it.
inline void real_mode_interrupt(std::uint8_t vector, dpmi::RealModeCall& c) {
    std::uint8_t block[dpmi::rmcs::size];
    record_write(dpmi::real_mode_call_codec(), c, block);
    Regs r;
    r.a.x(0x0300);
    r.b.x(vector);
    r.es_edi = block;
    int86(0x31, r);
    record_read(dpmi::real_mode_call_codec(), c, block);
}

}  // namespace pc::test
