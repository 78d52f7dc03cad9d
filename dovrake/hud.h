// The HUD: the rats killed as small spinning rats in base-5 columns
// (units, fives, twenty-fives) beside their labels, and a rat face that
// looks worse as fewer rats are left.
#pragma once
#include "dovrake/overlay.h"
#include "kits/kit3d/clump.h"
#include "kits/kit3d/matrix.h"

namespace dovrake {

constexpr int face_count = 4;

struct HudState {
    kit3d::Clump* rat = nullptr;
    OverlaySprite* faces[face_count] = {};  // ratface4 (none left) to ratface1 (all there)
    OverlaySprite* labels[3] = {};          // t1, t5, t25
    kit3d::Matrix* spin = nullptr;
    kit3d::Matrix* spin_step = nullptr;
    kit3d::Matrix* neighbour = nullptr;
    kit3d::Fixed ahead = 0, up = 0, right = 0;
    kit3d::Fixed column_step = 32768;
    kit3d::Fixed row_step = 13107;
};
extern HudState hud;

int hud_load();
void hud_free();
void hud_spin();
void hud_render();

// How many rats each column shows for a score (its three lowest base-5
// digits), and which face shows for the rats alive.
void hud_columns(int score, int counts[3]);
int hud_face(int alive);

}  // namespace dovrake
