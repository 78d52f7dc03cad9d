#include "fuzz/support/seeds.h"
#include "wendmoor/sim/savegame.h"
#include "wendmoor/sim/sim_state.h"

// Edits to a fresh game's file: three bytes of offset, one byte to mix in.
FUZZ_SEEDS(wendmoor_saved_game) {
    wendmoor::sim_reset();
    sink.add("fresh-game", wendmoor::savegame_encode());
    auto edit = [](std::size_t at, std::uint8_t mix) {
        return fuzz::Bytes{std::uint8_t(at), std::uint8_t(at >> 8), std::uint8_t(at >> 16), mix};
    };
    sink.add("no-edit", fuzz::Bytes{});
    sink.add("thing-kind-odd", edit(39824 + 250 * 5 + 4, 1));
    sink.add("cell-entry-far", edit(23440 + 4 * 10 + 1, 0x40));
    sink.add("current-player", edit(348478, 7));
    fuzz::Bytes short_file = edit(348478, 0);
    short_file.push_back(0);
    sink.add("one-byte-short", short_file);
}
