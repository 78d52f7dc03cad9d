// The DPMI host (interrupt 31h) and the extender's view of memory:
// descriptors, DOS memory blocks, real- and protected-mode vectors,
// simulated real-mode interrupts, free-memory information and page
// locking. Also the multiplex probes a DOS extender answers (int 2Fh).
#pragma once
#include <cstdint>
#include <functional>

#include "pc/record_codec.h"

namespace pc {
struct Machine;
struct Regs;
using Vector = std::function<void(Regs&)>;
}  // namespace pc

namespace pc::dpmi {

// The program's flat code and data selectors.
constexpr std::uint16_t code_selector = 0x000F;
constexpr std::uint16_t data_selector = 0x0017;

// A handler as a far address a program can pass in registers (DOS 25h,
// DPMI 0205h) and get back (DOS 35h, DPMI 0204h). Handlers are C++
// functions, so the address is a token the host keeps; the same token
// gives the same handler back.
struct FarHandler {
    std::uint16_t selector = 0;
    std::uint32_t offset = 0;
};
FarHandler far_handler(Vector handler);
// The handler behind a far address; empty for 0:0. Returns false for an
// address that is no handler.
bool handler_at(std::uint16_t selector, std::uint32_t offset, Vector& out);

// A descriptor as the host keeps it.
struct Descriptor {
    std::uint32_t base = 0;
    std::uint32_t limit = 0;
    std::uint8_t rights = 0xF2;     // present, ring 3, data read/write
    std::uint8_t extended = 0x40;   // 32-bit
};
// nullptr for a selector that is not allocated.
const Descriptor* descriptor(std::uint16_t selector);

// Page locking: regions locked and not unlocked yet.
int locked_regions();
// The next n lock requests fail (tests); the profile key dpmi.lock_fail_after
// fails every lock after the first n.
void fail_next_locks(int n);

// The 50-byte real-mode call structure of function 0300h.
namespace rmcs {
constexpr int edi = 0x00, esi = 0x04, ebp = 0x08, ebx = 0x10, edx = 0x14, ecx = 0x18, eax = 0x1C;
constexpr int flags = 0x20, es = 0x22, ds = 0x24, fs = 0x26, gs = 0x28, ip = 0x2A, cs = 0x2C, sp = 0x2E, ss = 0x30;
constexpr int size = 0x32;
}  // namespace rmcs

struct RealModeCall {
    std::uint32_t edi = 0, esi = 0, ebp = 0, reserved = 0, ebx = 0, edx = 0, ecx = 0, eax = 0;
    std::uint16_t flags = 0, es = 0, ds = 0, fs = 0, gs = 0, ip = 0, cs = 0, sp = 0, ss = 0;
};
const RecordCodec<RealModeCall>& real_mode_call_codec();

// The 48-byte block of function 0500h; sizes in pages of 4 KB.
struct FreeMemoryInfo {
    std::uint32_t largest_block = 0;  // bytes
    std::uint32_t max_unlocked_pages = 0;
    std::uint32_t max_locked_pages = 0;
    std::uint32_t linear_pages = 0;
    std::uint32_t unlocked_pages = 0;
    std::uint32_t free_pages = 0;
    std::uint32_t physical_pages = 0;
    std::uint32_t free_linear_pages = 0;
    std::uint32_t paging_file_pages = 0;
    std::uint8_t reserved[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};
const RecordCodec<FreeMemoryInfo>& free_memory_info_codec();

void int31(Regs& r);
void install_dpmi(Machine& m);

}  // namespace pc::dpmi
