// A small park for visitor tests: a fresh simulation with the shipped type
// tables, the park open with one ride's figures, the tuning figures of a
// new park, animation tables where every animation is a chain of four
// frames (handlers act on an animation's last frame, so frame counts set
// timings), and helpers that lay ground from a picture and put visitors
// and other things on it.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wendmoor/pending.h"
#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/map/map_access.h"
#include "wendmoor/sim/map/tile_joins.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/visitors/visitors.h"
#include "wendmoor/testing/test_support.h"
#include "wendmoor/view/anim.h"

namespace wendmoor::test {

constexpr int ox = 10, oy = 10;  // where pictures are laid
inline int at(int x, int y) { return (oy + y) * map_width + ox + x; }

// Animation tables in which animations 0 to 1023 each have a chain of
// `length` frames, the last flagged and leading back to the first.
inline void uniform_anim_chains(int length) {
    constexpr int animations = 1024;
    anim_tables_reset();
    AnimTables& t = anim_tables();
    t.frames.assign(std::size_t(1 + animations * length), AnimFrame{});
    t.starts.assign(animations, 0);
    for (int a = 0; a < animations; ++a) {
        const int first = 1 + a * length;
        t.starts[std::size_t(a)] = std::uint16_t(first);
        for (int k = 0; k < length; ++k) {
            AnimFrame& f = t.frames[std::size_t(first + k)];
            const bool last = k == length - 1;
            f.next = std::uint16_t(last ? first : first + k + 1);
            f.flags = last ? frame_last : 0;
        }
    }
}

class VisitorPark : public ::testing::Test {
protected:
    void SetUp() override {
        sim_reset();
        program_reset();
        stand_in_calls_reset();
        uniform_anim_chains(4);
        Sim& s = sim();
        s.types = type_templates_shipped();
        s.random_seed = sim_random_start_seed;
        s.game_clock = 5000;
        ParkStats& park = current_park();
        park.park_open = 1;
        park.ride_count = 1;
        park.ride_appeal_total = 35;
        park.mood_high_limit = 200;
        park.mood_low_limit = -100;
        park.appeal_factor = 160;
        park.price_tolerance = 25;
        park.ride_mood_factor = 52;
        park.need_penalty = 16;
        park.litter_penalty = 128;
        park.crowd_factor = 10;
        park.entry_price = 50;
        park.bus_capacity = 20;
        current_player_record().exit_cell = std::uint16_t(at(20, 20));
    }

    // Lays the picture's ground: '#' paths, 'q' queue pieces (joined as
    // laid, row by row), 'x' a blocking single tile, 'k' the road kerb
    // beside the stop, 'S' the bus stop, 'g' gate ground, '$' shop ground,
    // 'e' ride-entrance ground, any other character leaves grass.
    static void lay(const std::vector<std::string>& rows) {
        auto each = [&](char c, auto op) {
            for (int y = 0; y < int(rows.size()); ++y)
                for (int x = 0; x < int(rows[y].size()); ++x)
                    if (rows[y][x] == c) op(at(x, y));
        };
        each('#', [](int c) { cell_path_lay(0, c, 1); });
        each('q', [](int c) { cell_queue_lay(queue_base_tile, c, 1); });
        each('x', [](int c) { sim().map[c].tile = 5; });
        each('g', [](int c) { sim().map[c].tile = 5; });
        each('k', [](int c) { sim().map[c].tile = road_kerb_tile; });
        each('S', [](int c) { sim().map[c].tile = 136; });
        each('$', [](int c) { sim().map[c].tile = 158; });
        each('e', [](int c) { sim().map[c].tile = entrance_ground_tile; });
    }

    static int thing(std::uint8_t kind, int cell, std::uint8_t state = 0, int fx = 128, int fy = 128) {
        const int t = thing_first_free();
        Thing& th = sim().things[t];
        th = Thing{};
        th.kind = kind;
        th.state = state;
        th.x = std::int16_t((cell % map_width) << 8 | fx);
        th.y = std::int16_t((cell / map_width) << 8 | fy);
        thing_link_head(t, th.x, th.y);
        return t;
    }

    // A visitor of the park at a cell centre, walking, speed 16.
    static int visitor(int cell, std::uint8_t state = visitor_walking, int direction = 0, int fx = 128, int fy = 128) {
        const int v = thing(M_PERSON, cell, state, fx, fy);
        Thing& t = sim().things[v];
        t.direction = std::uint8_t(direction);
        t.speed = 16;
        t.owner = std::int8_t(current_park_index());
        t.mood = 50;
        t.money = 2000;
        t.arrival_time = t.treat_time = std::int32_t(sim().game_clock);
        t.think_cooldown = 200;  // no thinking pause unless a test asks
        return v;
    }

    static Thing& th(int index) { return sim().things[index]; }
    static int cell_of_thing(int index) { return cell_of(th(index).x, th(index).y); }

    // Runs a handler tick by tick, the clock advancing, until it changes
    // the thing's state or `limit` ticks pass; the ticks it took.
    template <class Handler>
    static int run_until_state_changes(Handler handler, int index, int limit = 400) {
        const std::uint8_t start = th(index).state;
        for (int n = 1; n <= limit; ++n) {
            ++sim().game_clock;
            handler(index);
            if (th(index).kind != M_PERSON || th(index).state != start) return n;
        }
        return -1;
    }
};

}  // namespace wendmoor::test
