/*
 * Advances a bus or a flung ride part by one tick per handler call. A dispatched bus drives a cell
 * at a time, halts beside a stop, drops its riders one by one, waits, then returns to the driving
 * state it halted from. The riders form a chain through next_rider, and the bus reuses step_y for
 * the stop cell and saved_direction for the side it lies on. At the map's edge the bus leaves the
 * map but keeps its record, which the next dispatch fills again.
 */
#include "wendmoor/sim/things/bus.h"

#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/map/map_access.h"
#include "wendmoor/sim/map/tile_joins.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

namespace {

constexpr int model_second_variant = 9;
constexpr int flung_inner_first = 2, flung_inner_last_column = 61, flung_inner_last_row = 54;

// Every visitor on board leaves the table.
void riders_remove(Thing& bus) {
    int rider = bus.next_rider;
    bus.next_rider = 0;
    // The count is capped at the table size so that a chain looping back on itself still ends;
    // each link is read before visitor_remove gets the record.
    for (std::size_t n = 0; n < sim().things.size() && thing_at(rider); ++n) {
        const int next = sim().things[rider].next_rider;
        visitor_remove(rider);
        rider = next;
    }
}

// One tick of driving: a step, and at its end (the step timer run out and
// restarted) true.
bool drive(int index) {
    Thing& b = sim().things[index];
    thing_step(index);
    b.timer = std::int16_t(b.timer - 1);
    if (b.timer > 0) return false;
    b.timer = std::int16_t(cell_ticks(index));
    return true;
}

// Beside the stop the bus halts there to unload.
void stop_test(Thing& b, std::uint8_t return_state) {
    const int cell = thing_cell(b);
    for (int d = 0; d < 4; ++d) {
        const int n = cell_neighbour(cell, d);
        if (n == no_cell || cell_tile(n) != bus_stop_tile) continue;
        b.step_y = std::int16_t(n);  // the stop cell
        b.saved_direction = std::uint8_t(d);
        b.return_state = return_state;
        b.state = bus_unloading;
        b.timer = bus_unload_ticks;
        return;
    }
}

}  // namespace

int bus_dispatch(int cell, int direction) {
    const PlayerRecord& pr = current_player_record();
    const int index = pr.bus_thing;
    Thing* b = thing_at(index);
    if (!b || !cell_valid(cell)) return 0;
    thing_unlink(index);
    b->kind = M_SPARE;
    // Both coordinates point at the middle of the cell: column 63 becomes 63 * 256 + 128 = 16256.
    b->x = std::int16_t((cell % map_width) << 8 | 128);
    b->y = std::int16_t((cell / map_width) << 8 | 128);
    b->speed = pr.bus_speed;
    b->next_rider = 0;
    b->state = bus_driving_in;
    b->direction = std::uint8_t(direction & 3);
    b->timer = std::int16_t(cell_ticks(index));
    const int model = current_park().bus_level;
    // Levels from 9 up take the second variant and count their figures from 0 again: level 11
    // gives frame 1 and figure 2, level 4 gives frame 0 and figure 4.
    b->frame = model >= model_second_variant ? 1 : 0;
    b->figure = std::uint16_t(model >= model_second_variant ? model - model_second_variant : model);
    thing_link_head(index, b->x, b->y);
    return index;
}

std::int32_t ride_value_none(int, int) { return ride_value_none_result; }

int spare_state_stub(int) { return 1; }

int bus_drive_in(int index) {
    if (!drive(index)) return 0;
    Thing& b = sim().things[index];
    const int x = thing_column(b), y = thing_row(b);
    // Looked at only after a whole cell has been driven, so a bus sent inward from an edge cell is
    // not taken off again at once.
    if (x == 0 || y == 0 || x == map_width - 1 || y == map_height - 1) {
        riders_remove(b);
        b.state = bus_waiting_off_map;
        thing_unlink(index);
        return 1;
    }
    stop_test(b, bus_driving_in);
    return 0;
}

int bus_drive_paths(int index) {
    if (!drive(index)) return 0;
    Thing& b = sim().things[index];
    const std::uint8_t tile = cell_tile(thing_cell(b));
    if (tile_family(tile) & tile_path) {
        const int open = join_mask_joined(tile_join(tile)) & ~direction_back_bit[dir_of(b)];
        if (open != 0) {
            // A random subset of the open directions is cut to its lowest bit, and an empty subset
            // falls back to all of them. With right and down open (mask 6) the subset is 0, 2, 4
            // or 6, and three of these four turn right.
            int pick = sim_random_next() & open;
            if (pick == 0) pick = open;
            int d = 0;
            while (!(pick & (1 << d))) ++d;
            b.direction = std::uint8_t(d);
        } else if (b.owner != -1) {
            // A dead end removes an owned bus with its riders, while one with owner -1 keeps its
            // heading.
            riders_remove(b);
            thing_delete(index);
            return 1;
        }
    }
    stop_test(b, bus_on_paths);
    return 0;
}

int bus_unload(int index) {
    Thing& b = sim().things[index];
    b.timer = std::int16_t(b.timer - 1);
    if (b.timer > 0) return 0;
    const int rider = b.next_rider;
    if (Thing* v = thing_at(rider)) {
        b.next_rider = v->next_rider;
        v->next_rider = 0;
        const bool random_bit = (sim_random_next() & 1) != 0;
        // Only with the stop above the bus does the random bit choose between right and left; on
        // the other sides the visitor faces left.
        v->direction = !random_bit && b.saved_direction == 0 ? 1 : 3;
        v->timer = std::int16_t(cell_ticks(rider));
        v->state = visitor_alighting;
        thing_anim_reset(rider);
        const int stop = b.step_y;
        if (cell_valid(stop))
            thing_move_sorted(rider, std::int16_t((stop % map_width) << 8 | 128), std::int16_t((stop / map_width) << 8 | 128));
        b.timer = bus_unload_ticks;
    }
    // Checked in the same tick as the last rider leaves, so three riders take 36 ticks and an
    // empty bus still halts for 12.
    if (!thing_at(b.next_rider)) {
        b.next_rider = 0;
        b.state = bus_at_stop;
        b.timer = bus_stop_ticks;
    }
    return 1;
}

int bus_stop_wait(int index) {
    Thing& b = sim().things[index];
    b.timer = std::int16_t(b.timer - 1);
    if (b.timer > 0) return 0;
    // A full cell's ticks make the bus drive on before stop_test runs again, so it does not halt
    // twice in the same cell.
    b.timer = std::int16_t(cell_ticks(index));
    b.state = b.return_state;
    return 1;
}

int flung_part_step(int index) {
    Thing& p = sim().things[index];
    thing_step(index);
    const int x = thing_column(p), y = thing_row(p);
    // saved_frame is unsigned, so the fall is worked out in an int, where passing below zero still
    // counts as landed. Height 40 with gravity 4, first stepped at clock 2, runs 36, 32, 28, 21,
    // 14, 7, 0, as gravity becomes 7 after the step at clock 4.
    int height = p.saved_frame;
    if (x < flung_inner_first || x > flung_inner_last_column || y < flung_inner_first || y > flung_inner_last_row) {
        height = 0;
    } else {
        height -= p.gravity;
        if (sim().game_clock % 4 == 0) p.gravity = std::int16_t(p.gravity + 3);
    }
    if (height > 0) {
        p.saved_frame = std::uint16_t(height);
        return 0;
    }
    const int cell = thing_cell(p);
    if (MapCell* c = cell_write(cell)) {
        c->tile = rubble_tile;
        cell_redraw(cell);
    }
    thing_delete(index);
    return 1;
}

}  // namespace wendmoor
