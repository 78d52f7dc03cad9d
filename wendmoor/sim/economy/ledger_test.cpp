// The money ledger: merging, the day of a booking, the categories that
// leave cash alone, the month figures and a full ledger.
#include <gtest/gtest.h>

#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {
namespace {

class Ledger : public ::testing::Test {
protected:
    void SetUp() override {
        sim_reset();
        current_company().cash = 10000;
    }
    PlayerRecord& player() { return current_player_record(); }
};

TEST(LedgerDay, DayAndMonthAtTheMonthsEdges) {
    struct Case {
        std::uint32_t time;
        int month, day;
    };
    const Case cases[] = {
        {0, 0, 0},       {31, 0, 0},      {32, 0, 1},      {999, 0, 31},    {1000, 1, 0},
        {1034, 1, 0},    {1035, 1, 1},    {1999, 1, 28},   {2999, 2, 31},   {3999, 3, 30},
        {11999, 11, 31}, {12000, 0, 0},   {13999, 1, 28},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ledger_month_of(c.time), c.month) << c.time;
        EXPECT_EQ(ledger_day_of(c.time), c.day) << c.time;
    }
}

TEST_F(Ledger, BookingsMergeOnlyWithTheLastEntryOfTheSameCategoryAndDay) {
    Sim& s = sim();
    s.game_clock = 100;
    ledger_add(0, -300);
    ledger_add(0, -200);  // same day: merged
    EXPECT_EQ(player().ledger_count, 1);
    EXPECT_EQ(player().ledger[0].amount, -500);
    s.game_clock = 132;  // the next day
    ledger_add(0, -100);
    EXPECT_EQ(player().ledger_count, 2);
    ledger_add(1, 40);  // another category
    ledger_add(0, -1);  // the last entry is of category 1 now
    EXPECT_EQ(player().ledger_count, 4);
    const LedgerEntry& e = player().ledger[1];
    EXPECT_EQ(e.category, 0);
    EXPECT_EQ(e.day, 4);
    EXPECT_EQ(e.month, 0);
    EXPECT_EQ(e.amount, -100);
}

TEST_F(Ledger, CategoriesAndTheMonthFigures) {
    struct Case {
        std::uint8_t category;
        std::int32_t amount;
        std::int32_t cash, income, expenses, staff_costs;
    };
    const Case cases[] = {
        {5, 800, 10000, 800, 0, 0},        // entry takings were counted into the cash as they came
        {4, 300, 10000, 300, 0, 0},        // shop takings the same
        {0, -800, 9200, 0, 800, 0},
        {13, -300, 9700, 0, 300, 300},     // wages are staff costs
        {6, -250, 9750, 0, 250, 250},      // so is hiring
        {15, 5000, 15000, 5000, 0, 0},
        {18, 0, 10000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(ledger_add(c.category, c.amount), c.amount);
        EXPECT_EQ(current_company().cash, c.cash) << int(c.category);
        EXPECT_EQ(player().income.current, c.income) << int(c.category);
        EXPECT_EQ(player().expenses.current, c.expenses) << int(c.category);
        EXPECT_EQ(player().staff_costs.current, c.staff_costs) << int(c.category);
    }
}

TEST_F(Ledger, AFullLedgerListsNoMoreButKeepsTheMoneyRight) {
    Sim& s = sim();
    for (int i = 0; i < 49; ++i) ledger_add(std::uint8_t(i % 2), -10);
    ASSERT_EQ(player().ledger_count, 49);
    ledger_add(2, -7);
    ledger_add(3, -8);
    EXPECT_EQ(player().ledger_count, 49);
    EXPECT_EQ(player().ledger[49].category, 3);  // the spare slot, overwritten
    EXPECT_EQ(player().ledger[49].amount, -8);
    EXPECT_EQ(current_company().cash, 10000 - 490 - 15);
    EXPECT_EQ(player().expenses.current, 490 + 15);
    // The last listed entry still takes a booking of its own kind.
    ledger_add(0, -5);
    EXPECT_EQ(player().ledger[48].amount, -15);
    EXPECT_EQ(player().ledger_count, 49);
    // A damaged count is read as a full ledger, never past the table.
    player().ledger_count = 200;
    s.game_clock = 5000;
    ledger_add(9, 1);
    EXPECT_EQ(player().ledger[49].category, 9);
}

TEST_F(Ledger, MonthResetEmptiesTheLedgerAndTakesTheCash) {
    ledger_add(0, -100);
    ledger_month_reset();
    EXPECT_EQ(player().ledger_count, 0);
    EXPECT_EQ(player().ledger_start_cash, 9900);
}

TEST_F(Ledger, RecordIndicesOutsideTheirTablesFallBackToTheFirstRecord) {
    sim().current_player = 9;
    player().company = 200;
    current_player_record().park = 77;
    EXPECT_EQ(&current_player_record(), &sim().players[0]);
    EXPECT_EQ(&current_company(), &sim().companies[0]);
    EXPECT_EQ(&current_park(), &sim().parks[0]);
    ledger_add(0, -1);
    EXPECT_EQ(sim().companies[0].cash, 9999);
}

}  // namespace
}  // namespace wendmoor
