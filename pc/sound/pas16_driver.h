// The Pro Audio Spectrum's resident driver as DOS would have loaded it: on
// the multiplex interrupt (2Fh) functions BC00h (present: BX xor CX xor DX
// reads 4D56h, "MV"), BC02h (DX:BX its state table, the copy of the card's
// write-only registers that programs keep up to date), BC03h (DX:BX a table
// of two far pointers to its entries) and BC04h (CL the card's IRQ, BL its
// DMA channel); and the DOS character device MVPROAS, which takes lines of
// text ("RESET" resets the card). Its memory is a block of DOS memory taken
// at boot, below anything a program allocates.
#pragma once
#include <cstdint>
#include <string>

#include "pc/machine_calls.h"

namespace pc {
struct Machine;

struct Pas16Driver {
    std::uint16_t segment = 0;   // its memory block
    std::string line;            // text written to MVPROAS, up to its line's end
    Vector before;               // the multiplex interrupt's handler before it

    std::uint32_t state_table() const { return std::uint32_t(segment) * 16; }
    void multiplex(Regs& r);
    void device_text(std::string_view text);
};

// Offsets in the driver's block.
constexpr std::uint16_t pas16_state_table = 0x0000;    // 32 bytes
constexpr std::uint16_t pas16_entry_table = 0x0020;    // two far pointers
constexpr std::uint16_t pas16_entries = 0x0028;        // a far return each

// Fits the driver; the card and DOS are fitted before it.
void install_pas16_driver(Machine& m);
Pas16Driver* pas16_driver();

}  // namespace pc
