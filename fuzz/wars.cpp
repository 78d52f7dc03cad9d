// The trading game's historic wars: a war file (War*.DAT) read as a new
// game reads it, or the wars' block of a saved game. The input's first
// byte chooses: even, the rest is the war file; odd, the saved block.
#include <cstdlib>
#include <cstring>

#include "fuzz/pirovane_state.h"
#include "fuzz/support/fuzz_machine.h"
#include "pirovane/world/wars.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pirovane;
    fuzz::machine();
    fuzz::begin_input();
    fuzz::pirovane_fresh_state();
    if (size == 0) return 0;
    // A small world: sea in the west, Venice on the coast, Genoa inland.
    map_grids_create(12, 6, 0, 0);
    game.city_list = citylist_new();
    citylist_create(game.city_list, 10);
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 6; ++y) map_cell_set(x, y, (x == 0 ? kind_sea : kind_open_land) | 0x0F000000u, 0, 0);
    const struct {
        int x, y;
        const char* name;
    } cities[] = {{1, 1, "Venice"}, {6, 3, "Genoa"}};
    for (const auto& c : cities) {
        CityRecord r{};
        r.x = std::int16_t(c.x);
        r.y = std::int16_t(c.y);
        std::strcpy(r.name, c.name);
        for (auto& o : r.open_to) o = 1;
        r.holder = 6;
        for (auto& h : r.hire) h = 255;
        citylist_add(game.city_list, r);
        map_cell_set(c.x, c.y, kind_open_land | cell_city | 0x0F000000u, 0, 0);
    }
    const char* name = data[0] & 1 ? "C:\\WARS.BIN" : "C:\\WARX.DAT";
    if (!fuzz::put_file(name, {data + 1, size - 1})) return 0;
    try {
        if (data[0] & 1) {
            if (File* f = pc::crt::fopen(name, "rb")) {
                wars_read(f);
                pc::crt::fclose(f);
            }
        } else {
            wars_load();
        }
        // What was taken is sound enough for the wars' step.
        for (WarRecord* w = war_list; w; w = w->next) {
            if (w->origin < 0 || w->origin >= game.city_list->count || w->target < 0 ||
                w->target >= game.city_list->count || w->unit_count > 15 || !std::memchr(w->name, 0, sizeof w->name))
                std::abort();
        }
    } catch (const pc::ProgramExit&) {
    }
    fuzz::pirovane_fresh_state();
    return 0;
}
