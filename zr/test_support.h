// What the tests use to steer the game. Program code never includes this.
#pragma once

namespace zr {

// The fight the level order runs after every tenth level; tests put a
// stand-in of their own there.
extern bool (*final_monster_fight)();

}  // namespace zr
