// A new park: the player's record, the map and the things cleared, the type
// tables and companies from their templates, the starting money and
// figures, the player's names, the fixed entrance, border and road, and the
// visitor bus. Beside it: making a player current, the park entrance
// template, the reset of every ride, the moves of a ride's entrance and
// exit, the pointer's default range and the trap for things that would
// move with speed 0.
#pragma once
#include <cstdint>

namespace wendmoor {

// Where a new park anchors its entrance template (column 32 + 4096).
constexpr int entrance_anchor_cell = 4128;
constexpr std::int32_t start_cash_table[3] = {200000, 150000, 100000};

void park_new_game(int with_scenery);
void player_select(int player);
// Lifts the present entrance (if any) and lays the template at the anchor
// (0: lift only), then renews the border and the road.
void park_entrance_place(int anchor);
void ride_reset_all();
void ride_entrance_position();
void ride_exit_position();
// Called by the movement code for a thing it must move; a speed of 0 is
// reported once and replaced by the thing's proper speed.
void thing_speed_trap(int thing);

}  // namespace wendmoor
