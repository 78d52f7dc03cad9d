// The park game's own memory: at the first allocation it takes nearly all
// memory the machine offers (DOS memory through DPMI, then whatever the
// run-time heap still gives) as regions, and hands out every large block
// from them, best fit, through one list of at most 256 nodes. Blocks that
// real-mode services must reach come from the DOS-memory regions.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wendmoor {

constexpr int pool_slots = 256;

struct PoolRegion {
    std::uint8_t* address = nullptr;
    std::uint32_t linear = 0;    // DOS memory: segment x 16
    std::uint32_t selector = 0;  // DOS memory: the DPMI selector; 0 for a heap block
    std::uint32_t size = 0;      // 0 ends the table
};

struct PoolNode {
    std::uint8_t* address = nullptr;
    std::uint32_t size = 0;  // 0: an empty slot
    PoolNode* next = nullptr;
    PoolNode* previous = nullptr;
    std::uint8_t in_use = 0;
    std::uint8_t region = 0;
};

// A record of the tracked list. The records live in pool blocks, which are
// only 4-byte aligned, so they are copied in and out rather than used in
// place.
struct TrackedAllocation {
    void* block = nullptr;  // null when the allocation failed
    std::uint32_t size = 0;
    void* next = nullptr;   // the next record's block
};

struct Pools {
    std::array<PoolRegion, pool_slots> regions{};
    std::array<PoolNode, pool_slots> nodes{};
    void* tracked_first = nullptr;
    std::uint32_t tracked_total = 0;
};

Pools& pools();

// Takes the regions and builds the node list, once.
void pool_init();
// A zero-filled block of at least size bytes (raised to a multiple of 4; a
// request of 0 takes 4), from the heap regions when any fits, else from
// DOS memory; null when neither has room.
void* pool_alloc(std::size_t size);
// The same from DOS memory only.
void* pool_alloc_dos(std::size_t size);
// Gives a block back; an address no node holds changes nothing.
void pool_free(void* block);
// Gives every region back and forgets the pools.
void pool_release_all();
// pool_alloc, noted in the tracked list and total (which the developer
// screen shows); says so on the console when the block cannot be had.
void* tracked_alloc(std::size_t size);

// DOS memory through DPMI: selector in the upper 16 bits and real-mode
// segment in the lower, or 0 when refused (always for 640 KB or more).
std::uint32_t lowmem_alloc(std::uint32_t bytes);
void lowmem_free(std::uint32_t selector);

// The real-mode address of a byte in a DOS-memory block, or 0 for any other
// address.
std::uint32_t pool_dos_linear(const void* address);

}  // namespace wendmoor
