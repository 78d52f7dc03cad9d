// The month's research: purchases by category, the effects of ride
// improvements, finishing, and the booking of the month's spending.
#include <gtest/gtest.h>

#include "wendmoor/sim/economy/research.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/view/presentation.h"

namespace wendmoor {
namespace {

// Fixture for one month's step on a freshly reset state, with fixed targets, cash and random seed
// so that the expected figures can be exact.
class Research : public ::testing::Test {
protected:
    void SetUp() override {
        sim_reset();
        presentation_reset();
        Sim& s = sim();
        const ResearchTotals totals = type_templates_copy(s.types);
        // The targets stand in the order of ResearchCategory. Three of them are the totals
        // type_templates_copy returns, so the copy has to come first.
        player().research_target = {500000, totals.rides, totals.shops, 100000, totals.scenery, 204800};
        current_company().cash = 100000;
        s.random_seed = 99;
    }
    PlayerRecord& player() { return current_player_record(); }
    ParkStats& park() { return current_park(); }
};

TEST_F(Research, ANewRideTypeWhenThePointsCoverItsCost) {
    // Spending of 64 buys one point here: 6400 gives 100 points, row 2 takes 84 and 16 stay.
    // Progress and cash move by the money, 6400, while research_spent counts the 84 points.
    park().research_rate[research_new_rides] = 64 * 100;
    research_month_step();
    // The cheapest not yet available type is row 2 (research 21, so 84 points).
    const RideType& r = sim().types.rides[2];
    EXPECT_EQ(r.flags & (type_available | type_announce), type_available | type_announce);
    EXPECT_EQ(sim().types.rides[5].flags & type_available, 0);
    EXPECT_EQ(park().research_points[research_new_rides], 100 - 84);
    EXPECT_EQ(park().research_spent, 84);
    EXPECT_EQ(sim().research_news, 1);
    EXPECT_EQ(player().research_progress[research_new_rides], 6400);
    EXPECT_EQ(current_company().cash, 100000 - 6400);
    EXPECT_EQ(player().ledger[0].category, 18);

    // Next month the points (16 + 100) do not reach row 5 (152).
    sim().research_news = 0;
    // The rate still stands, so this month brings another 100 points on top of the 16 carried
    // over.
    research_month_step();
    EXPECT_EQ(sim().types.rides[5].flags & type_available, 0);
    EXPECT_EQ(sim().research_next_cost[research_new_rides], 152);
    EXPECT_EQ(park().research_points[research_new_rides], 116);
    EXPECT_EQ(sim().research_news, 0);
}

TEST_F(Research, ImprovementsByLevel) {
    struct Case {
        std::uint8_t level;
        std::uint16_t price;
        int speed, capacity, cycle, wear_limit, new_price;
    };
    // The level before the improvement decides what changes: 10 raises speed from 4 to 5, 12
    // capacity from 1 to 2, 14 the cycle by 50, 16 the wear limit by 5, and 18 lowers the price.
    const Case cases[] = {
        {10, 4000, 5, 1, 1300, 80, 4000}, {12, 4000, 4, 2, 1300, 80, 4000}, {14, 4000, 4, 1, 1350, 80, 4000},
        {16, 4000, 4, 1, 1300, 85, 4000}, {18, 4000, 4, 1, 1300, 80, 3500}, {18, 4550, 4, 1, 1300, 80, 3900},
        {18, 560, 4, 1, 1300, 80, 500},
    };
    for (const Case& c : cases) {
        // Rebuilt for each case, since the one before left a raised level and changed figures in
        // row 0.
        SetUp();
        Sim& s = sim();
        for (RideType& r : s.types.rides) r.flags &= std::uint8_t(~type_available);
        RideType& r = s.types.rides[0];  // research cost 0: its cost is level x 2 + 0..7
        r.flags = type_available;
        r.research_level = c.level;
        r.price = c.price;
        // At 16 a point this gives 2 x level + 8 points, one more than the highest cost. At level
        // 10 that is 28 points against 20 to 27, with too little left for a second improvement.
        park().research_rate[research_ride_improvements] = std::int16_t(16 * (2 * c.level + 8));
        research_month_step();
        EXPECT_EQ(r.research_level, c.level + 2) << int(c.level);
        EXPECT_TRUE(r.flags & type_improved);
        EXPECT_EQ(r.speed, c.speed) << int(c.level);
        EXPECT_EQ(r.capacity, c.capacity) << int(c.level);
        EXPECT_EQ(r.cycle_length, c.cycle) << int(c.level);
        EXPECT_EQ(r.wear_limit, c.wear_limit) << int(c.level);
        EXPECT_EQ(r.price, c.new_price) << int(c.level);
    }
}

TEST_F(Research, AtMostEightImprovementsAMonthAndNoneAtLevelNinety) {
    Sim& s = sim();
    // 2000 points, so that the monthly limit ends the improvements and not the money.
    park().research_rate[research_ride_improvements] = 16 * 2000;
    s.types.rides[0].research_level = 90;
    research_month_step();
    int raised = 0;
    for (const RideType& r : s.types.rides) raised += r.research_level;
    EXPECT_EQ(raised, 90 + 8 * 2);
    EXPECT_EQ(s.types.rides[0].research_level, 90);
}

TEST_F(Research, FasterStaffForTheLastTypeThatQualifies) {
    Sim& s = sim();
    s.things[5].kind = M_STAFF;
    s.things[5].look = 2;
    s.things[6].kind = M_STAFF;
    s.things[6].look = 0;
    // 50 points less the fixed 8 leave 42. A staff member whose look is the improved type takes
    // the new speed as well.
    park().research_rate[research_staff_speed] = 128 * 50;
    research_month_step();
    EXPECT_EQ(s.types.staff[2].speed, 24);
    EXPECT_EQ(s.types.staff[0].speed, 16);
    EXPECT_EQ(park().research_points[research_staff_speed], 42);  // always 8, whatever the cost
    EXPECT_EQ(s.things[5].speed, 24);
    EXPECT_EQ(s.things[6].speed, 16);
}

TEST_F(Research, TheBusGrowsUntilLevelNineteen) {
    park().bus_capacity = 20;
    park().research_rate[research_bus] = 256 * 41;
    research_month_step();
    EXPECT_EQ(park().bus_research_level, 1);
    EXPECT_EQ(park().bus_level, 1);
    EXPECT_EQ(park().bus_capacity, 25);
    EXPECT_EQ(park().research_points[research_bus], 1);

    park().bus_research_level = 19;
    park().bus_level = 19;
    park().bus_capacity = 255;
    park().research_level = 19;
    // The standing rate brings 41 points again. At level 19 the 40 are still taken and counted as
    // spent, but level and capacity stay.
    park().research_points[research_bus] = 0;
    const std::int32_t spent = park().research_spent;
    research_month_step();
    EXPECT_EQ(park().bus_research_level, 19);
    EXPECT_EQ(park().bus_capacity, 255);
    EXPECT_EQ(park().research_level, 19);
    EXPECT_EQ(park().research_points[research_bus], 1);
    EXPECT_EQ(park().research_spent, spent + 40);
}

TEST_F(Research, AFinishedCategoryCostsNothingAndKeepsItsRate) {
    // Progress equal to the target from SetUp already counts as finished; the rate of 700 then
    // moves into research_finished_sum.
    player().research_progress[research_staff_speed] = 100000;
    park().research_rate[research_staff_speed] = 700;
    park().research_points[research_staff_speed] = 33;
    research_month_step();
    EXPECT_EQ(park().research_finished_sum, 700);
    EXPECT_EQ(park().research_rate[research_staff_speed], 0);
    EXPECT_EQ(park().research_points[research_staff_speed], 0);
    EXPECT_EQ(sim().research_next_cost[research_staff_speed], 0);
    EXPECT_EQ(presentation().research_menu_disabled[research_staff_speed], 1);
    EXPECT_EQ(current_company().cash, 100000);
    EXPECT_EQ(player().ledger_count, 0);
}

TEST_F(Research, AllSixFinished) {
    // With zero targets, progress of zero finishes all six at once, and the sum ends at 1 whatever
    // the rate was.
    player().research_target = {};
    park().research_rate[0] = 5;
    research_month_step();
    EXPECT_EQ(park().research_finished_sum, 1);
    EXPECT_EQ(park().research_figure, 1);
    EXPECT_EQ(presentation().research_menu_finished, 1);
}

}  // namespace
}  // namespace wendmoor
