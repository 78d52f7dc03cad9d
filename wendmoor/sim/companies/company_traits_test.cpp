// The companies' yearly renewal of ranking bonuses and traits.
#include <gtest/gtest.h>

#include "wendmoor/sim/companies/company_traits.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {
namespace {

// All forty companies are active, each with its own park and its number as its place, so a test
// changes just the figures it is about.
class Traits : public ::testing::Test {
protected:
    void SetUp() override {
        sim_reset();
        for (int i = 0; i < company_count; ++i) {
            CompanyRecord& c = sim().companies[std::size_t(i)];
            c.state = company_computer;
            c.park = std::uint16_t(i);
            c.rank_place = std::uint16_t(i);
            c.trait_weights.fill(50);
            c.trait_bases.fill(50);
        }
        sim().yearly_company_count = company_count;
    }
    static CompanyRecord& company(int n) { return sim().companies[std::size_t(n)]; }
};

TEST_F(Traits, RankingBonusesGoToTheFirstTenAndTheLastTen) {
    struct Case {
        int active, place, bonus;
    };
    // The cases sit on the edges of both tables. With 40 active, place 31 is nine from the bottom
    // and earns -1, while place 30 is ten away and earns nothing. With 12 active, place 9 is also
    // three from the bottom, but the top table goes first and gives 1. Place 41 lies beyond the
    // count and is ignored.
    const Case cases[] = {
        {40, 0, 10}, {40, 3, 5},   {40, 9, 1},   {40, 10, 99}, {40, 30, 99}, {40, 31, -1},
        {40, 39, -5}, {40, 40, -7}, {40, 41, 99}, {12, 9, 1},   {12, 10, -4}, {12, 11, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.active << " active, place " << c.place);
        sim().yearly_company_count = std::uint16_t(c.active);
        company(5).rank_place = std::uint16_t(c.place);
        sim().parks[5].rank_bonus = 99;  // kept when the place earns nothing
        company_traits_update();
        EXPECT_EQ(sim().parks[5].rank_bonus, c.bonus);
    }
}

TEST_F(Traits, TraitsComeFromTheirBasesLessTheWeightOfTheActiveCompanies) {
    CompanyRecord& c = company(2);
    // The bases all differ, so a trait that read the wrong base would show up in the expected
    // values.
    c.trait_bases = {60, 70, 80, 90, 100, 110};
    c.trait_weights = {10, 20, 30, 40, 50, 250};
    c.second_column = 0;  // bases fall by 0: they stay
    sim().yearly_company_count = 20;
    company_traits_update();
    // trait_a from base 0, trait_b from base 4, c..e from bases 1..3, f from 5.
    EXPECT_EQ(c.traits, (std::array<std::int8_t, 6>{29, 48, 32, 36, 40, 30}));
    sim().yearly_company_count = 40;
    company_traits_update();
    EXPECT_EQ(c.traits[5], 5) << "(110 - 100) / 2";
    // 255 * 40 / 100 is 102, more than the base of 50, so the halved result is negative and is
    // raised to 1.
    c.trait_weights[5] = 255;
    c.trait_bases[5] = 50;
    company_traits_update();
    EXPECT_EQ(c.traits[5], 1) << "never below 1";
}

TEST_F(Traits, BasesDecayYearlyTheFirstOnlyAfterItsYears) {
    CompanyRecord& c = company(3);
    c.personality = 0;
    c.level = 0;  // 12 years
    c.second_column = 3;  // a step of 2
    c.trait_bases = {50, 50, 50, 50, 50, 1};
    // One year short of the 12, so the first base holds at 50 while the next four drop by 2.
    sim().game_clock = 11 * 12000;
    company_traits_update();
    EXPECT_EQ(c.trait_bases, (std::array<std::uint8_t, 6>{50, 48, 48, 48, 48, 1})) << "the last is not above the step";
    // The first base decays from exactly 12 years on, as only a clock below the limit holds it
    // back. The second base has now fallen twice, from 50 to 46.
    sim().game_clock = 12 * 12000;
    company_traits_update();
    EXPECT_EQ(c.trait_bases[0], 48);
    EXPECT_EQ(c.trait_bases[1], 46);

    // Companies without a state are left alone.
    company(4).state = company_none;
    company(4).trait_bases.fill(50);
    company_traits_update();
    EXPECT_EQ(company(4).trait_bases[1], 50);
}

}  // namespace
}  // namespace wendmoor
