// The trading game's relic list (RELICS.TXT): counted as a new game counts
// it, then every relic and a few indexes beyond read as the market and the
// city assault read them.
#include <cstdlib>
#include <cstring>

#include "fuzz/pirovane_state.h"
#include "fuzz/support/fuzz_machine.h"
#include "pirovane/world/relics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pirovane;
    fuzz::machine();
    fuzz::begin_input();
    fuzz::pirovane_fresh_state();
    relics_forget();
    if (!fuzz::put_file("C:\\RELICS.TXT", {data, size})) return 0;
    int count = relics_load(nullptr, -1);
    if (count < 0) std::abort();
    for (int i = -2; i < count + 3 && i < 300; ++i) {
        RelicRecord r{};
        relics_load(&r, i);
        if (std::memchr(r.name, 0, sizeof r.name) == nullptr) std::abort();
        if (std::memchr(r.picture, 0, sizeof r.picture) == nullptr) std::abort();
    }
    relics_forget();
    fuzz::pirovane_fresh_state();
    return 0;
}
