#include "pirovane/world/route.h"

#include <cstdint>

#include "pirovane/world/movement.h"
#include "pirovane/testing/world_fixture.h"
#include "sampledata/pirovane/historic_world.h"

namespace pirovane {
namespace {

struct RouteTest : testing::GroupsFixture {
    // A route request from a group to a way point: its cost and direction.
    struct Step {
        int cost, dx, dy;
    };
    Step route(GroupRecord* g, int tx, int ty) {
        g->waypoint_count = 0;
        g->waypoint_current = 0;
        EXPECT_EQ(group_waypoint_add(g, tx, ty, 0), 1);
        Step s{};
        s.cost = group_route_step(g, &s.dx, &s.dy, 250);
        return s;
    }
};

struct StepCostCase {
    const char* what;
    int type;
    int mode;
    char from, into;
    bool diagonal;
    int cost;
};

TEST_F(RouteTest, StepCostsByTerrainAndUnitType) {
    const StepCostCase cases[] = {
        {"camel onto open land", 0, 2, '.', '.', false, 2},
        {"camel into forest", 0, 2, '.', 'f', false, 3},
        {"camel into desert, mode 2", 0, 2, '.', 'd', false, 4},
        {"camel into desert, mode 0", 0, 0, '.', 'd', false, 2},
        {"donkey into desert, mode 1", 1, 1, '.', 'd', false, 6},
        {"donkey onto a mountain", 1, 2, '.', 'M', false, 3},
        {"camel from road onto road", 0, 2, '=', '=', false, 1},
        {"camel from land onto a road", 0, 2, '.', '=', false, 2},
        {"camel from a city onto a road", 0, 2, 'C', '=', false, 1},
        {"camel into a city", 0, 2, '.', 'C', false, 2},
        {"camel into the sea", 0, 2, '.', '~', false, 255},
        {"camel across a small river", 0, 2, '.', 'r', false, 4},
        {"cog onto the coast", 2, 2, '~', '.', false, 255},
        {"cog along a coast", 2, 2, '~', '~', false, 1},
        {"cog into a city", 2, 2, '~', 'C', false, 3},
        {"cog out of a city onto land", 2, 2, 'C', '.', false, 255},
        {"cog up a large river from the sea", 2, 2, '~', 'R', false, 255},
        {"cog through a mouth", 2, 2, '~', 'm', false, 1},
        {"cog up a small river", 2, 2, 'm', 'r', false, 255},
        {"galley up a small river", 5, 2, 'm', 'r', false, 1},
        {"marine across land", 11, 2, '.', '.', false, 255},
        {"footmen into the sea", 14, 2, '.', '~', false, 255},
        {"footmen from a city into the sea", 14, 2, 'C', '~', false, 1},
        {"cog across a corner with no sea beside", 2, 2, 'R', 'm', true, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The step goes from (1, 1) east, or south-east for a diagonal; the
        // other cells are land, with a lake far off so that sea cells are
        // not open sea.
        std::string a = "....~", b = "....~", cc = ".....";
        b[1] = c.from;
        if (c.diagonal) cc[2] = c.into;
        else b[2] = c.into;
        letters({a, b, cc, "....."});
        GroupRecord* g = group(c.type, 1, 1);
        g->mode = std::uint8_t(c.mode);
        EXPECT_EQ(group_step_cost(g, 0, c.diagonal ? 2 : 2, c.diagonal ? 2 : 1, 2), c.cost);
        groups_free_all();
    }
}

TEST_F(RouteTest, OpenSeaAndCoastalCorners) {
    letters({"~~~~~~", "~~~~~~", "~~~~~~", "~~~.~~", "~~~~~~", "~~~~~~"});
    GroupRecord* cog = group(2, 1, 1);
    EXPECT_EQ(group_step_cost(cog, 0, 2, 1, 2), 5);  // open sea, mode 2
    cog->mode = 0;
    EXPECT_EQ(group_step_cost(cog, 0, 2, 1, 2), 1);
    EXPECT_EQ(group_step_cost(cog, 0, 2, 1, 1), 1);  // form 1 always prices mode 0
    cog->mode = 2;
    EXPECT_EQ(group_step_cost(cog, 10, 2, 2, 2), 15);  // a diagonal between sea cells with sea beside
    // Beside the island the sea is coast, not open sea.
    cog->x = 2;
    cog->y = 1;
    EXPECT_EQ(group_step_cost(cog, 0, 3, 2, 2), 1);
    cog->x = 2;
    cog->y = 2;
    EXPECT_EQ(group_step_cost(cog, 0, 3, 3, 2), 255);  // onto the island

    letters({"~..", "~~.", "..."});
    GroupRecord* ship = group(2, 1, 1);
    EXPECT_EQ(group_step_cost(ship, 0, 0, 0, 2), 1);  // (0, 1) beside the diagonal is sea
    letters({"~.~", ".~.", "..."});
    ship = group(2, 1, 1);
    EXPECT_EQ(group_step_cost(ship, 0, 0, 0, 2), 255);  // land on both sides
}

TEST_F(RouteTest, OneCellFromTheWayPoint) {
    letters({".....", ".....", "..f..", ".....", "....."});
    GroupRecord* camel = group(0, 1, 1);
    Step s = route(camel, 2, 2);
    EXPECT_EQ(s.cost, 3);  // the forest of the way point
    EXPECT_EQ(s.dx, 1);
    EXPECT_EQ(s.dy, 1);

    letters({"~~~~~", "~~~~~", "~~.~~", "~~~~~", "~~~~~"});
    GroupRecord* ship = group(2, 1, 2);
    ship->waypoint_x[0] = 2;
    ship->waypoint_y[0] = 2;
    ship->waypoint_count = 1;
    ship->waypoint_current = 0;
    int dx, dy;
    EXPECT_EQ(group_route_step(ship, &dx, &dy, 250), 255);  // ships never land
    EXPECT_EQ(ship->waypoint_count, 0);                     // and the route is gone
}

TEST_F(RouteTest, RoutesGoRoundWhatTheyCannotEnter) {
    letters({"..........", "....MMM...", "....M~M...", "....MMM...", ".........."});
    GroupRecord* donkey = group(1, 0, 2);
    Step s = route(donkey, 9, 2);
    ASSERT_NE(s.cost, 255);
    // Walk it: every step is one the donkey may take, and it arrives.
    int cost = 0;
    for (int i = 0; i < 30 && !(donkey->x == 9 && donkey->y == 2); ++i) {
        int dx, dy;
        int left = group_route_step(donkey, &dx, &dy, 250);
        ASSERT_NE(left, 255);
        int step = group_step_cost(donkey, 0, map_wrap_x(donkey->x, dx), map_wrap_y(donkey->y, dy), 2);
        ASSERT_NE(step, 255);
        cost += step;
        donkey->x = std::uint8_t(donkey->x + dx);
        donkey->y = std::uint8_t(donkey->y + dy);
    }
    EXPECT_EQ(donkey->x, 9);
    EXPECT_EQ(cost, s.cost);
}

TEST_F(RouteTest, TheSecondRequestReadsTheKeptFlood) {
    letters({"..........", "..........", "..........", "..........", ".........."});
    GroupRecord* camel = group(0, 0, 2);
    Step first = route(camel, 9, 2);
    EXPECT_EQ(first.cost, 18);
    // A change that the kept flood does not know of...
    for (int y = 0; y < 5; ++y) map_cell_set(5, y, kind_forest | 0x0F000000u, 0, 0);
    int dx, dy;
    EXPECT_EQ(group_route_step(camel, &dx, &dy, 250), 18);
    // ...until the cache is reset.
    route_cache_reset(0);
    EXPECT_EQ(group_route_step(camel, &dx, &dy, 250), 19);
    // Another group of the same owner, types, mode and way point reuses it.
    GroupRecord* other = group(0, 1, 2);
    other->waypoint_count = 1;
    other->waypoint_current = 0;
    other->waypoint_x[0] = 9;
    other->waypoint_y[0] = 2;
    for (int y = 0; y < 5; ++y) map_cell_set(5, y, kind_open_land | 0x0F000000u, 0, 0);
    EXPECT_EQ(group_route_step(other, &dx, &dy, 250), 17);
}

TEST_F(RouteTest, FogForHumanPlayersAndTheUnexploredWayPoint) {
    letters({"..........", "..........", "..........", "..........", ".........."});
    game.families[0].type = player_human;
    for (int x = 3; x <= 9; ++x)
        for (int y = 0; y < 5; ++y) *grid_cell(world.terrain, x, y) &= ~cell_explored_by(0);
    GroupRecord* camel = group(0, 0, 2);
    // An unexplored way point: the way through the unknown costs 2 a cell.
    Step s = route(camel, 9, 2);
    EXPECT_EQ(s.cost, 18);
    // An explored way point behind unexplored cells cannot be reached.
    *grid_cell(world.terrain, 9, 2) |= cell_explored_by(0);
    s = route(camel, 9, 2);
    EXPECT_EQ(s.cost, 255);
    // An Expert sees through the fog.
    game.families[0].type = 5;
    route_cache_reset(0);
    s = route(camel, 9, 2);
    EXPECT_EQ(s.cost, 18);
}

TEST_F(RouteTest, AFullQueueGivesUp) {
    // Open land strewn with mountains: cells of many costs wait at once.
    std::vector<std::string> rows;
    for (int y = 0; y < 60; ++y) {
        std::string row;
        for (int x = 0; x < 90; ++x) row += ".M"[(x * 7 + y * 3 + (x * y) % 3) % 2];
        rows.push_back(row);
    }
    letters(rows, true, true);
    game.families[0].type = player_human;
    GroupRecord* camel = group(0, 1, 1);
    Step s = route(camel, 50, 35);
    EXPECT_EQ(s.cost, 255);
    EXPECT_EQ(camel->waypoint_count, 0);
    ASSERT_FALSE(msgbox_shown.empty());
    EXPECT_EQ(msgbox_shown.back(), "Sorry, Move is to complex\nfor computer to resolve.\nTry a way point inbetween.");
    // A way point in between can be reached.
    s = route(camel, 8, 5);
    EXPECT_NE(s.cost, 255);
}

TEST_F(RouteTest, RouteCostBetweenCellsWithItsFlags) {
    letters({"~~~~~~~~~~", "~....M...~", "~.=======~", "~........~", "~~~~~~~~~~"});
    game.current_player = 2;
    EXPECT_EQ(map_route_cost(3, 3, 3, 3, 1), 0);
    int donkey = map_route_cost(1, 1, 8, 1, 1);
    EXPECT_EQ(donkey & 255, 2 + 1 * 5 + 2);  // onto the road, along it, off it
    EXPECT_FALSE(donkey & 2048);
    EXPECT_TRUE(donkey & 8192);              // cheap for its length
    EXPECT_EQ(map_route_cost(1, 1, 8, 3, 6) & ~255, 0);  // no flags for other types
    EXPECT_EQ(map_route_cost(1, 1, 0, 0, 0), 255);       // camels do not swim
    EXPECT_EQ(game.current_player, 2);
    letters({"~~~~~", "~.M.~", "~~~~~"});
    int over = map_route_cost(1, 1, 3, 1, 1);
    EXPECT_EQ(over & 255, 5);
    EXPECT_TRUE(over & 2048);                // over the mountain
    EXPECT_FALSE(over & 8192);
    letters({"~~~~~", "~.d.~", "~~~~~"});
    int sand = map_route_cost(1, 1, 3, 1, 1);
    EXPECT_EQ(sand & 255, 9 + 2);            // a donkey in the desert, mode 2
    EXPECT_TRUE(sand & 1024);
    letters({"~~~~~~", "~mrr.~", "~~~~~~"});
    int galley = map_route_cost(1, 1, 3, 1, 5);
    EXPECT_EQ(galley & 255, 2);
    EXPECT_TRUE(galley & 256);               // up a small river
}

TEST_F(RouteTest, WrappedDistances) {
    letters(std::vector<std::string>(60, std::string(90, '~')), true, false);
    EXPECT_EQ(map_wrapped_distance(0, 0, 89, 10), 1);
    EXPECT_EQ(map_wrapped_distance(10, 0, 50, 5), 5);
    EXPECT_EQ(route_wrapped_manhattan(0, 0, 89, 10), 11);
    EXPECT_EQ(route_wrapped_manhattan(10, 0, 50, 0), 40);
    letters(std::vector<std::string>(60, std::string(90, '~')), false, false);
    EXPECT_EQ(map_wrapped_distance(0, 0, 89, 10), 10);
    EXPECT_EQ(route_wrapped_manhattan(0, 0, 89, 10), 99);
}

TEST_F(RouteTest, TravelTableIsSymmetricWithAZeroDiagonal) {
    letters({"~~~~~~~~~~~~", "~C..~~~~..C~", "~...~~~~...~", "~~C~~~~~~~~~", "~~~~~~C~~~~~", "~~~~~~~~~~~~"});
    // (6, 4) is an island city: only ships reach it.
    {
        testing::OpenFile f("T.MAP", "wb");
        ASSERT_EQ(citylist_write(game.city_list, f, 3), 0);
    }
    Bytes bytes = get("T.MAP");
    int n = game.city_list->count;
    ASSERT_EQ(n, 4);
    const std::uint8_t* t = &bytes[bytes.size() - std::size_t(n * n)];
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(t[i * n + i], 0);
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(t[i * n + j], t[j * n + i]) << i << " " << j;
            if (i != j) {
                EXPECT_NE(t[i * n + j], 0) << i << " " << j;
            }
        }
    }
}

TEST_F(RouteTest, EveryCityToCityRouteOfTheHistoricWorldStaysTheSame) {
    // Routes decide where groups go and what the travel table holds, so a
    // faster search must find the very same ones: every route between two
    // cities for the travel table's unit type, cavalry and a ship, its cost
    // and every step, folded into one fingerprint taken from the search as
    // first built.
    put_historic_world();
    ASSERT_TRUE(computer_new_game());
    const int saved_player = game.current_player;
    game.current_player = 4;  // no fog: every cell is known
    std::uint64_t fingerprint = 14695981039346656037ull;
    auto fold = [&fingerprint](int value) {
        fingerprint = (fingerprint ^ std::uint32_t(value)) * 1099511628211ull;
    };
    int routes = 0, steps = 0;
    const int n = game.city_list->count;
    for (int type : {6, 9, 2}) {
        GroupRecord* g = group(type, 0, 0, owner_neutral);
        for (int from = 0; from < n; ++from) {
            for (int to = from + 1; to < n; ++to) {
                const CityRecord& a = game.city_list->cities[from];
                const CityRecord& b = game.city_list->cities[to];
                g->x = a.x;
                g->y = a.y;
                route_cache_reset(0);
                Step s = route(g, b.x, b.y);
                fold(s.cost);
                if (s.cost == 255) continue;
                ++routes;
                // Its steps to the city, each read from the kept flood.
                for (int i = 0; i < 256 && (g->x != b.x || g->y != b.y); ++i) {
                    g->x = std::uint8_t(map_wrap_x(g->x, s.dx));
                    g->y = std::uint8_t(map_wrap_y(g->y, s.dy));
                    fold(s.dx * 3 + s.dy);
                    ++steps;
                    if (g->x == b.x && g->y == b.y) break;
                    s.cost = group_route_step(g, &s.dx, &s.dy, 250);
                    fold(s.cost);
                    if (s.cost == 255) break;
                }
            }
        }
    }
    game.current_player = std::int16_t(saved_player);
    EXPECT_EQ(n, 50);
    EXPECT_EQ(routes, 3273);  // ships reach only the cities on water
    EXPECT_EQ(steps, 141032);
    EXPECT_EQ(fingerprint, 14277661533879334809ull);
}

}  // namespace
}  // namespace pirovane
