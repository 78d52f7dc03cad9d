/*
 * Turns DOS memory and heap memory into regions, then serves requests by splitting and merging
 * nodes over them. pool_init runs lazily from take and lays one free node over each region; take
 * splits nodes, and pool_free joins free neighbours again. The nodes share one list in which the
 * parts of a region stay together in address order, which is what makes merging by adding sizes
 * correct. All of it works on one shared Pools object, and a nonzero size in its first region
 * marks the pools as built.
 */
#include "wendmoor/platform/pool.h"

#include <cstring>

#include "pc/program.h"

namespace wendmoor {

namespace {

constexpr std::uint32_t dos_hold_back = 64000;
constexpr std::uint32_t dos_limit = 655360;
constexpr std::uint32_t heap_largest = 16 * 1024 * 1024;

Pools the_pools;

// Adds a region; false when the table is full (the block then stays with
// whoever gave it, and the taking stops).
bool region_add(std::uint8_t* address, std::uint32_t linear, std::uint32_t selector, std::uint32_t size) {
    for (PoolRegion& r : the_pools.regions) {
        if (r.size != 0) continue;
        r = PoolRegion{address, linear, selector, size};
        return true;
    }
    return false;
}

// The table fills from the front, so a used last entry means no slot is left.
bool regions_full() { return the_pools.regions.back().size != 0; }

void dos_regions_take() {
    // Tries large sizes first, so each free stretch becomes one big region instead of many small
    // ones. The inner loop repeats a size until it is refused.
    for (std::uint32_t n = dos_limit; n >= 1024 && !regions_full(); n -= 1024) {
        for (;;) {
            const std::uint32_t got = lowmem_alloc(n);
            if (got == 0) break;
            const std::uint32_t linear = (got & 0xFFFF) * 16;
            if (!region_add(pc::linear(linear), linear, got >> 16, n)) {
                lowmem_free(got >> 16);
                return;
            }
        }
    }
}

void heap_regions_take() {
    for (std::uint32_t n = heap_largest; n >= 4096 && !regions_full(); n -= 4096) {
        for (;;) {
            auto* block = static_cast<std::uint8_t*>(pc::crt::malloc(n));
            if (!block) break;
            std::uint32_t size = n;
            // The heap sizes go down in steps of 4096, so a block may leave a tail unused. Growing
            // it in place claims that tail: leaving heap overhead aside, a stretch of 10000 bytes
            // gives 8192, then grows by 1808.
            for (std::uint32_t g = 4096; g >= 16; g -= 16)
                if (pc::crt::_expand(block, n + g)) {
                    size = n + g;
                    break;
                }
            if (!region_add(block, 0, 0, size)) {
                pc::crt::free(block);
                return;
            }
        }
    }
    // What is left, in pieces of at most 4096 bytes.
    while (!regions_full()) {
        std::uint32_t n = 4096;
        std::uint8_t* block = nullptr;
        for (; n >= 16; n -= 16)
            if ((block = static_cast<std::uint8_t*>(pc::crt::malloc(n)))) break;
        if (!block) return;
        if (!region_add(block, 0, 0, n)) {
            pc::crt::free(block);
            return;
        }
    }
}

PoolNode* best_fit(std::uint32_t size, bool dos) {
    PoolNode* best = nullptr;
    for (PoolNode* n = &the_pools.nodes[0]; n; n = n->next) {
        if (n->in_use || n->size < size) continue;
        const bool is_dos = the_pools.regions[n->region].selector != 0;
        if (is_dos != dos) continue;
        // The strict comparison keeps the earlier of two equally small nodes.
        if (!best || n->size < best->size) best = n;
    }
    return best;
}

void* take(std::size_t request, bool dos) {
    pool_init();
    // A request of 0 still takes a block: a node handed out never has the
    // size of an empty slot.
    if (request > 0xFFFFFFF0u) return nullptr;
    // Rounds up to a multiple of 4, so 5 becomes 8. The check above keeps the addition from
    // wrapping.
    const std::uint32_t size = request == 0 ? 4 : std::uint32_t((request + 3) & ~std::size_t(3));
    PoolNode* n = best_fit(size, dos);
    if (!n) return nullptr;
    if (n->size != size) {
        PoolNode* rest = nullptr;
        for (PoolNode& slot : the_pools.nodes)
            if (slot.size == 0) {
                rest = &slot;
                break;
            }
        // Without a spare slot the split is given up before the node is changed, so the list stays
        // intact. Exact fits skip this branch and still succeed.
        if (!rest) return nullptr;
        *rest = PoolNode{n->address + size, n->size - size, n->next, n, 0, n->region};
        if (n->next) n->next->previous = rest;
        n->next = rest;
        n->size = size;
    }
    n->in_use = 1;
    std::memset(n->address, 0, n->size);
    return n->address;
}

}  // namespace

Pools& pools() { return the_pools; }

std::uint32_t lowmem_alloc(std::uint32_t bytes) {
    if (bytes >= dos_limit) return 0;
    pc::Regs r;
    r.a.x(0x0100);
    // Rounds up to 16-byte paragraphs: 1000 bytes ask for 63, which is 1008 bytes. The limit above
    // keeps the count within 16 bits.
    r.b.x(std::uint16_t((bytes + 15) / 16));
    pc::int86(0x31, r);
    if (r.cf) return 0;
    return std::uint32_t(r.d.x()) << 16 | r.a.x();
}

void lowmem_free(std::uint32_t selector) {
    if (selector == 0) return;
    pc::Regs r;
    r.a.x(0x0101);
    r.d.x(std::uint16_t(selector));
    pc::int86(0x31, r);
}

void pool_init() {
    if (the_pools.regions[0].size != 0) return;
    // Held while the regions are taken and released at the end, so this much DOS memory stays
    // outside the pools.
    const std::uint32_t held = lowmem_alloc(dos_hold_back);
    the_pools.regions = {};
    the_pools.nodes = {};
    dos_regions_take();
    heap_regions_take();
    PoolNode* previous = nullptr;
    for (int i = 0; i < pool_slots && the_pools.regions[i].size != 0; ++i) {
        PoolNode& n = the_pools.nodes[i];
        n = PoolNode{the_pools.regions[i].address, the_pools.regions[i].size, nullptr, previous, 0, std::uint8_t(i)};
        if (previous) previous->next = &n;
        previous = &n;
    }
    lowmem_free(held >> 16);
}

void* pool_alloc(std::size_t size) {
    if (void* p = take(size, false)) return p;
    return take(size, true);
}

void* pool_alloc_dos(std::size_t size) { return take(size, true); }

void pool_free(void* block) {
    if (!block || the_pools.regions[0].size == 0) return;
    PoolNode* found = nullptr;
    for (PoolNode* n = &the_pools.nodes[0]; n; n = n->next)
        if (n->size != 0 && n->address == block) {
            found = n;
            break;
        }
    if (!found) return;
    found->in_use = 0;
    // Starts at the second node because a node merges into its predecessor; nodes[0] therefore
    // stays the list head. Since the predecessor survives, a run of 100, 200 and 300 free bytes
    // shrinks to one node of 600 in a single pass.
    for (PoolNode* n = the_pools.nodes[0].next; n;) {
        PoolNode* p = n->previous;
        PoolNode* next = n->next;
        if (!n->in_use && p && !p->in_use && p->region == n->region) {
            p->size += n->size;
            p->next = next;
            if (next) next->previous = p;
            *n = PoolNode{};
        }
        n = next;
    }
}

void pool_release_all() {
    for (PoolRegion& r : the_pools.regions) {
        if (r.size == 0) break;
        if (r.selector != 0) lowmem_free(r.selector);
        else pc::crt::free(r.address);
    }
    // Clearing the first region's size lets the next allocation build the pools anew. Blocks
    // handed out earlier are invalid from here on.
    the_pools = Pools{};
}

namespace {
TrackedAllocation record_load(const void* at) {
    TrackedAllocation t;
    std::memcpy(&t, at, sizeof t);
    return t;
}
void record_store(void* at, const TrackedAllocation& t) { std::memcpy(at, &t, sizeof t); }
}  // namespace

void* tracked_alloc(std::size_t size) {
    void* record = pool_alloc(sizeof(TrackedAllocation));
    if (!record) return nullptr;
    void* block = pool_alloc(size);
    record_store(record, TrackedAllocation{block, std::uint32_t(size), nullptr});
    if (!the_pools.tracked_first) {
        the_pools.tracked_first = record;
    } else {
        void* last = the_pools.tracked_first;
        // Walks copies of the records to the tail, so new entries keep call order.
        for (TrackedAllocation t = record_load(last); t.next; t = record_load(last)) last = t.next;
        TrackedAllocation t = record_load(last);
        t.next = record;
        record_store(last, t);
    }
    // Counts the bytes asked for, not the rounded size, and includes failed requests.
    the_pools.tracked_total += std::uint32_t(size);
    if (!block) pc::crt::printf("ERROR allocate of %d bytes failed\n", int(size));
    return block;
}

std::uint32_t pool_dos_linear(const void* address) {
    const auto* a = static_cast<const std::uint8_t*>(address);
    for (const PoolRegion& r : the_pools.regions) {
        if (r.size == 0) break;
        // Addresses inside a block work too: 0x30 bytes into a region at 0x20000 gives 0x20030.
        if (r.selector != 0 && a >= r.address && a < r.address + r.size) return r.linear + std::uint32_t(a - r.address);
    }
    return 0;
}

}  // namespace wendmoor
