// Moving a ride's entrance or exit round its footprint to the free border
// cell nearest the pointer, while the player drags it.
#include <cstdlib>

#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/building/cell_clear.h"
#include "wendmoor/sim/game/new_park.h"
#include "wendmoor/sim/rides/rides.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_table.h"

namespace wendmoor {

namespace {

// Puts the entrance or exit of the selected entrance's ride on a cell just outside the footprint,
// the acceptable one closest to the pointer. Both functions take the same path: selected_ride
// finds and checks the ride, nearest_border_cell picks the place, restore gives the old cells
// their tiles back, and mark saves and overwrites the new ones. The MarkerSave records in the
// simulation state carry the overwritten tiles from one call to the next, so restore has to run
// before mark.
constexpr int footprint_cells = 22;
constexpr int no_candidate = 9999;
constexpr std::uint8_t exit_mark_first_tile = 159;
constexpr int entrance_anim[4] = {106, 105, 109, 213};

struct Candidate {
    int cell = no_cell;       // where the marker goes
    int footprint = no_cell;  // the ride's cell beside it
    int direction = 0;        // from the footprint cell to it
};

// The ride of the player's selected entrance, with its type, or nullptr.
struct SelectedRide {
    int entrance = 0;
    Thing* ride = nullptr;
    const RideType* type = nullptr;
};

// Fills the result only after every check has passed, so a null ride tells callers that something
// was missing and the other fields need no test.
SelectedRide selected_ride() {
    Sim& s = sim();
    SelectedRide r;
    const int e = current_player_record().selected_thing;
    const Thing* entrance = thing_at(e);
    if (!entrance || entrance->kind != M_RIDE_ENTRANCE) return r;
    Thing* ride = thing_at(entrance->link);
    if (!ride || ride->kind != M_RIDE || !position_valid(ride->x, ride->y)) return r;
    const RideType* type = ride_type_of_link(s.types, ride->link);
    if (!type) return r;
    r.entrance = e;
    r.ride = ride;
    r.type = type;
    return r;
}

template <class Free>
Candidate nearest_border_cell(const SelectedRide& r, bool (*footprint_ok)(int), Free is_free) {
    const int base = cell_of(r.ride->x, r.ride->y) - r.type->ride_cell_offset;
    const int pointer = sim().view.pointer_cell;
    const int px = pointer % map_width, py = pointer / map_width;
    Candidate best;
    int best_distance = no_candidate;
    for (int i = 0; i < footprint_cells; ++i) {
        // Entries with no border are passed over; which sides the mask names plays no part, as all
        // four neighbours are tried.
        if (r.type->border_masks[i] == 0) continue;
        const int fc = base + r.type->footprint_offsets[i];
        if (!cell_valid(fc) || !footprint_ok(fc)) continue;
        for (int d = 0; d < 4; ++d) {
            const int n = cell_neighbour(fc, d);
            if (n == no_cell || !is_free(n)) continue;
            const int distance = std::abs(n % map_width - px) + std::abs(n / map_width - py);
            // Strictly less keeps the first of equal cells, by footprint entry and then direction.
            if (distance < best_distance) {
                best_distance = distance;
                best = Candidate{n, fc, d};
            }
        }
    }
    return best;
}

// The ride's edge tile beside an entrance or exit: its side piece by where
// the marker lies (below it, or beside it).
std::uint8_t side_tile(std::uint8_t edge, int direction) {
    // Any direction but down counts as beside: edge 166 becomes 168 with the marker below and 167
    // with it to the right. An edge that is already a side piece falls to 171.
    const bool below = direction == 2;
    switch (edge) {
    case 163: return below ? 168 : 169;
    case 164: return below ? 170 : 169;
    case 165: return below ? 170 : 167;
    case 166: return below ? 168 : 167;
    default: return 171;
    }
}

// Clearing the record afterwards makes a second call harmless, and no_cell in an unused one skips
// the writes.
void restore(MarkerSave& save) {
    if (save.side_cell != no_cell) cell_tile_set(save.side_cell, save.side_tile);
    if (save.marker_cell != no_cell) cell_tile_set(save.marker_cell, save.marker_tile);
    if (save.side_cell != no_cell) cell_redraw(save.side_cell);
    if (save.marker_cell != no_cell) cell_redraw(save.marker_cell);
    save = MarkerSave{};
}

void mark(MarkerSave& save, const Candidate& c, std::uint8_t marker_tile) {
    save.side_cell = c.footprint;
    save.side_tile = cell_tile(c.footprint);
    save.marker_cell = c.cell;
    save.marker_tile = cell_tile(c.cell);
    cell_tile_set(c.footprint, side_tile(save.side_tile, c.direction));
    cell_tile_set(c.cell, marker_tile);
    cell_redraw(c.footprint);
    cell_redraw(c.cell);
}

bool any_footprint(int) { return true; }
bool empty_footprint(int cell) { return cell_read(cell).first == 0; }

}  // namespace

void ride_entrance_position() {
    Sim& s = sim();
    const SelectedRide r = selected_ride();
    if (!r.ride) {
        ride_tool_mode_pick();
        return;
    }
    Thing& entrance = s.things[r.entrance];
    const Candidate c = nearest_border_cell(r, any_footprint, [&](int n) {
        const std::uint16_t f = cell_family(n);
        // The entrance's own present cell counts as free so it may stay put; ground under another
        // entrance does not.
        return f == 0 || ((f & tile_entrance_ground) && cell_find_thing_of_kind(n, M_RIDE_ENTRANCE) == r.entrance);
    });
    if (c.cell == no_cell) return;

    // The queue that ended at the entrance, to be joined to it again.
    int queue = no_cell;
    // Looked up before the entrance moves, while its position and direction still point at the
    // queue piece joined to it.
    if (position_valid(entrance.x, entrance.y)) {
        const int front = cell_neighbour(cell_of(entrance.x, entrance.y), entrance.direction & 3);
        if (cell_is_queue(front) && (queue_piece_mask(cell_tile(front)) & direction_back_bit[entrance.direction & 3]))
            queue = front;
    }

    restore(s.entrance_marker);
    thing_move(r.entrance, std::int16_t((c.cell % map_width) << 8 | 128), std::int16_t((c.cell / map_width) << 8 | 128));
    mark(s.entrance_marker, c, entrance_ground_tile);
    entrance.direction = std::uint8_t(c.direction);
    entrance.frame = std::uint16_t(anim_first_frame(entrance_anim[c.direction]));
    if (queue != no_cell) {
        // Taken up and laid again so the piece works out its joins anew with the entrance in its
        // new place.
        cell_queue_remove(queue);
        cell_queue_lay(queue_base_tile, queue, 1);
    }
}

void ride_exit_position() {
    Sim& s = sim();
    const SelectedRide r = selected_ride();
    if (!r.ride) {
        ride_tool_mode_pick();
        return;
    }
    const Candidate c = nearest_border_cell(r, empty_footprint, [](int n) {
        const std::uint16_t f = cell_family(n);
        return f == 0 || f == tile_exit_mark;
    });
    if (c.cell == no_cell) return;
    restore(s.exit_marker);
    // Four tiles in a row, one per direction: 3, to the left, gives 162.
    mark(s.exit_marker, c, std::uint8_t(exit_mark_first_tile + c.direction));
    r.ride->exit_cell = std::uint16_t(c.cell);
}

}  // namespace wendmoor
