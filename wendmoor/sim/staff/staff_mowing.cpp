// Handymen mowing the lawn: a block of six lanes of six cells from where
// they started, up one lane and down the next, skipping mown cells and
// walking round what is not lawn.
#include <algorithm>

#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/staff/staff.h"
#include "wendmoor/sim/staff/staff_handyman.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/things/walker.h"

namespace wendmoor {

namespace {

constexpr int block = 6;
constexpr int last = block - 1;
constexpr std::uint8_t mown_lawn = 3;

Thing& ref(int index) { return sim().things[std::size_t(index)]; }

struct Lane {
    int f, l;  // forward distance and lane from the block's origin
};

// The handyman's place in its block.
Lane mow_lane_coords(const Thing& h) {
    const int x = thing_column(h), y = thing_row(h);
    const int ox = h.mow_origin_x, oy = h.mow_origin_y;
    switch (h.mow_direction & 3) {
    case 0: return {oy - y, x - ox};
    case 1: return {x - ox, y - oy};
    case 2: return {y - oy, ox - x};
    default: return {ox - x, oy - y};
    }
}

// The cell at forward distance f of lane l, or no_cell off the map.
int lane_cell(const Thing& h, int f, int l) {
    const int ox = h.mow_origin_x, oy = h.mow_origin_y;
    int x = 0, y = 0;
    switch (h.mow_direction & 3) {
    case 0: x = ox + l, y = oy - f; break;
    case 1: x = ox + f, y = oy + l; break;
    case 2: x = ox - l, y = oy + f; break;
    default: x = ox - f, y = oy - l; break;
    }
    if (x < 0 || x >= map_width || y < 0 || y >= map_height) return no_cell;
    return y * map_width + x;
}

bool unmown(int cell) { return cell != no_cell && cell / map_width < first_road_row && cell_family(cell) == 0 && cell_tile(cell) < mown_lawn; }

// The direction along the lanes at the end of a step.
int mow_turn(const Thing& h, Lane p) {
    const int b = h.mow_direction & 3;
    const bool odd = p.l & 1;
    const int along = b, against = (b + 2) & 3, right = (b + 1) & 3;
    if (p.f <= 0) return odd ? right : along;
    if (p.f >= last) return odd ? against : right;
    return odd ? against : along;
}

// The cells left ahead in the lane, never past the map's edge nor onto
// the road.
int mow_run_length(const Thing& h, Lane p) {
    int n = (p.l & 1) ? p.f : last - p.f;
    const int x = thing_column(h), y = thing_row(h);
    switch (dir_of(h)) {
    case 0: n = std::min(n, y); break;
    case 1: n = std::min(n, map_width - 1 - x); break;
    case 2: n = std::min(n, first_road_row - 1 - y); break;
    default: n = std::min(n, x); break;
    }
    return std::max(n, 0);
}

void walk_to(int index, int direction) {
    Thing& h = ref(index);
    h.state = handyman_walking;
    h.return_state = handyman_mowing;
    h.direction = std::uint8_t(direction);
    h.frame = anim_first_frame(std::uint16_t(handyman_mow_anim + direction));
    h.timer = std::int16_t(cell_ticks(index));
}

constexpr int direction_offset[4] = {-map_width, 1, map_width, -1};

// The first lawn cell of a later lane the handyman can reach; false when
// none is left (the handyman starts again).
bool mow_next_lane(int index, Lane p) {
    Thing& h = ref(index);
    for (int l = p.l + 1; l <= last; ++l) {
        const bool odd = l & 1;
        int from = -1, to = -1;
        // Each lane from its start to its end along its mowing direction,
        // clipped to the map's columns.
        for (int k = 0; k <= last; ++k) {
            const int c = lane_cell(h, odd ? last - k : k, l);
            if (c == no_cell) continue;
            if (from < 0) from = c;
            to = c;
        }
        if (from < 0) continue;
        const int way = odd ? (h.mow_direction + 2) & 3 : h.mow_direction & 3;
        const int found = lawn_cell_find(from, to, direction_offset[way]);
        if (found < 0) continue;
        if (found / map_width >= first_road_row) {
            handyman_start(index);
            return true;
        }
        h.target_x = std::uint8_t(found % map_width);
        h.target_y = std::uint8_t(found / map_width);
        const int d = walker_next_dir(index, staff_walk_limit, staff_obstacle_mask);
        if (d == walker_on_target) {
            lawn_cell_mow(index);
            return true;
        }
        if (d < 0) continue;
        walk_to(index, d);
        return true;
    }
    return false;
}

// Past what is not lawn, along the lane, to the next grass.
void mow_skip_ahead(int index, Lane p) {
    Thing& h = ref(index);
    const int n = mow_run_length(h, p);
    int cell = thing_cell(h);
    for (int k = 0; k < n; ++k) {
        cell = cell_neighbour(cell, dir_of(h));
        if (!unmown(cell)) continue;
        h.target_x = std::uint8_t(cell % map_width);
        h.target_y = std::uint8_t(cell / map_width);
        const int d = walker_next_dir(index, staff_walk_limit, staff_obstacle_mask);
        if (d < 0 || d > 3) continue;
        walk_to(index, d);
        return;
    }
    if (p.l >= last || !mow_next_lane(index, p)) handyman_start(index);
}

}  // namespace

void lawn_cell_mow(int index) {
    const int cell = thing_cell(ref(index));
    if (cell == no_cell || cell / map_width >= first_road_row || cell_family(cell) != 0) return;
    litter_sweep(cell);
    if (cell_tile(cell) < mown_lawn) {
        cell_tile_set(cell, std::uint8_t(cell_tile(cell) + 1));
        cell_redraw(cell);
    }
}

int lawn_cell_find(int from, int end, int step) {
    if (step == 0) return -1;
    for (int c = from; cell_valid(c); c += step) {
        if (cell_family(c) == 0 && cell_tile(c) < mown_lawn) return c;
        if (c == end) break;
    }
    return -1;
}

int handyman_mow(int index) {
    Sim& s = sim();
    Thing& h = ref(index);
    h.mow_counter = std::uint16_t(h.mow_counter + 1);
    if (s.game_clock % 4 == 0) anim_advance(h);
    if (!staff_step_tick(index)) return 0;

    const Lane p = mow_lane_coords(h);
    const int d = mow_turn(h, p);
    if (d != dir_of(h)) {
        h.direction = std::uint8_t(d);
        h.frame = anim_first_frame(std::uint16_t(handyman_mow_anim + d));
    }
    if (p.l >= last && p.f <= 0) {
        handyman_start(index);
        return 0;
    }
    h.timer = std::int16_t(cell_ticks(index));
    if (!unmown(cell_neighbour(thing_cell(h), d))) {
        const bool near_end = (p.l & 1) ? p.f <= 1 : p.f >= last - 1;
        if (!near_end) mow_skip_ahead(index, p);
        else if (!mow_next_lane(index, p)) handyman_start(index);
    }
    lawn_cell_mow(index);
    return 0;
}

}  // namespace wendmoor
