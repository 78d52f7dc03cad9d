// What the multiplex interrupt (2Fh) and the expanded-memory interrupt
// (67h) answer on this machine: a DPMI host is always there; an XMS driver
// by default; Windows in enhanced mode and an EMS driver only when the
// profile says so. Other 2Fh functions go on to a driver fitted before
// DOS; a resident driver's model fitted later chains in front.
#include <cstdio>
#include <cstring>

#include "pc/dpmi/dpmi.h"
#include "pc/machine.h"

namespace pc::dpmi {

namespace {

// Where the fake EMS driver's header lies: its name at offset 10 of the
// segment the real-mode vector 67h points into.
constexpr std::uint16_t ems_segment = 0x0054;
constexpr std::uint16_t ems_entry = 0x0012;

struct WindowsVersion {
    bool present = false;
    std::uint8_t major = 0, minor = 0;
};

// "3.10"; none, "0" or "no" for no Windows.
WindowsVersion windows_of(const Profile& p) {
    WindowsVersion w;
    std::string v = p.get("windows", "");
    if (v.empty() || v == "0" || v == "no") return w;
    Profile::Version version = p.get_version_in("windows", {}, 1, 99);
    w.present = true;
    w.major = static_cast<std::uint8_t>(version.major);
    w.minor = static_cast<std::uint8_t>(version.minor);
    return w;
}

WindowsVersion windows() { return windows_of(machine().profile); }

}  // namespace

// True when the function is one this machine answers.
void check_multiplex_settings(const Profile& p) { windows_of(p); }

bool int2f(Regs& r) {
    const Profile& p = machine().profile;
    switch (r.a.x()) {
    case 0x1600: {  // Windows enhanced mode installation check
        WindowsVersion w = windows();
        if (w.present) {
            r.a.l(w.major);
            r.a.h(w.minor);
        } else {
            r.a.l(0x00);
        }
        break;
    }
    case 0x1687:  // DPMI host present
        r.a.x(0x0000);
        r.b.x(0x0001);   // 32-bit programs supported
        r.c.l(4);        // a 486
        r.d.x(0x005A);   // version 0.90
        r.esi = 0;       // no private data needed
        r.es = 0xF000;   // the mode switch entry
        r.edi = 0xFF50;
        break;
    case 0x4300:  // XMS driver
        if (p.get_bool("xms", true)) r.a.l(0x80);
        break;
    case 0x4310:
        if (p.get_bool("xms", true)) {
            r.es = 0xF000;
            r.b.x(0xFF54);
        }
        break;
    default: return false;
    }
    return true;
}

void int67(Regs& r) {
    switch (r.a.h()) {
    case 0x40: r.a.h(0); break;                        // status
    case 0x41: r.a.h(0); r.b.x(0xE000); break;         // page frame
    case 0x42: r.a.h(0); r.b.x(128); r.d.x(128); break; // free and total pages: 2 MB
    case 0x46: r.a.h(0); r.a.l(0x40); break;           // version 4.0
    case 0xDE:
        if (r.a.l() == 0x00 && machine().profile.get_bool("vcpi", false)) {
            r.a.h(0);
            r.b.x(0x0100);
        } else {
            r.a.h(0x84);  // function not supported
        }
        break;
    default: r.a.h(0x84); break;
    }
}

void fit_ems(Machine& m) {
    if (!m.profile.get_bool("ems", false)) return;
    std::uint32_t seg = std::uint32_t(ems_segment) * 16;
    std::memcpy(m.ram.data() + seg + 10, "EMMXXXX0", 8);
    m.ram[seg + ems_entry] = 0xCF;
    m.ram[0x67 * 4] = static_cast<std::uint8_t>(ems_entry);
    m.ram[0x67 * 4 + 1] = 0;
    m.ram[0x67 * 4 + 2] = static_cast<std::uint8_t>(ems_segment);
    m.ram[0x67 * 4 + 3] = static_cast<std::uint8_t>(ems_segment >> 8);
    m.vectors[0x67] = int67;
}

}  // namespace pc::dpmi
