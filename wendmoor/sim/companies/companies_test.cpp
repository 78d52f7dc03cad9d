// Setting up the companies: the player's, computer companies with their
// profiles, and new computer companies at the year end.
#include <gtest/gtest.h>

#include <set>

#include "wendmoor/sim/companies/companies.h"
#include "wendmoor/sim/companies/company_record.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {
namespace {

// Each test starts from a reset state holding the company templates: company 0 waits in state 7
// and slots 1 to 39 are empty, so companies_setup finds only company 0 and the slots a test marks
// itself.
class Companies : public ::testing::Test {
protected:
    void SetUp() override {
        sim_reset();
        sim().random_seed = sim_random_start_seed;
        sim().companies = company_templates();
        // Ride types 2, 5 and 9 get follow_tool 18, 4 and 16, and the second test expects those
        // types to be marked 255 in ride_bought_year. Type 11 gets 3 and is expected to stay at 0,
        // which shows that the mark depends on the value.
        sim().types.rides[2].follow_tool = 18;
        sim().types.rides[5].follow_tool = 4;
        sim().types.rides[9].follow_tool = 16;
        sim().types.rides[11].follow_tool = 3;
        current_player_record().company = 0;
        current_player_record().rival_count = 40;
    }
    static CompanyRecord& company(int n) { return sim().companies[std::size_t(n)]; }
    static ParkStats& park(int n) { return sim().parks[std::size_t(n)]; }
};

TEST_F(Companies, ANewGameSetsUpThePlayersCompanyAlone) {
    // The template leaves cash at 0, so an odd 5 proves that set-up overwrites whatever stood
    // there with the 100000 of opening cash.
    company(0).cash = 5;
    companies_setup();
    EXPECT_EQ(company(0).state, company_local_human);
    EXPECT_EQ(company(0).cash, 100000);
    EXPECT_EQ(park(0).park_open, 0);
    EXPECT_EQ(park(0).mood_high_limit, 300);
    EXPECT_EQ(park(0).crowd_factor, 10);
    EXPECT_EQ(park(0).shares_total, 10);
    EXPECT_EQ(park(0).share_price, 10000);
    EXPECT_EQ(company(0).rank_place, 40);
    for (int i = 1; i < company_count; ++i) EXPECT_EQ(company(i).state, company_none) << i;
}

TEST_F(Companies, ComputerCompaniesTakeAProfileAndAParkOpenFromTheStart) {
    // The slots are not adjacent, and company 0 is still waiting too, so the one call below sets
    // up four companies.
    for (int i : {3, 7, 12}) company(i).state = company_to_set_up;
    companies_setup();
    std::set<int> profiles;
    for (int i : {3, 7, 12}) {
        SCOPED_TRACE(i);
        const CompanyRecord& c = company(i);
        EXPECT_EQ(c.state, company_computer);
        // The counters start 25 ticks apart and the single step adds one: company 3 stands at 76,
        // company 7 at 176 and company 12 at 301.
        EXPECT_EQ(c.tick_counter, 25 * i + 1) << "the companies decide on different ticks; set-up runs their step once";
        ASSERT_LT(c.profile, computer_profile_count);
        EXPECT_EQ(sim().profile_holders[c.profile], i);
        profiles.insert(c.profile);
        EXPECT_EQ(park(i).park_open, 1);
        EXPECT_EQ(park(i).bus_capacity_avg, 20);
        EXPECT_EQ(park(i).bus_capacity, 20);
        EXPECT_EQ(park(i).shares_free, 10);
        EXPECT_EQ(park(i).plan_ride_type, 255);
        EXPECT_EQ(c.cash, c.opening_cash);
        for (int t : {2, 5, 9}) EXPECT_EQ(c.ride_bought_year[std::size_t(t)], 255) << "type " << t << " is never bought";
        EXPECT_EQ(c.ride_bought_year[11], 0);
    }
    EXPECT_EQ(profiles.size(), 3u) << "a profile has one holder";

    // With every profile taken a company gets none.
    sim().profile_holders.fill(1);
    company(20).state = company_to_set_up;
    companies_setup();
    EXPECT_EQ(company(20).state, company_computer);
    EXPECT_EQ(company(20).profile, 255);
}

TEST_F(Companies, EachYearEndSetsUpAtMostFourUntilThePlayersCountIsReached) {
    companies_setup();
    current_player_record().rival_count = 6;
    auto computers = [] {
        int n = 0;
        for (const CompanyRecord& c : sim().companies) n += c.state == company_computer;
        return n;
    };
    // With six rivals asked for, the first year end stops at its limit of four, the second adds
    // the two still lacking, and the third finds the count reached and adds none.
    companies_year_setup();
    EXPECT_EQ(computers(), 4);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(company(i).state, company_computer) << "the first empty slots";
    companies_year_setup();
    EXPECT_EQ(computers(), 6);
    companies_year_setup();
    EXPECT_EQ(computers(), 6);
    EXPECT_EQ(company(0).state, company_local_human);
}

}  // namespace
}  // namespace wendmoor
