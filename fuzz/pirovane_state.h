// The trading game's state as its fuzz targets start and leave it: what a
// game holds freed, the program's first state, and the program's directory
// on C:.
#pragma once
#include <cstring>

#include "pc/crt/crt.h"
#include "pirovane/pending.h"
#include "pirovane/world/church.h"
#include "pirovane/world/politics.h"
#include "pirovane/platform/files.h"
#include "pirovane/testing/test_support.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/route.h"
#include "pirovane/world/turnloop.h"
#include "pirovane/world/wars.h"

namespace fuzz {

inline void pirovane_fresh_state() {
    using namespace pirovane;
    mercs_free_all();
    wars_free_all();
    groups_free_all();
    msg_free_all();
    citylist_delete(game.city_list);
    game.city_list = nullptr;
    map_grids_free();
    route_buffers_free();
    game_state_reset();
    world = WorldGrid{};
    test_support_reset();
    // The run-time's generator as the machine started: a save picks its
    // temporary names with it, so a generator left running gave an input
    // other names (and other DOS directory entries to note) depending on
    // the inputs run before it, and a finding might not recur on its own.
    pc::crt::rand_generator() = pc::crt::RandGenerator{};
    // path_init keeps pointers into the program path: it must outlive the call.
    static char program[16];
    std::strcpy(program, "C:\\PIROVANE.EXE");
    char* argv[] = {program, nullptr};
    path_init(argv);
}

// The state the first input starts from. Each input ends with
// pirovane_fresh_state, so every later input starts from the same state
// without a second reset of its own.
inline void pirovane_first_state() {
    static const bool made = (pirovane_fresh_state(), true);
    (void)made;
}

// A small world for the rules that need cities: sea in the west, Venice on
// the coast, Genoa inland.
inline void pirovane_small_world() {
    using namespace pirovane;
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
}

}  // namespace fuzz
