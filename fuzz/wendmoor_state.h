// The park game's state as its fuzz targets start each input.
#pragma once
#include <vector>

#include "wendmoor/platform/pool.h"
#include "wendmoor/sim/sim_state.h"

namespace fuzz::wendmoor {

// A fresh park, as sim_reset makes one, copied over the park in place: a
// new park's allocation and the field-by-field start of its 1,200 things
// were most of a small input's time, and a copy is a few block moves.
inline void fresh_sim() {
    static const ::wendmoor::Sim first = [] {
        ::wendmoor::sim_reset();
        return ::wendmoor::sim();
    }();
    ::wendmoor::sim() = first;
}

// Every block of the park game's memory given back, the regions kept: the
// pools take all the memory the machine offers (16 MB) at the first
// allocation, and giving it back to the host and taking it again for every
// input was a third of an input's time. Freeing every block joins each
// region's nodes into one again, as the first allocation left them.
inline void pools_empty() {
    ::wendmoor::Pools& p = ::wendmoor::pools();
    if (p.regions[0].size == 0) return;
    std::vector<void*> used;
    for (::wendmoor::PoolNode* n = &p.nodes[0]; n; n = n->next)
        if (n->in_use) used.push_back(n->address);
    for (void* block : used) ::wendmoor::pool_free(block);
    p.tracked_first = nullptr;
    p.tracked_total = 0;
}

}  // namespace fuzz::wendmoor
