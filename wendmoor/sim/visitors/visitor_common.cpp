/*
 * Gives visitors their shared steps: running down a timed walk, turning, taking a new target, and
 * reading the exit, a cell's things and its tile's joins. The helpers that move or turn a visitor
 * index the table unchecked, so the caller must pass a valid index. Those that change direction or
 * target finish with thing_anim_reset, to keep the frame in line with the heading.
 */
#include "wendmoor/sim/visitors/visitor_common.h"

#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/map/map_access.h"
#include "wendmoor/sim/map/tile_joins.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

// True as soon as the walk is over: a timer of 1 takes its last step and reports true in the same
// call, and a timer of 0 does so without a step.
bool walk_timer_tick(int index, bool tail) {
    Thing& v = sim().things[index];
    if (v.timer > 0) {
        thing_step(index, tail);
        v.timer = std::int16_t(v.timer - 1);
    }
    return v.timer <= 0;
}

void visitor_face(int index, int direction) {
    Thing& v = sim().things[index];
    v.direction = std::uint8_t(direction & 3);
    thing_anim_reset(index);
}

void visitor_seek_new_target(int index) {
    Thing& v = sim().things[index];
    visitor_pick_target(index);
    // visitor_pick_target may just have made the visitor lost, and that must not be overwritten.
    if (v.state != visitor_lost_state) v.state = visitor_seeking;
    v.timer = 0;
    thing_anim_reset(index);
}

void visitor_head_for(int index, int column, int row) {
    visitor_face(index, heading_toward(sim().things[index], column, row));
}

int visitor_idle_a(int) { return 0; }
int visitor_idle_b(int) { return 0; }

int park_exit_column() { return current_player_record().exit_cell % map_width; }
int park_exit_row() { return current_player_record().exit_cell / map_width; }
bool park_is_open() { return current_park().park_open != 0; }

int visitors_in_cell(int cell) {
    int n = 0;
    cell_things_find(cell, [&](int t) {
        if (sim().things[t].kind == M_PERSON) ++n;
        // False keeps the search going, so the whole cell is counted.
        return false;
    });
    return n;
}

int thing_of_kind_in(int cell, std::uint8_t kind) {
    return cell_things_find(cell, [&](int t) { return sim().things[t].kind == kind; });
}

int thing_of_kind_state_in(int cell, std::uint8_t kind, std::uint8_t state) {
    return cell_things_find(cell, [&](int t) { return sim().things[t].kind == kind && sim().things[t].state == state; });
}

std::uint8_t path_mask_of(int cell) {
    const std::uint8_t tile = cell_tile(cell);
    return (tile_family(tile) & tile_path) ? join_mask_joined(tile_join(tile)) : 0;
}

std::uint8_t queue_mask_of(int cell) {
    const std::uint8_t tile = cell_tile(cell);
    return (tile_family(tile) & tile_queue) ? join_mask_queue(tile_join(tile)) : 0;
}

}  // namespace wendmoor
