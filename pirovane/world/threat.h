// The pirates' and brigands' threat: one land byte and one sea byte for
// each 4 by 4 zone of the map, saved whole with the game, raised by cargo
// the pirates took, lowered by pirates beaten, and drifting every turn.
#pragma once
#include <cstdint>

namespace pirovane {

struct UnitRecord;

constexpr int threat_zone_columns = 23;
constexpr int threat_zone_rows = 15;
constexpr int threat_map_size = threat_zone_columns * threat_zone_rows * 2;

// True for the kinds where pirates rather than brigands are met.
bool terrain_is_sea(int kind);

void threat_map_init();
// sea: 1 the sea byte, 0 the land byte, -1 by the cell's terrain. Returns
// the byte changed (none for a cell outside the zones).
std::uint8_t* threat_zone_adjust(int x, int y, int delta, int sea);
void threat_zone_cargo_lost(int x, int y, const UnitRecord* unit);
void threat_zone_pirates_beaten(int x, int y);
// The end of each player's turn: the pirates and brigands of the turn go
// and every zone's threat drifts.
void pirates_turn_step();

}  // namespace pirovane
