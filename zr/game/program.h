// The program's game-wide state and the calls the play loop makes into
// the rest of the game: the program's start and menus, spells and
// capsules, enemies and shots, the final monster and the high scores.
#pragma once
#include <cstdint>

namespace zr {

// Kept between games.
struct ProgramState {
    std::int32_t start_lives = 4;
    std::int32_t restart_decade = 0;
    std::int32_t code_shown = 0;
    std::int32_t attract_mode = 0;
};
extern ProgramState program;

int zr_main(int argc, char** argv);
// One game, from its first level to the loss of its last racket.
void play_game();

// Spells and capsules.
void release_capsule(int spell, int variant, std::int32_t x, std::int32_t y);
void update_capsules();
// Runs a spell's handler with a strength.
void run_spell(int spell, std::int32_t strength);
// Enemies and shots.
void update_enemies();
void fire_shots();
void change_mouse_speed();
void run_debug_keys();
// The final monster: true when it was beaten.
bool run_boss_level();
// The best score of the Hall Of Fame.
std::int32_t best_score();

}  // namespace zr
