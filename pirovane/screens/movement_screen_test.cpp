// The movement screen run on the 640 by 480 display with scripted keys and
// mouse, over small lettered worlds: clicks that walk a group at once or
// wait for Go, the step keys and the keys that do nothing, the wait that
// swallows keys after a step, the end-of-turn question, the road tool and
// the market button; and the edge-scroll schedule on a view of its own.
#include "pirovane/screens/movement_screen.h"

#include <string>
#include <vector>

#include "pirovane/gui/caret.h"
#include "pirovane/testing/gui_fixture.h"
#include "pirovane/platform/resource_block.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/route.h"
#include "pirovane/world/hub_codes.h"
#include "pirovane/screens/screen_state.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {
namespace {

// The main view shows 14 by 13 cells of 32 pixels from (184, 16); on a map
// of exactly that size it never scrolls.
constexpr int view_x = 184, view_y = 16, cell = 32;

std::string at_cell(int x, int y) {
    return "mouse " + std::to_string(view_x + cell * x + cell / 2) + " " + std::to_string(view_y + cell * y + cell / 2) + "\n";
}

// Closes the screen whatever it was doing: an Esc may first be taken to
// cancel a walk or to call back the group put aside.
const char* const leave = "wait 300\nkey esc\nwait 300\nkey esc\nwait 300\nkey esc\n";

struct MovementScreenTest : testing::ToolkitFixture {
    void SetUp() override {
        ToolkitFixture::SetUp();
        screens_answered_by_tests = false;
        open(12);
        ASSERT_EQ(platform.screen_width, 640);
        game_state_reset();
        screens.movement = MovementState{};
        for (auto& f : game.families) {
            f.type = 3;
            f.money = 1000;
            f.popularity = 40;
        }
        game.families[0].type = player_human;
        game.current_player = 0;
    }
    void TearDown() override {
        groups_free_all();
        citylist_delete(game.city_list);
        game.city_list = nullptr;
        route_buffers_free();
        map_grids_free();
        world = WorldGrid{};
        game_state_reset();
        screens.movement = MovementState{};
        caret_reset();
        tilesets_release();
        ToolkitFixture::TearDown();
    }

    // A world in letters, one string a row: '.' open land, '~' sea, 'f'
    // forest, 'h' hill, 'M' mountain, 'C' a city open to every family, 'X'
    // a city closed to them, 'P' an open city with the plague. Everything
    // is explored by player 0, who looks at it.
    static void world_of(const std::vector<std::string>& rows, bool wrap_x = false) {
        int h = int(rows.size()), w = int(rows[0].size());
        map_grids_create(w, h, wrap_x, false);
        game.city_list = citylist_new();
        citylist_create(game.city_list, 10);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                char c = rows[std::size_t(y)][std::size_t(x)];
                std::uint32_t v = c == '~' ? kind_sea : c == 'f' ? kind_forest : c == 'h' ? kind_hill : c == 'M' ? kind_mountain : kind_open_land;
                if (c == 'C' || c == 'X' || c == 'P') {
                    v |= cell_city;
                    CityRecord city{};
                    city.x = std::int16_t(x);
                    city.y = std::int16_t(y);
                    std::snprintf(city.name, sizeof city.name, "City%d", x);
                    for (auto& o : city.open_to) o = c != 'X';
                    city.plague = c == 'P' ? 1 : 20;
                    city.holder = 6;
                    for (auto& hire : city.hire) hire = 255;
                    citylist_add(game.city_list, city);
                }
                map_cell_set(x, y, v | 0x0F000000u, 0, 0);
            }
        map_retile_all(0);
        map_explored_view_set(0);
    }

    static std::vector<std::string> open_land() { return std::vector<std::string>(13, std::string(14, '.')); }

    static GroupRecord* group(int type, int x, int y, int points, int owner = 0) {
        UnitRecord* u = unit_init(unit_alloc(), type, owner);
        GroupRecord* g = group_create(group_alloc(), u, x, y);
        group_move_points_set(g, points);
        return g;
    }

    static int run(const std::string& keys) {
        script("wait 300\n" + keys + leave);
        int r = movement_screen_run();
        pc::test::run_for(3 * pc::ns_per_s);  // the script's rest
        return r;
    }
};

TEST_F(MovementScreenTest, AnAdjacentClickWalksAtTheNextTimerAFartherOneWaitsForGo) {
    world_of(open_land());
    GroupRecord* g = group(0, 5, 5, 40);
    struct Case {
        const char* what;
        std::string clicks;
        int x, y;  // where the group ends
    } cases[] = {
        {"next cell: off at the next tick", at_cell(6, 5) + "click left\nwait 400\n", 6, 5},
        {"far cell: it waits", at_cell(9, 5) + "click left\nwait 1500\n", 5, 5},
        {"far cell clicked again: Go", at_cell(9, 5) + "click left\nwait 300\nclick left\nwait 3000\n", 9, 5},
        {"far cell, then the Go button", at_cell(9, 7) + "click left\nwait 300\nmouse 40 280\nclick left\nwait 3000\n", 9, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        g->x = 5;
        g->y = 5;
        group_move_points_set(g, 40);
        g->waypoint_count = 0;
        g->turn_flags = 0;
        game.selected_group = g;
        EXPECT_EQ(run(k.clicks), hub_back);
        EXPECT_EQ(g->x, k.x);
        EXPECT_EQ(g->y, k.y);
    }
}

TEST_F(MovementScreenTest, StepKeysDigitsAndGreyKeysAndTheOnesThatDoNothing) {
    struct Case {
        const char* keys;
        int dx, dy;
    } cases[] = {
        {"key 8\n", 0, -1},       {"key kp7\n", -1, -1},    {"key kp3\n", 1, 1},
        {"key right\n", 1, 0},    {"key pgdn\n", 1, 1},     {"key home\n", -1, -1},
        {"key 5\n", 0, 0},        {"key kp5\n", 0, 0},      {"key x\n", 0, 0},
    };
    // A wrapping map wider than the view, so that Ctrl+Right has somewhere
    // to scroll.
    std::vector<std::string> rows(13, std::string(30, '.'));
    world_of(rows, true);
    GroupRecord* g = group(0, 10, 6, 40);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        g->x = 10;
        g->y = 6;
        group_move_points_set(g, 40);
        game.selected_group = g;
        run(k.keys);
        EXPECT_EQ(g->x, 10 + k.dx);
        EXPECT_EQ(g->y, 6 + k.dy);
    }
    // Ctrl+Right scrolls the map and leaves the group where it is. The
    // view is looked at while the plague question of the Buy/Sell button
    // is open; the view opened centred on the group, its column 7.
    map_cell_set(10, 6, map_cell_get(10, 6) | cell_city, 0, 0);
    CityRecord city{};
    city.x = 10;
    city.y = 6;
    std::snprintf(city.name, sizeof city.name, "Plague");
    for (auto& o : city.open_to) o = 1;
    city.plague = 1;
    citylist_add(game.city_list, city);
    g->x = 10;
    g->y = 6;
    group_move_points_set(g, 40);
    game.selected_group = g;
    int left = -1;
    msgbox_driver = [&left](const char*) {
        left = screens.movement.main_view->left;
        return 0;
    };
    EXPECT_EQ(run("down ctrl\nkey right\nkey right\nup ctrl\nwait 100\nmouse 96 344\nclick left\nwait 200\n"), hub_back);
    msgbox_driver = nullptr;
    EXPECT_EQ(left, 10 - 7 + 2);
    EXPECT_EQ(g->x, 10);
    EXPECT_EQ(g->y, 6);
}

TEST_F(MovementScreenTest, KeysTypedDuringTheWaitAfterAStepAreDropped) {
    // A's one point does not pay for the forest east of it: the step is
    // refused, the screen waits and drops what was typed meanwhile, and
    // goes on to B, which only the key typed after the wait moves.
    auto rows = open_land();
    rows[2][4] = 'f';
    world_of(rows);
    GroupRecord* a = group(0, 3, 2, 1);
    GroupRecord* b = group(0, 3, 8, 40);
    game.selected_group = a;
    run("down 6\nwait 10\nup 6\nwait 10\ndown 6\nwait 10\nup 6\nwait 500\nkey 6\nwait 300\n");
    EXPECT_EQ(a->x, 3);
    EXPECT_EQ(b->x, 4);
    EXPECT_EQ(b->y, 8);
}

TEST_F(MovementScreenTest, TheLastStepOfTheTurnAsksToEndIt) {
    auto rows = open_land();
    world_of(rows);
    GroupRecord* a = group(0, 3, 2, 0);
    GroupRecord* b = group(0, 6, 6, 0);
    int cost = group_step_cost(b, 0, 7, 6, 2);
    ASSERT_GT(cost, 0);
    // The question's window answered by its hot keys: Yes, No.
    struct Case {
        const char* key;
        int result;
        GroupRecord* selected;
        int mode;
    } cases[] = {
        {"y", hub_end_turn, nullptr, movement_movable_only},
        {"n", hub_back, a, movement_any_group},  // the next group at all
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        b->x = 6;
        group_move_points_set(b, cost);
        game.selected_group = b;
        screens.movement.mode = movement_movable_only;
        EXPECT_EQ(run("key 6\nwait 600\nkey " + std::string(k.key) + "\nwait 300\n"), k.result);
        EXPECT_EQ(b->x, 7);
        if (k.result == hub_back) {
            EXPECT_EQ(screens.movement.mode, k.mode);
            EXPECT_EQ(game.selected_group, k.selected);
        }
    }
}

TEST_F(MovementScreenTest, RoadCostsByTheKindOfCell) {
    world_of({"..fhM~C", "......."});
    map_cell_set(0, 1, map_cell_get(0, 1) | cell_road, 0, 0);
    struct Case {
        int x, y, cost;
    } cases[] = {{0, 0, 100}, {2, 0, 300}, {3, 0, 300}, {4, 0, 500}, {5, 0, -1}, {6, 0, -1}, {0, 1, -1}};
    for (const Case& k : cases) EXPECT_EQ(road_cost_of_cell(k.x, k.y), k.cost) << k.x << "," << k.y;
    // A cell the player has not explored is no place for a road.
    map_cell_set(1, 1, map_cell_get(1, 1) & ~0x0F001000u, 0, 0);
    EXPECT_EQ(road_cost_of_cell(1, 1), -1);
}

TEST_F(MovementScreenTest, TheShovelBuildsAForestRoadOnlyWhenTheTreasuryPays) {
    auto rows = open_land();
    rows[4][8] = 'f';
    world_of(rows);
    group(0, 3, 3, 40);
    struct Case {
        std::int32_t money;
        bool built;
    } cases[] = {{299, false}, {300, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.money);
        map_cell_set(8, 4, map_cell_get(8, 4) & ~cell_road, 0, 0);
        game.families[0].money = k.money;
        game.families[0].road_money = 0;
        game.families[0].popularity = 40;
        // The shovel, the forest picked twice, a right click to put it down.
        run("mouse 159 400\nclick left\nwait 100\n" + at_cell(8, 4) + "click left\nwait 600\nclick left\nwait 600\nclick right\nwait 100\n");
        EXPECT_EQ((map_cell_get(8, 4) & cell_road) != 0, k.built);
        EXPECT_EQ(game.families[0].money, k.built ? 0 : k.money);
        EXPECT_EQ(game.families[0].road_money, k.built ? 300 : 0);
        // The gain of popularity is drawn at random: one point or none.
        EXPECT_GE(game.families[0].popularity, 40);
        if (!k.built) {
            EXPECT_EQ(game.families[0].popularity, 40);
        }
        EXPECT_EQ(map_cell_get(8, 4) & cell_highlight, 0u) << "the pick is cleared";
    }
}

TEST_F(MovementScreenTest, BuySellOpensTheMarketOnlyInAnOpenCityAskingAboutThePlague) {
    world_of({"CXP.........", "............"});
    struct Case {
        const char* what;
        int x;
        int type;
        std::vector<int> answers;
        int result;
        bool asked;
    } cases[] = {
        {"open city", 0, 0, {}, hub_group_market, false},
        {"closed city", 1, 0, {}, hub_back, false},
        {"plague, trade anyway", 2, 0, {1}, hub_group_market, true},
        {"plague, not here", 2, 0, {0}, hub_back, true},
        {"open land", 4, 0, {}, hub_back, false},
        {"soldiers in an open city", 0, 14, {}, hub_back, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GroupRecord* g = group(k.type, k.x, 0, 40);
        game.selected_group = g;
        msgbox_shown.clear();
        msgbox_answers = k.answers;
        EXPECT_EQ(run("mouse 96 344\nclick left\nwait 200\n"), k.result);
        bool asked = false;
        for (const std::string& s : msgbox_shown) asked |= s.find("PLAGUE") != std::string::npos;
        EXPECT_EQ(asked, k.asked);
        group_remove(g);
    }
}

TEST_F(MovementScreenTest, TheButtonCaptionsSayWhatTheCellOffers) {
    world_of({"CX...", "....."});
    struct Case {
        int x, type;
        const char* caption;
    } cases[] = {{0, 0, "~Buy/Sell"}, {1, 0, "NO ACCESS"}, {3, 0, "--------"}, {0, 14, "--------"}};
    for (const Case& k : cases) {
        GroupRecord* g = group(k.type, k.x, 0, 40);
        EXPECT_STREQ(movement_buy_sell_caption(g), k.caption) << k.x << " type " << k.type;
        group_remove(g);
    }
    EXPECT_STREQ(movement_buy_sell_caption(nullptr), "--------");
}

TEST_F(MovementScreenTest, ThePointerAtAnEdgeScrollsOnASchedule) {
    std::vector<std::string> rows(40, std::string(60, '.'));
    world_of(rows, true);
    MapView* v = map_view_create(nullptr, nullptr, 1, 10092, 20001, 20028, 20027, 0x1000u, 32, nullptr);
    ASSERT_NE(v, nullptr);
    // After a reset the pointer must first leave the edges.
    movement_scroll_reset();
    for (int i = 0; i < 5; ++i) movement_scroll_step(v, 0, 200, 0);
    EXPECT_EQ(v->left, 0);
    movement_scroll_step(v, 320, 200, 0);
    // Then: one cell at once, nothing for 25 idle messages, one a message up
    // to the 40th, two up to the 56th, three up to the 72nd, then four.
    std::vector<int> steps;
    for (int i = 0; i < 80; ++i) {
        int before = v->left;
        movement_scroll_step(v, 0, 200, 0);
        steps.push_back((before - v->left + 60) % 60);
    }
    std::vector<int> want;
    want.push_back(1);
    for (int c = 1; c <= 25; ++c) want.push_back(0);
    for (int c = 26; c < 80; ++c) want.push_back(c <= 40 ? 1 : c <= 56 ? 2 : c <= 72 ? 3 : 4);
    EXPECT_EQ(steps, want);
    // Away from the edges it starts over; the right and lower edges count
    // six pixels in.
    movement_scroll_step(v, 320, 200, 0);
    int left = v->left, top = v->top;
    movement_scroll_step(v, 634, 474, 0);
    EXPECT_EQ(v->left, (left + 1) % 60);
    EXPECT_EQ(v->top, top + 1);
    map_view_destroy(v, 2);
}

}  // namespace
}  // namespace pirovane
