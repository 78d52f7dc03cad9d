// The averages of a park recomputed from its things.
#include <gtest/gtest.h>

#include "wendmoor/sim/economy/park_averages.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing.h"
#include "wendmoor/sim/things/type_tables.h"

namespace wendmoor {
namespace {

// Starts each test from a reset simulation in which company 2 runs park 5. A test places things
// with the helpers below, sets the park's counts by hand, calls park_stats_evaluate(2) and reads
// the results through `park`. The counts must be set because the averages divide by them, not by
// the number of things found.
class Averages : public ::testing::Test {
protected:
    ParkStats* park = nullptr;
    // Things fill the table from index 1, so the first one added has number 1 and the third has
    // number 3.
    int next = 1;
    // Ride type 3 is the one ride type given figures. As the rides of these tests share it, their
    // wear limit and cycle length must average to exactly 40 and 300.
    void SetUp() override {
        sim_reset();
        // Company 2 runs park 5; the local player is company 2 too.
        sim().companies[2].park = 5;
        current_player_record().company = 2;
        park = &sim().parks[5];
        RideType& r = sim().types.rides[3];
        r.wear_limit = 40;
        r.cycle_length = 300;
    }
    // Takes the next slot and sets only its kind; the other members stay as the reset left them
    // unless the caller fills them in.
    Thing& add(std::uint8_t kind) {
        Thing& t = sim().things[std::size_t(next++)];
        t.kind = kind;
        return t;
    }
    // The link is a byte offset into the type table, so row 3 is written as 3 times the row size.
    Thing& ride(int speed, int wear, bool open) {
        Thing& t = add(M_RIDE);
        t.link = std::uint16_t(3 * ride_type_size);
        t.speed = std::uint8_t(speed);
        t.wear = std::uint16_t(wear);
        t.open = open ? 1 : 0;
        return t;
    }
    // Fills the type row as well as the thing, so two shops must not share a row. The needs and
    // the win chance follow from the row number: food rows 1 and 3 average to needs of 2 and -2,
    // game rows 5 and 6 to a win chance of 55.
    Thing& shop(int row, std::uint8_t class_flags, std::uint16_t service_bit, int price, int base_price) {
        ShopType& type = sim().types.shops[std::size_t(row)];
        type.class_flags = class_flags;
        type.service_bit = service_bit;
        type.price = std::uint16_t(price);
        type.base_price = std::uint16_t(base_price);
        type.need_a = std::int8_t(row);
        type.need_b = std::int8_t(-row);
        type.win_chance = std::uint8_t(10 * row);
        Thing& t = add(M_SHOP);
        t.link = std::uint16_t(row * shop_type_size);
        return t;
    }
    // The owner is a park number, by default the park under test. Food, drink and fatigue are
    // equal for all visitors, so their averages must come back unchanged.
    Thing& visitor(int mood, int money, std::int8_t owner = 5) {
        Thing& t = add(M_PERSON);
        t.owner = owner;
        t.mood = std::int16_t(mood);
        t.money = std::uint16_t(money);
        t.food = 10;
        t.drink = -4;
        t.fatigue = 7;
        t.treat_time = 900;
        return t;
    }
};

// The closed ride counts towards the averages but not as the most worn: wear is (50 + 90 + 70) / 3
// = 70, while the most worn is thing 3 with 70. The appeal 100 / 3 is cut to 33. The old values 77
// and 9 prove that both fields are rewritten.
TEST_F(Averages, RidesAverageOverTheParksRideCountAndTheMostWornIsOpen) {
    ride(4, 50, true);
    ride(6, 90, false);  // the most worn, but closed
    ride(2, 70, true);
    park->ride_count = 3;
    park->ride_appeal_total = 100;
    park->most_worn_ride = 77;
    park->repair_counter = 9;
    park_stats_evaluate(2);
    EXPECT_EQ(park->appeal_avg, 33);
    EXPECT_EQ(park->speed_avg, 4);
    EXPECT_EQ(park->wear_limit_avg, 40);
    EXPECT_EQ(park->cycle_length_avg, 300);
    EXPECT_EQ(park->wear_avg, 70);
    EXPECT_EQ(park->most_worn_ride, 3);
    EXPECT_EQ(park->repair_counter, 0);

    // Without rides counted every ride average is 0, whatever stands.
    park->ride_count = 0;
    park_stats_evaluate(2);
    EXPECT_EQ(park->appeal_avg, 0);
    EXPECT_EQ(park->speed_avg, 0);
    EXPECT_EQ(park->wear_limit_avg, 0);
    EXPECT_EQ(park->cycle_length_avg, 0);
    EXPECT_EQ(park->wear_avg, 0);
}

// The wear sums to 15,000,000 and the cycle lengths to 75,000, both beyond 16 bits, so the sums
// need a wider type than the fields that hold the averages.
TEST_F(Averages, ManyRidesAverageWithoutWrapping) {
    // 250 rides at speed 200: the speeds sum far past a byte.
    for (int i = 0; i < 250; ++i) ride(200, 60000, true);
    park->ride_count = 250;
    park_stats_evaluate(2);
    EXPECT_EQ(park->speed_avg, 200);
    EXPECT_EQ(park->wear_avg, 60000);
    EXPECT_EQ(park->wear_limit_avg, 40);
    EXPECT_EQ(park->cycle_length_avg, 300);
}

// A month is 1000 clock units and the average runs over the year so far: (before * month +
// capacity) / (month + 1), with months from 0. Clock 11000 gives (20 * 11 + 80) / 12 = 25, and
// 5500 gives (20 * 5 + 255) / 6 = 59, rounded down.
TEST_F(Averages, TheBusCapacityAverageWeighsTheMonthsOfTheYear) {
    struct Case {
        std::uint32_t clock;
        int average_before, capacity, average_after;
    };
    const Case cases[] = {
        {0, 90, 40, 40},          // the first month: the capacity itself
        {12999, 90, 40, 40},      // the first month of the second year
        {11000, 20, 80, 25},      // the twelfth: 1 in 12
        {5500, 20, 255, 59},      // the sixth: 1 in 6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        sim().game_clock = c.clock;
        park->bus_capacity_avg = std::uint8_t(c.average_before);
        park->bus_capacity = std::uint8_t(c.capacity);
        park_stats_evaluate(2);
        EXPECT_EQ(park->bus_capacity_avg, c.average_after);
    }
}

// Class 8 splits on the service bit: with it a shop counts as a service, without it as a game of
// chance whose base price is averaged as the prize. The value 41 / 2 is cut to 20, and shop_count
// is the sum of the four class counts, 2 + 1 + 1 + 2 = 6.
TEST_F(Averages, ShopsAverageByTheirClass) {
    shop(1, 1, 0, 100, 80);      // food
    shop(3, 1, 0, 200, 120);     // food
    shop(2, 2, 0, 50, 40);       // drink
    shop(4, 8, 1, 70, 60);       // a game with a service bit: a service
    shop(5, 8, 0, 30, 2000);     // a game of chance: 2000 the prize
    shop(6, 8, 0, 50, 3000);
    shop(7, 0, 0, 999, 999);     // no class: counted nowhere
    park->food_shop_count = 2;
    park->drink_shop_count = 1;
    park->service_shop_count = 1;
    park->chance_shop_count = 2;
    park->game_value_total = 41;
    park_stats_evaluate(2);
    EXPECT_EQ(park->food_price_avg, 150);
    EXPECT_EQ(park->food_base_price_avg, 100);
    EXPECT_EQ(park->food_need_a_avg, 2);
    EXPECT_EQ(park->food_need_b_avg, -2);
    EXPECT_EQ(park->drink_price_avg, 50);
    EXPECT_EQ(park->drink_need_a_avg, 2);
    EXPECT_EQ(park->service_price_avg, 70);
    EXPECT_EQ(park->service_base_price_avg, 60);
    EXPECT_EQ(park->prize_avg, 2500);
    EXPECT_EQ(park->chance_price_avg, 40);
    EXPECT_EQ(park->win_chance_avg, 55);
    EXPECT_EQ(park->game_value_avg, 20);
    EXPECT_EQ(park->shop_count, 6);

    // A class without shops keeps its averages at 0.
    park->food_shop_count = 0;
    park_stats_evaluate(2);
    EXPECT_EQ(park->food_price_avg, 0);
    EXPECT_EQ(park->food_need_a_avg, 0);
    EXPECT_EQ(park->shop_count, 4);
}

// The player's figure is a floor: pay of 10 rises to it, pay of 90 stays. Class 5 has no figure
// and keeps its pay, as does a look beyond the staff table.
TEST_F(Averages, StaffPayIsRaisedToThePlayersFigureForItsClass) {
    struct Row {
        int staff_class;
        int pay, pay_after;
    };
    const Row rows[] = {{2, 10, 30}, {8, 10, 50}, {22, 10, 40}, {22, 90, 90}, {5, 10, 10}};
    PlayerRecord& player = current_player_record();
    player.entertainer_pay = 30;
    player.handyman_pay = 40;
    player.mechanic_pay = 50;
    std::vector<Thing*> staff;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        sim().types.staff[i].staff_class = std::uint16_t(rows[i].staff_class);
        Thing& t = add(M_STAFF);
        t.look = std::uint8_t(i);
        t.pay = std::uint16_t(rows[i].pay);
        staff.push_back(&t);
    }
    Thing& odd = add(M_STAFF);
    odd.look = 200;  // no staff type
    odd.pay = 1;
    park_stats_evaluate(2);
    for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(staff[i]->pay, rows[i].pay_after) << i;
    EXPECT_EQ(odd.pay, 1);
}

// Time in the park is the clock less treat_time, 1000 - 900 = 100. The visitor with owner -1
// carries large values so that counting it would show in the mood and money results.
TEST_F(Averages, VisitorsWithAnOwnerAverageOverTheVisitorsInThePark) {
    sim().game_clock = 1000;
    visitor(60, 500);
    visitor(-20, 300);
    visitor(1000, 1000, -1);  // not admitted yet: left out
    park->visitors_in_park = 2;
    park_stats_evaluate(2);
    EXPECT_EQ(park->mood_total, 40);
    EXPECT_EQ(park->mood_avg, 20);
    EXPECT_EQ(park->money_avg, 400u);
    EXPECT_EQ(park->food_level_avg, 10);
    EXPECT_EQ(park->drink_level_avg, -4);
    EXPECT_EQ(park->fatigue_avg, 7);
    EXPECT_EQ(park->time_in_park_avg, 100u);

    // Two visitors still stand on the map, but a count of 0 must give averages of 0 instead of a
    // division by zero.
    park->visitors_in_park = 0;
    park_stats_evaluate(2);
    EXPECT_EQ(park->mood_avg, 0);
    EXPECT_EQ(park->money_avg, 0u);
    EXPECT_EQ(park->time_in_park_avg, 0u);
}

// Park 40 is the first number past the last park. Had the park been evaluated, the ride at speed 4
// would have replaced the 99.
TEST_F(Averages, ACompanyOrParkOutOfRangeChangesNothing) {
    ride(4, 50, true);
    park->ride_count = 1;
    park->speed_avg = 99;
    park_stats_evaluate(40);
    park_stats_evaluate(-1);
    sim().companies[2].park = 40;
    park_stats_evaluate(2);
    EXPECT_EQ(park->speed_avg, 99);
}

}  // namespace
}  // namespace wendmoor
