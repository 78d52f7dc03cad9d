#include "pirovane/platform/dpmi.h"

#include <stdexcept>

#include "pc/program.h"

namespace pirovane {

const pc::RecordCodec<RealModeRegisters>& real_mode_registers_codec() {
    using R = RealModeRegisters;
    static const pc::RecordCodec<R> codec = [] {
        auto c = pc::record_packed<R>({
            pc::field("edi", 0, &R::edi),     pc::field("esi", 0, &R::esi),   pc::field("ebp", 0, &R::ebp),
            pc::field("reserved", 0, &R::reserved), pc::field("ebx", 0, &R::ebx), pc::field("edx", 0, &R::edx),
            pc::field("ecx", 0, &R::ecx),     pc::field("eax", 0, &R::eax),   pc::field("flags", 0, &R::flags),
            pc::field("es", 0, &R::es),       pc::field("ds", 0, &R::ds),     pc::field("fs", 0, &R::fs),
            pc::field("gs", 0, &R::gs),       pc::field("ip", 0, &R::ip),     pc::field("cs", 0, &R::cs),
            pc::field("sp", 0, &R::sp),       pc::field("ss", 0, &R::ss),
        });
        std::string why;
        if (c.size != 50 || !pc::record_layout_check(c, &why))
            throw std::logic_error("real-mode register block: " + why);
        return c;
    }();
    return codec;
}

void dpmi_realmode_int(int n, RealModeRegisters& regs) {
    std::uint8_t block[50];
    pc::record_write(real_mode_registers_codec(), regs, block);
    pc::Regs r;
    r.a.x(0x0300);
    r.b.l(std::uint8_t(n));
    r.b.h(0);
    r.c.x(0);
    r.es_edi = block;
    pc::int86(0x31, r);
    pc::record_read(real_mode_registers_codec(), regs, block);
}

int dpmi_lock(std::uint32_t address, std::uint32_t bytes) {
    pc::Regs r;
    r.a.x(0x0600);
    r.b.x(std::uint16_t(address >> 16));
    r.c.x(std::uint16_t(address));
    r.esi = bytes >> 16;
    r.edi = bytes & 0xFFFF;
    pc::int86(0x31, r);
    return r.cf ? 0 : 1;
}

std::uint32_t dpmi_linear(const void* p) {
    // Flat memory: the address is the pointer, as far as 32 bits hold it.
    return std::uint32_t(reinterpret_cast<std::uintptr_t>(p));
}

std::uint32_t dpmi_free_memory() {
    std::uint8_t info[48] = {};
    pc::Regs r;
    r.a.x(0x0500);
    r.es_edi = info;
    pc::int86(0x31, r);
    return std::uint32_t(pc::get_le(info, 4, false));
}

std::uint32_t dos_mem_alloc(std::uint32_t bytes) {
    // A count that does not fit BX would ask for a smaller block than wanted.
    std::uint32_t paragraphs = (std::uint64_t(bytes) + 15) / 16;
    if (paragraphs > 0xFFFF) return 0;
    pc::Regs r;
    r.a.x(0x0100);
    r.b.x(std::uint16_t(paragraphs));
    pc::int86(0x31, r);
    if (r.cf) return 0;
    return std::uint32_t(r.a.x()) * 16;
}

}  // namespace pirovane
