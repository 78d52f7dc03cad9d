// What the tests use to steer and watch the stand-ins of pending.cpp.
// Program code never includes this.
#pragma once

namespace zr {

// The final monster's fights: how many were fought, and whether the next
// ones are won.
extern int boss_fights;
extern bool boss_fights_won;

}  // namespace zr
