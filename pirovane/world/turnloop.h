// The program's main function and its loops: start-up, the title loop, the
// new-game set-up and the turn loop that cycles the four seats, dispatches
// a human player's hub codes and runs the per-turn phases of the world.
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

// The three values main keeps across its loops.
struct TurnLoopState {
    std::int32_t hub_code = 1100;
    std::int32_t back_code = 1100;
    bool human_turn_ended = false;
};

extern TurnLoopState turn_state;

enum class TurnEntry { begin, start };

int pirovane_main(int argc, char** argv);
void window_frame_draw(int x1, int y1, int x2, int y2);

// Start-up step 1: keep a large heap; false when not even 600,000 bytes
// could be had.
bool heap_pregrow();

// The new-game set-up after the players' screen: reads the map file of the
// map source, finds Venice and equips the players; false returns to the
// title.
bool new_game_setup();
// Reads a map file with its cities; every failure ends the program.
void world_map_load(const char* path);
// Steps 4 to 6 of the set-up, once the world and Venice are known.
void new_game_world_setup();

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
