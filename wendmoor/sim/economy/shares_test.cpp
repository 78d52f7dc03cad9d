// The share market: trades, splits, refused trades, the year end's
// dividends, bankruptcies and prices, and years of computer trading.
#include <gtest/gtest.h>

#include <numeric>

#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/economy/shares.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {
namespace {

// Fixture in which all shares start free at equal prices, so a test states just the holdings it
// needs and must adjust the park's counts to match them.
class Shares : public ::testing::Test {
protected:
    // Company 0 is the local player's; companies 1 to 39 are computer
    // companies, each with the park of its own number and a fresh share
    // block.
    void SetUp() override {
        sim_reset();
        Sim& s = sim();
        // A fixed seed makes the draws in trading and at the year end the same on each run.
        s.random_seed = sim_random_start_seed;
        s.yearly_company_count = company_count;
        for (int i = 0; i < company_count; ++i) {
            CompanyRecord& c = s.companies[std::size_t(i)];
            c.state = i == 0 ? company_local_human : company_computer;
            c.name_index = std::uint8_t(i);
            c.park = std::uint16_t(i);
            c.cash = 100000;
            c.loan = 50000;
            c.personality = std::uint8_t(i % 5);
            // Multiplying by 3 and 7 pairs the table rows with different columns: company 1 gets
            // row 1, second column 3 and risk 2. The pattern repeats every five companies.
            c.second_column = std::uint8_t(i * 3 % 5);
            c.risk = std::uint8_t(i * 7 % 5);
            // No company has the number 255, so no favourite's bonus applies at first.
            c.trade_favourite = 255;
            c.trade_bonus = -1;
            ParkStats& p = s.parks[std::size_t(i)];
            p.share_price = p.share_price_prev = 10000;
            // The starting market value is 10000, so the marks lie one point either side of it and
            // the first trade moves one of them.
            p.market_value_high = 10001;
            p.market_value_low = 9999;
            p.shares_total = p.shares_free = 10;
            p.bus_capacity_avg = 20;
            p.park_open = 1;
        }
        current_player_record().company = 0;
        current_player_record().park = 0;
        // Early enough that the wait of 1000 before the trading step looks at the player's park is
        // over from time 1 on.
        current_player_record().share_buy_time = -1000;
    }
    static CompanyRecord& company(int n) { return sim().companies[std::size_t(n)]; }
    static ParkStats& park(int n) { return sim().parks[std::size_t(n)]; }
    // Every park's counts and every holding add up.
    static void expect_consistent() {
        for (int o = 0; o < park_count; ++o) {
            SCOPED_TRACE(o);
            const ParkStats& p = park(o);
            EXPECT_EQ(p.shares_free + p.shares_own + p.shares_outside, p.shares_total);
            int own = 0, outside = 0;
            for (int c = 0; c < company_count; ++c) (c == o ? own : outside) += company(c).shares_held[std::size_t(o)];
            EXPECT_EQ(own, p.shares_own);
            EXPECT_EQ(outside, p.shares_outside);
        }
    }
};

TEST_F(Shares, ABuyAndASaleMoveOneShareAndTheirPriceBy100) {
    ASSERT_TRUE(share_buy(7, 3));  // company 3 buys into park 7
    EXPECT_EQ(company(3).shares_held[7], 1);
    EXPECT_EQ(park(7).shares_free, 9);
    EXPECT_EQ(park(7).shares_outside, 1);
    EXPECT_EQ(park(7).share_price, 10100);
    EXPECT_EQ(park(7).share_price_prev, 10000);
    EXPECT_EQ(company(3).cash, 100000 - 10100);
    EXPECT_EQ(park(7).market_value_high, 10100);

    // Raises the price to 10200, so company 3 then sells at 10100, just what it paid.
    ASSERT_TRUE(share_buy(7, 7));  // its own company
    EXPECT_EQ(park(7).shares_own, 1);
    ASSERT_TRUE(share_sell(7, 3));
    EXPECT_EQ(company(3).shares_held[7], 0);
    EXPECT_EQ(park(7).shares_free, 9);
    EXPECT_EQ(park(7).shares_outside, 0);
    EXPECT_EQ(park(7).share_price, 10100);
    EXPECT_EQ(company(3).cash, 100000 - 10100 + 10100);
    expect_consistent();
}

TEST_F(Shares, TheLocalPlayerTradesThroughTheLedgerAndHearsOfBuyersOfItsPark) {
    sim().game_clock = 4321;
    // Differs from the company number 9, which shows that the notice stores the name index.
    company(9).name_index = 33;
    ASSERT_TRUE(share_buy(0, 9));
    const PlayerRecord& pr = current_player_record();
    EXPECT_EQ(pr.share_buy_time, 4321);
    EXPECT_EQ(pr.share_buyer, 33);
    EXPECT_EQ(pr.share_buyer_percent, 10);

    ASSERT_TRUE(share_buy(5, 0));
    EXPECT_EQ(company(0).cash, 100000 - 10100);
    ASSERT_GE(pr.ledger_count, 1);
    EXPECT_EQ(pr.ledger[pr.ledger_count - 1].category, ledger_share_purchase);
    EXPECT_EQ(pr.ledger[pr.ledger_count - 1].amount, -10100);
    EXPECT_EQ(pr.share_buyer, 33) << "a buy by the player itself is no notice";
    ASSERT_TRUE(share_sell(5, 0));
    EXPECT_EQ(pr.ledger[pr.ledger_count - 1].category, ledger_share_sale);
    // The sale comes after the price has dropped again, so the round trip costs the player 100.
    EXPECT_EQ(company(0).cash, 100000 - 10100 + 10000);
}

TEST_F(Shares, ABuyPastTheCeilingSplitsTheShares) {
    // At the ceiling already, so one purchase carries the price past it.
    park(4).share_price = 15000;
    park(4).shares_free = 6;
    park(4).shares_own = 1;
    park(4).shares_outside = 3;
    company(4).shares_held[4] = 1;
    company(2).shares_held[4] = 3;
    ASSERT_TRUE(share_buy(4, 2));
    EXPECT_EQ(company(2).cash, 100000 - 15100) << "paid before the split";
    EXPECT_EQ(park(4).share_price, 7550);
    EXPECT_EQ(park(4).shares_total, 20);
    // The purchase first makes the counts 5 free, 1 own and 4 outside; the split then doubles each
    // of them.
    EXPECT_EQ(park(4).shares_free, 10);
    EXPECT_EQ(park(4).shares_own, 2);
    EXPECT_EQ(park(4).shares_outside, 8);
    EXPECT_EQ(company(2).shares_held[4], 8);
    EXPECT_EQ(company(4).shares_held[4], 2);
    // Two lots of ten at 7550 are worth the same as one lot at 15100.
    EXPECT_EQ(park(4).market_value_high, 15100);
    expect_consistent();

    // With 26000 shares issued there is no split: the price stops at 15000.
    park(6).share_price = 15000;
    // The first total that no longer splits. The buyer still pays 15100 before the price is cut
    // back.
    park(6).shares_total = park(6).shares_free = 26000;
    ASSERT_TRUE(share_buy(6, 2));
    EXPECT_EQ(park(6).share_price, 15000);
    EXPECT_EQ(park(6).shares_total, 26000);
}

TEST_F(Shares, TradesThatCannotBeMadeAreRefused) {
    company(3).shares_held[8] = 2;
    park(8).shares_free = 8;
    park(8).shares_outside = 2;
    company(12).state = company_none;  // bankrupt
    park(12).shares_total = park(12).shares_free = 0;
    park(14).shares_free = 0;
    park(14).shares_outside = 10;
    // Each case should fail one of the checks ahead of the first change, for a purchase and for a
    // sale.
    struct Case {
        const char* name;
        bool buy;
        int company, trader;
    };
    const Case cases[] = {
        {"a company number of 40", true, 40, 3},     {"a negative one", true, -1, 3},
        {"a trader of 40", true, 8, 40},             {"a bankrupt park", true, 12, 3},
        {"no free share", true, 14, 3},              {"selling without a holding", false, 8, 4},
        {"selling in a bankrupt park", false, 12, 3}, {"selling company 45", false, 45, 3},
    };
    // A copy of the whole state, so that prices, cash and holdings can be compared after each
    // refusal.
    const Sim before = sim();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.buy ? share_buy(c.company, c.trader) : share_sell(c.company, c.trader));
        EXPECT_EQ(sim().parks[8].share_price, before.parks[8].share_price);
        EXPECT_EQ(sim().companies[3].cash, before.companies[3].cash);
        EXPECT_EQ(sim().companies[4].shares_held, before.companies[4].shares_held);
    }
}

TEST_F(Shares, DividendsArePaidByParksWithSharesToTheirHolders) {
    // Company 5 holds 4 of park 6's 10 shares and 2 of park 7's, which has
    // issued none (a damaged block): no dividend from it.
    company(5).shares_held[6] = 4;
    park(6).shares_free = 6;
    park(6).shares_outside = 4;
    company(6).cash = 50000;
    company(5).shares_held[7] = 2;
    park(7).shares_total = 0;
    // Without the test for a zero total this holding would lead to a division by zero.
    park(7).shares_free = 0;
    company(7).cash = 90000;
    // The local player holds 1 share of park 6 and pays to company 9, which
    // holds 5 of its 10.
    company(0).shares_held[6] = 1;
    // Replaces the count of 6 set earlier: 4 shares of company 5 and 1 of the player are now out.
    park(6).shares_free = 5;
    park(6).shares_outside = 5;
    company(9).shares_held[0] = 5;
    park(0).shares_free = 5;
    park(0).shares_outside = 5;
    company(0).cash = 80000;
    shares_year_update();
    // Companies are taken in order, each paying from what it has then: the
    // player first takes 50000 x 1 / 20 from company 6, then company 5
    // 47500 x 4 / 20; company 9 takes 80000 x 5 / 20 from the player, whose
    // cash moves through the ledger at the end.
    EXPECT_EQ(company(5).cash, 100000 + 9500);
    EXPECT_EQ(company(6).cash, 50000 - 2500 - 9500);
    EXPECT_EQ(company(7).cash, 90000);
    EXPECT_EQ(company(9).cash, 100000 + 20000);
    EXPECT_EQ(company(0).cash, 80000 + 2500 - 20000);
    EXPECT_EQ(park(7).shares_total, 0) << "no split of a park without shares";
}

TEST_F(Shares, ABankruptCompanyLeavesNoHoldingsAndItsParksLosePricePoints) {
    // Deep enough that the shares it holds, six at 10000 each, cannot bring its worth back to
    // zero.
    company(11).cash = -400000;
    company(11).shares_held[20] = 3;
    company(11).shares_held[21] = 1;
    // A holding in its own park, which goes with the park and is not handed back as free shares.
    company(11).shares_held[11] = 2;
    park(20).shares_free = 7;
    park(20).shares_outside = 3;
    park(21).shares_free = 9;
    park(21).shares_outside = 1;
    park(11).shares_free = 5;
    park(11).shares_own = 2;
    park(11).shares_outside = 3;
    company(4).shares_held[11] = 3;
    const std::int32_t price20 = park(20).share_price;
    // Prices are recomputed after the bankruptcy only for the parks of
    // companies that come later; 20 and 21 do.
    shares_year_update();
    EXPECT_EQ(company(11).state, company_none);
    EXPECT_EQ(company(11).name_index, 0);
    EXPECT_EQ(park(11).share_price, 0);
    EXPECT_EQ(park(11).shares_total, 0);
    EXPECT_EQ(park(11).park_open, 0);
    for (int o = 0; o < park_count; ++o) EXPECT_EQ(company(11).shares_held[std::size_t(o)], 0) << o;
    // Company 4 loses its 3 shares of the closed park.
    EXPECT_EQ(company(4).shares_held[11], 0);
    EXPECT_EQ(park(20).shares_free, 10);
    EXPECT_EQ(park(20).shares_outside, 0);
    // The closing lowers the price to 9997; when company 20's turn comes, that value is saved as
    // the previous price.
    EXPECT_EQ(park(20).share_price_prev, price20 - 3) << "three points lost before the year's new price";
    EXPECT_EQ(sim().yearly_company_count, company_count - 1);
    EXPECT_EQ(current_player_record().bankruptcy_notice, 1);
    // Also holds for the closed park, where total, counts and holdings are all zero.
    expect_consistent();
}

TEST_F(Shares, WithoutLoansTheEconomyIndexAndInterestRateStayAboveTheirFloors) {
    // Without loans the index comes from the draw alone, -2 to 3, and is held at 1 or more. The
    // lowest rate is then (1 + 0 + 2) x 128 / 12 = 32.
    for (CompanyRecord& c : sim().companies) c.loan = 0;
    for (std::uint32_t seed = 1; seed < 200; seed += 7) {
        // Only the seed is set anew; companies and prices carry on from the year before.
        sim().random_seed = seed;
        shares_year_update();
        EXPECT_GE(sim().economy_index, 1);
        EXPECT_GE(sim().interest_rate, 32);
    }
}

TEST_F(Shares, YearsOfComputerTradingKeepEveryCountTrue) {
    Sim& s = sim();
    int buys = 0, sales = 0;
    for (int year = 0; year < 10; ++year) {
        // Parks of different fortunes: the visitors of the year and its
        // ranking bonus.
        for (int o = 0; o < park_count; ++o) {
            // Gives 0 to 699 visitors and, below, rank bonuses from -3 to 3, shifting each year so
            // that parks rise and fall.
            park(o).visitors_this_year = std::uint16_t((o * 97 + year * 31) % 700);
            park(o).rank_bonus = std::int8_t((o + year) % 7 - 3);
        }
        for (int t = 0; t < 12000; ++t) {
            const std::uint32_t now = std::uint32_t(year) * 12000 + std::uint32_t(t);
            s.game_clock = now;
            // Trading starts at time 2000, so the first year still has turns before 12000, when
            // the rules for buying own shares are looser and the forced sale is off.
            if (now < 2000) continue;
            // Gives each of the 40 companies 25 turns in every 1000 time units; those of the local
            // player's company end at once.
            const int c = int(now % 1000 % company_count);
            const int held = std::accumulate(company(c).shares_held.begin(), company(c).shares_held.end(), 0);
            shares_trade_step(c);
            const int after = std::accumulate(company(c).shares_held.begin(), company(c).shares_held.end(), 0);
            // A step makes one trade at most, so the sum of holdings shows its direction. A split
            // during a purchase also raises the sum and still counts as one.
            buys += after > held;
            sales += after < held;
        }
        s.game_clock = std::uint32_t(year + 1) * 12000;
        shares_year_update();
        SCOPED_TRACE(year);
        expect_consistent();
        for (int o = 0; o < park_count; ++o) {
            const ParkStats& p = park(o);
            // Closed parks have a price of 0, outside the range tested below.
            if (company(o).state == company_none) continue;
            EXPECT_GE(p.share_price, 99);
            EXPECT_LE(p.share_price, 15000);
        }
    }
    int borrowed = 0;
    // Starts at 1 because company 0 makes no decisions. The three checks show that purchases,
    // sales and borrowing did happen, so the consistency tests had something to test.
    for (int c = 1; c < company_count; ++c) borrowed += company(c).loan > 50000;
    EXPECT_GT(buys, 0);
    EXPECT_GT(sales, 0);
    EXPECT_GT(borrowed, 0);
}

TEST_F(Shares, TheLocalPlayersCompanyMakesNoDecisions) {
    const Sim before = sim();
    sim().game_clock = 5000;
    shares_trade_step(0);
    // One past the last company: the step has to return before it uses the number as an index.
    shares_trade_step(40);
    EXPECT_EQ(sim().companies[0].shares_held, before.companies[0].shares_held);
    EXPECT_EQ(sim().companies[0].loan_pressure, before.companies[0].loan_pressure);
}

}  // namespace
}  // namespace wendmoor
