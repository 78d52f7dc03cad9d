// The DPMI host (interrupt 31h) and the extender's view of memory:
// descriptors, DOS memory blocks, real- and protected-mode vectors,
// simulated real-mode interrupts, free-memory information and page
// locking. Also the multiplex probes a DOS extender answers (int 2Fh).
#pragma once
#include <cstdint>
#include <functional>

#include "pc/machine_calls.h"
#include "pc/service_blocks.h"

namespace pc {
struct Machine;
}  // namespace pc

namespace pc::dpmi {

// The program's flat code and data selectors.
constexpr std::uint16_t code_selector = 0x000F;
constexpr std::uint16_t data_selector = 0x0017;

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

// Simulates interrupt n in real mode when the real-mode vector at 0:4n
// names a registered routine (real_mode_entry); false when it names none,
// and the machine's own service answers instead. The flags are those the
// caller's interrupt frame holds.
bool real_mode_interrupt(std::uint8_t n, Regs& r, std::uint16_t flags);

// A simulated real-mode call whose caller gave no stack (SS:SP 0:0) runs
// on a share of the host's own real-mode stack while this lives.
class HostStack {
  public:
    explicit HostStack(Regs& r);
    ~HostStack();
    HostStack(const HostStack&) = delete;
    HostStack& operator=(const HostStack&) = delete;

  private:
    Regs& regs_;
    bool taken_ = false;
};

void install_real_mode_code(Machine& m);

void int31(Regs& r);
void install_dpmi(Machine& m);

}  // namespace pc::dpmi
