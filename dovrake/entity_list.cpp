// The entity list: every entity's update once a frame, then one sort back
// to front along the view by a comparator chosen for the view's direction,
// the drawing, and the dead (parked far behind the viewer) destroyed in
// bulk at the list's end.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dovrake/entities.h"
#include "dovrake/street.h"
#include "kits/kit3d/camera.h"

namespace dovrake {

// Keeps pointers to all entities and takes them through a frame in two calls. entity_list_update
// picks the sort order and dead marker from the camera's direction, then runs the update
// callbacks; entity_list_render sorts, draws the live ones and destroys the rest. Death is only a
// position: entity_mark_dead moves an entity to the marker, and the sort carries it to the end. So
// the two calls must alternate, and live entities must stay within 20 units of the origin.
EntityList entity_list;

namespace {

constexpr Fixed marker = 20 * kit3d::fixed_one;

Fixed coordinate(const Entity* e, int axis) { return axis == 0 ? e->x : axis == 1 ? e->y : e->z; }

// On one axis: the second minus the first for descending, the first minus
// the second for ascending, as a sign (a difference of far-apart
// coordinates must not wrap).
int rank(const Entity* a, const Entity* b, int axis, bool descending) {
    // A result of 0 means a tie on this axis and hands the decision to the next one.
    std::int64_t d = std::int64_t(coordinate(a, axis)) - coordinate(b, axis);
    if (descending) d = -d;
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// The flags say which ranks run descending, while the axes are read from entity_list at each call.
// A comparator is therefore right only together with the axis order set beside it in
// entity_sort_choose.
template <bool P, bool S, bool T>
int compare(const Entity* const* a, const Entity* const* b) {
    if (int r = rank(*a, *b, entity_list.primary, P)) return r;
    if (int r = rank(*a, *b, entity_list.secondary, S)) return r;
    return rank(*a, *b, entity_list.tertiary, T);
}

}  // namespace

int entity_compare_ppp(const Entity* const* a, const Entity* const* b) { return compare<true, true, true>(a, b); }
int entity_compare_npp(const Entity* const* a, const Entity* const* b) { return compare<false, true, true>(a, b); }
int entity_compare_nnp(const Entity* const* a, const Entity* const* b) { return compare<false, false, true>(a, b); }
int entity_compare_pnp(const Entity* const* a, const Entity* const* b) { return compare<true, false, true>(a, b); }
int entity_compare_pnn(const Entity* const* a, const Entity* const* b) { return compare<true, false, false>(a, b); }
int entity_compare_nnn(const Entity* const* a, const Entity* const* b) { return compare<false, false, false>(a, b); }
int entity_compare_npn(const Entity* const* a, const Entity* const* b) { return compare<false, true, false>(a, b); }
int entity_compare_ppn(const Entity* const* a, const Entity* const* b) { return compare<true, true, false>(a, b); }

int entity_list_create() {
    entity_list.items.clear();
    entity_list.capacity = 20;
    entity_list.items.reserve(20);
    entity_list.scratch = kit3d::matrix_create();
    entity_list.compare = entity_compare_nnn;
    return entity_list.scratch != nullptr;
}

void entity_list_destroy() {
    std::vector<Entity*> all;
    // The list is emptied before the callbacks run, so one that touches it cannot disturb this
    // loop.
    all.swap(entity_list.items);
    for (Entity* e : all) e->destroy(e);
    entity_list.capacity = 0;
    if (entity_list.scratch) kit3d::matrix_destroy(entity_list.scratch);
    entity_list.scratch = nullptr;
}

void entity_list_add(Entity* e) {
    if (int(entity_list.items.size()) >= entity_list.capacity) {
        entity_list.capacity += 5;
        // Growing may move the array of pointers but not the entities, so an Entity* held
        // elsewhere stays good.
        entity_list.items.reserve(std::size_t(entity_list.capacity));
    }
    entity_list.items.push_back(e);
}

// Gives working defaults for a still entity. Callers set their own callbacks and owner afterwards,
// as this overwrites them.
void entity_init(Entity* e, Fixed x, Fixed y, Fixed z, kit3d::Clump* model) {
    e->x = x;
    e->y = y;
    e->z = z;
    e->zero[0] = e->zero[1] = 0;
    e->owner = nullptr;
    e->render = entity_render_model;
    e->update = entity_update_none;
    e->destroy = entity_destroy_none;
    e->model = model;
}

void entity_render_model(Entity* e) {
    if (!e->model) return;
    // The model may be shared by many entities, so its transform is replaced just before each
    // drawing.
    kit3d::matrix_translate(entity_list.scratch, e->x, e->y, e->z, kit3d::combine_replace);
    kit3d::clump_transform(e->model, entity_list.scratch, kit3d::combine_replace);
    kit3d::clump_render(e->model);
}

void entity_update_none(Entity*) {}
void entity_destroy_none(Entity*) {}

void entity_mark_dead(Entity* e) {
    // The render loop knows the dead by an exact match on x, so nothing may move the entity
    // between this and the next entity_list_render.
    e->x = entity_list.dead[0];
    e->y = entity_list.dead[1];
    e->z = entity_list.dead[2];
}

void entity_sort_choose(kit3d::Vector v) {
    const Fixed c[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i) entity_list.dead[i] = c[i] < 0 ? marker : -marker;
    const Fixed ax = std::abs(v.x), ay = std::abs(v.y), az = std::abs(v.z);
    int order[3];
    auto set = [&](int a, int b, int d) { order[0] = a, order[1] = b, order[2] = d; };
    // Orders the axes by the size of the view's component, largest first: sizes 0.5, 0.1, 0.8 give
    // z, x, y. When x and y tie, y goes before x.
    if (ay < ax) {
        if (az < ay)
            set(0, 1, 2);
        else if (az < ax)
            set(0, 2, 1);
        else
            set(2, 0, 1);
    } else {
        if (az >= ay)
            set(2, 1, 0);
        else if (az < ax)
            set(1, 0, 2);
        else
            set(1, 2, 0);
    }
    entity_list.primary = order[0];
    entity_list.secondary = order[1];
    entity_list.tertiary = order[2];
    static const EntityCompare by_senses[8] = {
        entity_compare_nnn, entity_compare_nnp, entity_compare_npn, entity_compare_npp,
        entity_compare_pnn, entity_compare_pnp, entity_compare_ppn, entity_compare_ppp,
    };
    // Primary sign in bit 2, secondary in bit 1, tertiary in bit 0, matching the table's order.
    // The view (0.8, 0.1, -0.5) in order x, z, y gives 101, entry 5, pnp.
    int senses = (c[order[0]] > 0) << 2 | (c[order[1]] > 0) << 1 | (c[order[2]] > 0);
    entity_list.compare = by_senses[senses];
}

void entity_list_update() {
    // Has to precede the updates, so that whatever they mark dead gets the marker that fits this
    // frame's sort.
    entity_sort_choose(kit3d::camera_look_at(street.camera));
    // Goes by index and reads the size anew each time, because an update may add entities; those
    // are updated in this same pass.
    for (std::size_t i = 0; i < entity_list.items.size(); ++i) entity_list.items[i]->update(entity_list.items[i]);
}

void entity_list_render() {
    std::vector<Entity*>& items = entity_list.items;
    const EntityCompare cmp = entity_list.compare;
    std::sort(items.begin(), items.end(), [cmp](const Entity* a, const Entity* b) { return cmp(&a, &b) < 0; });
    std::size_t live = 0;
    // Stops at the first dead entity. A render callback must not add entities: they would land
    // behind the dead and be destroyed with them.
    while (live < items.size() && items[live]->x != marker && items[live]->x != -marker) {
        items[live]->render(items[live]);
        ++live;
    }
    // The dead are copied out and cut from the list before any destroy runs, so a callback finds
    // only live entities there.
    std::vector<Entity*> dead(items.begin() + std::ptrdiff_t(live), items.end());
    items.resize(live);
    for (Entity* e : dead) e->destroy(e);
}

kit3d::Clump* model_load(const char* file_name) {
    kit3d::Clump* c = kit3d::clump_read(file_name);
    if (!c) note_failing_file(file_name);
    return c;
}

namespace {
// Props live as long as the list; the record goes with it.
void prop_destroy(Entity* e) { delete e; }
}  // namespace

int prop_add(Fixed x, Fixed y, Fixed z, const char* file) {
    kit3d::Clump* model = model_load(file);
    if (!model) return 0;
    Entity* e = new (std::nothrow) Entity;
    if (!e) return 0;
    entity_init(e, x, y, z, model);
    // Props have no owner record, so the entity itself is the allocation that this callback frees.
    e->destroy = prop_destroy;
    entity_list_add(e);
    return 1;
}

}  // namespace dovrake
