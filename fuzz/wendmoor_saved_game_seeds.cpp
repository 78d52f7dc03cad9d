#include <cstring>

#include "fuzz/support/seeds.h"
#include "fuzz/wendmoor_saved_game_input.h"
#include "wendmoor/sim/saves/savegame.h"
#include "wendmoor/sim/sim_state.h"

// Edits to a fresh game's file (a form byte, then three bytes of offset and
// one byte to mix in each), and whole files written short.
FUZZ_SEEDS(wendmoor_saved_game) {
    using fuzz::wendmoor_saved_game::pack;
    wendmoor::sim_reset();
    sink.add("fresh-game", pack(wendmoor::savegame_encode()));
    auto edit = [](std::size_t at, std::uint8_t mix) {
        return fuzz::Bytes{0, std::uint8_t(at), std::uint8_t(at >> 8), std::uint8_t(at >> 16), mix};
    };
    sink.add("no-edit", fuzz::Bytes{});
    sink.add("thing-kind-odd", edit(39824 + 250 * 5 + 4, 1));
    sink.add("cell-entry-far", edit(23440 + 4 * 10 + 1, 0x40));
    sink.add("current-player", edit(348478, 7));
    fuzz::Bytes short_file = edit(348478, 0);
    short_file.push_back(0);
    sink.add("one-byte-short", short_file);

    // A park in use: a cell's list of a ride, a shop and a visitor.
    wendmoor::Sim& s = wendmoor::sim();
    s.game_clock = 123456;
    s.map[300].first = 5;
    s.map[300].tile = 17;
    const struct {
        int i, prev, next;
        std::uint8_t kind;
        std::uint16_t link;
    } things[] = {
        {5, 0, 6, wendmoor::M_RIDE, std::uint16_t(3 * wendmoor::ride_type_size)},
        {6, 5, 7, wendmoor::M_SHOP, std::uint16_t(2 * wendmoor::shop_type_size)},
        {7, 6, -4, wendmoor::M_PERSON, 0},
    };
    for (const auto& t : things) {
        wendmoor::Thing& thing = s.things[std::size_t(t.i)];
        thing.prev = std::int16_t(t.prev);
        thing.next = std::int16_t(t.next);
        thing.kind = t.kind;
        thing.link = t.link;
        thing.x = 0x1234;
        thing.y = 0x0c80;
    }
    const fuzz::Bytes in_use = wendmoor::savegame_encode();
    sink.add("park-in-use", pack(in_use));
    fuzz::Bytes long_file = in_use;
    long_file.push_back(9);
    sink.add("one-byte-long", pack(long_file));
    wendmoor::sim_reset();
}
