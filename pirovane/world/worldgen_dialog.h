// The world generator's parameter dialog (world_params_dialog, declared
// with the generator) and what it is made of.
#pragma once

#include "pirovane/world/worldgen.h"

namespace pirovane {

// Runs the dialog alone: 1 with the parameters and the seed the player
// made the map with, 0 when he cancelled.
int world_params_run(WorldParams* params, long* seed);

}  // namespace pirovane
