// Building a clump in the program: vertices, then quadrilaterals over them.
#pragma once
#include "kits/kit3d/clump.h"

namespace kit3d {

// Starts a new clump (a clump begun before and not ended is dropped).
bool modelling_begin();
// Adds a vertex; the first is number 1.
bool modelling_vertex(Fixed x, Fixed y, Fixed z);
// A four-sided polygon over vertex numbers (from 1).
bool modelling_quad(int a, int b, int c, int d);
// The finished clump, or null (error_bad_value) when nothing was begun or a
// quadrilateral names a vertex that was never added.
Clump* modelling_end();

}  // namespace kit3d
