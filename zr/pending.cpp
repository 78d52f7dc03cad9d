// Stand-ins for the parts of the game still to come. Each does the least
// its callers may rely on, and goes when the real one lands:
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


int boss_fights = 0;
bool boss_fights_won = true;

bool run_boss_level() {
    ++boss_fights;
    return boss_fights_won;
}

}  // namespace zr
