// Stand-ins for the parts of the game still to come. Each does the least
// its callers may rely on, and goes when the real one lands:
// - release_capsule, update_capsules, run_spell: no capsules fall; a spell
//   run directly acts on the racket's size only (waits for the spells);
// - update_enemies, fire_shots: no enemies arrive and the racket does not
//   shoot (waits for the enemies and shots);
// - change_mouse_speed, run_debug_keys: nothing (wait for the same);
// - run_boss_level: the final monster is beaten at once (waits for the
//   final monster).
#include "pc/program.h"
#include "zr/game/level.h"
#include "zr/game/menu.h"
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
