/*
 * Creates lights and hands them to the kit's shared list, which owns them; callers get a plain
 * pointer. A duplicate is a separate light with the same values.
 */
#include "kits/kit3d/light.h"

#include "kits/kit3d/error.h"
#include "kits/kit3d/state.h"

namespace kit3d {

Light* light_create(int type, Fixed brightness, Vector v) {
    if (type != light_directional || v == Vector{}) {
        set_error(error_bad_value);
        return nullptr;
    }
    auto l = std::make_unique<Light>();
    l->type = type;
    l->brightness = brightness;
    l->vector = v;
    return kit().lights.add(std::move(l));
}

Light* light_duplicate(const Light* l) {
    if (!l) return nullptr;
    return kit().lights.add(std::make_unique<Light>(*l));
}

}  // namespace kit3d
