/*
 * Steers a visitor across open ground to its target, choosing a direction each time a cell has
 * been walked. When the cell ahead is blocked, the obstacle's edge is traced both ways in advance
 * to pick a side, and the detour state then follows that edge by the same turning rule. A visitor
 * that finds no way round waits and tries again at intervals. Separate return states in the record
 * say where the whole walk, a detour and a wait each lead back to.
 */
#include "wendmoor/sim/things/ground_walk.h"

#include <cstdlib>

#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/visitors/visitor_common.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

namespace {

constexpr int probe_cells = 20;
// Each follower moves at most one cell a pass, so a way round longer than 30 cells counts as none.
constexpr int follower_passes = 30;
constexpr std::int16_t retry_after_detour = 16;
constexpr std::int16_t retry_stuck = 32;
constexpr int reached = -1;

Thing& ref(int index) { return sim().things[std::size_t(index)]; }

// The heading from (x, y) to the walker's target; `reached` on it.
int heading(const Thing& t, int x, int y) {
    const int dx = x - t.target_x, dy = y - t.target_y;
    // The longer axis goes first and a tie goes to the vertical one. From (2, 5) to (6, 3) dx is
    // -4 and dy is 2, so the heading is 1; to (4, 3) both distances are 2 and it is 0.
    if (std::abs(dx) > std::abs(dy)) return dx <= 0 ? 1 : 3;
    if (dy != 0) return dy <= 0 ? 2 : 0;
    return reached;
}

int heading(const Thing& t) { return heading(t, thing_column(t), thing_row(t)); }

bool blocked_ahead(int cell, int direction) { return ground_blocked(cell_neighbour(cell, direction)); }

void face(int index, int direction) {
    Thing& t = ref(index);
    if (dir_of(t) == (direction & 3)) return;
    visitor_face(index, direction);
}

// The state the walk ends in, with the step's ticks.
int take(int index, int state) {
    Thing& t = ref(index);
    t.state = std::uint8_t(state);
    t.timer = std::int16_t(cell_ticks(index));
    return 1;
}

void stuck(Thing& t) {
    // A retry that fails while already waiting must not overwrite the remembered state with
    // ground_stuck, or the walker could never leave it.
    if (t.state == ground_stuck) return;
    t.stuck_return_state = t.state;
    t.state = ground_stuck;
}

struct Follower {
    int x, y, dir, prev, first = 0;
    int cell() const { return y * map_width + x; }
    int ahead() const {
        // The bounds are tested on column and row, since a plain cell number would run from the
        // last column into the next row.
        const int nx = x + direction_dx[dir], ny = y + direction_dy[dir];
        return nx < 0 || ny < 0 || nx >= map_width || ny >= map_height ? no_cell : ny * map_width + nx;
    }
};

}  // namespace

bool ground_blocked(int cell) {
    // Off the map counts as blocked ground.
    const std::uint16_t f = cell == no_cell ? ground_blocking : cell_family(cell);
    return (f & ground_blocking) != 0 && (f & ground_walkable_over) == 0;
}

int walker_detour_find(int index) {
    Thing& t = ref(index);
    // When called from walker_stuck this records ground_stuck, so the detour ends in the waiting
    // state, which then looks ahead afresh.
    t.detour_return_state = t.state;
    const int own = thing_cell(t);
    if (own == no_cell) return 0;

    // Straight on toward the target to the first free cell beyond.
    int x = own % map_width, y = own / map_width;
    // The heading is worked out anew for each cell, so the probe may bend on its way. Failing here
    // leaves the walker's state alone, whereas a failed search by the followers below makes it
    // stuck.
    for (int k = 0; k < probe_cells; ++k) {
        const int h = heading(t, x, y);
        if (h == reached) break;
        x += direction_dx[h];
        y += direction_dy[h];
        if (x < 0 || y < 0 || x >= map_width || y >= map_height) return 0;
        if (!ground_blocked(y * map_width + x)) break;
    }
    const int far = y * map_width + x;
    if (ground_blocked(far)) return 0;

    const int d = dir_of(t);
    // The starting directions are offset by one turn so that the first pass brings both back to
    // the walker's own heading. Facing a wall to the right (1), r then turns down (2) and l turns
    // up (0).
    Follower r{own % map_width, own / map_width, (d + 1) & 3, d};
    Follower l{own % map_width, own / map_width, (d + 3) & 3, d};
    for (int pass = 0; pass < follower_passes; ++pass) {
        r.dir = (r.dir + 3) & 3;
        l.dir = (l.dir + 1) & 3;
        for (int k = 0; k < 4; ++k) {
            if (ground_blocked(r.ahead())) r.dir = (r.dir + 1) & 3;
            if (ground_blocked(l.ahead())) l.dir = (l.dir + 3) & 3;
        }
        // A follower blocked on all four sides has turned full circle and steps into a blocked
        // cell, which ends the search here.
        if (ground_blocked(r.cell())) break;
        if (pass == 0) {
            r.first = r.dir;
            l.first = l.dir;
        } else if (r.cell() == l.cell() && (r.prev == opposite_direction(l.dir) || l.prev == opposite_direction(r.dir))) {
            // The two have met coming round the obstacle from both sides:
            // there is no way round to the far cell.
            break;
        }
        for (Follower* f : {&r, &l}) {
            if (f->ahead() == no_cell) continue;
            f->x += direction_dx[f->dir];
            f->y += direction_dy[f->dir];
            f->prev = f->dir;
        }
        if (r.cell() == far || l.cell() == far) {
            // Both sides advance in step, so the first to arrive has the shorter way; the right
            // one wins a tie.
            const bool right = r.cell() == far;
            face(index, right ? r.first : l.first);
            t.state = right ? ground_detour_right : ground_detour_left;
            t.detour_end = std::uint16_t(far);
            return 1;
        }
    }
    stuck(t);
    return 0;
}

int walker_cross_ground(int index) {
    Thing& t = ref(index);
    if ((t.timer & 3) == 3) anim_advance(t);
    if (!walk_timer_tick(index)) return 0;
    const int h = heading(t);
    if (h == reached) return take(index, t.return_state);
    face(index, h);
    // The result is not needed, because a detour or a wait shows in the state, which selects the
    // next handler.
    if (blocked_ahead(thing_cell(t), h)) walker_detour_find(index);
    t.timer = std::int16_t(cell_ticks(index));
    return 0;
}

int walker_detour_step(int index) {
    Thing& t = ref(index);
    if ((t.timer & 3) == 3) anim_advance(t);
    if (!walk_timer_tick(index)) return 0;
    const int cell = thing_cell(t);
    if (heading(t) == reached) return take(index, t.return_state);
    t.timer = std::int16_t(cell_ticks(index));
    if (cell == t.detour_end) {
        face(index, heading(t));
        t.state = t.detour_return_state;
        return 0;
    }
    // Along the edge: toward the wall first, then away while blocked.
    const bool right = t.state == ground_detour_right;
    // Facing down (2) on a right-hand detour the order tried is 1, 2, 3, 0; facing up (0) on a
    // left-hand one it is 1, 0, 3, 2.
    int d = (dir_of(t) + (right ? 3 : 1)) & 3;
    for (int k = 0; k < 4; ++k) {
        if (!blocked_ahead(cell, d)) {
            face(index, d);
            return 0;
        }
        d = (d + (right ? 1 : 3)) & 3;
    }
    // Remembers which side was being followed, so the detour resumes once the way ahead is free.
    t.stuck_return_state = t.state;
    t.state = ground_stuck;
    return 1;
}

int walker_stuck(int index) {
    Thing& t = ref(index);
    if (t.timer > 0) t.timer = std::int16_t(t.timer - 1);
    if (t.timer > 0) return 0;
    const int h = heading(t);
    if (h == reached) return take(index, t.return_state);
    face(index, h);
    if (!blocked_ahead(thing_cell(t), h)) return take(index, std::uint8_t(t.stuck_return_state));
    // A detour found has already changed the state, so 16 is the timer it starts with; otherwise
    // the walker waits 32 ticks before looking again.
    t.timer = walker_detour_find(index) ? retry_after_detour : retry_stuck;
    return 0;
}

}  // namespace wendmoor
