// Real-mode code as the machine runs it. The instructions a program copied
// into DOS memory (an interrupt handler, a callback) and a resident
// driver's entry points are C++ routines registered at the addresses where
// that code begins; a far call or a simulated interrupt to such an address
// pushes its return frame on the caller's real-mode stack in the megabyte
// and runs the routine, which finds its arguments above the frame.
#include <map>
#include <stdexcept>

#include "pc/dos/dos.h"
#include "pc/dpmi/dpmi.h"
#include "pc/log.h"
#include "pc/machine.h"

namespace pc::dpmi {

namespace {

// The return address every frame holds: the BIOS's IRET, where the
// machine's own callers "return" to.
constexpr std::uint16_t return_segment = 0xF000;
constexpr std::uint16_t return_offset = 0xFF53;

// The host's real-mode stack, for simulated calls that give none
// (SS:SP 0:0): F000:E000-EFFF, each nested call taking its own share below
// the one before.
constexpr std::uint16_t host_stack_segment = 0xF000;
constexpr std::uint16_t host_stack_top = 0xF000;
constexpr std::uint16_t host_stack_share = 0x200;
constexpr std::uint16_t host_stack_bottom = 0xE000;

struct RealModeCode {
    std::map<std::uint32_t, Vector> entries;  // by linear address
    std::uint16_t host_sp = host_stack_top;
};

RealModeCode& code() {
    RealModeCode* c = find_device<RealModeCode>();
    if (!c) throw std::logic_error("pc: no DPMI host on this machine");
    return *c;
}

void push16(Regs& r, std::uint16_t v) {
    r.sp = static_cast<std::uint16_t>(r.sp - 2);
    mem_write16(seg_off(r.ss, r.sp), v);
}

// The routine at an address, copied: it may register another in its place
// while it runs.
bool entry_at(std::uint16_t segment, std::uint16_t offset, Vector& out) {
    RealModeCode& c = code();
    auto it = c.entries.find(seg_off(segment, offset));
    if (it == c.entries.end()) return false;
    out = it->second;
    return true;
}

// Puts the stack pointer back and the interrupt flag as it was, however the
// routine leaves (a return, or a program exit thrown through it).
struct Frame {
    Regs& r;
    std::uint16_t sp;
    bool iflag;
    bool restore_iflag;
    Frame(Regs& regs, bool interrupt) : r(regs), sp(regs.sp), iflag(machine().iflag), restore_iflag(interrupt) {}
    ~Frame() {
        r.sp = sp;
        if (restore_iflag) machine().iflag = iflag;
    }
};

}  // namespace

void real_mode_entry(std::uint16_t segment, std::uint16_t offset, Vector handler) {
    RealModeCode& c = code();
    ++machine().accesses;
    std::uint32_t a = seg_off(segment, offset);
    if (handler) c.entries[a] = std::move(handler);
    else c.entries.erase(a);
}

bool far_call(std::uint16_t segment, std::uint16_t offset, Regs& r) {
    Vector routine;
    if (!entry_at(segment, offset, routine)) return false;
    ++machine().accesses;
    Frame frame(r, false);
    push16(r, return_segment);
    push16(r, return_offset);
    r.real_mode = true;
    routine(r);
    return true;
}

bool real_mode_interrupt(std::uint8_t n, Regs& r, std::uint16_t flags) {
    std::uint32_t v = std::uint32_t(n) * 4;
    Vector routine;
    if (!entry_at(mem_read16(v + 2), mem_read16(v), routine)) return false;
    Machine& m = machine();
    ++m.accesses;
    Frame frame(r, true);
    push16(r, static_cast<std::uint16_t>((flags & ~0x0041) | 0x0002 | (r.cf ? 0x0001 : 0) | (r.zf ? 0x0040 : 0)));
    push16(r, return_segment);
    push16(r, return_offset);
    r.real_mode = true;
    m.iflag = false;  // as INT clears it; the IRET gives it back
    routine(r);
    return true;
}

HostStack::HostStack(Regs& r) : regs_(r) {
    if (r.ss != 0 || r.sp != 0) return;
    RealModeCode& c = code();
    if (c.host_sp <= host_stack_bottom + host_stack_share)
        throw std::runtime_error("pc: real-mode calls nested too deep for the host's stack");
    taken_ = true;
    r.ss = host_stack_segment;
    r.sp = c.host_sp;
    c.host_sp = static_cast<std::uint16_t>(c.host_sp - host_stack_share);
}

HostStack::~HostStack() {
    if (!taken_) return;
    if (RealModeCode* c = find_device<RealModeCode>()) c->host_sp = static_cast<std::uint16_t>(c->host_sp + host_stack_share);
    regs_.ss = 0;
    regs_.sp = 0;
}

void install_real_mode_code(Machine&) {
    add_device<RealModeCode>();
    dos::watch_releases([](std::uint32_t first, std::uint32_t end) {
        RealModeCode& c = code();
        c.entries.erase(c.entries.lower_bound(first), c.entries.lower_bound(end));
    });
}

}  // namespace pc::dpmi
