// Lights: a directional light shines along its vector with its brightness.
#pragma once
#include "kits/kit3d/fixed.h"
#include "kits/kit3d/vector.h"

namespace kit3d {

enum LightType {
    light_directional = 1,
};

struct Light {
    int type = light_directional;
    Fixed brightness = fixed_one;
    Vector vector;  // the direction the light travels
};

// Null with error_bad_value for an unknown type or a zero vector.
Light* light_create(int type, Fixed brightness, Vector v);
Light* light_duplicate(const Light* l);

}  // namespace kit3d
