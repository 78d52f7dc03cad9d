// Patrol routes: the player draws up to sixteen path cells for a handyman,
// who runs the route fast while it is being edited and then walks it.
#include "pc/program.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/staff/staff.h"
#include "wendmoor/sim/staff/staff_handyman.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/things/walker.h"

namespace wendmoor {

namespace {

// Lets the player show, extend, clear and finish a handyman's route while the handyman runs along
// it. staff_route_edit_start saves tool, state, direction and cell; staff_route_edit then moves
// the handyman each tick, while staff_route_command and patrol_cell_add change the state and the
// route between ticks. The route fills from slot 0 and its first -1 marks the end. Editing
// normally ends with a walk back and the saved state restored, but a full route goes straight into
// patrolling.
constexpr std::uint8_t showing_speed = 128;
// Used as a mask: one shared bit is enough for a cell to be accepted.
constexpr std::uint16_t path_like = tile_path | tile_queue | tile_queue_end;
constexpr std::uint8_t wall_flags = thing_flag_right_hand | thing_flag_left_hand;

Thing* handyman_at(int index) {
    Thing* t = thing_at(index);
    return t && t->kind == M_STAFF ? t : nullptr;
}

// Derived from tool_mode, so it has to be called after the tool has changed.
void pointer_follows_tool() { program().pointer_sprite = pointer_shape_of_tool(sim().view.tool_mode); }

// Sets only the target; staff_route_edit does the walking.
void head_back(Thing& h) {
    h.target_x = h.edit_return_x;
    h.target_y = h.edit_return_y;
}

// Ends the editing: the tool the player had, and back to where it began.
void edit_end(Thing& h) {
    PlayerView& view = sim().view;
    view.tool_mode = view.saved_tool_mode;
    head_back(h);
    h.flags &= std::uint8_t(~wall_flags);
    h.state = route_edit_ending;
}

}  // namespace

// Wraps to the start after the last cell: a route of three runs 0, 1, 2, 0, and a full one goes
// from 15 to 0.
int route_next(const Thing& h, int position) {
    const int next = position + 1;
    if (next >= route_cells || h.route[std::size_t(next)] == -1) return 0;
    return next;
}

void staff_route_target(int index, int position) {
    Thing& h = sim().things[std::size_t(index)];
    // The mask keeps the position inside the array, 17 becoming 1. An empty slot fails the check
    // below and leaves the old target standing.
    const int cell = h.route[std::size_t(position & (route_cells - 1))];
    if (!cell_valid(cell)) return;
    h.target_x = std::uint8_t(cell % map_width);
    h.target_y = std::uint8_t(cell / map_width);
}

// Not to be called while editing is under way: the saved tool, state and cell would be overwritten
// by those of the editing itself.
void staff_route_edit_start(int index) {
    Thing& h = sim().things[std::size_t(index)];
    PlayerView& view = sim().view;
    h.flags &= std::uint8_t(~thing_flag_busy);
    view.saved_tool_mode = view.tool_mode;
    view.tool_mode = tool_none_mode;
    h.return_state = h.state;
    h.saved_direction = h.direction;
    h.state = route_showing;
    h.edit_position = h.route_index;
    h.edit_return_x = std::uint8_t(thing_column(h));
    h.edit_return_y = std::uint8_t(thing_row(h));
    h.speed = showing_speed;
    h.timer = 0;
    staff_route_target(index, h.edit_position);
}

int staff_route_edit(int index) {
    Thing& h = sim().things[std::size_t(index)];
    PlayerView& view = sim().view;
    if (h.state == route_edit_ending) {
        if (!staff_step_tick(index)) return 0;
        const int d = walker_path_dir(index, staff_walk_limit);
        // Any other result ends the walk back, whether the handyman has arrived or found no way.
        if (d >= 0 && d <= 3) {
            handyman_face(index, d);
            h.timer = std::int16_t(cell_ticks(index));
            return 0;
        }
        h.state = h.return_state;
        h.direction = std::uint8_t(h.saved_direction & 3);
        h.speed = dropped_speed;
        h.timer = 0;
        handyman_face(index, dir_of(h));
        return 0;
    }
    // The tool can be changed elsewhere; adding then falls back to showing.
    if (h.state == route_adding && view.tool_mode != tool_route_cells) h.state = route_showing;
    // Another thing was picked, so the handyman heads back, and the tool is left as it now is.
    if (view.picked_thing != index) {
        head_back(h);
        h.state = route_edit_ending;
        return 0;
    }
    // With no route to show it stands where it is (it never steps at
    // speed 0).
    if (h.route[0] == -1) return 0;
    if (!staff_step_tick(index)) return 0;
    const int d = walker_path_dir(index, staff_walk_limit);
    if (d >= 0 && d <= 3) {
        handyman_face(index, d);
        h.timer = std::int16_t(cell_ticks(index));
        return 0;
    }
    h.route_mark = h.edit_position;
    // Reached also when the walker finds no way, so an unreachable cell is passed over instead of
    // halting the round.
    h.edit_position = std::uint8_t(route_next(h, h.edit_position));
    staff_route_target(index, h.edit_position);
    return 0;
}

void staff_route_command(int command, int index) {
    Thing* hp = handyman_at(index);
    if (!hp) return;
    Thing& h = *hp;
    PlayerView& view = sim().view;
    // The walk back does not count as editing, so these commands change nothing during it.
    const bool editing = h.state == route_showing || h.state == route_adding;
    switch (command) {
    case 16:
        if (h.state == handyman_on_path || h.state == handyman_sweeping || h.state == handyman_patrolling) {
            // Editing does not start here; the flag only asks for it, and staff_route_edit_start
            // clears it.
            h.flags |= thing_flag_busy;
        } else if (editing) {
            edit_end(h);
            // A single cell is no route to walk.
            if (h.route[1] == -1) h.route.fill(-1);
        }
        break;
    case 17:
        if (editing) {
            // Editing stays on with an empty route, so the handyman stands still until a cell is
            // added.
            h.route.fill(-1);
            view.tool_mode = tool_none_mode;
            h.route_index = 0;
            head_back(h);
        }
        break;
    case 21:
        if (h.state == route_showing) {
            h.state = route_adding;
            view.tool_mode = tool_route_cells;
        } else if (h.state == route_adding) {
            h.state = route_showing;
            view.tool_mode = tool_none_mode;
        }
        break;
    default: break;
    }
    pointer_follows_tool();
}

void patrol_cell_add(int cell, int index) {
    Thing* hp = handyman_at(index);
    if (!hp || !cell_valid(cell) || !(cell_family(cell) & path_like)) return;
    Thing& h = *hp;
    int slot = 0;
    while (slot < route_cells && h.route[std::size_t(slot)] != -1) ++slot;
    // A full route takes no more cells.
    if (slot == route_cells) return;
    h.route[std::size_t(slot)] = std::int16_t(cell);
    // Slots 0 to 14 only store the cell; slot 15 goes on to finish the route.
    if (slot < route_cells - 1) return;
    // The sixteenth cell completes the route: editing ends and the patrol
    // begins from where the handyman stands.
    PlayerView& view = sim().view;
    view.tool_mode = tool_none_mode;
    pointer_follows_tool();
    h.flags &= std::uint8_t(~wall_flags);
    h.state = handyman_patrolling;
    // Replaces the faster speed used for showing the route.
    h.speed = dropped_speed;
    h.timer = 0;
    staff_route_target(index, h.route_index);
}

}  // namespace wendmoor
