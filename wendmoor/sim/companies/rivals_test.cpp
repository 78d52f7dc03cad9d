// The companies' monthly decisions and the computer parks' month: when each
// company decides, a park without rides, the loan rule, purchases made once,
// and years of forty companies running their parks.
#include <gtest/gtest.h>

#include <cstdio>

#include "wendmoor/sim/companies/companies.h"
#include "wendmoor/sim/companies/company_ranking.h"
#include "wendmoor/sim/companies/company_record.h"
#include "wendmoor/sim/companies/company_traits.h"
#include "wendmoor/sim/companies/rivals.h"
#include "wendmoor/sim/economy/shares.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/type_tables.h"

namespace wendmoor {
namespace {

class Rivals : public ::testing::Test {
protected:
    // A new game of the shipped types: the player's company 0 and computer
    // companies in the given slots.
    void SetUp() override {
        sim_reset();
        Sim& s = sim();
        s.random_seed = sim_random_start_seed;
        type_templates_copy(s.types);
        s.companies = company_templates();
        s.interest_rate = 140;
        s.yearly_company_count = company_count;
        current_player_record().company = 0;
        current_player_record().rival_count = 40;
    }
    static void set_up(std::initializer_list<int> computers) {
        for (int i : computers) company(i).state = company_to_set_up;
        companies_setup();
    }
    static CompanyRecord& company(int n) { return sim().companies[std::size_t(n)]; }
    static ParkStats& park(int n) { return sim().parks[std::size_t(n)]; }
    // A company's month, as its period comes round.
    static void month_of(int n) {
        company(n).tick_counter = std::int16_t(company(n).period - 1);
        rivals_step();
    }
    static int types_bought(const CompanyRecord& c) {
        int n = 0;
        for (std::uint8_t y : c.ride_bought_year) n += y != 0 && y != 255;
        return n;
    }
};

TEST_F(Rivals, CompanyNFirstDecidesAPeriodLess25nTicksAfterSetUp) {
    set_up({1, 7, 20, 39});
    for (int n : {1, 7, 20, 39}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(company(n).tick_counter, 25 * n + 1) << "set-up ran the step once";
    }
    // Counting set-up's own step, company n's month comes on step 1000 - 25n.
    std::array<int, company_count> decided{};
    std::array<std::int32_t, company_count> cash{};
    for (int n = 0; n < company_count; ++n) cash[std::size_t(n)] = company(n).cash;
    for (int step = 2; step <= 1000; ++step) {
        rivals_step();
        for (int n : {1, 7, 20, 39})
            if (company(n).tick_counter == 0 && decided[std::size_t(n)] == 0) decided[std::size_t(n)] = step;
    }
    for (int n : {1, 7, 20, 39}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(decided[std::size_t(n)], 1000 - 25 * n);
        EXPECT_NE(company(n).cash, cash[std::size_t(n)]) << "the month was run: interest, purchases";
    }
}

TEST_F(Rivals, NoRidesBringNoVisitors) {
    set_up({4});
    struct Case {
        std::int32_t appeal;
        bool visitors;
    };
    for (const Case k : {Case{0, false}, Case{1, false}, Case{2, true}, Case{300, true}}) {
        SCOPED_TRACE(k.appeal);
        ParkStats& p = park(4);
        p.ride_appeal_total = k.appeal;
        p.ride_count = k.appeal ? 1 : 0;
        p.visitors_in_park = 0;
        p.visitors_this_year = 0;
        p.gate_takings = 0;
        p.entry_price = 0;
        for (int month = 0; month < 3; ++month) computer_park_month(p, company(4));
        EXPECT_EQ(p.visitors_in_park > 0, k.visitors);
        EXPECT_EQ(p.visitors_this_year > 0, k.visitors);
        EXPECT_EQ(p.last_arrivals > 0, k.visitors);
        if (!k.visitors) {
            EXPECT_EQ(p.mood_avg, 0);
            EXPECT_EQ(p.gate_takings, 0);
        }
    }
    // A closed park takes nobody in.
    park(4).park_open = 0;
    park(4).visitors_in_park = 0;
    computer_park_month(park(4), company(4));
    EXPECT_EQ(park(4).visitors_in_park, 0);
}

TEST_F(Rivals, TheLoanRuleBorrowsAtMostOnceAMonth) {
    set_up({2});
    CompanyRecord& c = company(2);
    ParkStats& p = park(2);
    // Nothing left to buy and rides already there, so no ride attempt
    // borrows; the park's shares are worth far more than any loan here.
    c.ride_bought_year.fill(255);
    c.shop_bought_year.fill(255);
    p.ride_capacity_total = 10;
    p.shares_total = 1000;
    p.share_price = 15000;
    for (int month = 0; month < 6; ++month) {
        SCOPED_TRACE(month);
        c.cash = 0;
        c.loan_pressure = 32000;
        const std::int32_t loan = c.loan;
        month_of(2);
        EXPECT_EQ(c.loan, loan + 50000) << "one loan from the pressure, however high";
        EXPECT_EQ(c.loan_pressure, 0);
    }
}

TEST_F(Rivals, FailedRideAttemptsBorrowWhileTheParkIsWorthIt) {
    set_up({2});
    CompanyRecord& c = company(2);
    ParkStats& p = park(2);
    // No ride to buy and none in the park: each attempt borrows, until the
    // park's shares no longer cover the loan and another 50000.
    c.ride_bought_year.fill(255);
    c.shop_bought_year.fill(255);
    p.ride_capacity_total = 0;
    p.shares_total = 10;
    p.share_price = 15000;  // worth 150000: the loan of 50000 may grow twice
    c.loan = 50000;
    c.loan_pressure = 0;
    month_of(2);
    EXPECT_EQ(c.loan, 150000);
}

TEST_F(Rivals, NoTypeIsBoughtTwiceInTheFirstYear) {
    set_up({3});
    CompanyRecord& c = company(3);
    ParkStats& p = park(3);
    const TypeTables& types = sim().types;
    int food_types = 0, drink_types = 0, service_types = 0;
    for (int t = 0; t < type_rows_used(types.shops); ++t) {
        food_types += (types.shops[std::size_t(t)].class_flags & 1) != 0;
        drink_types += (types.shops[std::size_t(t)].class_flags & 2) != 0;
        service_types += types.shops[std::size_t(t)].service_bit != 0;
    }
    // Rich, and with rides enough that the park always wants more shops.
    for (int month = 0; month < 11; ++month) {
        SCOPED_TRACE(month);
        sim().game_clock = std::uint32_t(month * 1000 + 500);
        c.cash = 1000000;
        p.ride_count = std::uint8_t(std::max<int>(p.ride_count, 200));
        p.accident_count = 0;
        month_of(3);
        EXPECT_LE(p.food_shop_count, food_types);
        EXPECT_LE(p.drink_shop_count, drink_types);
        EXPECT_LE(p.service_shop_count, service_types);
    }
    EXPECT_EQ(p.food_shop_count, food_types) << "every food type, once";
    EXPECT_EQ(p.drink_shop_count, drink_types);
    EXPECT_EQ(p.service_shop_count, service_types);
    for (int t = 0; t < type_rows_used(types.shops); ++t) EXPECT_EQ(c.shop_bought_year[std::size_t(t)], 1) << t;
    EXPECT_GT(types_bought(c), 0);
}

// Ten years of the game's forty companies, the player's park empty, with
// the year ends of the game. Prints the companies every year: state, cash,
// loan, rides, staff, visitors this year, share price, place and the
// player's holding in the park.
TEST_F(Rivals, TenSeededYearsOfFortyCompanies) {
    Sim& s = sim();
    for (int i = 1; i < company_count; ++i) company(i).state = company_to_set_up;
    companies_setup();
    int borrowed = 0, rides = 0, staff = 0, visitors = 0, trades = 0;
    std::array<std::int32_t, company_count> loans{};
    for (int year = 0; year < 10; ++year) {
        for (int tick = 0; tick < int(ticks_per_year); ++tick) {
            s.game_clock += 1;
            rivals_step();
            if (s.game_clock >= 2000) shares_trade_step(int(s.game_clock % 1000 % company_count));
            for (int n = 0; n < company_count; ++n) {
                const CompanyRecord& c = company(n);
                if (c.loan > loans[std::size_t(n)]) ++borrowed;
                loans[std::size_t(n)] = c.loan;
            }
        }
        // The year end in the ceremony's order: the share market, the
        // rankings, the year's counters, the renewal.
        shares_year_update();
        for (int k = 0; k < ranking_categories; ++k) ranking_category(k);
        ranking_overall();
        std::printf("Year %d\n  co st     cash     loan rides staff visitors  price place held\n", year + 1);
        for (int n = 0; n < company_count; ++n) {
            const CompanyRecord& c = company(n);
            const ParkStats& p = park(c.park < park_count ? c.park : 0);
            if (c.state == company_none) continue;
            std::printf("  %2d %2d %8d %8d %5d %5d %8d %6d %5d %4d\n", n, c.state, c.cash, c.loan, p.ride_count, p.staff_count,
                        p.visitors_this_year, p.share_price, c.rank_place, company(0).shares_held[c.park]);
            SCOPED_TRACE(n);
            EXPECT_GE(p.visitors_in_park, 0);
            EXPECT_GE(p.staff_count, 0);
            EXPECT_GE(p.mechanic_count, 0);
            EXPECT_GE(p.handyman_count, 0);
            EXPECT_GE(p.entertainer_count, 0);
            EXPECT_GE(p.scenery_count, 0);
            EXPECT_GE(p.land_count, 0);
            EXPECT_GE(p.litter_count, 0);
            EXPECT_GE(p.accident_count, 0);
            EXPECT_GE(c.loan, 0);
            EXPECT_GE(c.rank_place, 1);
            EXPECT_LE(c.rank_place, company_count);
            EXPECT_EQ(p.ride_count, types_bought(c)) << "each ride type bought is one ride";
            // Renewed at each year end; the last is spent on scenery and land.
            if (year > 0) {
                for (int t = 0; t < 5; ++t) EXPECT_GE(c.traits[std::size_t(t)], 1) << t;
            }
            if (c.state == company_computer) {
                rides += p.ride_count;
                staff += p.staff_count;
                visitors += p.visitors_this_year;
            }
            for (std::uint16_t held : c.shares_held) trades += held;
        }
        for (const CompanyRecord& c : s.companies)
            if (c.park < park_count) park_year_counters_clear(s.parks[c.park]);
        company_traits_update();
    }
    EXPECT_GT(borrowed, 0);
    EXPECT_GT(rides, 0);
    EXPECT_GT(staff, 0);
    EXPECT_GT(visitors, 0);
    EXPECT_GT(trades, 0);
}

}  // namespace
}  // namespace wendmoor
