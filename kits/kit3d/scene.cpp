/*
 * Keeps scenes and their clumps linked in both directions: a scene's list holds the clump, and the
 * clump's scene pointer names that scene, so the add and remove functions change the two together.
 * Objects live in the kit's registries, and rendering draws into the kit's current camera, which
 * must be set beforehand.
 */
#include "kits/kit3d/scene.h"

#include <algorithm>

#include "kits/kit3d/camera.h"
#include "kits/kit3d/error.h"
#include "kits/kit3d/render.h"
#include "kits/kit3d/state.h"

namespace kit3d {

Scene* scene_create() { return kit().scenes.add(std::make_unique<Scene>()); }

void scene_destroy(Scene* s) {
    Kit& k = kit();
    if (!s || !k.scenes.holds(s)) {
        if (s) set_error(error_bad_value);
        return;
    }
    // The scene's lights are only listed, not owned, so they outlive it; one light may stand in
    // several scenes.
    for (Clump* c : s->clumps) {
        c->scene = nullptr;
        k.clumps.destroy(c);
    }
    // Forgetting the pointer makes the next default_scene call create a new scene instead of
    // returning a freed one.
    if (k.default_scene == s) k.default_scene = nullptr;
    k.scenes.destroy(s);
}

Scene* scene_add_clump(Scene* s, Clump* c) {
    // holds is false for null, so a null clump is refused here too.
    if (!s || !kit().clumps.holds(c) || c->parent) {
        set_error(error_bad_value);
        return nullptr;
    }
    // Returning early keeps a clump from being listed, and so drawn, twice.
    if (c->scene == s) return s;
    if (c->scene) scene_remove_clump(c);
    s->clumps.push_back(c);
    c->scene = s;
    return s;
}

Clump* scene_remove_clump(Clump* c) {
    if (!c || !c->scene) return c;
    std::erase(c->scene->clumps, c);
    c->scene = nullptr;
    return c;
}

Scene* scene_add_light(Scene* s, Light* l) {
    if (!s || !l || !kit().lights.holds(l)) {
        set_error(error_bad_value);
        return nullptr;
    }
    if (std::find(s->lights.begin(), s->lights.end(), l) == s->lights.end()) s->lights.push_back(l);
    return s;
}

Scene* scene_render(Scene* s) {
    Camera* cam = kit().current;
    if (!s) return nullptr;
    if (!cam) {
        set_error(error_no_update);
        return nullptr;
    }
    render_call_begin(*cam);
    for (Clump* c : s->clumps) render_hierarchy(*cam, *c, s->lights);
    return s;
}

Scene* scene_for_all_clumps(Scene* s, const ClumpCallback& fn) {
    if (!s || !fn) return nullptr;
    // A copy: the callback may take clumps out of the scene.
    std::vector<Clump*> list = s->clumps;
    for (Clump* c : list)
        if (!clump_for_all_clumps(c, fn)) break;
    return s;
}

Scene* default_scene() {
    Kit& k = kit();
    if (!k.default_scene) k.default_scene = scene_create();
    return k.default_scene;
}

Clump* clump_render(Clump* c) {
    Camera* cam = kit().current;
    if (!c) return nullptr;
    if (!cam) {
        set_error(error_no_update);
        return nullptr;
    }
    render_call_begin(*cam);
    // default_scene creates the scene on first use, so the light list may be empty here.
    render_hierarchy(*cam, *c, default_scene()->lights);
    return c;
}

}  // namespace kit3d
