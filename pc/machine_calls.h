// The calls a program makes on the machine in place of the PC's
// instructions and firmware: ports, interrupt calls and vectors, the
// interrupt flag, waiting, the conventional megabyte and the console.
// Programs reach them through pc/program.h; the machine's own files
// include this without the run-time, whose names clash with the host's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "pc/regs.h"

namespace pc {

// An interrupt handler: a firmware service, or one a program installed.
// Hardware interrupts pass a scratch register block.
using Vector = std::function<void(Regs&)>;

// Thrown by the run-time's exit to end the program from any depth;
// run_program catches it.
struct ProgramExit {
    int code;
};

constexpr std::uint32_t ram_size = 0x110000;  // the megabyte and the HMA
constexpr std::uint32_t bda = 0x400;          // BIOS data area

// --- ports ---
std::uint8_t inp(std::uint16_t port);
void outp(std::uint16_t port, std::uint8_t value);
std::uint16_t inpw(std::uint16_t port);  // low byte from port, high from port + 1
void outpw(std::uint16_t port, std::uint16_t value);

// --- interrupts ---
void set_vector(std::uint8_t n, Vector handler);
Vector get_vector(std::uint8_t n);
void int86(std::uint8_t n, Regs& r);
void cli();
void sti();
bool interrupts_enabled();
// Saves the flag as PUSHF does; restore_flags puts it back as POPF.
bool save_flags();
void restore_flags(bool iflag);

namespace dpmi {
// A handler as a far address a program can pass in registers (DOS 25h,
// DPMI 0205h) and get back (DOS 35h, DPMI 0204h), as a DOS program takes
// the address of its own function. Handlers are C++ functions, so the
// address is a token the extender keeps; the same token gives the same
// handler back.
struct FarHandler {
    std::uint16_t selector = 0;
    std::uint32_t offset = 0;
};
FarHandler far_handler(Vector handler);

// Real-mode code. A program that copies real-mode code into DOS memory (an
// interrupt handler, a callback a resident driver calls) registers the C++
// routine that stands for that code at the address where the code begins,
// as far_handler stands for a protected-mode address; a resident driver of
// the machine registers its entry points the same way. The routine runs
// with r.real_mode set and r.ss:r.sp at the return frame its caller pushed
// (a far call's offset and segment, an interrupt's with the flags above
// them): the arguments of a far call lie just above it. Registering an
// address again replaces its routine; an empty handler takes it away, and
// a DOS block given back takes the routines registered inside it.
void real_mode_entry(std::uint16_t segment, std::uint16_t offset, Vector handler);
// A far CALL from real-mode code to segment:offset, with r's registers and
// its stack (r.ss:r.sp, where the caller pushed the arguments): the routine
// registered there runs with the return address pushed, and r holds what it
// returns. False, with nothing run, when no routine is registered there.
// DPMI 0301h (a far call from protected mode) comes here too.
bool far_call(std::uint16_t segment, std::uint16_t offset, Regs& r);
}  // namespace dpmi

// --- the processor ---
// EFLAGS as PUSHFD reads it: the interrupt flag, the I/O privilege level
// (bits 12-13), virtual-8086 mode (bit 17) and the alignment-check bit
// (bit 18, which only a 486 or later keeps), as the profile fits them.
std::uint32_t read_eflags();
// POPFD: takes the interrupt flag and, on a 486, the alignment-check bit.
void write_eflags(std::uint32_t value);
// SMSW: bit 0 is set in protected and virtual-8086 mode.
std::uint16_t read_msw();

// --- waiting ---
// A delivery point: due events run, pending interrupts are delivered.
void poll();
// Waits for the next event as HLT does; interrupts are delivered on wake.
void halt();
// The BIOS time of day in ticks of 1/18.2 s (0040:006Ch).
std::uint32_t bios_tick_count();

// --- memory ---
// Plain memory below ram_size (not the video aperture).
std::uint8_t* linear(std::uint32_t addr);
inline std::uint32_t seg_off(std::uint16_t seg, std::uint16_t off) { return std::uint32_t(seg) * 16 + off; }
std::uint8_t mem_read8(std::uint32_t addr);
void mem_write8(std::uint32_t addr, std::uint8_t v);
std::uint16_t mem_read16(std::uint32_t addr);
void mem_write16(std::uint32_t addr, std::uint16_t v);
std::uint32_t mem_read32(std::uint32_t addr);
void mem_write32(std::uint32_t addr, std::uint32_t v);
void mem_read(std::uint32_t addr, void* dst, std::size_t n);
void mem_write(std::uint32_t addr, const void* src, std::size_t n);
void mem_fill(std::uint32_t addr, std::uint8_t v, std::size_t n);

// Pointer operands of a service call: flat pointers from protected mode,
// segment:offset into the megabyte from real mode.
std::uint8_t* ds_dx(const Regs& r);
std::uint8_t* es_di(const Regs& r);
std::uint8_t* ds_si(const Regs& r);

// --- settings ---
// A setting the machine keeps for programs and kits (docs/machine-profile.md,
// "Settings for programs"): the profile's value, or the fallback when the
// profile has none. The boot refuses values outside the setting's range;
// asking for a key the machine does not keep is a program's fault
// (std::logic_error).
long machine_setting(const char* key, long fallback);

// --- console ---
void console_write(std::string_view text);

// Runs a program's main on a machine booted from the environment's profile
// with the host it asks for; returns the program's exit status.
int run_program(int (*main_fn)(int, char**), int argc, char** argv);

}  // namespace pc
