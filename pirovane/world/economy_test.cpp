#include "pirovane/world/economy.h"

#include <cstring>

#include "pirovane/world/route.h"
#include "pirovane/testing/world_fixture.h"
#include "sampledata/pirovane/historic_world.h"

namespace pirovane {
namespace {

struct EconomyTest : testing::WorldFixture {
    void SetUp() override {
        WorldFixture::SetUp();
        letters({"C....C....", "..........", "C.........", "..........", ".........C"});
        for (auto& f : game.families) f.type = 3;
        game.current_player = 1;
    }
    void TearDown() override {
        route_buffers_free();
        WorldFixture::TearDown();
    }
    CityRecord& city(int i) { return game.city_list->cities[i]; }
    // City 0 at (0, 0) trades silver at 150 Florins a load.
    void silver_market() {
        CityRecord& c = city(0);
        c.availability[0] = 101;
        c.price[0] = c.base_price[0] = 1500;
        c.stock[0] = c.normal_stock[0] = 10 * 256;
        c.max_stock[0] = 20;
    }
};

TEST_F(EconomyTest, MarketStepDriftsPricesAndStocksHome) {
    CityRecord& c = city(0);
    struct Case {
        const char* what;
        int price, base, stock, normal, max;
        int price_after, stock_after;
    };
    const Case cases[] = {
        // base 1200 at half the maximum: the target is the base price.
        {"a sixth of the way to the target", 1500, 1200, 10 * 256, 10 * 256, 20, 1450, 10 * 256},
        {"a stock 20 above normal drops 4", 1200, 1200, 10 * 256 + 20, 10 * 256, 20, 1200, 10 * 256 + 16},
        {"far above normal: cut to normal + 255", 1200, 1200, 200 * 256, 10 * 256, 255, 0, 10 * 256 + 255},
        {"one load above normal drifts a fifth back", 1200, 1200, 11 * 256, 10 * 256, 20, 0, 10 * 256 + 204},
        {"no stock: dearer, and a fifth of the way back", 1000, 1000, 0, 10 * 256, 20, 1017, 2 * 256},
        // 110% of 60000 is beyond a price: the target stops at 65535.
        {"a target past the field saturates", 65000, 60000, 0, 0, 20, 65090, 0},
        // Far above half the maximum the target would go below 0.
        {"a target below 0 stops at 0", 5, 1000, 127 * 256, 127 * 256, 0, 4, 127 * 256},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        c.price[3] = std::uint16_t(k.price);
        c.base_price[3] = std::uint16_t(k.base);
        c.stock[3] = std::uint16_t(k.stock);
        c.normal_stock[3] = std::uint16_t(k.normal);
        c.max_stock[3] = std::uint8_t(k.max);
        citylist_market_step(game.city_list);
        if (k.price_after) {
            EXPECT_EQ(c.price[3], k.price_after);
        }
        EXPECT_EQ(c.stock[3], k.stock_after);
    }
}

TEST_F(EconomyTest, WarDamageDisturbsTheMarketsAround) {
    CityRecord& c = city(1);  // (0, 2)
    c.damage = 6;
    for (int i = 0; i < game.city_list->count; ++i) {
        city(i).price[5] = city(i).base_price[5] = 1000;  // not stocked: normal stock 0
        city(i).max_stock[5] = 20;
    }
    citylist_market_step(game.city_list);
    EXPECT_EQ(c.damage, 3);  // cut to 4, one turn gone
    // (0, 0) lies within three cells; (5, 0) and (9, 4) only drift.
    EXPECT_EQ(city(2).price[5], 1017);
    EXPECT_EQ(city(3).price[5], 1017);
    EXPECT_EQ(city(0).price[5], 1017 + 3 * 1017 / 12);
    EXPECT_EQ(game.city_list->plague_timer, 1);
    for (int turn = 0; turn < 6; ++turn) citylist_market_step(game.city_list);
    EXPECT_EQ(c.damage, 0);
    // A price rise is capped at three times the base.
    city(0).price[5] = 2900;
    citylist_disturb_area(game.city_list, 0, 0, 0, 300);
    EXPECT_EQ(city(0).price[5], 3000);
    // Three times a dear base price is more than a price holds: the rise
    // stops at the field's top instead of wrapping to a cheap one.
    city(0).price[5] = city(0).base_price[5] = 30000;
    citylist_disturb_area(game.city_list, 0, 0, 0, 300);
    EXPECT_EQ(city(0).price[5], 65535);
}

TEST_F(EconomyTest, BuyingAndSellingLoadByLoad) {
    silver_market();
    CityRecord& c = city(0);
    std::int32_t money = 400;
    int good = 0;
    EXPECT_EQ(city_item_price_check(&c, 0, money), 151);
    EXPECT_EQ(city_item_buy(&c, &good, &money), 151);
    EXPECT_EQ(money, 250);
    EXPECT_EQ(c.stock[0], 9 * 256);
    // Sold back until the city holds its maximum.
    c.stock[0] = 19 * 256 + 100;
    EXPECT_EQ(city_item_sell(&c, 0, &money), 151);
    EXPECT_EQ(city_item_sell(&c, 0, &money), 0);  // 20 units: no more
    EXPECT_EQ(money, 400);
    // Guards: the kind the city offers, no stock used, always sold.
    c.good_flags[good_heavy_guards] = 0;
    c.good_flags[good_light_guards] = 1;
    c.price[good_light_guards] = 495;
    c.stock[good_light_guards] = 256;
    good = good_heavy_guards;
    EXPECT_EQ(city_item_buy(&c, &good, &money), 51);
    EXPECT_EQ(good, good_light_guards);
    EXPECT_EQ(c.stock[good_light_guards], 256);
    c.max_stock[good_heavy_guards] = 0;
    EXPECT_GT(city_item_sell(&c, good_heavy_guards, &money), 0);
    // Not enough money: a human is warned once.
    game.families[1].type = player_human;
    money = 10;
    good = 0;
    EXPECT_EQ(city_item_buy(&c, &good, &money), 0);
    EXPECT_EQ(city_item_buy(&c, &good, &money), 0);
    EXPECT_EQ(msgbox_shown, std::vector<std::string>{"Not enough money for next item!"});
    EXPECT_EQ(city_item_price_check(&c, 0, 10), 0);
    c.stock[0] = 255;
    EXPECT_EQ(city_item_price_check(&c, 0, 100000), 0);  // less than one unit
}

TEST_F(EconomyTest, WarehouseOrdersAreCarriedOut) {
    silver_market();
    CityRecord& c = city(0);
    FamilyRecord& f = game.families[1];
    c.warehouse_slots[1] = 8;
    c.warehouse_goods[1][0] = 0x80 | 1;   // buy silver
    c.warehouse_goods[1][1] = 0x40 | 1;   // sell silver
    c.warehouse_quantity[1][1] = 140;
    c.warehouse_goods[1][2] = 0x80 | 21;  // a good that does not exist: left alone
    c.stock[0] = 100;                     // none to buy yet
    f.money = 100;
    citylist_warehouses_step(game.city_list);
    EXPECT_EQ(c.warehouse_goods[1][0], 0x80 | 1);  // the order waits
    EXPECT_EQ(c.warehouse_goods[1][1], 0);         // the sale went through
    EXPECT_EQ(f.money, 250);
    EXPECT_EQ(c.stock[0], 100 + 256);
    c.stock[0] = 5 * 256;
    citylist_warehouses_step(game.city_list);
    EXPECT_EQ(c.warehouse_goods[1][0], 1);         // bought: the slot holds the load
    EXPECT_EQ(c.warehouse_quantity[1][0], 150);
    EXPECT_EQ(f.money, 100);
    EXPECT_EQ(c.warehouse_goods[1][2], 0x80 | 21);
    EXPECT_EQ(f.money_warning, 1);
    // Slots beyond the player's count are not his.
    c.warehouse_goods[1][9] = 0x40 | 1;
    citylist_warehouses_step(game.city_list);
    EXPECT_EQ(c.warehouse_goods[1][9], 0x40 | 1);
}

TEST_F(EconomyTest, AFamilyInDebtBuysNothing) {
    silver_market();
    CityRecord& c = city(0);
    FamilyRecord& f = game.families[1];
    f.money = -10;
    int good = 0;
    EXPECT_EQ(city_item_price_check(&c, 0, f.money), 0);
    EXPECT_EQ(city_item_buy(&c, &good, &f.money), 0);
    c.warehouse_slots[1] = 8;
    c.warehouse_goods[1][0] = 0x80 | 1;
    citylist_warehouses_step(game.city_list);
    EXPECT_EQ(c.warehouse_goods[1][0], 0x80 | 1);
    EXPECT_EQ(warehouse_enlarge_offer(&c), 0);
    EXPECT_EQ(f.money, -10);
    EXPECT_EQ(c.stock[0], 10 * 256);
    EXPECT_EQ(c.warehouse_slots[1], 8);
}

TEST_F(EconomyTest, WarehouseEnlargement) {
    CityRecord& c = city(0);
    FamilyRecord& f = game.families[1];
    f.money = 249;
    EXPECT_EQ(warehouse_enlarge_offer(&c), 0);
    EXPECT_TRUE(msgbox_shown.empty());
    f.money = 600;
    c.warehouse_slots[1] = 32;
    EXPECT_EQ(warehouse_enlarge_offer(&c), 0);
    c.warehouse_slots[1] = 8;
    msgbox_answers = {0};
    EXPECT_EQ(warehouse_enlarge_offer(&c), 0);
    EXPECT_EQ(warehouse_enlarge_offer(&c), 1);
    EXPECT_EQ(c.warehouse_slots[1], 16);
    EXPECT_EQ(f.money, 350);
    EXPECT_EQ(msgbox_shown.back(), "Add eight to warehouse size for 250 Florins?");
}

TEST_F(EconomyTest, NewGameMarketsArePriced) {
    put("WORLD.MAP", pvdata::map_file_bytes(pvdata::historic_world()));
    world_map_load("C:\\WORLD.MAP");
    CityRecord* venice = citylist_find_by_name(game.city_list, "Venice");
    game.venice_x = venice->x;
    game.venice_y = venice->y;
    pvdata::MapData data = pvdata::historic_world();
    pc::crt::srand(5);
    citylist_new_game_market(game.city_list);
    EXPECT_EQ(game.city_list->travel, nullptr);
    EXPECT_EQ(game.city_list->plague_timer, 0);
    int traded = 0, dear = 0;
    for (int i = 0; i < game.city_list->count; ++i) {
        const CityRecord& c = game.city_list->cities[i];
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.holder == owner_allies || c.holder == owner_pirates);
        EXPECT_EQ(c.open_to[0], c.holder == owner_allies ? 1 : 0);
        EXPECT_EQ(c.plague, 3);
        EXPECT_EQ(c.damage, 0);
        EXPECT_NE(c.good_flags[good_heavy_guards] & 1, c.good_flags[good_light_guards] & 1);
        EXPECT_NE(c.hire[0], 0);
        for (int g = 0; g < goods_count; ++g) {
            ASSERT_TRUE(c.availability[g] == 0 || c.availability[g] == 101);
            EXPECT_EQ(c.price[g], c.base_price[g]);
            if (c.availability[g] == 101) {
                ++traded;
                EXPECT_LE(c.stock[g], 30 * 256);
                EXPECT_EQ(c.max_stock[g], c.stock[g] / 256);
                EXPECT_LT(c.price[g], 29900);
            } else {
                EXPECT_LE(c.max_stock[g], 40);
                dear += c.price[g] > CommodityTable[g].base_price;
            }
        }
    }
    EXPECT_GT(traded, 200);
    EXPECT_GT(dear, 100);  // goods from afar cost more than where they come from
    EXPECT_EQ(venice->holder, owner_allies);  // holder 6 always opens
}

TEST_F(EconomyTest, HolderAbove100OpensByChance) {
    int open = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        letters({"C..", "..."});
        city(0).holder = 160;
        pc::crt::srand(seed);
        citylist_new_game_market(game.city_list);
        open += city(0).holder == owner_allies;
    }
    EXPECT_GT(open, 200);  // 60 in a hundred
    EXPECT_LT(open, 280);
}

TEST_F(EconomyTest, HireListsFollowTheCitysWealth) {
    CityRecord& rich = city(0);
    for (int g = 0; g < 18; ++g) {
        rich.availability[g] = 101;
        rich.normal_stock[g] = 30 * 256;
    }
    CityRecord& modest = city(1);
    modest.availability[0] = 101;
    modest.normal_stock[0] = 30 * 256;  // W = 30 x 1500 / 750 = 60
    modest.damage = 2;
    citylist_hire_lists_build(game.city_list);
    for (auto h : rich.hire) EXPECT_EQ(h, 8);  // W = 752: siege trains all through
    const std::uint8_t expect[15] = {8, 13, 14, 14, 14, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(std::memcmp(modest.hire, expect, 15), 0);
    EXPECT_EQ(modest.damage, 0);
    for (auto h : city(2).hire) EXPECT_EQ(h, 255);  // nothing traded, nobody for hire
}

}  // namespace
}  // namespace pirovane
