// Stand-ins for the parts of the game still to come. Each does the least
// its callers may rely on, and goes when the real one lands:
// - zr_main: the program's start-up, then one game and the Hall Of Fame
//   instead of the title and the menus (waits for the program and its
//   menus);
// - release_capsule, update_capsules, run_spell: no capsules fall; a spell
//   run directly acts on the racket's size only (waits for the spells);
// - update_enemies, fire_shots: no enemies arrive and the racket does not
//   shoot (waits for the enemies and shots);
// - change_mouse_speed, run_debug_keys: nothing (wait for the same);
// - run_boss_level: the final monster is beaten at once (waits for the
//   final monster).
#include "pc/program.h"
#include "zr/game/level.h"
#include "zr/game/program.h"
#include "zr/game/racket.h"
#include "zr/game/scores.h"
#include "zr/game/sprites.h"
#include "zr/lib/bob.h"
#include "zr/lib/digit.h"
#include "zr/lib/files.h"
#include "zr/lib/memory.h"
#include "zr/lib/startup.h"
#include "zr/lib/system_info.h"
#include "zr/test_support.h"

namespace zr {

int zr_main(int, char**) {
    if (check_system(8000, 350000, check::all) != 0 || check_requirements(7) != 0) exit_with_error(0);
    if (system_info.windows_present) {
        pc::crt::printf("Sorry: This version does NOT work under Windows\n");
        exit_with_error(0);
    }
    install_managers(-1, -1, 0, -1);
    auto* arena = static_cast<std::uint8_t*>(reserve_X_mem(350000));
    if (!arena) exit_with_error(memory.xmem_error);
    files.arena_start = files.arena_pointer = arena;
    files.arena_end = arena + 350000;
    files.data_file_routine = descramble_data_file;
    digit.cut = -1;
    load_scores();
    reset_draw_table();
    play_game();
    last_score = static_cast<std::uint32_t>(level_state.player.score);
    show_hall_of_fame();
    if (LibErrorCode e = save_scores()) note_after_exit(e, score_file_name);
    exit_with_error(0);
}

void release_capsule(int, int, std::int32_t, std::int32_t) {}
void update_capsules() {}

void run_spell(int spell, std::int32_t strength) {
    if (spell != 0) return;
    racket.target_size = std::clamp(racket.size + strength, 0, 12);
    racket.flags |= racket_flag::resizing;
    racket.resize_countdown = 3;
    if (strength > 0) play_effect(41);
}

void update_enemies() {}
void fire_shots() {}
void change_mouse_speed() {}
void run_debug_keys() {}
int boss_fights = 0;
bool boss_fights_won = true;

bool run_boss_level() {
    ++boss_fights;
    return boss_fights_won;
}

}  // namespace zr
