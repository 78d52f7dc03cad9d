// The processor's flags and machine status word as the profile fits them:
// which processor (386 or 486), the mode a program runs in and its I/O
// privilege level (docs/machine-profile.md, "The processor").
#include <algorithm>
#include <string>

#include "pc/machine.h"

namespace pc {

namespace {

constexpr std::uint32_t flag_if = 1u << 9;
constexpr std::uint32_t flag_vm = 1u << 17;
constexpr std::uint32_t flag_ac = 1u << 18;

bool is_486() { return machine().profile.get("cpu", "486") != "386"; }

std::string mode() { return machine().profile.get("cpu.mode", "protected"); }

}  // namespace

std::uint32_t read_eflags() {
    Machine& m = machine();
    std::uint32_t flags = 0x0002;  // bit 1 always reads set
    if (m.iflag) flags |= flag_if;
    flags |= static_cast<std::uint32_t>(std::clamp<long>(m.profile.get_int("cpu.iopl", 0), 0, 3)) << 12;
    if (mode() == "virtual") flags |= flag_vm;
    if (m.alignment_check && is_486()) flags |= flag_ac;
    return flags;
}

void write_eflags(std::uint32_t value) {
    Machine& m = machine();
    m.alignment_check = is_486() && (value & flag_ac);
    restore_flags((value & flag_if) != 0);
}

std::uint16_t read_msw() { return mode() == "real" ? 0x0010 : 0x0011; }

}  // namespace pc
