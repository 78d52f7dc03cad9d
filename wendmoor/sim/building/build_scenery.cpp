// Static scenery items (an id at the end of a cell's thing list) and
// feature things (a placed scenery thing that may face a path).
#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/building/cell_clear.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing_table.h"

namespace wendmoor {

namespace {

constexpr std::uint8_t feature_facing_state = 2;

SceneryType* selected_scenery() {
    const int row = sim().view.selected_scenery_type;
    return row < scenery_type_rows ? &sim().types.scenery[row] : nullptr;
}

// Where a cell's scenery id is kept: the next entry of its last thing, or
// the cell's first entry when it holds no thing.
std::int16_t* scenery_entry(int cell) {
    Sim& s = sim();
    MapCell* c = cell_write(cell);
    if (!c) return nullptr;
    // A thing is last when its next entry is no thing index, which covers both 0 and a negative
    // scenery id.
    const int last = cell_things_find(cell, [&](int t) { return !thing_at(s.things[t].next); });
    return last ? &s.things[last].next : &c->first;
}

// Takes the lowest direction with a path, whereas cell_path_remove settles on the highest.
int path_direction_beside(int cell) {
    for (int d = 0; d < 4; ++d)
        if (cell_is_path(cell_neighbour(cell, d))) return d;
    return -1;
}

}  // namespace

int cell_scenery_item_place(int cell) {
    SceneryType* type = selected_scenery();
    // Only a static scenery id may end a thing list: anything else there
    // would read as a thing index.
    if (!type || type->placement > scenery_id_first || type->placement < scenery_id_last) return 0;
    if (!cell_valid(cell) || cell_is_fixed(cell)) return 0;
    std::int16_t* entry = scenery_entry(cell);
    // A negative entry is an item already here. Releasing it first takes back its counts, so
    // replacing one item leaves scenery_count at 1 (1, 0, 1). The old price is not refunded. The
    // entry pointer stays good, as the release only zeroes what it points to.
    if (*entry < 0) scenery_item_release(cell);
    *entry = type->placement;
    ledger_add(ledger_scenery, -std::int32_t(type->price));
    ParkStats& park = current_park();
    park.scenery_count = std::int16_t(park.scenery_count + 1);
    type->placed_count = std::uint8_t(type->placed_count + 1);
    return 1;
}

void scenery_item_release(int cell) {
    std::int16_t* entry = cell_valid(cell) ? scenery_entry(cell) : nullptr;
    // Does nothing off the map or where the list ends without an item, so it can be called on a
    // cell that has none.
    if (!entry || *entry >= 0) return;
    TypeTables& types = sim().types;
    for (int i = 0; i < type_rows_used(types.scenery); ++i) {
        SceneryType& t = types.scenery[i];
        // The cell stores only the id, so the type is found again by its placement value. The test
        // above zero keeps the unsigned count from wrapping to 255.
        if (t.placement == *entry && t.placed_count > 0) --t.placed_count;
    }
    *entry = 0;
    ParkStats& park = current_park();
    park.scenery_count = std::int16_t(park.scenery_count - 1);
}

int feature_thing_place(int cell) {
    Sim& s = sim();
    SceneryType* type = selected_scenery();
    if (!type || !cell_valid(cell) || cell_is_fixed(cell) || !cell_is_bare(cell)) return 0;
    // With the thing table full the placement is refused before anything changes.
    const int index = thing_first_free();
    if (!index) return 0;
    parkview_cell_click(cell);

    Thing& f = s.things[index];
    f = Thing{};
    f.kind = M_FEATURE;
    f.state = type->start_state;
    f.frame = std::uint16_t(type->placement);
    // The type's row number; feature_face and feature_thing_remove use it to find the type again.
    f.link = std::uint16_t(type - s.types.scenery.data());
    f.x = std::int16_t((cell % map_width) << 8);
    f.y = std::int16_t((cell / map_width) << 8);
    thing_link_head(index, f.x, f.y);
    // Only this state faces paths and enters feature_count. With no path beside it the feature
    // keeps direction 0 and the base frame.
    if (f.state == feature_facing_state) {
        const int d = path_direction_beside(cell);
        if (d >= 0) {
            f.direction = std::uint8_t(d);
            f.frame = std::uint16_t(type->placement + d);
        }
        f.timer = type->use_time;
        ParkStats& park = current_park();
        park.feature_count = std::uint8_t(park.feature_count + 1);
    }
    type->placed_count = std::uint8_t(type->placed_count + 1);
    // The type's value serves only as a yes or no; the tile written is the same for every type.
    // feature_in depends on it to find the feature when paths change.
    if (type->ground_tile != 0) {
        cell_tile_set(cell, feature_ground_tile);
        cell_redraw(cell);
    }
    return 1;
}

void feature_thing_remove(int thing) {
    Sim& s = sim();
    Thing* f = thing_at(thing);
    if (!f || f->kind != M_FEATURE) return;
    if (f->state == feature_facing_state) {
        ParkStats& park = current_park();
        if (park.feature_count > 0) --park.feature_count;
    }
    // The row is checked against the table size before use, and the count stops at zero.
    if (f->link < scenery_type_rows && s.types.scenery[f->link].placed_count > 0) --s.types.scenery[f->link].placed_count;
    if (position_valid(f->x, f->y)) {
        const int cell = cell_of(f->x, f->y);
        cell_tile_set(cell, 0);
        cell_redraw(cell);
    }
    // Deleted last, because the state, type row and position above are all read from this record.
    thing_delete(thing);
}

}  // namespace wendmoor
