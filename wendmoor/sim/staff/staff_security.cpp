// Security guards, who catch thugs and lead them out of the park, and the
// staff states of going home and coming back.
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/staff/staff.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/visitors/visitor_common.h"

namespace wendmoor {

void staff_wander_tick(int staff, std::uint8_t kind, std::uint8_t walk_state, std::uint8_t return_state);

namespace {

enum ThugState : std::uint8_t { thug_free = 1, thug_thrown = 7, thug_led = 8 };
// The thrown-out animation of each thug look.
constexpr std::uint16_t thug_thrown_anims[5] = {499, 500, 498, 499, 453};

Thing& ref(int index) { return sim().things[std::size_t(index)]; }

// The masks wrap a coordinate that runs off the map, so column -1 becomes map_width - 1. This
// relies on both map sizes being powers of two.
void aim_at(Thing& t, int column, int row) {
    t.target_x = std::uint8_t(column & (map_width - 1));
    t.target_y = std::uint8_t(row & (map_height - 1));
}

void settle(int index, std::uint8_t state) {
    Thing& t = ref(index);
    t.state = state;
    staff_idle_anim(index);
    t.patience = t.timer = staff_patience;
}

// A path bit overrides the obstacle bits, and a place off the map does not count as an obstacle.
bool obstacle(int cell) {
    if (cell == no_cell) return false;
    const std::uint16_t f = cell_family(cell);
    return (f & staff_obstacle_mask) != 0 && (f & tile_path) == 0;
}

}  // namespace

// Searches the guard's own cell first, then its four neighbours, and takes the first thug whose
// state is not free, thrown or led. A catch returns 1 and turns the guard toward the park exit,
// with the escort's end as the state to enter on arrival.
int security_look_around(int index) {
    Sim& s = sim();
    Thing& g = ref(index);
    const int own = thing_cell(g);
    for (int k = 0; k < 5; ++k) {
        const int cell = k == 0 ? own : cell_neighbour(own, k - 1);
        if (cell == no_cell) continue;
        const int thug = cell_things_find(cell, [&](int t) {
            const Thing& th = s.things[std::size_t(t)];
            return th.kind == M_THUG && th.state != thug_free && th.state != thug_thrown && th.state != thug_led;
        });
        if (thug == 0) continue;
        aim_at(g, park_exit_column(), park_exit_row());
        g.state = security_walking;
        g.return_state = security_escort_ending;
        staff_walk_anim(index);
        Thing& th = ref(thug);
        // The new thug goes to the head of the guard's chain, ahead of those already led.
        th.queue_next = g.escort_first;
        g.escort_first = std::uint16_t(thug);
        th.state = thug_led;
        th.link = std::uint16_t(index);
        // Zero means no place is remembered. A second catch on the way out therefore keeps the
        // cell of the first, and the guard goes back there.
        if (g.remembered_cell == 0) g.remembered_cell = std::uint16_t(own);
        return 1;
    }
    return 0;
}

int security_wander(int index) {
    staff_wander_tick(index, M_THUG, security_walking, security_wandering);
    security_look_around(index);
    return 0;
}

int security_walk(int index) {
    Thing& g = ref(index);
    if (!staff_step_tick(index)) return 0;
    // Looking comes before the walk, and return_state is read after both, so a thug caught on this
    // very step already changes where the guard heads and what it settles into.
    security_look_around(index);
    const int r = staff_walk_tick(index, staff_obstacle_mask);
    if (r != staff_still_walking) settle(index, g.return_state);
    return 0;
}

int security_escort_end(int index) {
    Thing& g = ref(index);
    const int own = thing_cell(g);
    int out = no_cell;
    // The search stops at the first obstacle in direction order. With none around, the thugs are
    // thrown out where they stand.
    for (int d = 0; d < 4 && out == no_cell; ++d)
        if (obstacle(cell_neighbour(own, d))) out = cell_neighbour(own, d);
    int thug = g.escort_first;
    // The counter ends the loop even if the chain runs in a circle. The next link is saved because
    // queue_next is cleared further down.
    for (int guard = 0; guard < thing_capacity && thing_at(thug); ++guard) {
        Thing& th = ref(thug);
        if (th.kind != M_THUG) break;
        const int next = th.queue_next;
        th.state = thug_thrown;
        if (g.look < 5) th.frame = anim_first_frame(thug_thrown_anims[g.look]);
        // Shifting the cell number by 8 and adding 128 gives the middle of the cell: column 10
        // becomes 2688.
        if (out != no_cell)
            thing_move_sorted(thug, std::int16_t((out % map_width) << 8 | 128), std::int16_t((out / map_width) << 8 | 128));
        th.queue_next = 0;
        thug = next;
    }
    g.escort_first = 0;
    // The remembered cell has to be read before it is cleared below, which leaves it ready for the
    // next catch.
    aim_at(g, g.remembered_cell % map_width, g.remembered_cell / map_width);
    g.state = security_walking;
    g.return_state = security_wandering;
    g.remembered_cell = 0;
    staff_walk_anim(index);
    return 0;
}

int staff_walk_home(int index) {
    Thing& t = ref(index);
    aim_at(t, park_exit_column(), park_exit_row());
    // Any result but still walking counts as being home, whether or not the exit was reached.
    if (staff_walk_tick(index, staff_obstacle_mask) == staff_still_walking) return 0;
    t.state = staff_at_home;
    thing_centre(index);
    return 0;
}

int staff_loiter_home(int index) {
    Thing& t = ref(index);
    if (staff_walk_tick(index, staff_obstacle_mask) == staff_still_walking) return 0;
    const int ex = park_exit_column(), ey = park_exit_row();
    // Targets alternate between the exit and a spot on its row. A remainder of 3 gives five
    // columns to the left, and aim_at wraps a column beyond the edge.
    if (t.target_x == ex && t.target_y == ey) aim_at(t, ex + sim_random_next() % 16 - 8, ey);
    else aim_at(t, ex, ey);
    return 0;
}

int staff_walk_back(int index) {
    Thing& t = ref(index);
    aim_at(t, t.remembered_cell % map_width, t.remembered_cell / map_width);
    if (staff_walk_tick(index, staff_obstacle_mask) == staff_still_walking) return 0;
    const StaffType* type = staff_type_of(t);
    // Without a staff type the current state is kept, and only the animation and the timers start
    // afresh.
    settle(index, type ? std::uint8_t(type->staff_class) : t.state);
    return 0;
}

}  // namespace wendmoor
