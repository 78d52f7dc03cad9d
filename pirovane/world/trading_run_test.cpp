// A headless run of the turn loop with four computer seats whose starting
// groups a test driver sends along found routes from city to city, trading
// where they arrive.
#include <algorithm>
#include <map>

#include "pirovane/world/economy.h"
#include "pirovane/world/movement.h"
#include "pirovane/world/route.h"
#include "pirovane/testing/world_fixture.h"
#include "sampledata/pirovane/historic_world.h"

namespace pirovane {
namespace {

// Plays the computer seats and keeps running totals for the test. drive is the entry point for one
// player's turn, and it calls choose_destination and trade for each of that player's groups that
// has units.
struct TradingRunTest : testing::WorldFixture {
    int arrivals = 0, bought = 0, sold = 0, steps = 0;
    std::map<std::string, std::vector<std::uint16_t>> first_prices, last_prices;

    // The route buffers are released first, while the base fixture's state still stands.
    void TearDown() override {
        route_buffers_free();
        WorldFixture::TearDown();
    }

    // Copies the prices out, so a snapshot does not change when the city record does later.
    static std::vector<std::uint16_t> prices(const CityRecord& c) { return {c.price, c.price + goods_count}; }

    // The nearest cities that the group's first unit type can reach.
    void choose_destination(GroupRecord* g) {
        std::vector<const CityRecord*> near;
        for (int i = 0; i < game.city_list->count; ++i) {
            const CityRecord& c = game.city_list->cities[i];
            if (c.x != g->x || c.y != g->y) near.push_back(&c);
        }
        std::sort(near.begin(), near.end(), [g](const CityRecord* a, const CityRecord* b) {
            return city_distance(a, g->x, g->y, 0) < city_distance(b, g->x, g->y, 0);
        });
        // With owner 1 on turn 4, 5 % 3 gives 2: two reachable cities are passed over and the
        // third nearest is taken. If too few of the eight nearest can be reached, no waypoint is
        // added.
        int skip = (g->owner + game.game_turn) % 3;  // not every group to the same place
        for (std::size_t i = 0; i < near.size() && i < 8; ++i) {
            const CityRecord* c = near[i];
            // A low byte of 255 counts as no route. The test comes before the skip count, so
            // unreachable cities do not use it up.
            if ((map_route_cost(g->x, g->y, c->x, c->y, g->units->type) & 255) == 255) continue;
            if (skip-- > 0) continue;
            group_waypoint_add(g, c->x, c->y, 0);
            return;
        }
    }

    // Sells before buying, so that emptied holds and the takings can serve the purchases. A hold
    // stores the good plus one and 0 when empty: good 4 is kept as 5.
    void trade(GroupRecord* g, CityRecord* city) {
        std::int32_t& money = game.families[g->owner].money;
        for (UnitRecord* u = g->units; u; u = u->next) {
            int holds = UnitTypeTable[u->type].holds;
            for (int h = 0; h < holds; ++h) {
                if (u->holds[h] && city_item_sell(city, u->holds[h] - 1, &money)) {
                    u->holds[h] = 0;
                    ++sold;
                }
            }
            for (int h = 0; h < holds; ++h) {
                // The cheapest load this city sells.
                int best = -1;
                // The strict comparison lets the lower-numbered good win a tie: prices 30, 12, 12
                // pick the second.
                for (int good = 0; good < 18; ++good)
                    if (city_item_price_check(city, good, money) &&
                        (best < 0 || city->price[good] < city->price[best]))
                        best = good;
                if (best < 0) break;
                int good = best;
                // A result of 0 means nothing was bought. Otherwise it is one more than the price,
                // so 41 is recorded as 40.
                int paid = city_item_buy(city, &good, &money);
                if (!paid) break;
                u->holds[h] = std::uint8_t(good + 1);
                u->hold_prices[h] = std::uint16_t(paid - 1);
                ++bought;
            }
        }
    }

    void drive() {
        for (GroupRecord* g = game.group_list; g; g = g->next) {
            if (g->owner != game.current_player || !g->units) continue;
            if (g->waypoint_count == 0) choose_destination(g);
            // The limit of 40 ends the turn of a group that keeps stepping without using up its
            // waypoints. Waypoints left over are followed on the next turn.
            for (int i = 0; i < 40 && g->waypoint_count > 0; ++i) {
                int dx, dy;
                if (group_route_step(g, &dx, &dy, 250) == 255) break;
                int left = group_step(g, dx, dy, nullptr);
                if (left < 0) break;
                ++steps;
                if (g->move_state & move_out_of_points) break;
                if (left == 0 && g->waypoint_count > 0) break;
            }
            CityRecord* city = city_at(g->x, g->y);
            // Venice is left out, so a group standing at its starting city does not count as an
            // arrival.
            if (city && (g->x != game.venice_x || g->y != game.venice_y) && g->waypoint_count == 0) ++arrivals;
            if (city && city->open_to[g->owner]) trade(g, city);
        }
        // Seat 3 plays last in a round, so the prices are taken after the other seats have traded.
        if (game.current_player == 3) {
            for (int i = 0; i < game.city_list->count; ++i) {
                const CityRecord& c = game.city_list->cities[i];
                if (turn_number() == 1) first_prices[c.name] = prices(c);
                last_prices[c.name] = prices(c);
            }
        }
    }
};

TEST_F(TradingRunTest, GroupsArriveTradeAndPricesMove) {
    put_historic_world();
    ASSERT_TRUE(computer_new_game());
    game.settings.game_length = 10;
    ai_turn_driver = [this] { drive(); };
    turn_loop(TurnEntry::begin);
    EXPECT_GT(steps, 100);
    EXPECT_GT(arrivals, 4);
    EXPECT_GT(bought, 4);
    EXPECT_GT(sold, 2);
    int moved = 0;
    // A city counts once, however many of its prices changed.
    for (const auto& [name, first] : first_prices) moved += first != last_prices[name];
    EXPECT_GT(moved, 20);
}

}  // namespace
}  // namespace pirovane
