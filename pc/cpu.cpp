// The processor's flags and machine status word as the profile fits them:
// which processor (386 or 486), the mode a program runs in and its I/O
// privilege level (docs/machine-profile.md, "The processor").
#include <string>

#include "pc/devices.h"
#include "pc/machine.h"

namespace pc {

namespace {

constexpr std::uint32_t flag_if = 1u << 9;
constexpr std::uint32_t flag_vm = 1u << 17;
constexpr std::uint32_t flag_ac = 1u << 18;

// The processor as the profile fits it, read once at boot.
struct Processor {
    bool is_486 = true;
    std::string mode = "protected";
    std::uint32_t iopl = 0;
};

const Processor& processor() {
    static const Processor fallback;
    const Processor* p = find_device<Processor>();
    return p ? *p : fallback;
}

}  // namespace

void install_cpu(Machine& m) {
    const Profile& p = m.profile;
    Processor& cpu = add_device<Processor>();
    std::string kind = p.get("cpu", "486");
    if (kind != "386" && kind != "486") throw ProfileError("profile key cpu: \"" + kind + "\" is not 386 or 486");
    cpu.is_486 = kind == "486";
    cpu.mode = p.get("cpu.mode", "protected");
    if (cpu.mode != "real" && cpu.mode != "protected" && cpu.mode != "virtual")
        throw ProfileError("profile key cpu.mode: \"" + cpu.mode + "\" is not one of real, protected, virtual");
    cpu.iopl = static_cast<std::uint32_t>(p.get_int_in("cpu.iopl", 0, 0, 3));
}

std::uint32_t read_eflags() {
    Machine& m = machine();
    const Processor& cpu = processor();
    std::uint32_t flags = 0x0002;  // bit 1 always reads set
    if (m.iflag) flags |= flag_if;
    flags |= cpu.iopl << 12;
    if (cpu.mode == "virtual") flags |= flag_vm;
    if (m.alignment_check && cpu.is_486) flags |= flag_ac;
    return flags;
}

void write_eflags(std::uint32_t value) {
    Machine& m = machine();
    m.alignment_check = processor().is_486 && (value & flag_ac);
    restore_flags((value & flag_if) != 0);
}

std::uint16_t read_msw() { return processor().mode == "real" ? 0x0010 : 0x0011; }

}  // namespace pc
