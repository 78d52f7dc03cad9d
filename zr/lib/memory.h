// The library's two kinds of memory: X-mem from the run-time's heap, and
// B-mem, conventional DOS memory below 1 MB for DMA buffers and real-mode
// handler copies, taken through DPMI.
#pragma once
#include <cstddef>
#include <cstdint>

#include "zr/lib/lib_error.h"

namespace zr {

struct MemoryState {
    void* xmem_block = nullptr;        // the last X-mem block
    LibErrorCode xmem_error = 0;       // 0 or 505h
    std::uint16_t bmem_segment = 0;    // of the last B-mem block
    std::uint16_t bmem_selector = 0;
    std::uint32_t bmem_linear = 0;     // segment << 4
    LibErrorCode bmem_error = 0;       // 0 or 504h; tested after each handler installation
    std::uint32_t largest_dpmi = 0;    // probes, in bytes
    std::uint32_t largest_dos = 0;
};
extern MemoryState memory;

void* reserve_X_mem(std::size_t size);
void free_X_mem(void* block);
// Returns the linear address of the block, 0 on failure.
std::uint32_t reserve_B_mem(std::uint32_t size);
void free_B_mem(std::uint16_t selector);
std::uint32_t largest_dpmi_block();
std::uint32_t largest_dos_block();

}  // namespace zr
