// A computer company's purchases, made on its park's statistics alone.
#include <gtest/gtest.h>

#include "wendmoor/sim/companies/computer_purchases.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {
namespace {

// Every test starts from a reset simulation in which company 6 runs park 9 with 100000 in cash and
// personality 2, and ride type 4 is filled in. The two pointers reach into the global state, so a
// test reads what a purchase wrote straight through them.
class Purchases : public ::testing::Test {
protected:
    CompanyRecord* c = nullptr;
    ParkStats* p = nullptr;
    void SetUp() override {
        sim_reset();
        c = &sim().companies[6];
        c->park = 9;
        c->cash = 100000;
        c->personality = 2;
        p = &sim().parks[9];
        RideType& r = sim().types.rides[4];
        r.price = 8000;
        r.capacity = 12;
        r.appeal = 30;
        r.speed = 4;
        r.panel_value = 20;
        r.wear_limit = 40;
        r.cycle_length = 300;
    }
};

TEST_F(Purchases, ARideJoinsTheParksTotalsAndAverages) {
    // One ride there already: speed 2, wear 10, limit 20, cycle 100.
    p->ride_count = 1;
    p->ride_appeal_total = 10;
    p->ride_capacity_total = 8;
    p->speed_avg = 2;
    p->wear_avg = 10;
    p->wear_limit_avg = 20;
    p->cycle_length_avg = 100;
    p->repair_counter = 9;
    // Year 3 at 12000 ticks a year, plus 5 ticks that the division must drop.
    sim().game_clock = 3 * 12000 + 5;
    ASSERT_TRUE(computer_ride_buy(4, 6));
    EXPECT_EQ(c->cash, 92000);
    EXPECT_EQ(c->history[0], 8000);
    EXPECT_EQ(p->ride_count, 2);
    EXPECT_EQ(p->ride_appeal_total, 40);
    EXPECT_EQ(p->ride_capacity_total, 20);
    EXPECT_EQ(p->appeal_avg, 20);
    // One ride at 2 and the new one at 4 average (2 * 1 + 4) / 2 = 3. The limit and the cycle
    // follow the same way: (20 + 40) / 2 and (100 + 300) / 2.
    EXPECT_EQ(p->speed_avg, 3);
    EXPECT_EQ(p->wear_avg, 15);
    EXPECT_EQ(p->wear_limit_avg, 30);
    EXPECT_EQ(p->cycle_length_avg, 200);
    EXPECT_EQ(p->repair_counter, 4);
    EXPECT_EQ(c->ride_bought_year[4], 4) << "year 3, stored plus one";
}

TEST_F(Purchases, EveryPurchaseInTheFirstYearCountsAsBought) {
    // Tick 500 is still year 0; storing it plus one gives 1 and keeps 0 free to mean not bought.
    sim().game_clock = 500;
    ASSERT_TRUE(computer_ride_buy(4, 6));
    ASSERT_TRUE(computer_coaster_buy(7, 2, 6));
    ASSERT_TRUE(computer_shop_buy(3, 6));
    EXPECT_EQ(c->ride_bought_year[4], 1);
    EXPECT_EQ(c->ride_bought_year[7], 1);
    EXPECT_EQ(c->shop_bought_year[3], 1);
}

TEST_F(Purchases, ACoasterTakesItsSizesCostCapacityAndAppeal) {
    ASSERT_TRUE(computer_coaster_buy(7, 3, 6));
    const CoasterSize& size = coaster_size_table[3];
    EXPECT_EQ(c->cash, 100000 - size.cost);
    EXPECT_EQ(p->ride_capacity_total, size.capacity[2]) << "by the company's personality";
    EXPECT_EQ(p->ride_appeal_total, size.appeal[2]);
    EXPECT_EQ(p->coaster_size, 3);
    EXPECT_EQ(p->ride_count, 1);
}

TEST_F(Purchases, AShopCountsInEveryClassItSells) {
    ShopType& s = sim().types.shops[3];
    s.class_flags = 1 | 2;  // food and drink
    s.build_cost = 3000;
    s.price = 120;
    s.base_price = 100;
    s.need_a = 6;
    s.need_b = -2;
    p->food_shop_count = 1;
    p->food_price_avg = 80;
    ASSERT_TRUE(computer_shop_buy(3, 6));
    EXPECT_EQ(c->cash, 97000);
    EXPECT_EQ(c->history[0], 3000);
    EXPECT_EQ(p->food_shop_count, 2);
    // The shop at 80 and the new one at 120 average 100. The drink class was empty, so it takes
    // 120 unmixed.
    EXPECT_EQ(p->food_price_avg, 100);
    EXPECT_EQ(p->drink_shop_count, 1);
    EXPECT_EQ(p->drink_price_avg, 120);
    EXPECT_EQ(p->drink_need_b_avg, -2);
    EXPECT_EQ(p->service_shop_count, 0);
    // The total started at 0 and rises once for each class sold, so this one shop adds 2.
    EXPECT_EQ(p->shop_count, 2);

    sim().types.shops[5].class_flags = 4;
    sim().types.shops[5].price = 50;
    ASSERT_TRUE(computer_shop_buy(5, 6));
    EXPECT_EQ(p->service_shop_count, 1);
    EXPECT_EQ(p->service_price_avg, 50);
    EXPECT_EQ(p->shop_count, 3);
}

TEST_F(Purchases, TypesAndCompaniesOutsideTheirTablesBuyNothing) {
    EXPECT_FALSE(computer_ride_buy(32, 6));
    EXPECT_FALSE(computer_ride_buy(-1, 6));
    EXPECT_FALSE(computer_ride_buy(4, 40));
    // Sizes run from 0 to 5, so 6 is the first outside the table.
    EXPECT_FALSE(computer_coaster_buy(4, 6, 6));
    EXPECT_FALSE(computer_shop_buy(17, 6));
    // Set last, because with the park out of range the calls above would have a second reason to
    // fail.
    c->park = 40;
    EXPECT_FALSE(computer_shop_buy(3, 6));
    EXPECT_EQ(c->cash, 100000);
}

}  // namespace
}  // namespace wendmoor
