/*
 * Moves the gun with one counter, cycle, which is both its height and its readiness. gun_update
 * steps that counter, plays the muzzle flash and raises fire_event once the flash has ended with
 * the trigger held. gun_fire consumes the event and turns the picks stored in street into damage,
 * debris, sounds and a push. gun_load has to succeed first, because gun_update uses the muzzle
 * without a null test.
 */
#include "dovrake/gun.h"

#include <cstdio>

#include "dovrake/entities.h"
#include "dovrake/sound/sample_bank.h"
#include "dovrake/street.h"
#include "kits/kit3d/camera.h"
#include "kits/kit3d/device.h"

namespace dovrake {

GunState gun;

namespace {

using kit3d::fixed_one;
using kit3d::Vector;

int last_frame() { return kit3d::texture_frame_count(gun.muzzle) - 1; }

// Places a model by translation alone. Both matrix steps replace, so nothing of an earlier
// position adds up in the shared scratch matrix or the clump.
void draw_at(kit3d::Clump* c, Vector p) {
    if (!c) return;
    kit3d::matrix_translate(entity_list.scratch, p.x, p.y, p.z, kit3d::combine_replace);
    kit3d::clump_transform(c, entity_list.scratch, kit3d::combine_replace);
    kit3d::clump_render(c);
}

}  // namespace

int gun_load() {
    if (!(gun.gun = model_load("gun.msx"))) return 0;
    if (!(gun.sight = model_load("site.msx"))) return 0;
    if (!(gun.hit = model_load("hit.msx"))) return 0;
    gun.muzzle = kit3d::texture_find("gun");
    if (!gun.muzzle) {
        // Without its muzzle the gun cannot cycle: say which texture is
        // missing rather than run on without one.
        std::snprintf(street.failing_file, sizeof street.failing_file, "%s", "gun");
        return 0;
    }
    gun.frame = last_frame();
    kit3d::texture_set_frame(gun.muzzle, gun.frame);
    gun.cycle = gun_ready;
    gun.fire_event = 0;
    street.trigger_held = 0;
    street.gun_shown = 1;
    return 1;
}

void gun_free() {
    // The null test lets this run after a load that stopped halfway.
    for (kit3d::Clump* c : {gun.gun, gun.sight, gun.hit})
        if (c) kit3d::clump_destroy(c);
    gun.gun = gun.sight = gun.hit = nullptr;
}

void gun_fire() {
    if (!gun.fire_event) return;
    gun.fire_event = 0;
    sample_bank_play("gun");
    const kit3d::PickRecord& rp = street.rat_pick;
    if (rp.kind == kit3d::pick_clump && rp.clump && kit3d::clump_user_data(rp.clump)) {
        Entity* e = static_cast<Entity*>(kit3d::clump_user_data(rp.clump));
        Rat* r = static_cast<Rat*>(e->owner);
        // The count drops before the test, so a rat with 4 points lives on at 3, 2, 1 and 0 and
        // dies on the fifth hit.
        if (--r->hit_points < 0) {
            sample_bank_play("squish");
            debris_burst(e->x, e->y + 6553, e->z, 20, debris.piece);
            rat_kill(r);
            return;
        }
        if (!r->trophy) {
            int n = kit3d::random_number() & 0xFF;
            sample_bank_play(n < 80 ? "squeak" : n < 160 ? "ratty" : "ratty2");
            debris_burst(rp.hit.x, rp.hit.y, rp.hit.z, 5, debris.piece);
        } else {
            sample_bank_play("clang");
            debris_burst(rp.hit.x, rp.hit.y, rp.hit.z, 2, debris.spark);
        }
        Vector eye = kit3d::camera_position(street.camera);
        Vector away = kit3d::vector_normalise(kit3d::vector_subtract({e->x, e->y, e->z}, eye));
        away = kit3d::vector_scale(away, rats.push);
        r->vx += away.x;
        r->vy += away.y;
        r->vz += away.z;
        return;
    }
    // A rat hit has returned by now, so the street takes the shot only when no rat did.
    if (street.street_pick.kind == kit3d::pick_clump) {
        sample_bank_play("ricochet");
        const Vector& h = street.street_pick.hit;
        debris_burst(h.x, h.y, h.z, 1, debris.spark);
    }
}

void gun_update() {
    if (gun.cycle >= gun_lowered) {
        if (street.gun_shown) gun.cycle -= gun_step;
        return;
    }
    kit3d::texture_set_frame(gun.muzzle, gun.frame);
    // The frame advances after it was shown, and a shot sets it back to 0. With five frames, a
    // shot on call 1 shows 0, 1, 2 and 3 on calls 2 to 5, and call 5 can fire again.
    if (gun.frame < last_frame()) ++gun.frame;
    if (!street.gun_shown) {
        gun.cycle += gun_step;
    } else if (gun.cycle <= gun_ready) {
        gun.cycle = gun_ready;
        if (gun.frame == last_frame() && street.trigger_held) {
            gun.frame = 0;
            gun.fire_event = 1;
        }
    } else {
        gun.cycle -= gun_step;
    }

    const Vector eye = kit3d::camera_position(street.camera);
    const Vector view = kit3d::camera_look_at(street.camera);
    const Vector up = kit3d::camera_look_up(street.camera);
    const Vector far = kit3d::vector_add(eye, kit3d::vector_scale(view, 6 * fixed_one));
    draw_at(street.rat_pick.kind == kit3d::pick_clump ? gun.hit : gun.sight, far);
    Vector at = kit3d::vector_add(eye, view);
    // The counter is also the drop below the line of view: 0.26 at rest, more as the gun sinks.
    at = kit3d::vector_subtract(at, kit3d::vector_scale(up, gun.cycle));
    draw_at(gun.gun, at);
}

}  // namespace dovrake
