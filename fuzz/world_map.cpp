// The trading game's world map (WORLD.MAP), loaded as a new game loads it,
// then the new game set up on it when the map was taken.
#include <cstring>

#include "fuzz/pirovane_state.h"
#include "fuzz/support/fuzz_machine.h"
#include "pirovane/world/newgame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    fuzz::pirovane_first_state();
    // A new game needs its companies: the home army and fleet and one more.
    static const char* const companies[][2] = {
        {"C:\\HOMEA.STS", "Home Army\r\n0\r\nVenice\r\n7\r\n14\r\n"},
        {"C:\\HOMEF.STS", "Home Fleet\r\n0\r\nVenice\r\n11\r\n"},
        {"C:\\MERCA.STS", "Lions\r\n3\r\nGenoa\r\n9\r\n13\r\n"},
    };
    for (const auto& c : companies)
        fuzz::keep_file(c[0], {reinterpret_cast<const std::uint8_t*>(c[1]), std::strlen(c[1])});
    if (fuzz::update_file("C:\\WORLD.MAP", {data, size})) {
        try {
            pirovane::world_map_load("C:\\WORLD.MAP");
            pirovane::CityRecord* venice = pirovane::citylist_find_by_name(pirovane::game.city_list, "VENICE");
            if (venice) {
                pirovane::game.venice_x = venice->x;
                pirovane::game.venice_y = venice->y;
                for (auto& f : pirovane::game.families) f.type = 3;
                pirovane::new_game_world_setup();
            }
        } catch (const pc::ProgramExit&) {  // "Error loading ..." and the program's end
        }
    }
    fuzz::pirovane_fresh_state();
    return 0;
}
