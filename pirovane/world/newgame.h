// The new-game set-up: the start options, the families' names, and the
// steps from the players' screen to the first turn.
#pragma once
#include <cstdint>

namespace pirovane {

struct StartOption {
    const char* name;
    std::int32_t units[4];  // unit types, -1 for none
    std::int32_t money;
};

extern const StartOption StartOptionTable[3];
// Four family names per seat.
extern const char* const FamilyNameTable[4][4];

// The new-game set-up after the players' screen: reads the map file of the
// map source, finds Venice and equips the players; false returns to the
// title.
bool new_game_setup();
// The same once the players' screen is done: the world of the map source.
bool new_game_world_load();
// Reads a map file with its cities; every failure ends the program.
void world_map_load(const char* path);
// Steps 4 to 6 of the set-up, once the world and Venice are known.
void new_game_world_setup();

}  // namespace pirovane
