// Debris: pieces thrown out by a hit, falling, bouncing off the walls, the
// kerb and the floor, spinning by eight shared matrices, until they come
// to rest or fall out of the street's near end.
#include <new>

#include "dovrake/entities.h"
#include "dovrake/street.h"
#include "kits/kit3d/device.h"

namespace dovrake {

// Turns a hit into a group of pieces that then live in the entity list. debris_burst allocates the
// group and debris_piece_init hooks each piece into the list, which from then on drives it through
// its update, render and destroy callbacks. The group holds the storage of its pieces and goes
// with the last one destroyed. The matrices made by debris_load are shared by all groups, and
// debris_spin turns them apart from the pieces' own motion.
DebrisAssets debris;

namespace {

using kit3d::fixed_one;

DebrisPiece* piece_of(Entity* e) { return static_cast<DebrisPiece*>(e->owner); }

// The lowest bit of the draw is dropped: 16384 and 16385 both give q = 0.5 and so a speed of 0.
Fixed random_spread() {
    double q = (kit3d::random_number() >> 1) / 16384.0;
    return kit3d::fix16_mul(debris.spread, kit3d::fixed_from_double(2 * q - 1));
}

}  // namespace

void vector_random(kit3d::Vector* v) {
    v->x = kit3d::fixed_from_double(kit3d::random_number() / 16384.0 - 1.0);
    v->y = kit3d::fixed_from_double(kit3d::random_number() / 16384.0 - 1.0);
    v->z = kit3d::fixed_from_double(kit3d::random_number() / 16384.0 - 1.0);
}

int debris_load() {
    if (!(debris.piece = model_load("bit.msx"))) return 0;
    if (!(debris.shadow = model_load("bitshad.msx"))) return 0;
    if (!(debris.spark = model_load("spark.msx"))) return 0;
    debris.spin_mask = 7;
    for (int i = 0; i < 8; ++i) {
        debris.spin_step[i] = kit3d::matrix_create();
        debris.spin[i] = kit3d::matrix_create();
        if (!debris.spin_step[i] || !debris.spin[i]) return 0;
        kit3d::Vector axis;
        double step = (kit3d::random_number() / 16384.0 - 1.0) * 10;
        vector_random(&axis);
        kit3d::matrix_rotate(debris.spin_step[i], axis, kit3d::fixed_from_double(step), kit3d::combine_replace);
        double angle = kit3d::random_number() / 360.0;
        vector_random(&axis);
        kit3d::matrix_rotate(debris.spin[i], axis, kit3d::fixed_from_double(angle), kit3d::combine_replace);
    }
    debris.gravity = 196;
    debris.spread = 3276;
    return 1;
}

void debris_free() {
    for (int i = 0; i < 8; ++i) {
        if (debris.spin_step[i]) kit3d::matrix_destroy(debris.spin_step[i]);
        if (debris.spin[i]) kit3d::matrix_destroy(debris.spin[i]);
        debris.spin_step[i] = debris.spin[i] = nullptr;
    }
}

void debris_spin() {
    for (int i = 0; i < 8; ++i)
        if (debris.spin[i] && debris.spin_step[i])
            kit3d::matrix_combine(debris.spin[i], debris.spin_step[i], kit3d::combine_post);
    ++debris.spin_counter;
    // One matrix a call is squared up, each in turn every eighth call, because rounding builds up
    // in the repeated fixed-point products.
    if (kit3d::Matrix* m = debris.spin[debris.spin_counter & 7]) kit3d::matrix_orthonormalise(m);
}

void debris_burst(Fixed x, Fixed y, Fixed z, int count, kit3d::Clump* model) {
    if (count <= 0) return;
    DebrisGroup* g = new (std::nothrow) DebrisGroup;
    if (!g) return;
    // Sized once, before any address is handed out: the entity list and the owner pointers point
    // into this vector, so it must not grow later.
    g->pieces.resize(std::size_t(count));
    g->count = count;
    for (DebrisPiece& p : g->pieces) debris_piece_init(&p, x, y, z, g, model);
}

void debris_piece_init(DebrisPiece* p, Fixed x, Fixed y, Fixed z, DebrisGroup* group, kit3d::Clump* model) {
    entity_init(&p->entity, x, y, z, model);
    p->entity.render = debris_render;
    p->entity.update = debris_update;
    p->entity.destroy = debris_destroy;
    p->entity.owner = p;
    p->spin = debris.piece_counter & 7;
    ++debris.piece_counter;
    p->vx = random_spread();
    p->vy = random_spread();
    p->vz = random_spread();
    p->group = group;
    entity_list_add(&p->entity);
}

void debris_update(Entity* e) {
    DebrisPiece* d = piece_of(e);
    e->x += d->vx;
    e->y += d->vy;
    e->z += d->vz;
    d->vy -= debris.gravity;
    // Each wall test also asks for outward motion, so a piece still beyond the wall but heading
    // back is not turned again. A vx of -1600 becomes 200.
    if (d->vx < 0 && e->x < -129434) d->vx = -(d->vx / 8);
    if (d->vx > 0 && e->x > 129434) d->vx = -(d->vx / 8);
    if (d->vz < 0 && e->z < 1638) d->vz = -(d->vz / 8);
    if (d->vz > 0) {
        if (e->z > 784794) d->vz = -(d->vz / 8);
        // vz may have been turned just above: a low piece going from z = 1000 to -1400 at vz =
        // -2400 gets vz = 300 and is dropped here in the same call.
        if (e->z < 0 && e->y < 73727) {
            entity_mark_dead(e);
            return;
        }
    }
    if (e->y < 4914 && ((d->vx < 0 && e->x < -77005) || (d->vx >= 0 && e->x > 77005))) d->vx = -(d->vx / 8);
    if (d->vy < 0) {
        const bool road = e->x > -77005 && e->x < 77005;
        if (e->y < (road ? 1638 : 4914)) d->vy = -(d->vy / 2);
    }
    // A hop ends just past its top: a vy of 170 falls to -26 and the piece goes, while 108 falls
    // to -88, misses the window and the piece hops again.
    if (e->y < 13107 && d->vy > -65 && d->vy < 0) entity_mark_dead(e);
}

void debris_render(Entity* e) {
    DebrisPiece* d = piece_of(e);
    if (street.shadows && e->z > 0 && e->z < 12 * fixed_one && debris.shadow) {
        Fixed floor = (e->x < -78643 || e->x > 78643) ? 3276 : 0;
        kit3d::matrix_translate(entity_list.scratch, e->x, floor, e->z, kit3d::combine_replace);
        kit3d::clump_transform(debris.shadow, entity_list.scratch, kit3d::combine_replace);
        kit3d::clump_render(debris.shadow);
    }
    if (!e->model) return;
    // Spin first, then move: the other order would swing the piece about the origin.
    kit3d::matrix_copy(entity_list.scratch, debris.spin[d->spin]);
    kit3d::matrix_translate(entity_list.scratch, e->x, e->y, e->z, kit3d::combine_post);
    kit3d::clump_transform(e->model, entity_list.scratch, kit3d::combine_replace);
    kit3d::clump_render(e->model);
}

void debris_destroy(Entity* e) {
    // The piece lies inside the group, so e is gone once the group is deleted. With 20 pieces, the
    // 20th call sees a count of 1.
    DebrisGroup* g = piece_of(e)->group;
    if (g->count-- <= 1) delete g;
}

}  // namespace dovrake
