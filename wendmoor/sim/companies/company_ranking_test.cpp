// The yearly ranking: each category's places, the totals they add up to and
// the overall order that replaces them.
#include <gtest/gtest.h>

#include "wendmoor/sim/companies/company_ranking.h"
#include "wendmoor/sim/companies/company_traits.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {
namespace {

class Ranking : public ::testing::Test {
protected:
    // Companies 0, 2 and 5 active, each with the park of its number.
    void SetUp() override {
        sim_reset();
        for (int i = 0; i < company_count; ++i) company(i).park = std::uint16_t(i);
        for (int i : {0, 2, 5}) company(i).state = company_computer;
        company(0).state = company_local_human;
    }
    static CompanyRecord& company(int n) { return sim().companies[std::size_t(n)]; }
    static ParkStats& park(int n) { return sim().parks[std::size_t(n)]; }
};

TEST_F(Ranking, EachCategoryScoresWhatItNames) {
    struct Case {
        const char* what;
        int category;
        void (*set)(CompanyRecord&, ParkStats&);
        std::int64_t score;
    };
    const Case cases[] = {
        {"cash less loan and the holdings at their prices", 0,
         [](CompanyRecord& c, ParkStats&) {
             c.cash = 70000;
             c.loan = 50000;
             c.shares_held[2] = 3;
             sim().parks[2].share_price = 15000;
         },
         20000 + 45000},
        {"the moods of those who left", 1, [](CompanyRecord&, ParkStats& p) { p.leaving_mood_total = -900; }, -900},
        {"rides: intensity x count, appeal, entertainers", 2,
         [](CompanyRecord&, ParkStats& p) {
             p.speed_avg = 3;
             p.ride_count = 4;
             p.ride_appeal_total = 100;
             p.entertainer_count = 2;
         },
         12 + 100 + 8},
        {"size and crowd", 3,
         [](CompanyRecord&, ParkStats& p) {
             p.ride_count = 2;
             p.shop_count = 3;
             p.visitors_this_year = 40000;
             p.visitors_in_park = 7;
             p.bus_capacity = 20;
         },
         32 + 24 + 80000 + 7 + 20},
        {"shops, staff and features", 4,
         [](CompanyRecord&, ParkStats& p) {
             p.shop_count = 2;
             p.staff_count = 5;
             p.feature_count = 1;
         },
         16 + 5 + 8},
        {"grounds, less litter and wear; features used often score less", 5,
         [](CompanyRecord&, ParkStats& p) {
             p.mechanic_count = 1;
             p.land_count = 2;
             p.scenery_count = 10;
             p.ride_bonus_total = 640;
             p.litter_count = 3;
             p.wear_avg = 4;
             p.feature_count = 2;
             p.feature_uses = 60;
         },
         8 + 128 + 10 + 10 - 6 - 4 + 4 * (20 - 30)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        k.set(company(2), park(2));
        EXPECT_EQ(ranking_score(2, k.category), k.score);
    }
    EXPECT_EQ(ranking_score(2, 6), 0);
    EXPECT_EQ(ranking_score(40, 0), 0);
}

TEST_F(Ranking, PlacesAddUpAndTheOverallOrderReplacesTheTotals) {
    company(0).rank_place = 99;  // last year's place, cleared by the first list
    // Company 5 leads in cash, company 2 in rides; 0 trails both.
    company(0).cash = 10;
    company(2).cash = 20;
    company(5).cash = 30;
    park(2).ride_appeal_total = 50;
    park(5).ride_appeal_total = 40;
    ranking_category(0);
    EXPECT_EQ(company(5).trait_bases[0], 0);
    EXPECT_EQ(company(2).trait_bases[0], 1);
    EXPECT_EQ(company(0).trait_bases[0], 2);
    EXPECT_EQ(company(0).rank_place, 2);
    for (int k = 1; k < ranking_categories; ++k) ranking_category(k);
    // Equal scores keep company order: in categories 1, 3, 4 and 5 the
    // places are 0 (company 0), 1 (2), 2 (5); in category 2: 2 leads, 5, 0.
    EXPECT_EQ(company(0).rank_place, 2 + 0 + 2 + 0 + 0 + 0);
    EXPECT_EQ(company(2).rank_place, 1 + 1 + 0 + 1 + 1 + 1);
    EXPECT_EQ(company(5).rank_place, 0 + 2 + 1 + 2 + 2 + 2);
    EXPECT_EQ(company(1).rank_place, 0) << "inactive companies are not ranked";
    ranking_overall();
    EXPECT_EQ(company(0).rank_place, 1);
    EXPECT_EQ(company(2).rank_place, 2);
    EXPECT_EQ(company(5).rank_place, 3);

    // The renewal reads the places as they are left, from 1: the first
    // takes the bonus of index 1.
    sim().yearly_company_count = 3;
    company_traits_update();
    EXPECT_EQ(park(0).rank_bonus, 8);
    EXPECT_EQ(park(2).rank_bonus, 6);
    EXPECT_EQ(park(5).rank_bonus, 5);
}

}  // namespace
}  // namespace wendmoor
