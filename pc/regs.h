// The register block of an interrupt call, as a DOS program under the
// extender fills it before INT n and reads it afterwards.
#pragma once
#include <cstdint>

namespace pc {

// One general register with its 32-, 16- and 8-bit views (EAX, AX, AH, AL).
struct Reg {
    std::uint32_t e = 0;

    std::uint16_t x() const { return static_cast<std::uint16_t>(e); }
    void x(std::uint16_t v) { e = (e & 0xFFFF0000u) | v; }
    std::uint8_t h() const { return static_cast<std::uint8_t>(e >> 8); }
    void h(std::uint8_t v) { e = (e & 0xFFFF00FFu) | (std::uint32_t(v) << 8); }
    std::uint8_t l() const { return static_cast<std::uint8_t>(e); }
    void l(std::uint8_t v) { e = (e & 0xFFFFFF00u) | v; }
};

struct Regs {
    Reg a, b, c, d;
    std::uint32_t esi = 0, edi = 0, ebp = 0;
    std::uint16_t ds = 0, es = 0;
    // The real-mode stack: where a real-mode caller put a routine's
    // arguments, and where the routine finds them (docs/program-interface.md,
    // "Real-mode code").
    std::uint16_t ss = 0, sp = 0;
    bool cf = false;   // carry: the services' error flag
    bool zf = false;   // zero: int 16h "no key"

    // A protected-mode caller passes flat pointers where a real-mode one
    // passes segment:offset; the extender hands them on as they are.
    void* ds_edx = nullptr;
    void* es_edi = nullptr;
    void* ds_esi = nullptr;
    void* es_ebx = nullptr;  // DOS exec's parameter block (4B00h)

    // Set when the call arrives as a real-mode interrupt (DPMI 0300h):
    // pointer operands are then ds/es:offset in the conventional megabyte.
    bool real_mode = false;

    std::uint16_t si() const { return static_cast<std::uint16_t>(esi); }
    std::uint16_t di() const { return static_cast<std::uint16_t>(edi); }
};

}  // namespace pc
