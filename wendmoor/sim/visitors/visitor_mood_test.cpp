// The figures behind visitors: the park's appeal and the bus's arrivals,
// the mood update, the thought circle and the shop decisions.
#include <gtest/gtest.h>

#include <string>

#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/visitors/visitor_mood.h"
#include "wendmoor/testing/visitor_fixture.h"

namespace wendmoor {
namespace {

using test::at;

class Mood : public test::VisitorPark {};

TEST_F(Mood, AppealAndArrivalsFollowPriceAndRideValueWithoutAFaultAtTheEdges) {
    struct Case {
        const char* what;
        std::int32_t ride_appeal;
        std::uint16_t price;
        std::uint8_t capacity;
        std::int8_t rank;
        std::int16_t in_park;
        int appeal, arrivals;
    };
    // With a ride appeal total of 40 the rides' value v is 40 x 160 / 128 = 50.
    const Case cases[] = {
        {"appeal total 3: nothing", 3, 50, 20, 0, 0, 0, 0},
        {"appeal total 4 computes (v 5)", 4, 50, 20, 0, 0, -160, 0},
        {"price v: bus capacity plus rank bonus", 40, 50, 20, 3, 0, 23, 20},
        {"price 2v: nothing", 40, 100, 20, 0, 0, 0, 0},
        {"price below v: above the capacity, arrivals capped", 40, 25, 20, 0, 0, 30, 20},
        {"790 in the park with 11 coming: nobody", 40, 73, 20, 0, 790, 11, 0},
        {"790 in the park with 10 coming: all ten", 40, 75, 20, 0, 790, 10, 10},
        {"bus capacity 0", 40, 50, 0, 0, 0, 0, 0},
        {"v with no low 16 bits (65536)", 52429, 50, 20, 0, 0, 0, 0},
        {"a quotient past 16 bits saturates", 52428, 32767, 1, 0, 0, -32766, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        ParkStats& park = current_park();
        park.ride_appeal_total = c.ride_appeal;
        park.entry_price = c.price;
        park.bus_capacity = c.capacity;
        park.rank_bonus = c.rank;
        park.visitors_in_park = c.in_park;
        park.last_arrivals = 99;
        EXPECT_EQ(park_appeal_value(), c.appeal) << c.what;
        EXPECT_EQ(bus_arrivals_count(), c.arrivals) << c.what;
        if (c.ride_appeal > 3) {
            EXPECT_EQ(park.last_arrivals, c.arrivals) << c.what;
            EXPECT_EQ(current_player_record().last_arrival_count, c.arrivals) << c.what;
        }
    }
}

TEST_F(Mood, EachNeedLevelCostsMoodTheMoreOftenTheFurtherItIsOff) {
    // need penalty 16: 4 a time, every 2nd, 4th, 8th or 16th update.
    struct Case {
        int level, every;
    };
    for (const Case& c : {Case{-7, 2}, Case{-4, 4}, Case{0, 8}, Case{4, 16}, Case{5, 0}, Case{7, 0}, Case{8, 16},
                          Case{9, 8}, Case{12, 4}, Case{14, 2}}) {
        for (unsigned updates : {1u, 2u, 4u, 8u, 16u}) {
            SetUp();
            const int v = visitor(at(0, 0), visitor_going_home);
            th(v).food = std::int8_t(c.level);
            th(v).drink = 6;
            th(v).mood_updates = std::uint16_t(updates - 1);
            visitor_mood_update(v);
            const bool due = c.every != 0 && updates % unsigned(c.every) == 0;
            EXPECT_EQ(th(v).mood, due ? 46 : 50) << "level " << c.level << " update " << updates;
        }
    }
}

TEST_F(Mood, StatesBringTheirOwnChanges) {
    // At the gate: the price's sixteenth off, a little luck, the day anew.
    int v = visitor(at(0, 0), visitor_at_gate_state);
    th(v).fatigue = 900;
    th(v).treat_time = 0;
    visitor_mood_update(v);
    EXPECT_GE(th(v).mood, 50 - 3 - 7);
    EXPECT_LE(th(v).mood, 50 - 3 + 8);
    EXPECT_EQ(th(v).fatigue, 0);
    EXPECT_EQ(th(v).treat_time, std::int32_t(sim().game_clock));

    // Sick: a heavy loss, emptier, much more tired.
    SetUp();
    v = visitor(at(0, 0), visitor_sick_state);
    th(v).food = th(v).drink = 6;
    visitor_mood_update(v);
    EXPECT_EQ(th(v).mood, 50 - 300);
    EXPECT_EQ(th(v).food, -2);
    EXPECT_EQ(th(v).drink, 2);
    EXPECT_EQ(th(v).fatigue, 3000);

    // Every ride of the park ridden: tired out quickly.
    SetUp();
    v = visitor(at(0, 0), visitor_going_home);
    th(v).food = th(v).drink = 6;
    th(v).rides_ridden = 1;
    visitor_mood_update(v);
    EXPECT_EQ(th(v).fatigue, 1024);

    // Crowded by a far happier visitor: its good mood rubs off, once.
    SetUp();
    v = visitor(at(0, 0), visitor_going_home);
    const int other = visitor(at(0, 0), visitor_going_home);
    th(v).food = th(v).drink = 6;
    th(other).mood = 1000;  // above 200 + 250
    visitor_mood_update(v);
    EXPECT_EQ(th(v).mood, 50 + 1000 * 10 / 512 + 2);
    EXPECT_EQ(th(v).crowd_mode, 1);
    visitor_mood_update(v);
    EXPECT_EQ(th(v).mood, 50 + 1000 * 10 / 512 + 2);
}

TEST_F(Mood, MoodStopsAtTheSixteenBitLimits) {
    const int v = visitor(at(0, 0), visitor_sick_state);
    th(v).food = th(v).drink = 6;
    th(v).mood = -32700;
    visitor_mood_update(v);
    EXPECT_EQ(th(v).mood, -32768);
    th(v).mood = 32760;
    mood_add(th(v), 100);
    EXPECT_EQ(th(v).mood, 32767);
}

TEST_F(Mood, TheThoughtCircleStartsAfterTheLastCaseShown) {
    struct Case {
        std::int16_t mood;
        std::int16_t thought;
    };
    // From case 15 on, with nothing else to think of: only the mood bands.
    for (const Case& c : {Case{-101, thought_unhappy}, Case{-100, 0}, Case{-99, thought_content},
                          Case{199, thought_content}, Case{200, 0}, Case{201, thought_happy}}) {
        SetUp();
        const int v = visitor(at(0, 0));
        th(v).food = th(v).drink = 2;
        th(v).mood = c.mood;
        th(v).last_thought = 14;
        th(v).flags |= thing_flag_think_now;
        visitor_thought_pick(v, 0);
        EXPECT_EQ(th(v).thought, c.thought) << c.mood;
        EXPECT_EQ(th(v).thought_timer, c.thought ? thought_shown_ticks : 0) << c.mood;
    }

    // The circle goes on from the case after the last, round past 17.
    SetUp();
    const int v = visitor(at(0, 0));
    th(v).food = 0;  // case 6
    th(v).drink = 2;
    th(v).fatigue = 9000;  // cases 1 and 2
    th(v).last_thought = 1;
    th(v).flags |= thing_flag_think_now;
    visitor_thought_pick(v, 0);
    EXPECT_EQ(th(v).thought, thought_tired);
    EXPECT_EQ(th(v).last_thought, 2);
    th(v).thought_timer = 0;
    th(v).flags |= thing_flag_think_now;
    th(v).think_cooldown = 5;
    visitor_thought_pick(v, 0);
    EXPECT_EQ(th(v).thought, thought_hungry);
    th(v).thought_timer = 0;
    th(v).last_thought = 17;
    th(v).flags |= thing_flag_think_now;
    visitor_thought_pick(v, 0);
    EXPECT_EQ(th(v).thought, thought_very_tired) << "17 is followed by 0, and 0 does not hold";
}

TEST_F(Mood, AVisitorPausesToThinkEvery256TicksAndDropsItsLitter) {
    lay({"#"});
    const int v = visitor(at(0, 0), visitor_walking, 1);
    th(v).arrival_time = std::int32_t(sim().game_clock - 256);
    th(v).think_cooldown = 0;
    th(v).litter = 2;
    const std::uint16_t frame = th(v).frame;
    EXPECT_EQ(visitor_thought_pick(v, 0), 1);
    EXPECT_EQ(th(v).state, visitor_thinking);
    EXPECT_EQ(th(v).litter, 0);
    EXPECT_EQ(sim().map[at(0, 0)].flags & 0x07, 2);
    EXPECT_EQ(current_park().litter_count, 1);

    th(v).direction = 3;
    const int ticks = run_until_state_changes(visitor_think, v);
    EXPECT_EQ(ticks, 32);
    EXPECT_EQ(th(v).state, visitor_walking);
    EXPECT_EQ(th(v).direction, 1);
    EXPECT_EQ(th(v).frame, frame);
    EXPECT_EQ(th(v).think_cooldown, 48);

    // Litter already lying there is not counted twice.
    th(v).litter = 2;
    visitor_litter_drop(v);
    EXPECT_EQ(current_park().litter_count, 1);
}

class Shops : public test::VisitorPark {
protected:
    // A shop thing of a type row; a game of chance is made in row 4.
    int shop(int row) {
        const int s = thing(M_SHOP, at(5, 5));
        th(s).link = std::uint16_t(row * shop_type_size);
        return s;
    }
    static ShopType& game_row() {
        ShopType& t = sim().types.shops[4];
        t.type = 99;
        t.kind = 8;
        t.class_flags = shop_game_of_chance;
        t.service_bit = 2;
        t.base_price = 3000;  // the prize
        t.price = 20;
        t.win_chance = 30;
        t.game_value = 10;
        return t;
    }
};

TEST_F(Shops, AServiceOrAGameIsUsedOnceAVisitorAtMost) {
    // Row 3 is a service shop (price 15 on a base of 10).
    int v = visitor(at(0, 0));
    int s = shop(3);
    EXPECT_EQ(shop_would_buy(v, s), 1);
    EXPECT_EQ(shop_purchase(v, s), 1);
    EXPECT_EQ(th(v).money, 2000 - 15);
    EXPECT_EQ(th(s).timer, 1) << "one sale";
    EXPECT_EQ(current_player_record().shop_takings.current, 5);
    EXPECT_EQ(shop_would_buy(v, s), 0);
    EXPECT_EQ(th(v).thought, thought_used_already);
    EXPECT_EQ(shop_purchase(v, s), 0);
    EXPECT_EQ(th(v).money, 2000 - 15);

    SetUp();
    game_row();
    v = visitor(at(0, 0));
    s = shop(4);
    EXPECT_EQ(shop_would_buy(v, s), 1);
    shop_purchase(v, s);
    EXPECT_EQ(th(v).money, 2000 - 20);
    EXPECT_EQ(th(s).timer, 1);
    th(v).thought = 0;
    EXPECT_EQ(shop_would_buy(v, s), 0);
    EXPECT_EQ(th(v).thought, 0) << "no thought for a game already played";
}

TEST_F(Shops, AGameWonPaysThePrizeFromTheParksPurse) {
    game_row().win_chance = 100;  // 128 of 128: always
    const int v = visitor(at(0, 0));
    const int s = shop(4);
    const std::int32_t cash = current_company().cash;
    EXPECT_EQ(shop_purchase(v, s), 1);
    EXPECT_EQ(th(s).games_won, 1);
    EXPECT_TRUE(th(v).shops_used & won_game_bit);
    EXPECT_EQ(th(v).mood, 50 + 3000 / 8);
    EXPECT_EQ(current_company().cash, cash - 3000 + 20);
}

TEST_F(Shops, FoodIsBoughtOnlyWhenWantedInStockAndAffordable) {
    // Row 0 sells food and drink (price 25 on a base of 20, stock item 0).
    struct Case {
        const char* what;
        std::int8_t food, drink;
        std::uint16_t stock, money;
        int buys;
        std::int16_t thought;
    };
    const Case cases[] = {
        {"hungry, stocked, with money", 0, 0, 35, 2000, 1, 0},
        {"neither hungry nor thirsty", 9, 9, 35, 2000, 0, 0},
        {"out of stock", 0, 0, 0, 2000, 0, 0},
        {"too little money", 0, 0, 35, 24, 0, thought_no_money},
        {"exactly the price", 0, 0, 35, 25, 1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        sim().orders[0].stock_level = c.stock;
        const int v = visitor(at(0, 0));
        const int s = shop(0);
        th(v).food = c.food;
        th(v).drink = c.drink;
        th(v).money = c.money;
        EXPECT_EQ(shop_would_buy(v, s), c.buys) << c.what;
        EXPECT_EQ(th(v).thought, c.thought) << c.what;
        EXPECT_EQ(shop_purchase(v, s), c.buys) << c.what;
        EXPECT_EQ(th(v).money, c.buys ? c.money - 25 : c.money) << c.what << ": money never wraps";
    }
}

}  // namespace
}  // namespace wendmoor
