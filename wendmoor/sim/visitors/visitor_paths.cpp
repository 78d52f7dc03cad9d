// Visitors off the bus, at the gate, over open ground and on the paths.
#include <array>

#include "pc/int_math.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/map/map_access.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/things/walker.h"
#include "wendmoor/sim/visitors/person_look.h"
#include "wendmoor/sim/visitors/visitor_common.h"
#include "wendmoor/sim/visitors/visitor_mood.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

namespace {

constexpr int gate_pause = 10;
constexpr std::int16_t gate_refusal = -250;
constexpr std::uint8_t signpost_state = 8;
constexpr std::uint8_t feature_working = 2;
constexpr std::uint8_t wall_flags = thing_flag_right_hand | thing_flag_left_hand;
enum SignpostSlot { slot_ride = 0, slot_shop = 1, slot_exit = 2 };
enum LookEntry { look_sick = 4, look_sick_mild = 6 };

// The way on along a path by its connections and the direction the
// visitor arrived in; -1 where the way is drawn at random.
constexpr std::array<std::array<std::int8_t, 4>, 16> path_preference = {{
    {-1, -1, -1, -1},  // 0
    {0, 0, 0, 0},      // 1
    {1, 1, 1, 1},      // 2
    {-1, -1, 1, 0},    // 3
    {2, 2, 2, 2},      // 4
    {0, -1, 2, -1},    // 5
    {1, -1, -1, 2},    // 6
    {-1, -1, -1, -1},  // 7
    {3, 3, 3, 3},      // 8
    {-1, 0, 3, -1},    // 9
    {-1, 1, -1, 3},    // 10
    {-1, -1, -1, -1},  // 11
    {3, 2, -1, -1},    // 12
    {-1, -1, -1, -1},  // 13
    {-1, -1, -1, -1},  // 14
    {-1, -1, -1, -1},  // 15
}};

constexpr int bit(int d) { return 1 << (d & 3); }

void turn_back_at_gate(int index) {
    Thing& v = sim().things[index];
    mood_add(v, gate_refusal);
    v.state = visitor_going_home;
    v.target_x = std::uint8_t(park_exit_column());
    v.target_y = std::uint8_t(park_exit_row());
}

// Ticks from the cell centre to its edge in a direction.
int ticks_to_edge(int index, int direction) {
    const Thing& v = sim().things[index];
    const int fx = v.x & 0xFF, fy = v.y & 0xFF;
    const int along[4] = {fy, fx, 255 - fy, 255 - fx};
    return speed_ticks(index, along[direction & 3]);
}

// The way along the path when no neighbour decided.
int path_way(int index, int cell, int open) {
    Thing& v = sim().things[index];
    const int arrival = dir_of(v);
    const int back = (arrival + 2) & 3;
    const int preferred = path_preference[open & 15][arrival];
    if (preferred >= 0) return preferred;

    int list[4], j = 0;
    for (int d = 0; d < 4; ++d)
        if ((open & bit(d)) && d != back) list[j++] = d;
    if (j == 0) return back;
    int pick = sim_random_next() & j;
    if (pick >= j) pick = j / 2;
    int way = list[pick];
    if (way != arrival) {
        // On wide paths the visitor does not zigzag: where the side way
        // joins back beside it, it often keeps on straight, or takes the
        // other side.
        const bool straight_open = (open & bit(arrival)) != 0;
        const std::uint8_t side = path_mask_of(cell_neighbour(cell, way));
        if (straight_open && (side & bit(back))) {
            if (sim_random_next() & 4) way = arrival;
        } else if (!straight_open && (side & bit(back)) && !(side & bit(way))) {
            if (sim_random_next() & 4) way = (way + 2) & 3;
        }
    }
    return way;
}

// A signpost on the cell may send the visitor its way.
int signpost_way(int index, int cell, int open, int way) {
    Sim& s = sim();
    if (!(cell_read(cell).flags & cell_signpost)) return way;
    const int sign = thing_of_kind_state_in(cell, M_SPECIAL, signpost_state);
    if (!sign) return way;
    const Thing& sp = s.things[sign];
    Thing& v = s.things[index];
    auto usable = [&](int slot) { return sp.slot_thing[slot] != 0 && (open & bit(sp.arrow[slot])); };
    if (visitor_is_going_home(v)) return usable(slot_exit) ? sp.arrow[slot_exit] & 3 : way;
    if (usable(slot_shop) && shop_would_buy(index, sp.slot_thing[slot_shop]) && sim_random_next() % 16 > 8)
        return sp.arrow[slot_shop] & 3;
    if (usable(slot_ride)) {
        const Thing* ride = thing_at(sp.slot_thing[slot_ride]);
        const RideType* type = ride && ride->kind == M_RIDE ? ride_type_of_link(s.types, ride->link) : nullptr;
        if (type && !(v.rides_tried & (1u << (type->visit_bit & 31))) &&
            4 * type->speed + type->appeal + 4 * type->capacity + sim_random_next() % 256 > 200)
            return sp.arrow[slot_ride] & 3;
    }
    return way;
}

enum class Decision { none, taken };

// A neighbour that may take the visitor somewhere other than along the
// path: the way out, the gate, a shop, a ride entrance, a queue, a
// feature. `blocked` collects ways that may not be taken.
Decision neighbour_decides(int index, int cell, int c, int& blocked) {
    Sim& s = sim();
    Thing& v = s.things[index];
    const int arrival = dir_of(v);
    const int n = cell_neighbour(cell, c);
    const MapCell nc = cell_read(n);
    const std::uint16_t nf = tile_family(nc.tile);

    if (nc.tile == road_kerb_tile) {
        if (!visitor_is_going_home(v)) return Decision::none;
        v.state = visitor_to_stop;
        visitor_face(index, c);
        return Decision::taken;
    }
    if (c == ((arrival + 2) & 3)) return Decision::none;

    if (nf & tile_single) {  // the gate
        if (v.owner == -1 && park_is_open()) {
            v.timer = std::int16_t(ticks_to_edge(index, c));
            v.return_state = v.state;
            v.saved_direction = std::uint8_t(arrival);
            visitor_face(index, c);
            v.queue_time = 0;  // the gate's step
            v.state = visitor_at_gate_state;
            return Decision::taken;
        }
        if (!park_is_open()) blocked = bit(arrival);
        return Decision::none;
    }
    if (nf & tile_shop_ground) {
        if (v.litter != 0) {
            if (v.flags & thing_flag_entering) {
                v.flags &= std::uint8_t(~thing_flag_entering);
            } else {
                v.thought = (v.litter & 1) ? thought_litter_cup : thought_litter_in_hand;
                v.thought_timer = litter_thought_ticks;
            }
            return Decision::none;
        }
        int shop = thing_of_kind_in(n, M_SHOP);
        if (!shop || !park_is_open()) return Decision::none;
        if (const Thing* main = thing_at(s.things[shop].shop_cell); main && main->kind == M_SHOP)
            shop = s.things[shop].shop_cell;
        const int there = visitors_in_cell(n);
        if (there > 3) return Decision::none;
        const int steps = cell_ticks(index) - there;
        if (!shop_would_buy(index, shop) || steps <= 0) return Decision::none;
        v.shop_cell = std::int16_t(thing_cell(s.things[shop]));
        v.link = std::uint16_t(shop);
        v.target_x = std::uint8_t(thing_column(v));
        v.target_y = std::uint8_t(thing_row(v));
        v.state = visitor_shop_walking;
        v.saved_direction = std::uint8_t(arrival);
        v.timer = std::int16_t(steps);
        visitor_face(index, c);
        return Decision::taken;
    }
    if (nf & tile_entrance_ground) {
        const int e = thing_of_kind_in(n, M_RIDE_ENTRANCE);
        if (!e || (s.things[e].direction & 3) != ((c + 2) & 3)) return Decision::none;
        const int ride_index = s.things[e].link;
        const Thing* ride = thing_at(ride_index);
        if (!ride || ride->kind != M_RIDE || ride->open == 0 || ride->phase != 0 || !park_is_open())
            return Decision::none;
        const RideType* type = ride_type_of_link(s.types, ride->link);
        if (type && (v.rides_tried & (1u << (type->visit_bit & 31)))) return Decision::none;
        v.link = std::uint16_t(ride_index);
        v.state = visitor_ride_direct;
        visitor_face(index, c);
        return Decision::taken;
    }
    if (nf & tile_queue_end) {
        if (!ride_queue_joinable(index, n)) return Decision::none;
        v.gesture = std::uint8_t(1 + sim_random_next() % 3);
        v.state = visitor_queue_walk;
        v.flags |= thing_flag_entering;
        visitor_face(index, c);
        thing_centre(index);
        return Decision::taken;
    }
    if (nf & tile_feature_ground) {
        const int f = thing_of_kind_state_in(n, M_FEATURE, feature_working);
        if (!f) return Decision::none;
        const Thing& feature = s.things[f];
        if (feature.link >= scenery_type_rows) return Decision::none;
        const SceneryType& type = s.types.scenery[feature.link];
        const int uses = feature.landing_counter, k = type.dirt_limit, u = type.use_time;
        if (visitors_in_cell(n) < type.cell_limit && (v.food > 4 || v.drink >= 5) && uses < k) {
            v.target_x = std::uint8_t(thing_column(v));
            v.target_y = std::uint8_t(thing_row(v));
            v.return_state = v.state;
            v.saved_direction = std::uint8_t(arrival);
            visitor_face(index, c);
            v.queue_time = 0;
            v.state = visitor_feature_walking;
            return Decision::taken;
        }
        // Too dirty or too full: the sight of it turns the stomach, the
        // more so for a visitor with litter in hand.
        const bool litter = v.litter != 0;
        const int sick_above = litter ? 3 * k / 4 : 7 * k / 8;
        const int passes_up_to = litter ? k / 2 : 3 * k / 4;
        if (uses > sick_above) {
            v.state = visitor_sick_state;
            visitor_look_anim(v, look_sick);
            visitor_mood_update(index);
            return Decision::taken;
        }
        if (uses <= passes_up_to) return Decision::none;
        v.state = visitor_sick_state;
        visitor_look_anim(v, look_sick_mild);
        mood_add(v, -(litter ? uses / 2 + u : uses / 4 + u / 2));
        return Decision::taken;
    }
    if ((nc.flags & cell_one_way) && (nc.flags >> 6) == ((c + 2) & 3)) blocked |= bit(c);
    return Decision::none;
}

}  // namespace

int visitor_alight(int index) {
    Thing& v = sim().things[index];
    if (sim().game_clock % 4 == 0) anim_advance(v);
    thing_step(index);
    v.timer = std::int16_t(v.timer - 1);
    if (v.timer != 0) return 0;
    const int cell = thing_cell(v);
    for (int d = 0; d < 4; ++d) {
        if (!(tile_family(cell_tile(cell_neighbour(cell, d))) & tile_path)) continue;
        v.state = visitor_walking;
        v.timer = std::int16_t(cell_ticks(index));
        visitor_set_step(index, direction_dx[d] * v.speed, direction_dy[d] * v.speed);
        return 1;
    }
    return 0;
}

int visitor_at_gate(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    anim_advance(v);
    if (v.queue_time != 1) thing_step(index);
    v.timer = std::int16_t(v.timer - 1);
    if (v.timer > 0) return 0;
    ParkStats& park = current_park();
    const std::uint32_t step = v.queue_time++;
    if (step == 0) {
        const int appeal = park_appeal_value();
        const int arrivals = park.last_arrivals;
        if (arrivals <= appeal) {
            v.timer = gate_pause;
        } else if (arrivals > 0) {
            if (sim_random_next() % arrivals < appeal) {
                v.timer = gate_pause;
                v.treat_time = std::int32_t(s.game_clock);
            } else {
                turn_back_at_gate(index);
            }
        }
    } else if (step == 1) {
        // A visitor short of the price is turned back as one the park did
        // not appeal to, rather than let in with its money wrapped round.
        if (v.money < park.entry_price) {
            turn_back_at_gate(index);
        } else {
            const int along = (dir_of(v) == 1 || dir_of(v) == 3) ? (v.x & 0xFF) : (v.y & 0xFF);
            v.timer = std::int16_t(speed_ticks(index, along > 128 ? along - 128 : 128 - along));
            v.direction = std::uint8_t((dir_of(v) + 2) & 3);
            park.visitors_in_park = pc::add16(park.visitors_in_park, 1);
            park.visitors_this_year = std::uint16_t(park.visitors_this_year + 1);
            v.owner = std::int8_t(current_park_index());
            v.money = std::uint16_t(v.money - park.entry_price);
            CompanyRecord& c = current_company();
            PlayerRecord& pr = current_player_record();
            c.cash = pc::add32(c.cash, park.entry_price);
            pr.entry_takings.current = pc::add32(pr.entry_takings.current, park.entry_price);
            park.gate_takings = pc::add32(park.gate_takings, park.entry_price);
            visitor_mood_update(index);
        }
    } else {
        thing_centre(index);
        v.timer = 0;
        v.direction = v.saved_direction;
        v.state = v.return_state;
        v.airborne = 0;
        visitor_mood_update(index);
    }
    thing_anim_reset(index);
    return 1;
}

int visitor_seek_path(int index) {
    Thing& v = sim().things[index];
    anim_advance(v);
    if (!walk_timer_tick(index)) return 0;
    visitor_mood_update(index);
    v.timer = std::int16_t(cell_ticks(index));
    const int d = walker_next_dir(index, visitor_walk_limit, visitor_obstacle_mask);
    if (d < 0 || d == walker_on_target) {
        visitor_pick_target(index);
        v.timer = 1;
        return 1;
    }
    const std::uint8_t joins = path_mask_of(thing_cell(v));
    if (joins != 0) {
        v.timer = 0;
        v.state = visitor_walking;
        v.flags &= std::uint8_t(~wall_flags);
        visitor_face(index, (joins & bit(d)) ? d : direction_of_mask(joins));
    } else {
        visitor_face(index, d);
    }
    return 1;
}

int visitor_walk_path(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    if (v.timer > 0) {
        thing_step(index);
        v.timer = std::int16_t(v.timer - 1);
        if (s.game_clock % 4 == 0) anim_advance(v);
        if (visitor_thought_pick(index, 0) || v.timer > 0) return 0;
    }

    visitor_mood_update(index);
    v.timer = std::int16_t(cell_ticks(index));
    if (!visitor_is_staying(v)) {
        v.state = visitor_going_home;
        v.target_x = std::uint8_t(park_exit_column());
        v.target_y = std::uint8_t(park_exit_row());
        return 1;
    }
    const int cell = thing_cell(v);
    const MapCell here = cell_read(cell);
    if (!(tile_family(here.tile) & tile_path)) {
        visitor_seek_new_target(index);
        return 1;
    }
    if (here.flags & cell_one_way) {
        visitor_face(index, here.flags >> 6);
        return 1;
    }
    int blocked = 0;
    for (int c = 0; c < 4; ++c)
        if (neighbour_decides(index, cell, c, blocked) == Decision::taken) return 1;

    const std::uint8_t joins = path_mask_of(cell);
    if (joins == 0) {
        visitor_seek_new_target(index);
        return 1;
    }
    const int open = (joins & ~blocked) != 0 ? (joins & ~blocked) : joins;
    const int way = signpost_way(index, cell, open, path_way(index, cell, open));
    if (way != dir_of(v)) visitor_face(index, way);
    return 1;
}

}  // namespace wendmoor
