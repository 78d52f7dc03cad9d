// Visitors on their way out: to the exit, along the line at the bus stop,
// onto the bus; lost ones, and ones put out of the park.
#include "pc/int_math.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/map/map_access.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/bus.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/things/walker.h"
#include "wendmoor/sim/visitors/visitor_common.h"
#include "wendmoor/sim/visitors/visitor_mood.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

namespace {

constexpr int lost_retry_ticks = 50;
constexpr std::int16_t put_out_mood = -1000;
constexpr int put_out_rows_above_exit = 3;
constexpr std::uint8_t crossing_speed = 16;

int fraction_on(const Thing& t, int direction) { return (direction == 1 || direction == 3) ? t.x & 0xFF : t.y & 0xFF; }

void head_for_exit(int index) { visitor_head_for(index, park_exit_column(), park_exit_row()); }

// The bus waiting at the stop beside the cell, or 0.
int bus_beside(int stop_cell) {
    for (int d = 0; d < 4; ++d) {
        const int n = cell_neighbour(stop_cell, d);
        if (const int b = thing_of_kind_state_in(n, M_SPARE, bus_at_stop)) return b;
    }
    return 0;
}

void board(int index, int bus_index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    Thing& bus = s.things[bus_index];
    if (v.owner != -1) {
        ParkStats& park = current_park();
        park.visitors_in_park = pc::sub16(park.visitors_in_park, 1);
        park.leaving_mood_total = pc::add32(park.leaving_mood_total, v.mood);
        v.owner = -1;
    }
    v.next_rider = bus.next_rider;
    bus.next_rider = std::int16_t(index);
    bus.timer = bus_stop_ticks;
    v.state = visitor_on_bus;
    thing_move_sorted(index, bus.x, bus.y);
}

}  // namespace

int visitor_stop_slot(int index, int state, int tile, int spacing) {
    Sim& s = sim();
    Thing& v = s.things[index];
    const int a = spacing > 0 ? spacing : stop_spacing_default;
    const int cell = thing_cell(v);

    // The last of the line in this cell: the one furthest back.
    int last = 0;
    cell_things_find(cell, [&](int t) {
        const Thing& o = s.things[t];
        if (t == index || o.kind != M_PERSON || o.state != state) return false;
        if (!last) {
            last = t;
            return false;
        }
        const Thing& l = s.things[last];
        const int f = dir_of(l);
        const int mine = fraction_on(o, f), theirs = fraction_on(l, f);
        if ((f == 0 || f == 3) ? mine > theirs : mine < theirs) last = t;
        return false;
    });
    if (last) {
        const Thing& l = s.things[last];
        const int f = dir_of(l);
        const int h = fraction_on(v, f) / a, g = fraction_on(l, f) / a;
        const bool increasing = f == 1 || f == 2;
        if (increasing ? g == h + 1 : h == g + 1) {
            const int centre = h * a + a / 2;
            if (f == 1 || f == 3) thing_place_fraction(index, centre, v.y & 0xFF);
            else thing_place_fraction(index, v.x & 0xFF, centre);
            v.direction = std::uint8_t(f);
            v.stop_spacing = std::uint16_t(a);
            return 1;
        }
        const bool in_or_ahead = increasing ? h >= g : h <= g;
        visitor_face(index, in_or_ahead ? (f + 2) & 3 : f);
        return -1;
    }

    const int fx = v.x & 0xFF, fy = v.y & 0xFF;
    for (int i = 0; i < 4; ++i) {
        const int n = cell_neighbour(cell, i);
        if (n == no_cell) continue;
        if (cell_tile(n) == tile) {
            const bool at_edge[4] = {fy <= a, fx >= 256 - a, fy >= 256 - a, fx <= a};
            if (!at_edge[i]) continue;
            const int to[4][2] = {{fx, a / 2}, {256 - a / 2, fy}, {fx, 256 - a / 2}, {a / 2, fy}};
            thing_place_fraction(index, to[i][0], to[i][1]);
            v.direction = std::uint8_t(i);
            v.stop_spacing = std::uint16_t(a);
            return 1;
        }
        const int joined = cell_things_find(n, [&](int t) {
            const Thing& w = s.things[t];
            if (w.kind != M_PERSON || w.state != visitor_at_stop || dir_of(w) != i) return false;
            const int wx = w.x & 0xFF, wy = w.y & 0xFF;
            const bool behind[4] = {wy >= 256 - a && fy <= a, wx <= a && fx >= 255 - a, wy <= a && fy >= 255 - a,
                                    wx >= 256 - a && fx <= a};
            return behind[i];
        });
        if (joined) {
            const int to[4][2] = {{fx, a / 2}, {255 - a / 2, fy}, {fx, 255 - a / 2}, {a / 2, fy}};
            thing_place_fraction(index, to[i][0], to[i][1]);
            v.direction = std::uint8_t(i);
            v.stop_spacing = std::uint16_t(a);
            return 1;
        }
    }
    return 0;
}

int visitor_walk_to_stop(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    if (s.game_clock % 4 == 0) anim_advance(v);
    if (!walk_timer_tick(index)) return 0;
    v.timer = std::int16_t(speed_ticks(index, 128));
    const int placed = visitor_stop_slot(index, visitor_at_stop, bus_stop_tile, stop_spacing_default);
    if (placed == 1) {
        v.state = visitor_at_stop;
        thing_anim_reset(index);
        return 1;
    }
    if (placed == 0) head_for_exit(index);
    const int d = dir_of(v);
    const int nx = thing_column(v) + direction_dx[d], ny = thing_row(v) + direction_dy[d];
    if (nx < 0 || ny < 0 || nx > map_width - 2 || ny > map_height - 2) {
        head_for_exit(index);
        v.state = visitor_at_stop;
    }
    return 1;
}

int visitor_lost(int index) {
    Thing& v = sim().things[index];
    PlayerRecord& pr = current_player_record();
    pr.lost_count = std::uint16_t(pr.lost_count + 1);
    v.timer = std::int16_t(v.timer - 1);
    if (v.timer > 0) return 0;
    v.timer = lost_retry_ticks;
    v.mood = current_park().mood_low_limit;
    const int d = walker_next_dir(index, visitor_walk_limit, visitor_obstacle_mask);
    if (d < 0 || d > 3) return 0;
    v.state = visitor_seeking;
    v.timer = 0;
    visitor_face(index, d);
    return 1;
}

int visitor_stop_wait(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    if (s.game_clock % 4 == 0) anim_advance(v);
    const int ahead = cell_neighbour(thing_cell(v), dir_of(v));
    if (v.stop_spacing == stop_spacing_default) {
        if (cell_tile(ahead) == bus_stop_tile) {
            if (const int bus = bus_beside(ahead)) board(index, bus);
            return 0;
        }
        if (thing_of_kind_state_in(ahead, M_PERSON, visitor_at_stop)) return 0;
    }
    v.state = visitor_to_stop;
    v.timer = 0;
    return 1;
}

int visitor_go_home(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    if (s.game_clock % 4 == 0) anim_advance(v);
    if (!walk_timer_tick(index)) return 0;
    visitor_mood_update(index);
    v.timer = std::int16_t(cell_ticks(index));
    const int d = walker_next_dir(index, visitor_walk_limit, visitor_obstacle_mask);
    if (d == walker_on_target) {
        const int cell = thing_cell(v);
        const int start = sim_random_next() & 3;
        int way = -1;
        for (int k = 0; k < 4; ++k) {
            const int dd = (start + k) & 3;
            if (cell_tile(cell_neighbour(cell, dd)) == road_kerb_tile) way = dd;
        }
        if (way >= 0) visitor_face(index, way);
        v.state = visitor_to_stop;
        return 1;
    }
    if (d < 0) {
        v.state = visitor_lost_state;
        return 1;
    }
    if (d != dir_of(v)) visitor_face(index, d);
    return 0;
}

int visitor_ejected(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    if (s.game_clock & 0x14) anim_advance(v);
    if (!anim_is_last_frame(v.frame)) return 0;
    v.state = visitor_crossing_ground;
    v.return_state = visitor_seeking;
    const int exit_column = park_exit_column();
    v.target_x = std::uint8_t(exit_column + (thing_column(v) == exit_column ? -1 : 1));
    v.target_y = std::uint8_t(park_exit_row() - put_out_rows_above_exit);
    v.speed = crossing_speed;
    v.timer = 0;
    v.mood = put_out_mood;
    thing_centre(index);
    return 1;
}

}  // namespace wendmoor
