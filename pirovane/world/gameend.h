// The end of a game: the rating every player earns each turn, the test run
// when all four seats have played that ends the game after its last turn or
// when a family grows rich enough, and the reset that frees the world and
// sends the program back to its title.
#pragma once
#include <cstdint>

namespace pirovane {

// 5 for a 15-turn game, 4 for 30, 3 for 60, 2 for 100, 1 for 150, 0 for any
// other length; the rating and the high-score files share it.
int game_length_index();

// A player's rating of the turn for a worth: the worth weighed by how hard
// the player's game is, over a divisor for the game's length; at most 150.
int turn_rating(int player, std::int32_t worth);

// 1 when the game has ended (scores shown, the world freed), else 0.
int game_end_test();

// Frees the world and leaves the program ready for the title loop.
void game_reset();

}  // namespace pirovane
