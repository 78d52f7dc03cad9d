// The gun in front of the eye: it rises in the street and sinks elsewhere,
// fires once per cycle of its muzzle texture while the trigger is held,
// and shoots at whatever the frame's picks found under the view centre.
#pragma once
#include "kits/kit3d/clump.h"
#include "kits/kit3d/fixed.h"
#include "kits/kit3d/texture.h"

namespace dovrake {

using kit3d::Fixed;

struct GunState {
    kit3d::Clump* gun = nullptr;
    kit3d::Clump* sight = nullptr;
    kit3d::Clump* hit = nullptr;
    kit3d::Texture* muzzle = nullptr;
    Fixed cycle = 17039;  // 0.26 ready, 0.5 lowered
    int frame = 0;        // the muzzle's
    int fire_event = 0;
};
extern GunState gun;

constexpr Fixed gun_ready = 17039;  // 0.26
constexpr Fixed gun_lowered = 32768;
constexpr Fixed gun_step = 3276;    // 0.05

int gun_load();
void gun_free();
void gun_fire();
void gun_update();

}  // namespace dovrake
