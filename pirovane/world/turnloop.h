// The turn loop: it cycles the four seats, dispatches a human player's hub
// codes and runs the per-turn phases of the world.
#pragma once
#include <cstdint>

#include "pirovane/world/hub_codes.h"

namespace pirovane {

// The three values main keeps across its loops.
struct TurnLoopState {
    std::int32_t hub_code = hub_back;
    std::int32_t back_code = hub_back;
    bool human_turn_ended = false;
};

enum class TurnEntry { begin, start };

// Runs turns until the game ends or a player leaves it.
void turn_loop(TurnEntry entry);
// The end of every player's turn (purge, the per-player steps, rating).
void player_turn_end();
// Moves to the next seat that is in the game, running the per-turn phases
// whenever the count passes player 3; false when the game ended.
bool next_player();
// One hub code; the next code.
int hub_dispatch(int code);
int end_of_turn_checks();

}  // namespace pirovane
