// The trading game's relic list (RELICS.TXT): counted as a new game counts
// it, then relics read as the market and the city assault read them: the
// first few, one in the middle, the last few and a few indexes beyond and
// below (which wrap round the list). Each read opens the file and reads
// it up to the relic, so reading every relic made an input cost the square
// of its lines; any line the fuzzer makes can stand first or last as well.
#include <cstdlib>
#include <cstring>

#include "fuzz/pirovane_state.h"
#include "fuzz/support/fuzz_machine.h"
#include "pirovane/world/relics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pirovane;
    fuzz::machine();
    fuzz::begin_input();
    fuzz::pirovane_first_state();
    relics_forget();
    if (!fuzz::put_file("C:\\RELICS.TXT", {data, size})) return 0;
    int count = relics_load(nullptr, -1);
    if (count < 0) std::abort();
    for (int i = -2; i < count + 3 && i < 300; ++i) {
        if (i > 2 && i < count - 3 && i != count / 2) continue;
        RelicRecord r{};
        relics_load(&r, i);
        if (std::memchr(r.name, 0, sizeof r.name) == nullptr) std::abort();
        if (std::memchr(r.picture, 0, sizeof r.picture) == nullptr) std::abort();
    }
    relics_forget();
    fuzz::pirovane_fresh_state();
    return 0;
}
