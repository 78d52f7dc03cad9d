// Scenes: the clumps drawn together and the lights that light them. A clump
// is in at most one scene; destroying a scene destroys the clumps in it.
#pragma once
#include <cstdint>
#include <vector>

#include "kits/kit3d/clump.h"
#include "kits/kit3d/light.h"

namespace kit3d {

struct Camera;

struct Scene {
    std::vector<Clump*> clumps;
    std::vector<Light*> lights;
};

// The result of a pick: kind, what was hit, and where.
enum PickKind {
    pick_nothing = 0,
    pick_clump = 1,
};

struct PickRecord {
    std::int32_t kind = pick_nothing;
    Clump* clump = nullptr;      // the clump of the hierarchy whose polygon was hit
    Polygon* polygon = nullptr;  // the polygon hit
    std::int32_t vertex = 0;     // the number (from 1) of that polygon's vertex nearest the hit
    Fixed distance = 0;          // from the camera to the hit point
    Vector hit;                  // world coordinates
};

Scene* scene_create();
void scene_destroy(Scene* s);
// A clump already in another scene moves to this one.
Scene* scene_add_clump(Scene* s, Clump* c);
Clump* scene_remove_clump(Clump* c);
Scene* scene_add_light(Scene* s, Light* l);
// Draws the scene into the camera being updated.
Scene* scene_render(Scene* s);
// The nearest polygon under the view point (x, y) of the camera's viewport.
PickRecord* scene_pick(Scene* s, int x, int y, const Camera* camera, PickRecord* out);
Scene* scene_for_all_clumps(Scene* s, const ClumpCallback& fn);
// The scene that lights clumps rendered on their own; it lives as long as
// the kit is open.
Scene* default_scene();

}  // namespace kit3d
