#include "pirovane/platform/dpmi.h"


namespace pirovane {

void dpmi_realmode_int(int n, pc::dpmi::RealModeCall& regs) {
    std::uint8_t block[pc::dpmi::rmcs::size];
    pc::record_write(pc::dpmi::real_mode_call_codec(), regs, block);
    pc::Regs r;
    r.a.x(0x0300);
    r.b.l(std::uint8_t(n));
    r.b.h(0);
    r.c.x(0);
    r.es_edi = block;
    pc::int86(0x31, r);
    pc::record_read(pc::dpmi::real_mode_call_codec(), regs, block);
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
    std::uint8_t block[0x30] = {};
    pc::Regs r;
    r.a.x(0x0500);
    r.es_edi = block;
    pc::int86(0x31, r);
    pc::dpmi::FreeMemoryInfo info;
    pc::record_read(pc::dpmi::free_memory_info_codec(), info, block);
    return info.largest_block;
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
