#include "wendmoor/sim/things/walker.h"

#include <cstdlib>

#include "wendmoor/sim/map/map_access.h"
#include "wendmoor/sim/map/tile_info.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

namespace {

constexpr int probe_limit = 150;
constexpr std::uint16_t path_like = tile_path | tile_queue | tile_queue_end;
constexpr std::uint8_t wall_flags = thing_flag_right_hand | thing_flag_left_hand;

struct Area {
    std::uint16_t mask;
    bool paths_only;

    // The map's edge is never walked over, whatever the mask lets through.
    bool passable(int x, int y) const {
        if (x < 0 || y < 0 || x >= map_width || y >= map_height) return false;
        const std::uint16_t f = tile_info(sim().map[y * map_width + x].tile).family;
        if (paths_only) return (f & path_like) != 0;
        return (f & mask) == 0 || (f & tile_path) != 0;
    }
};

// A wall follower's turns: the right-hand one turns off the obstacle to
// the right and keeps it on its left, trying the turn toward it first and
// then turning right while blocked; the left-hand one mirrors it.
struct Hand {
    std::uint8_t flag;
    int toward_wall;  // added to the heading for the first try
    int turn;         // added for each further try
};
constexpr Hand right_hand{thing_flag_right_hand, 3, 1};
constexpr Hand left_hand{thing_flag_left_hand, 1, 3};

int greedy_direction(int dx, int dy) {
    if (std::abs(dy) < std::abs(dx)) return dx < 0 ? 3 : 1;
    return dy < 0 ? 0 : 2;
}

// The first passable direction of a follower at (x, y) heading `heading`,
// -1 when all four are blocked; `first_try` tells whether the turn toward
// the wall was free.
int follower_turn(const Area& a, const Hand& h, int x, int y, int heading, bool* first_try = nullptr) {
    const int start = (heading + h.toward_wall) & 3;
    for (int k = 0; k < 4; ++k) {
        const int d = (start + k * h.turn) & 3;
        if (a.passable(x + direction_dx[d], y + direction_dy[d])) {
            if (first_try) *first_try = k == 0;
            return d;
        }
    }
    return -1;
}

struct Follower {
    const Hand* hand;
    int x, y, heading;
    int first = -1;
    bool done = false;
};

int walk(int index, int limit, const Area& area) {
    Thing* tp = thing_at(index);
    if (!tp) return walker_blocked;
    Thing& t = *tp;
    const int x = t.x >> 8, y = t.y >> 8;
    const int tx = t.target_x, ty = t.target_y;

    if (x == tx && y == ty) {
        t.flags &= std::uint8_t(~wall_flags);
        return walker_on_target;
    }

    // Along a wall until the detour's end cell.
    if (t.flags & wall_flags) {
        if (y * map_width + x == t.detour_end) {
            t.flags &= std::uint8_t(~wall_flags);
        } else {
            const Hand& h = (t.flags & thing_flag_right_hand) ? right_hand : left_hand;
            bool first_try = false;
            const int d = follower_turn(area, h, x, y, t.direction & 3, &first_try);
            if (d < 0) {
                t.flags &= std::uint8_t(~wall_flags);
                return walker_blocked;
            }
            bool wall_ended = false;
            if (first_try && !area.paths_only) {
                const int side = (d + h.toward_wall) & 3;
                wall_ended = area.passable(x + direction_dx[d] + direction_dx[side],
                                           y + direction_dy[d] + direction_dy[side]);
            }
            if (!wall_ended) return d;
            t.flags &= std::uint8_t(~wall_flags);
        }
    }

    const int g = greedy_direction(tx - x, ty - y);
    if (area.passable(x + direction_dx[g], y + direction_dy[g])) return g;

    // Straight on past the obstacle toward the target, to its first free
    // cell.
    int px = x + direction_dx[g], py = y + direction_dy[g];
    for (int steps = 0;; ++steps) {
        if (px == tx && py == ty) return walker_no_way;
        if (steps >= probe_limit) return walker_blocked;
        const int dx = tx - px, dy = ty - py;
        if (std::abs(dx) > std::abs(dy)) px += dx > 0 ? 1 : -1;
        else py += dy > 0 ? 1 : -1;
        if (area.passable(px, py)) break;
    }

    // Round it on both sides at once; the first follower there wins.
    Follower followers[2] = {{&right_hand, x, y, (g + 1) & 3}, {&left_hand, x, y, (g + 3) & 3}};
    for (int step = 0; step < limit; ++step) {
        for (Follower& f : followers) {
            if (f.done) continue;
            const int d = follower_turn(area, *f.hand, f.x, f.y, f.heading);
            if (d < 0 || (f.first >= 0 && f.x == x && f.y == y && d == f.first)) {
                f.done = true;  // walled in, or round the same loop again
                continue;
            }
            if (f.first < 0) f.first = d;
            f.x += direction_dx[d];
            f.y += direction_dy[d];
            f.heading = d;
            if (f.x == px && f.y == py) {
                t.flags = std::uint8_t((t.flags & ~wall_flags) | f.hand->flag);
                t.detour_end = std::uint16_t(py * map_width + px);
                return f.first;
            }
        }
        if (followers[0].done && followers[1].done) break;
    }
    return walker_no_way;
}

}  // namespace

int walker_next_dir(int thing, int limit, std::uint16_t obstacle_mask) {
    return walk(thing, limit, Area{obstacle_mask, false});
}

int walker_path_dir(int thing, int limit) { return walk(thing, limit, Area{0, true}); }

}  // namespace wendmoor
