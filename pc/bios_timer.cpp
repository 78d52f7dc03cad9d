/*
 * Puts a timer handler and an empty INT 1Ch hook into the machine's vectors, keeping the day's
 * ticks in the BIOS data area.
 */
#include "pc/bios_timer.h"

#include "pc/machine.h"

namespace pc {

std::uint32_t bios_tick_count() { return mem_read32(bda + 0x6C); }

void install_bios_timer(Machine& m) {
    m.vectors[0x1C] = [](Regs&) {};
    m.vectors[0x08] = [](Regs&) {
        std::uint32_t t = mem_read32(bda_tick_count) + 1;
        if (t >= bios_ticks_per_day) {
            t = 0;
            mem_write8(bda_midnight_flag, 1);
        }
        mem_write32(bda_tick_count, t);
        Regs r;
        int86(0x1C, r);
        // End of interrupt: the controller holds back further timer interrupts until it gets this.
        outp(0x20, 0x20);
    };
    // Unmasked as the BIOS leaves it: timer and keyboard.
    m.pic.master.imr &= static_cast<std::uint8_t>(~0x03);
}

}  // namespace pc
