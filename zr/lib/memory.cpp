/*
 * Reserves and frees heap and DOS memory and probes how much is left, using the run-time's heap,
 * DPMI (interrupt 31h) and DOS (interrupt 21h). The shared memory state describes only the latest
 * block of each kind, so a caller must keep bmem_selector before the next reserve_B_mem to free
 * its own block later.
 */
#include "zr/lib/memory.h"

#include "pc/int_math.h"
#include "pc/program.h"

namespace zr {

MemoryState memory;

void* reserve_X_mem(std::size_t size) {
    void* block = size == 0 ? nullptr : pc::crt::malloc(size);
    memory.xmem_block = block;
    memory.xmem_error = block ? err::none : err::xmem_reserve;
    return block;
}

void free_X_mem(void* block) {
    if (block) pc::crt::free(block);
}

std::uint32_t reserve_B_mem(std::uint32_t size) {
    // Failure is assumed first, so each early return leaves the error set.
    memory.bmem_error = err::bmem_reserve;
    if (size == 0) return 0;
    // Rounded up to 16-byte paragraphs, in 64 bits so that sizes near 4 GB do not wrap: 8001 gives
    // 501.
    std::uint64_t paragraphs = (std::uint64_t(size) + 15) >> 4;
    if (paragraphs > 0xFFFF) return 0;  // more than DOS can give in one block
    pc::Regs r;
    r.a.x(0x0100);
    r.b.x(pc::u16(paragraphs));
    pc::int86(0x31, r);
    if (r.cf) return 0;
    memory.bmem_segment = r.a.x();
    memory.bmem_selector = r.d.x();
    memory.bmem_linear = std::uint32_t(r.a.x()) << 4;
    memory.bmem_error = err::none;
    return memory.bmem_linear;
}

void free_B_mem(std::uint16_t selector) {
    if (selector == 0) return;
    pc::Regs r;
    r.a.x(0x0101);
    r.d.x(selector);
    pc::int86(0x31, r);
}

std::uint32_t largest_dpmi_block() {
    std::uint8_t block[48] = {};
    pc::Regs r;
    r.a.x(0x0500);
    r.es_edi = block;
    pc::int86(0x31, r);
    pc::dpmi::FreeMemoryInfo info;
    pc::record_read(pc::dpmi::free_memory_info_codec(), info, block);
    memory.largest_dpmi = info.largest_block;
    return memory.largest_dpmi;
}

std::uint32_t largest_dos_block() {
    pc::Regs r;
    r.a.h(0x48);
    // More than DOS can grant, so the call fails and BX comes back with the largest block
    // available.
    r.b.x(0xFFFF);
    pc::int86(0x21, r);
    memory.largest_dos = std::uint32_t(r.b.x()) * 16;
    return memory.largest_dos;
}

}  // namespace zr
