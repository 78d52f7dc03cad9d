// Handymen on the paths: walking them toward the litter, sweeping, finding
// a path again from open ground, cleaning dirty features and following
// their patrol route.
#include <algorithm>

#include "pc/int_math.h"
#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/staff/staff.h"
#include "wendmoor/sim/staff/staff_handyman.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/things/walker.h"
#include "wendmoor/sim/visitors/visitor_common.h"

namespace wendmoor {

namespace {

// Moves handymen through their path, sweeping, walking, feature cleaning and patrol states. On a
// path, the end of each step decides what comes next: route editing, a patrol, a dirty feature, a
// search for a path, or another step toward litter. Sweeping and cleaning are detours that keep
// the interrupted state in return_state and restore it when done. Open-ground walking shares that
// field, so it must be set before a handyman is sent off. The step timer carries over between
// handlers, and a sweep leaves it untouched, so the interrupted step resumes afterwards.
constexpr std::uint16_t path_like = tile_path | tile_queue | tile_queue_end;
constexpr std::uint16_t sweep_anim = 300;
constexpr std::uint8_t feature_working = 2;
constexpr std::int16_t after_sweep_patience = 20;
constexpr int litter_look_cells = 5;
constexpr int spiral_rings = 40;
constexpr int spiral_first_cell = 65;   // the search skips the map's top rows
constexpr int spiral_end_cell = 3712;   // and everything from the border down
constexpr int fallback_column = 32, fallback_row = 56;
constexpr int patrol_dirt = 20;
constexpr std::uint8_t no_direction = 4;

// The diagonal legs of the path search: up-right, down-right, down-left,
// up-left.
constexpr int leg_dx[4] = {1, 1, -1, -1};
constexpr int leg_dy[4] = {-1, 1, 1, -1};

// Litter per litter-bit pattern.
constexpr std::uint8_t litter_amount[8] = {0, 1, 1, 2, 1, 2, 2, 3};

Thing& ref(int index) { return sim().things[std::size_t(index)]; }

bool path_like_cell(int cell) { return cell != no_cell && (cell_family(cell) & path_like) != 0; }

bool littered(int cell) { return (cell_read(cell).flags & cell_litter_bits) != 0; }

// A feature beside the handyman dirtier than the limit: it turns to it and
// goes in to clean (state 38). `limit` < 0 means half the type's limit.
bool feature_dirty_beside(int index, int limit) {
    Sim& s = sim();
    Thing& h = ref(index);
    const int own = thing_cell(h);
    for (int d = 0; d < 4; ++d) {
        const int n = cell_neighbour(own, d);
        if (n == no_cell || !(cell_family(n) & tile_feature_ground)) continue;
        const int f = thing_of_kind_state_in(n, M_FEATURE, feature_working);
        if (f == 0) continue;
        const Thing& feature = s.things[std::size_t(f)];
        if (feature.link >= scenery_type_rows) continue;
        // Half the type's limit applies outside a patrol: with a dirt limit of 30, a count of 16
        // draws the handyman in and 15 does not.
        const int dirt_limit = limit >= 0 ? limit : s.types.scenery[feature.link].dirt_limit / 2;
        if (feature.landing_counter <= dirt_limit) continue;
        // The interrupted state and direction are saved before handyman_face changes the
        // direction. The target is the cell he stands on now, so that after cleaning the ordinary
        // walk brings him back out to it.
        h.return_state = h.state;
        h.saved_direction = h.direction;
        handyman_face(index, d);
        h.target_x = std::uint8_t(thing_column(h));
        h.target_y = std::uint8_t(thing_row(h));
        h.state = handyman_to_feature;
        h.timer = std::int16_t(cell_ticks(index));
        return true;
    }
    return false;
}

// The ways open from the handyman's cell, the way back not yet removed.
int open_ways(int cell, int back) {
    const std::uint16_t f = cell_family(cell);
    if (f & tile_path) return path_mask_of(cell) | cell_neighbour_mask(cell, tile_queue_end);
    if (f & tile_queue_end) return queue_mask_of(cell) | cell_neighbour_mask(cell, tile_path);
    // On a queue cell the way back is dropped at once. If the one way left leads to a ride
    // entrance or off the queue, only the way back is returned and he turns round. Coming from 3
    // with ways 1 and 3 open, an entrance at 1 gives mask 8.
    const int open = queue_mask_of(cell) & ~(1 << back);
    if (open == 1 || open == 2 || open == 4 || open == 8) {
        const int n = cell_neighbour(cell, direction_of_mask(open));
        if (thing_of_kind_in(n, M_RIDE_ENTRANCE) || !(cell_family(n) & tile_queue)) return 1 << back;
    }
    return open;
}

int litter_ahead(int cell, int d) {
    int n = 0;
    for (int k = 0; k < litter_look_cells; ++k) {
        cell = cell_neighbour(cell, d);
        // Only an unbroken run counts: litter beyond a clean cell adds nothing, and the result is
        // at most 5.
        if (!path_like_cell(cell) || !littered(cell)) break;
        ++n;
    }
    return n;
}

int lowest_bit(int mask) {
    for (int d = 0; d < 4; ++d)
        if (mask & (1 << d)) return d;
    return 0;
}

// The path walk's decision at the end of a step.
void path_step_end(int index) {
    Thing& h = ref(index);
    // The order of these checks is their priority: route editing comes before a patrol, a patrol
    // before cleaning, and cleaning before the choice of a way.
    if (h.flags & thing_flag_busy) {
        staff_route_edit_start(index);
        return;
    }
    if (h.route[0] != -1) {
        h.state = handyman_patrolling;
        h.route_index = 0;
        staff_route_target(index, 0);
        return;
    }
    if (feature_dirty_beside(index, -1)) return;
    const int cell = thing_cell(h);
    if (!path_like_cell(cell)) {
        h.state = handyman_finding_path;
        return;
    }
    // A fresh handyman has no direction yet: it decides as if it had come
    // from the right.
    const int back = h.direction == no_direction ? 1 : opposite_direction(h.direction);
    int open = open_ways(cell, back);
    if (open == 0) {
        h.state = handyman_finding_path;
    } else {
        open &= ~(1 << back);
        // With nothing open but the way he came, he turns back, so a dead end does not stop him.
        int way = back;
        if (open == 1 || open == 2 || open == 4 || open == 8) {
            way = lowest_bit(open);
        } else if (open != 0) {
            // Starting from 0 means a way needs at least one littered cell to be chosen, and a tie
            // goes to the lower direction.
            int best = -1, most = 0;
            for (int d = 0; d < 4; ++d) {
                if (!(open & (1 << d))) continue;
                const int n = litter_ahead(cell, d);
                if (n > most) {
                    most = n;
                    best = d;
                }
            }
            if (best >= 0) {
                way = best;
            } else {
                // Picks among the open bits with a lean toward lower directions. With ways 1 and 2
                // open the mask is 6: remainders 0 to 3 give direction 1, and 4 or 5 give
                // direction 2. An empty pick falls back to the lowest open way.
                const int pick = (sim_random_next() % open) & open;
                way = lowest_bit(pick != 0 ? pick : open);
            }
        }
        handyman_face(index, way);
        h.timer = std::int16_t(cell_ticks(index));
    }
    // Runs after the next state and step are set, because the sweep stores the current state as
    // the one to return to.
    handyman_litter_check(index);
}

}  // namespace

void handyman_face(int index, int direction) {
    Thing& h = ref(index);
    // The mask turns the no-direction value 4 into 0, which also keeps the animation within 191 to
    // 194, just below the mowing ones.
    h.direction = std::uint8_t(direction & 3);
    h.frame = anim_first_frame(std::uint16_t(handyman_walk_anim + (direction & 3)));
}

int cell_neighbour_mask(int cell, std::uint16_t flags) {
    int mask = 0;
    for (int d = 0; d < 4; ++d) {
        const int n = cell_neighbour(cell, d);
        if (n != no_cell && (cell_family(n) & flags)) mask |= 1 << d;
    }
    return mask;
}

int litter_sweep(int cell) {
    MapCell* c = cell_write(cell);
    if (!c) return 0;
    // The amount must be read before the bits are cleared below.
    const int amount = litter_amount[c->flags & cell_litter_bits];
    ParkStats& park = current_park();
    // Never below nothing, whatever a loaded game's count says.
    park.litter_count = std::int16_t(std::max(0, park.litter_count - amount));
    c->flags &= std::uint8_t(~cell_litter_bits);
    return amount;
}

int handyman_litter_check(int index) {
    Thing& h = ref(index);
    if (!littered(thing_cell(h))) return 0;
    h.return_state = h.state;
    h.state = handyman_sweeping;
    h.frame = anim_first_frame(sweep_anim);
    return 1;
}

// Chooses the work from the ground under him: a path or queue starts path walking, bare ground
// starts mowing, and on other ground the state stays as it was and he only takes his walking
// frame.
int handyman_start(int index) {
    Thing& h = ref(index);
    const int cell = thing_cell(h);
    const std::uint16_t f = cell_family(cell);
    h.timer = 0;
    if (f & path_like) {
        h.state = handyman_on_path;
        h.direction = no_direction;
        // Set here because the decision that follows can switch to route editing or a patrol
        // without turning him.
        h.frame = anim_first_frame(handyman_walk_anim);
        path_step_end(index);
        return 0;
    }
    if (f == 0) {
        // Heads for the neighbour with the lowest tile below 3. The scan runs from 3 down to 0 and
        // keeps the first of equals: tiles 2, 1, 1, 2 in that order give direction 2. With none
        // below 3 the direction stays.
        int best = -1, lowest = 3;
        for (int d = 3; d >= 0; --d) {
            const int n = cell_neighbour(cell, d);
            if (n == no_cell || cell_family(n) != 0) continue;
            if (cell_tile(n) < lowest) {
                lowest = cell_tile(n);
                best = d;
            }
        }
        if (best >= 0) h.direction = std::uint8_t(best);
        h.state = handyman_mowing;
        h.mow_origin_x = std::uint8_t(thing_column(h));
        h.mow_origin_y = std::uint8_t(thing_row(h));
        h.mow_direction = std::uint8_t(dir_of(h));
        h.speed = dropped_speed;
    }
    handyman_face(index, dir_of(h));
    return 0;
}

int handyman_path_walk(int index) {
    Sim& s = sim();
    Thing& h = ref(index);
    if (s.game_clock % 4 == 0) anim_advance(h);
    if (!staff_step_tick(index)) return 0;
    path_step_end(index);
    return 0;
}

int handyman_sweep(int index) {
    Sim& s = sim();
    Thing& h = ref(index);
    if (s.game_clock % 4 != 0) return 0;
    // The frame is tested as it was before advancing, so the last frame stays up for its four
    // ticks before the sweep ends.
    const std::uint16_t before = h.frame;
    anim_advance(h);
    if (!anim_is_last_frame(before)) return 0;
    h.state = h.return_state;
    handyman_face(index, dir_of(h));
    h.patience = after_sweep_patience;
    const int cell = thing_cell(h);
    // Litter goes at the end of the animation, not at its start, and the cell is then redrawn
    // without it.
    litter_sweep(cell);
    cell_redraw(cell);
    // An edit requested during the sweep starts now, replacing the state restored above.
    if (h.flags & thing_flag_busy) staff_route_edit_start(index);
    return 0;
}

// Searches outward in a diamond spiral whose diagonal legs grow by one cell every second leg: 1,
// 1, 2, 2, 3, 3 and so on up to 40. It starts on the neighbour a quarter turn from his heading.
// Diagonal steps keep the parity, so the cells tested are those an odd number of columns plus rows
// away.
int handyman_path_find(int index) {
    Thing& h = ref(index);
    const int d = dir_of(h);
    const int start = (d + 3) & 3;
    int x = thing_column(h) + direction_dx[start];
    int y = thing_row(h) + direction_dy[start];
    int leg = d;
    for (int ring = 1; ring <= spiral_rings; ++ring) {
        for (int half = 0; half < 2; ++half, leg = (leg + 1) & 3) {
            for (int k = 0; k < ring; ++k) {
                const int cell = y * map_width + x;
                // The column is tested on its own because x = -1 would otherwise give the last
                // column of the row above. The index test comes before the map is read.
                if (x >= 0 && x < map_width && cell > spiral_first_cell && cell < spiral_end_cell &&
                    path_like_cell(cell)) {
                    h.target_x = std::uint8_t(x);
                    h.target_y = std::uint8_t(y);
                    h.state = handyman_walking;
                    h.return_state = handyman_on_path;
                    h.timer = 1;
                    handyman_face(index, d);
                    return 0;
                }
                x += leg_dx[leg];
                y += leg_dy[leg];
            }
        }
    }
    // With no path found he walks to a fixed cell, and the return state makes him search again
    // from there.
    h.target_x = fallback_column;
    h.target_y = fallback_row;
    h.state = handyman_walking;
    h.return_state = handyman_finding_path;
    return 0;
}

int handyman_walk(int index) {
    Sim& s = sim();
    Thing& h = ref(index);
    if (s.game_clock % 4 == 0) anim_advance(h);
    if (!staff_step_tick(index)) return 0;
    const int d = walker_next_dir(index, staff_walk_limit, staff_obstacle_mask);
    if (d == walker_on_target) {
        h.state = h.return_state;
        if (h.state == handyman_on_path) h.patience = after_sweep_patience;
        return 0;
    }
    // A blocked mower gives up and looks for a path; in the other cases he waits one step's time
    // and tries again.
    if (d < 0) {
        if (h.return_state == handyman_mowing) {
            h.state = handyman_finding_path;
        } else {
            h.state = handyman_waiting;
            h.timer = std::int16_t(cell_ticks(index));
        }
        return 0;
    }
    handyman_face(index, d);
    h.timer = std::int16_t(cell_ticks(index));
    return 0;
}

int handyman_wait(int index) {
    Thing& h = ref(index);
    if (h.timer > 0) h.timer = std::int16_t(h.timer - 1);
    if (h.timer > 0) return 0;
    if (h.return_state == handyman_mowing) {
        h.state = handyman_finding_path;
        h.return_state = handyman_on_path;
        return 0;
    }
    // Second try after the wait. If there is still no way, handyman_start decides afresh from the
    // ground he stands on.
    const int d = walker_next_dir(index, staff_walk_limit, staff_obstacle_mask);
    if (d == walker_on_target) {
        h.state = h.return_state;
    } else if (d < 0) {
        handyman_start(index);
    } else {
        handyman_face(index, d);
        h.timer = std::int16_t(cell_ticks(index));
        h.state = handyman_walking;
    }
    return 0;
}

int handyman_feature_walk(int index) {
    Sim& s = sim();
    Thing& h = ref(index);
    if (s.game_clock % 4 == 0) anim_advance(h);
    if (!staff_step_tick(index)) return 0;
    h.state = handyman_cleaning;
    thing_centre(index);
    // Looked up again on arrival, since the feature may have changed while he walked. If none is
    // found the wait stays 0 and cleaning ends on its next tick.
    const int f = thing_of_kind_state_in(thing_cell(h), M_FEATURE, feature_working);
    int wait = 0;
    if (f != 0) {
        Thing& feature = s.things[std::size_t(f)];
        const int use_time = feature.link < scenery_type_rows ? s.types.scenery[feature.link].use_time : 0;
        // Dirt counts most: a use time of 30 and a dirt count of 12 give 60 + 96 = 156 ticks. The
        // count is also taken off the park's total, so it must be zeroed last.
        wait = use_time * 2 + feature.landing_counter * 8;
        ParkStats& park = current_park();
        park.feature_uses = pc::sub32(park.feature_uses, feature.landing_counter);
        feature.landing_counter = 0;
    }
    // The timer is a signed 16-bit value; the cap keeps a long wait from wrapping negative and
    // ending at once.
    h.timer = std::int16_t(std::min(wait, 32767));
    return 0;
}

int handyman_feature_clean(int index) {
    Thing& h = ref(index);
    if (h.timer > 0) h.timer = std::int16_t(h.timer - 1);
    if (h.timer > 0) return 0;
    handyman_face(index, h.saved_direction);
    // The timer is 0 here, so the walk asks for a direction on its next tick and leads him back to
    // the target stored before he went in.
    h.state = handyman_walking;
    return 0;
}

int handyman_patrol(int index) {
    Sim& s = sim();
    Thing& h = ref(index);
    h.walk_counter = std::uint16_t(h.walk_counter + 1);
    if (s.game_clock % 4 == 0) anim_advance(h);
    if (!staff_step_tick(index)) return 0;
    if (feature_dirty_beside(index, patrol_dirt)) return 0;
    if (h.flags & thing_flag_busy) {
        staff_route_edit_start(index);
        return 0;
    }
    const int d = walker_path_dir(index, staff_walk_limit);
    if (d >= 0 && d <= 3) {
        handyman_face(index, d);
        h.timer = std::int16_t(cell_ticks(index));
    } else {
        // No direction means the leg is over, whether he arrived or could not go on, so he heads
        // for the next route cell. If the route has been emptied meanwhile, he goes back to plain
        // path walking.
        if (h.route[0] == -1) {
            h.state = handyman_on_path;
            return 0;
        }
        h.route_index = std::uint8_t(route_next(h, h.route_index));
        staff_route_target(index, h.route_index);
    }
    // On patrol litter is swept where he stands but does not steer him, unlike on a plain path
    // walk.
    handyman_litter_check(index);
    return 0;
}

}  // namespace wendmoor
