// The simulation tick: the month's book-keeping and history levels, the
// interest, deliveries, the weather and the growth beside paths.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "pc/machine.h"
#include "pc/record_codec.h"
#include "wendmoor/sim/companies/company_record.h"
#include "wendmoor/sim/game/park_tick.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/testing/test_support.h"

namespace wendmoor {
namespace {

class Tick : public ::testing::Test {
protected:
    void SetUp() override {
        // The weather's end uploads the palette to the DAC.
        if (!pc::machine_booted()) pc::boot(pc::Profile{});
        sim_reset();
        stand_in_calls_reset();
        sim().random_seed = sim_random_start_seed;
        sim().companies[0].name_index = 1;  // not the last company's: no computer park month
        current_park().stock_limit = 50;
    }
    void TearDown() override { pc::shutdown(); }
    void run_to(std::uint32_t time) {
        while (sim().game_clock < time) park_tick_step();
    }
    PlayerRecord& player() { return current_player_record(); }
};

TEST_F(Tick, HistoryLevelsShiftByTheMonthEndThatEnds) {
    struct Case {
        std::uint32_t month_end;
        int levels;
    };
    for (const Case& c : {Case{1000, 1}, Case{11000, 1}, Case{12000, 2}, Case{24000, 2}, Case{36000, 2}, Case{48000, 3},
                          Case{96000, 3}}) {
        SetUp();
        Sim& s = sim();
        for (int level = 0; level < 3; ++level) player().income.history[level][11] = 7;
        s.game_clock = c.month_end - 1;
        player().income.current = 0;
        current_company().cash = 1234;
        current_park().last_arrivals = 9;
        current_company().state = company_local_human;
        current_park().share_price = 10000;  // not bankrupt at the year end
        current_company().rank_place = 17;
        park_tick_step();
        // A year end ranks the companies first: alone, it is first.
        const int place = c.levels > 1 ? 1 : 17;
        for (int level = 0; level < 3; ++level) {
            const bool shifted = level < c.levels;
            EXPECT_EQ(player().income.history[level][10], shifted ? 7 : 0) << c.month_end << " level " << level;
            EXPECT_EQ(player().income.history[level][11], shifted ? 0 : 7) << c.month_end << " level " << level;
            EXPECT_EQ(current_company().cash_history[level][11], shifted ? 1234 : 0);
            EXPECT_EQ(player().arrivals_history[level][11], shifted ? 9 : 0);
            EXPECT_EQ(current_company().place_history[level][11], shifted ? place : 0);
        }
        EXPECT_EQ(stand_in_calls().counts["awards_ceremony_run"], c.levels > 1 ? 1 : 0);
    }
}

TEST_F(Tick, TheMonthEndBooksTakingsWagesAndInterestThenClearsTheFigures) {
    Sim& s = sim();
    s.interest_rate = 140;
    CompanyRecord& c = current_company();
    c.cash = 20000;
    c.month_start_cash = 15000;
    c.loan = 50000;
    s.types = type_templates_shipped();
    s.things[3].kind = M_STAFF;
    s.things[3].look = 1;    // wage 250
    s.things[4].kind = M_STAFF;
    s.things[4].look = 200;  // no such staff type: paid nothing
    player().entry_takings.current = 800;
    player().shop_takings.current = 300;
    s.game_clock = 999;
    park_tick_step();
    EXPECT_EQ(c.month_profit, 5000);
    EXPECT_EQ(c.month_start_cash, 20000);
    EXPECT_EQ(c.cash, 20000 - 250 - 427);  // takings are already in the cash
    ASSERT_EQ(player().ledger_count, 4);
    EXPECT_EQ(player().ledger[0].category, 5);
    EXPECT_EQ(player().ledger[1].category, 4);
    EXPECT_EQ(player().ledger[2].amount, -250);
    EXPECT_EQ(player().ledger[3].category, 7);
    EXPECT_EQ(player().ledger[3].amount, -427);
    EXPECT_EQ(player().income.history[0][11], 1100);
    EXPECT_EQ(player().expenses.history[0][11], 677);
    EXPECT_EQ(player().staff_costs.history[0][11], 250);
    EXPECT_EQ(player().income.current, 0);
    EXPECT_EQ(player().month_index, 1);
}

TEST_F(Tick, InterestDoublesWhileTheCompanyHasNoMoney) {
    struct Case {
        std::int32_t cash;
        std::int16_t rate;
        std::uint8_t category;
        std::int32_t amount;
    };
    for (const Case& k : {Case{1, 140, 7, -427}, Case{0, 140, 8, -854}, Case{-500, 140, 8, -854},
                          Case{100, 16384, 7, -50000}, Case{100, 0, 0, 0}}) {
        SetUp();
        sim().interest_rate = k.rate;
        current_company().cash = k.cash;
        current_company().loan = 50000;
        sim().game_clock = 1999;
        park_tick_step();
        if (k.amount == 0) {
            EXPECT_EQ(player().ledger_count, 0);
            continue;
        }
        ASSERT_EQ(player().ledger_count, 1);
        EXPECT_EQ(player().ledger[0].category, k.category);
        EXPECT_EQ(player().ledger[0].amount, k.amount);
    }
}

TEST_F(Tick, DeliveriesArriveOnTimeUpToTheStockLimit) {
    Sim& s = sim();
    current_company().cash = 10000;
    s.orders[0].quantity = 10;
    s.orders[0].delivery_time = 1;   // delivered on the next tick
    s.orders[1].quantity = 30;       // 35 + 30 passes the limit of 50
    s.orders[1].delivery_time = 2;
    s.game_clock = 5;
    park_tick_step();
    EXPECT_EQ(s.orders[0].stock_level, 45);
    EXPECT_EQ(s.orders[0].delivery_time, 0);
    EXPECT_EQ(s.orders[0].quantity, 0);
    EXPECT_EQ(s.orders[1].stock_level, 35);
    EXPECT_EQ(s.orders[1].elapsed, 1);
    park_tick_step();
    EXPECT_EQ(s.orders[1].stock_level, 50);
    EXPECT_EQ(current_company().cash, 10000 - 10 * 20 - 30 * 35);  // the full price all the same
    EXPECT_EQ(player().ledger[0].category, 16);
    // An order whose count is already past its time (a damaged save) comes now.
    s.orders[2].quantity = 1;
    s.orders[2].delivery_time = 3;
    s.orders[2].elapsed = 60000;
    park_tick_step();
    EXPECT_EQ(s.orders[2].delivery_time, 0);
    EXPECT_EQ(s.orders[2].stock_level, 36);
}

TEST_F(Tick, NoWeatherInTheFirstYearAndAtMostFourSpellsARun) {
    Sim& s = sim();
    for (std::uint32_t t = 1; t <= 12000; ++t) {
        park_tick_step();
        ASSERT_EQ(s.weather.kind, 0) << t;
    }
    struct Spell {
        std::uint32_t start, end;
    };
    std::vector<Spell> spells;
    std::uint8_t kind = 0;
    for (std::uint32_t t = 12001; t <= 12000 * 40; ++t) {
        park_tick_step();
        if (s.weather.kind != kind) {
            if (kind == 0) spells.push_back({t, 0});
            else spells.back().end = t;
            kind = s.weather.kind;
        }
    }
    ASSERT_FALSE(spells.empty());
    EXPECT_LE(spells.size(), 4u);
    EXPECT_EQ(s.weather.spells, spells.size());
    for (const Spell& sp : spells) {
        EXPECT_EQ(sp.start % 64, 0u);
        if (sp.end == 0) continue;
        EXPECT_GT(sp.end - sp.start, 200u);
        EXPECT_LE(sp.end - sp.start, 1000u + 64u);
        EXPECT_GE(s.weather.slant, -3);
        EXPECT_LE(s.weather.slant, 3);
    }
}

TEST_F(Tick, GrowthBesidePaths) {
    // The growth step draws one random cell a tick; find the cell the next
    // draw will pick and lay a path there.
    Sim& s = sim();
    const std::uint32_t seed = s.random_seed;
    const int c = sim_random_next() % map_cells;
    s.random_seed = seed;
    ASSERT_TRUE(c >= 64 && c < map_cells - 64 && c % 64 != 0 && c % 64 != 63);
    s.map[c].tile = 85;           // a path
    s.map[c - 64].tile = 5;       // up: something built
    s.map[c + 1].tile = 2;        // right: lawn, the first bare neighbour
    s.map[c + 64].tile = 0;
    s.game_clock = 10;
    growth_step();
    const std::uint8_t sprouts[5] = {41, 105, 108, 111, 114};
    EXPECT_EQ(s.map[c + 1].tile, sprouts[(c + 10) % 5]);
    EXPECT_EQ(s.map[c + 64].tile, 0);

    for (int n : {c - 64, c + 1, c + 64, c - 1}) s.map[n].tile = 5;
    s.map[c + 64].tile = 109;  // the first growing neighbour
    s.map[c - 1].tile = 42;
    s.random_seed = seed;
    growth_step();
    EXPECT_EQ(s.map[c + 64].tile, 110);
    EXPECT_EQ(s.map[c - 1].tile, 42);
    s.random_seed = seed;
    growth_step();  // fully grown: the next one grows
    EXPECT_EQ(s.map[c - 1].tile, 43);
}

TEST_F(Tick, GrowthNeverReachesOffTheMap) {
    // Past the map's ends lie the thing table's end and the companies: paths
    // in the corners grow only their neighbours on the map, and the records
    // around it keep every byte.
    Sim& s = sim();
    const int corners[] = {0, 63, 4032, 4095};
    std::set<int> may_grow;
    for (int c : corners) {
        s.map[c].tile = 85;
        for (int n : {c - 64, c + 1, c + 64, c - 1})
            if (n >= 0 && n < map_cells) may_grow.insert(n);
    }
    const std::vector<MapCell> map_before(s.map.begin(), s.map.end());
    const int thing_end = s.thing_end;
    std::vector<std::vector<std::uint8_t>> companies_before;
    for (const CompanyRecord& c : s.companies) companies_before.push_back(pc::record_encode(company_record_codec(), c));

    for (int i = 0; i < 200000; ++i) growth_step();

    EXPECT_EQ(s.thing_end, thing_end);
    for (std::size_t i = 0; i < s.companies.size(); ++i)
        EXPECT_EQ(pc::record_encode(company_record_codec(), s.companies[i]), companies_before[i]) << "company " << i;
    for (int c = 0; c < map_cells; ++c) {
        if (may_grow.count(c)) EXPECT_NE(s.map[c].tile, map_before[std::size_t(c)].tile) << "cell " << c;
        else EXPECT_EQ(s.map[c], map_before[std::size_t(c)]) << "cell " << c;
    }
}

}  // namespace
}  // namespace wendmoor
