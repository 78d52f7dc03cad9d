// Closing and demolishing rides, removing shops.
#include <algorithm>
#include <cstdint>

#include "pc/int_math.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/building/cell_clear.h"
#include "wendmoor/sim/economy/park_averages.h"
#include "wendmoor/sim/rides/rides.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/things/thing_table.h"

namespace wendmoor {

namespace {

// Takes rides and shops out of the park again, giving back money that was promised but not yet
// booked. Giving back a commitment also zeroes the thing's pending cost, so a second call
// subtracts nothing. Demolishing closes the ride first, which lets its visitors go while the ride
// still exists, then undoes the counters, tiles and entrance, and deletes the ride's thing last.
// Shops go cell by cell from the cell their pieces remember. The view's selection is dropped
// before a selected thing is deleted.
void uncommit(std::int16_t& pending) {
    CompanyRecord& c = current_company();
    c.committed = pc::sub32(c.committed, 100 * std::int32_t(pending));
    pending = 0;
}

// Writes the map cell directly and skips a cell that cannot be written. A negative first is raised
// to 0; other values stay.
void tile_clear(int cell) {
    if (MapCell* m = cell_write(cell)) {
        m->tile = 0;
        if (m->first < 0) m->first = 0;
    }
}

// Slots are used again after deletion, so a selection left behind could later point at a different
// thing.
void selection_drop(int thing) {
    if (sim().view.selected_thing == thing) sim().view.selected_thing = 0;
}

}  // namespace

void ride_close(int index) {
    Sim& s = sim();
    Thing* ride = thing_at(index);
    if (!ride || ride->kind != M_RIDE) return;
    const RideType* type = ride_type_of_link(s.types, ride->link);
    // Roller coasters leave here: the resets at the end of the function are not reached for them.
    if (type && type->type == roller_coaster_type) {
        coaster_cars_clear(index);
        return;
    }
    // Each release is expected to move next_rider on to the next visitor. The guard limits the
    // loop to the table's size should the chain fail to end.
    for (int guard = 0; guard < thing_capacity; ++guard) {
        const Thing* rider = thing_at(ride->next_rider);
        if (!rider || rider->kind != M_PERSON) break;
        ride_rider_release(ride->next_rider, index);
    }
    // Only the first queued visitor is handled here; ride_queue_pop deals with the one given to it
    // and its follower.
    const Thing* first = thing_at(ride->queue_next);
    if (first && first->kind == M_PERSON) ride_queue_pop(ride->queue_next, index);
    ride->next_rider = 0;
    ride->queue_next = 0;
    ride->queue_length = 0;
    ride->riders = 0;
    ride->open = 0;
}

// The ride pointer is read almost to the end, for its cell, exit, entrance and state, so
// thing_delete has to stay behind those reads.
void ride_demolish(int index) {
    Sim& s = sim();
    Thing* ride = thing_at(index);
    if (!ride || ride->kind != M_RIDE) return;
    RideType* type = ride_type_of_link(s.types, ride->link);
    // The cost was only promised: demolished before it was booked, it is
    // never charged.
    uncommit(ride->pending_cost);
    ride_close(index);
    selection_drop(index);
    ParkStats& park = current_park();
    if (park.ride_count > 0) park.ride_count = std::uint8_t(park.ride_count - 1);
    if (type) {
        park.ride_appeal_total = pc::sub32(park.ride_appeal_total, type->appeal);
        park.ride_capacity_total = pc::sub16(park.ride_capacity_total, type->capacity);
        // Reverses the step from clicked cell to ride cell. A ride cell offset of -66 put the ride
        // 2 left and 1 up; +66 leads 2 right and 1 down, back to the start.
        const int origin = cell_at_offset(thing_cell(*ride), -type->ride_cell_offset);
        for (int i = 0; i < ride_footprint_cells; ++i)
            if (type->footprint_tiles[std::size_t(i)] != 0)
                tile_clear(cell_at_offset(origin, type->footprint_offsets[std::size_t(i)]));
        tile_clear(origin);
    }
    // The exit cell is cleared only while it still carries the exit mark, so something else built
    // there is kept.
    if (ride->exit_cell != 0 && (cell_family(ride->exit_cell) & tile_exit_mark)) cell_tile_set(ride->exit_cell, 0);
    if (Thing* entrance = thing_at(ride->slot_thing[0]); entrance && entrance->kind == M_RIDE_ENTRANCE) {
        // The cell is worked out before the entrance is deleted, because its tile is cleared
        // afterwards.
        const int cell = thing_cell(*entrance);
        for (int d = 0; d < 4; ++d) {
            const int n = cell_neighbour(cell, d);
            if (n != no_cell && cell_is_queue(n)) parkview_cell_click(n);
        }
        selection_drop(ride->slot_thing[0]);
        thing_delete(ride->slot_thing[0]);
        cell_tile_set(cell, 0);
    }
    cell_tile_set(thing_cell(*ride), 0);
    if (ride->state == ride_station) coaster_cars_clear(index);
    if (type) type->built_count = std::uint8_t(std::max(0, type->built_count - 1));
    thing_delete(index);
    view_redraw_request();
    park_stats_evaluate(current_company_index());
    bus_percentage_update();
}

// Accepts any piece of the shop. A link with no matching type returns before a counter is touched,
// and the counters stop at 0 rather than wrap.
void shop_remove(int index) {
    Sim& s = sim();
    Thing* shop = thing_at(index);
    if (!shop || shop->kind != M_SHOP) return;
    const int type_index = shop->link / int(shop_type_size);
    ShopType* type = shop_type_of_link(s.types, shop->link);
    if (!type) return;
    ParkStats& park = current_park();
    if (std::uint8_t* counter = shop_class_counter(park, type->kind); counter && *counter > 0)
        *counter = std::uint8_t(*counter - 1);
    if (type->kind == 8) park.game_value_total = park.game_value_total >= type->game_value ? park.game_value_total - type->game_value : 0;
    PlayerRecord& pr = current_player_record();
    if (std::size_t(type_index) < pr.shop_type_counts.size() && pr.shop_type_counts[std::size_t(type_index)] > 0)
        --pr.shop_type_counts[std::size_t(type_index)];
    if (park.shop_count > 0) park.shop_count = std::uint8_t(park.shop_count - 1);
    if (type->built_count > 0) type->built_count = std::uint8_t(type->built_count - 1);
    // Copied out now, since the loop below deletes the very piece that shop points to.
    const int main_cell = shop->shop_cell;
    const int count = std::min<int>(type->cell_count, int(type->cell_offsets.size()));
    for (int i = 0; i < count; ++i) {
        const int cell = cell_at_offset(main_cell, type->cell_offsets[std::size_t(i)]);
        if (cell == no_cell) continue;
        // Searches the cell afresh after each deletion until no shop thing is found, so several
        // pieces on one cell all go.
        while (const int piece = cell_things_find(cell, [&](int t) { return s.things[std::size_t(t)].kind == M_SHOP; })) {
            // A cost still pending would stay promised for ever and block
            // building: it goes with the shop.
            uncommit(s.things[std::size_t(piece)].pending_cost);
            selection_drop(piece);
            thing_delete(piece);
        }
        // Ground that is no longer shop ground is left as it is.
        if (cell_family(cell) & tile_shop_ground) cell_tile_set(cell, 0);
    }
    view_redraw_request();
}

}  // namespace wendmoor
