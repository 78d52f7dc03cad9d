// Rats: they drop into the street, land with a bounce, and then pause,
// turn and run about on the road or the pavement until shot. When the
// last one dies the trophy drops in their place.
#include <climits>
#include <new>

#include "dovrake/entities.h"
#include "dovrake/sound/sample_bank.h"
#include "dovrake/street.h"
#include "kits/kit3d/device.h"
#include "kits/kit3d/scene.h"

namespace dovrake {

RatAssets rats;

namespace {

using kit3d::fix16_mul;
using kit3d::fixed_one;

// The street runs from -walls to walls in x and from 0 to street_end in z, in 16.16 units.
constexpr Fixed walls = 2 * fixed_one;
constexpr Fixed street_end = 12 * fixed_one;
constexpr Fixed kerb = 78643;           // 1.2
constexpr Fixed pavement_top = 3276;    // 0.05
constexpr Fixed road_limit = 75366;     // 1.15: road rats do not climb the kerb
// Just above pavement_top, so a rat resting on the road or on the pavement counts as landed.
constexpr Fixed on_ground = 3932;       // 0.06
constexpr Fixed drop_height = 4 * fixed_one;

Rat* rat_of(Entity* e) { return static_cast<Rat*>(e->owner); }

kit3d::Vector translation(const kit3d::Matrix* m) { return {m->m[3][0], m->m[3][1], m->m[3][2]}; }

// A rat's record with its matrix and its pick proxy in the rat scene.
Rat* rat_record(Fixed x, Fixed y, Fixed z, kit3d::Clump* proxy_model) {
    Rat* r = new (std::nothrow) Rat;
    if (!r) return nullptr;
    r->matrix = kit3d::matrix_create();
    r->proxy = proxy_model ? kit3d::clump_duplicate(proxy_model) : nullptr;
    // Without both parts there is no rat. Nothing has joined the scene or the entity list yet, so
    // freeing the parts is enough.
    if (!r->matrix || !r->proxy) {
        if (r->matrix) kit3d::matrix_destroy(r->matrix);
        if (r->proxy) kit3d::clump_destroy(r->proxy);
        delete r;
        return nullptr;
    }
    kit3d::matrix_translate(r->matrix, x, y, z, kit3d::combine_replace);
    entity_init(&r->entity, x, y, z, nullptr);
    // rat_of relies on this back pointer to get from the entity to its rat.
    r->entity.owner = r;
    r->entity.update = rat_update;
    r->entity.destroy = rat_destroy;
    // Lets whoever finds the proxy in the rat scene get back to the entity.
    kit3d::clump_set_user_data(r->proxy, &r->entity);
    kit3d::clump_transform(r->proxy, r->matrix, kit3d::combine_replace);
    kit3d::scene_add_clump(street.rat_scene, r->proxy);
    return r;
}

// Holds a landed rat within its ground. Height exactly 0 means the road, which works because
// rat_update writes the floor height into the matrix on each landing. A rat that hits a limit
// picks a new behaviour, so it does not go on pushing against the edge.
void keep_inside(Rat* r, kit3d::Vector& p) {
    Fixed lo_x, hi_x;
    if (p.y == 0) {
        lo_x = -road_limit, hi_x = road_limit;
    } else {
        lo_x = -walls + r->radius, hi_x = walls - r->radius;
    }
    bool moved = false;
    auto limit = [&](Fixed& v, Fixed lo, Fixed hi) {
        if (v < lo) v = lo, moved = true;
        if (v > hi) v = hi, moved = true;
    };
    limit(p.x, lo_x, hi_x);
    limit(p.z, r->radius, street_end - r->radius);
    if (!moved) return;
    r->matrix->m[3][0] = p.x;
    r->matrix->m[3][2] = p.z;
    rat_choose_behaviour(r);
}

}  // namespace

// Returns 0 at the first thing that fails to load. The models and settings have to be in place
// before the spawner runs below, since rat_create copies them into each rat.
int rats_load() {
    rats.alive = 0;
    rats.maximum = 14;
    rats.hit_points = 4;
    rats.push = 19660;
    if (!(rats.shadow = model_load("ratshad.msx"))) return 0;
    if (!(rats.collision = model_load("collisio.msx"))) return 0;
    static const char* const cycle[7] = {"rat1.msx", "rat3.msx", "rat5.msx", "rat7.msx",
                                         "rat2.msx", "rat4.msx", "rat6.msx"};
    for (int i = 0; i < 7; ++i)
        if (!(rats.frames[i] = model_load(cycle[i]))) return 0;
    rats.turn_left = kit3d::matrix_create();
    rats.turn_right = kit3d::matrix_create();
    if (!rats.turn_left || !rats.turn_right) return 0;
    // The angles are in degrees, so a turning rat swings 3 degrees per update.
    kit3d::matrix_rotate(rats.turn_left, {0, fixed_one, 0}, 3 * fixed_one, kit3d::combine_replace);
    kit3d::matrix_rotate(rats.turn_right, {0, fixed_one, 0}, -3 * fixed_one, kit3d::combine_replace);
    rats.gravity = 327;
    rats.run_step = 1310;
    rats.spawn_interval = 0;
    rats.spawn_counter = 0;
    // With the interval at 0 each call may spawn at once, and the check for no rats alive is
    // passed over, so the street starts with 7 of its 14 rats. The guard ends the loop if creation
    // keeps failing. Later rats come 200 calls apart.
    for (int guard = 0; rats.alive < rats.maximum / 2 && guard < 1000; ++guard) rat_spawner_update();
    rats.spawn_interval = 200;
    return 1;
}

void rats_free() {
    if (rats.turn_left) kit3d::matrix_destroy(rats.turn_left);
    if (rats.turn_right) kit3d::matrix_destroy(rats.turn_right);
    // Cleared so that a second call finds nothing to destroy.
    rats.turn_left = rats.turn_right = nullptr;
}

Rat* rat_create(Fixed x, Fixed y, Fixed z) {
    Rat* r = rat_record(x, y, z, rats.collision);
    if (!r) return nullptr;
    rat_choose_behaviour(r);
    r->entity.render = rat_render;
    r->entity.model = rats.frames[0];
    r->radius = 9830;
    r->shadow = rats.shadow;
    r->hit_points = rats.hit_points;
    // Counted here and taken off in rat_kill; the spawner and the trophy both go by this number.
    ++rats.alive;
    entity_list_add(&r->entity);
    return r;
}

// The low byte picks the behaviour and higher bits the time: of 256 values, 10 turn left, 10 turn
// right, 20 pause and 216 run. For n = 0x0305 the low byte 5 means a left turn, and t = 3 gives a
// timer of 18.
void rat_choose_behaviour(Rat* r) {
    const int n = kit3d::random_number();
    const int b = n & 0xFF, t = (n >> 8) & 0x0F;
    if (b < 10) {
        r->type = rat_turn_left, r->timer = t + 15;
    } else if (b < 20) {
        r->type = rat_turn_right, r->timer = t + 15;
    } else if (b < 40) {
        r->type = rat_pause, r->timer = ((n >> 8) & 0x1F) + 4;
    } else {
        r->type = rat_run, r->timer = t + 10;
    }
}

void rat_spawner_update() {
    if (++rats.spawn_counter < rats.spawn_interval) return;
    if (rats.alive == 0 && rats.spawn_interval > 0) return;  // the trophy's time: no more rats
    // Reset even when the street is full, so the next try waits a whole interval.
    rats.spawn_counter = 0;
    if (rats.alive >= rats.maximum) return;
    const int r1 = kit3d::random_number(), r2 = kit3d::random_number();
    // One random byte spreads x from -1.8 to about 1.78 and z from 0.2 to about 8.76, which keeps
    // a new rat clear of the walls.
    Fixed x = fix16_mul(kit3d::fixed_from_int(r1 & 0xFF), 921) - 117964;
    Fixed z = fix16_mul(kit3d::fixed_from_int(r2 & 0xFF), 2201) + 13107;
    Rat* r = rat_create(x, drop_height, z);
    if (!r) return;
    const int r3 = kit3d::random_number();
    kit3d::Matrix heading;
    // 92160 is 360 / 256 in 16.16, so a byte covers the full circle: 128 gives 180 degrees.
    kit3d::matrix_rotate(&heading, {0, fixed_one, 0}, fix16_mul(kit3d::fixed_from_int(r3 & 0xFF), 92160),
                         kit3d::combine_replace);
    // Combined ahead of the rat's matrix, the turn is about the rat itself and leaves its position
    // alone.
    kit3d::matrix_combine(r->matrix, &heading, kit3d::combine_pre);
}

void rat_update(Entity* e) {
    Rat* r = rat_of(e);
    kit3d::Matrix* m = r->matrix;
    if (!m) return;  // killed this frame: waits at the dead marker for the list to destroy it
    r->vy -= rats.gravity;
    // The velocity is applied after the matrix and so follows the street's axes; the run step
    // further down goes in front and follows the rat's heading.
    kit3d::matrix_translate(m, r->vx, r->vy, r->vz, kit3d::combine_post);
    kit3d::Vector p = translation(m);

    // A wall returns an eighth of the speed, so -800 becomes 100. The sign test keeps a rat
    // already moving away from being turned back again.
    if (r->vx < 0 && p.x < -walls + r->radius) r->vx = -(r->vx / 8), p.x = -walls + r->radius;
    if (r->vx > 0 && p.x > walls - r->radius) r->vx = -(r->vx / 8), p.x = walls - r->radius;
    if (r->vz < 0 && p.z < r->radius) r->vz = -(r->vz / 8), p.z = r->radius;
    if (r->vz > 0 && p.z > street_end - r->radius) r->vz = -(r->vz / 8), p.z = street_end - r->radius;
    m->m[3][0] = p.x;
    m->m[3][2] = p.z;

    // Chosen after the walls have corrected x, so the floor fits the place where the rat ends up.
    const Fixed floor = (p.x < -kerb || p.x > kerb) ? pavement_top : 0;
    if (p.y <= floor) {
        m->m[3][1] += floor - p.y;
        // Gravity presses a resting rat into the floor on each update; only a fall faster than
        // about 0.05 per update is loud enough to sound. A speed of half a unit gives volume 25,
        // and 47 is the most.
        if (r->vy < -3276) {
            std::int64_t loud = -std::int64_t(r->vy) * 50 / fixed_one;
            sample_bank_play_voice(3, int(loud < 47 ? loud : 47), 300, "boink");
        }
        r->vy = -(r->vy / 4);
        r->vx /= 4;
        r->vz /= 4;
        p.y = floor;
        m->m[3][1] = floor;
    }

    // Behaviour starts once the bounce has died down to less than one step of gravity. The trophy
    // lands in the same way but never turns or runs.
    if (p.y < on_ground && r->vy > -rats.gravity && r->vy < rats.gravity && !r->trophy) {
        // Tested before it is lowered, so a timer of 0 still gives one more update before the next
        // choice.
        if (r->timer-- < 0) rat_choose_behaviour(r);
        switch (r->type) {
            case rat_turn_left: kit3d::matrix_combine(m, rats.turn_left, kit3d::combine_pre); break;
            case rat_turn_right: kit3d::matrix_combine(m, rats.turn_right, kit3d::combine_pre); break;
            case rat_run:
                kit3d::matrix_translate(m, 0, 0, rats.run_step, kit3d::combine_pre);
                // Repeated fixed-point turns slowly skew the matrix; squaring it once near the end
                // of a run corrects this without the cost on each update.
                if (r->timer == 0) kit3d::matrix_orthonormalise(m);
                // The animation steps when the masked counter bits are all 0; a mask of 3 would
                // step it on every fourth frame.
                if ((street.frame_counter & r->frame_mask) == 0) r->frame = (r->frame + 1) % r->frame_count;
                break;
            default: break;
        }
        e->model = rats.frames[r->first_frame + r->frame];
        // Read again because a run has moved the rat since p was taken.
        p = translation(m);
        keep_inside(r, p);
    }

    // Taken last, so the entity's position and the pick proxy match the matrix after all
    // corrections.
    const kit3d::Vector at = translation(m);
    e->x = at.x;
    e->y = at.y;
    e->z = at.z;
    kit3d::clump_transform(r->proxy, m, kit3d::combine_replace);
}

void rat_render(Entity* e) {
    Rat* r = rat_of(e);
    if (!r->matrix) return;
    if (street.shadows && r->shadow) {
        // The shadow uses a scratch copy so that the rat keeps its own height. It is drawn 3276
        // above whichever floor lies under the rat, even while the rat is in the air.
        kit3d::matrix_copy(entity_list.scratch, r->matrix);
        Fixed x = r->matrix->m[3][0];
        entity_list.scratch->m[3][1] = (x < -kerb || x > kerb) ? 6552 : 3276;
        kit3d::clump_transform(r->shadow, entity_list.scratch, kit3d::combine_replace);
        kit3d::clump_render(r->shadow);
    }
    if (!e->model) return;
    // The models are shared between rats, so each one is placed again just before it is drawn.
    kit3d::clump_transform(e->model, r->matrix, kit3d::combine_replace);
    kit3d::clump_render(e->model);
}

// After rat_kill both pointers are null and only the record is left to free. The entity is part of
// that record, so e is gone too.
void rat_destroy(Entity* e) {
    Rat* r = rat_of(e);
    if (r->proxy) kit3d::clump_destroy(r->proxy);
    if (r->matrix) kit3d::matrix_destroy(r->matrix);
    delete r;
}

// The record stays until the entity list destroys it; the null matrix tells rat_update and
// rat_render to leave it alone. Call it once per rat, or alive is lowered twice.
void rat_kill(Rat* r) {
    kit3d::clump_destroy(r->proxy);  // out of the rat scene with it
    r->proxy = nullptr;
    kit3d::matrix_destroy(r->matrix);
    r->matrix = nullptr;
    if (--rats.alive == 0) trophy_create(0, drop_height, 2 * fixed_one);
    ++rats.score;
    entity_mark_dead(&r->entity);
}

Rat* trophy_create(Fixed x, Fixed y, Fixed z) {
    Rat* r = rat_record(x, y, z, rats.trophy);
    if (!r) return nullptr;
    r->entity.model = rats.trophy;
    r->entity.render = trophy_render;
    r->hit_points = INT_MAX;
    r->shadow = rats.trophy_shadow;
    // The trophy is not added to rats.alive, so the spawner still sees 0 and sends no more rats.
    r->trophy = 1;
    r->radius = fixed_one / 2;
    entity_list_add(&r->entity);
    return r;
}

void trophy_render(Entity* e) {
    if (e->model) kit3d::clump_refresh(e->model);
    rat_render(e);
}

}  // namespace dovrake
