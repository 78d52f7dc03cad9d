// The market screens: loads carried between the market, the holds, the
// warehouse and the trash by the pointer; the buttons; cargo moved by
// hold_unload and hold_load; a group's standing orders at its trade stop;
// and what the screens look like.
#include "pirovane/screens/market_screen.h"

#include <string>
#include <vector>

#include "pirovane/gui/listbox.h"
#include "pirovane/platform/resource_block.h"
#include "pirovane/screens/market_draw.h"
#include "pirovane/testing/screen_fixture.h"
#include "pirovane/world/economy.h"
#include "pirovane/screens/screen_state.h"

namespace pirovane {
namespace {

constexpr int silk = 4, gems = 2, wool = 12, fish = 17;

struct MarketTest : testing::ScreenFixture {
    CityRecord* city = nullptr;
    GroupRecord* group = nullptr;
    DIALOG* dialog = nullptr;

    void SetUp() override {
        ScreenFixture::SetUp();
        letters({"..C.....", "........"});
        city = &game.city_list->cities[0];
        std::snprintf(city->name, sizeof city->name, "Ragusa");
        for (int g = 0; g < goods_count; ++g) {
            city->good_flags[g] = 1;
            city->price[g] = std::uint16_t(95 + 10 * g);  // loads of 10 + g Florins
            city->stock[g] = 10 * 256;
            city->max_stock[g] = 20;
        }
        city->good_flags[good_light_guards] = 0;  // heavy guards offered here
        city->warehouse_slots[0] = 8;
        city->plague = 3;
        game.current_player = 0;
        FamilyRecord& f = game.families[0];
        f.type = player_human;
        f.money = 1000;
        group = make_group({0});
        game.selected_group = group;
        game.market_city = city;
        screens.market = MarketState{};
        screens.market.unit = group->units;
        screens.market.unit_index = 1;
        resource_block_load();
        dialog = new DIALOG(nullptr, 1, 0, 0, 640, 480, 0, 15, 204);
    }
    void TearDown() override {
        delete dialog;
        resource_block_release();
        screens.market = MarketState{};
        ScreenFixture::TearDown();
    }

    GroupRecord* make_group(std::initializer_list<int> types) {
        GroupRecord* g = nullptr;
        for (int t : types) {
            UnitRecord* u = unit_init(unit_alloc(), t, 0);
            if (!g) g = group_create(group_alloc(), u, 2, 0);
            else group_unit_add(g, u);
        }
        return g;
    }
    int price(int good) const { return load_price(city->price[good]); }
    int units(int good) const { return city->stock[good] >> 8; }
    std::int32_t money() const { return game.families[0].money; }
    std::uint8_t& slot(int s) { return city->warehouse_goods[0][s]; }

    // Pointer places.
    static Point at_good(int g) {
        Point p = market_good_place(g);
        return {p.x + 100, p.y + 10};
    }
    static Point at_hold(int h) {
        Point p = market_hold_place(h);
        return {p.x + 10, p.y + 10};
    }
    static Point at_slot(int s) {
        Point p = market_slot_place(s);
        return {p.x + 10, p.y + 10};
    }
    static constexpr Point trash{590, 400};
    static constexpr Point nowhere{100, 20};

    void press(Point p) { market_proc(dialog, msg_left_down, p.x, p.y); }
    void release(Point p) { market_proc(dialog, msg_left_up, p.x, p.y); }
    void click(Point p) {
        press(p);
        release(p);
    }
    void drag(Point from, Point to) {
        press(from);
        release(to);
    }
    int command(int id) {
        dialog->result = 0;
        market_proc(dialog, msg_command, id, 0);
        return dialog->result;
    }
    std::string text_at(Point p) { return market_status_text(market_hit_test(p.x, p.y, false)); }
    // The 32 by 32 pixels at a place of the screen.
    static std::vector<std::uint8_t> pixels_at(Point p) {
        std::vector<std::uint8_t> px(32 * 32);
        mouse_hide();
        video_driver_get_image(p.x, p.y, px.data(), 32, 32);
        mouse_show();
        return px;
    }
};

TEST_F(MarketTest, ALoadDroppedBackOnTheMarketRestoresMoneyAndStock) {
    const std::int32_t before = money();
    const int stock = units(silk);
    // A click takes a load, a second click on its line gives it back.
    click(at_good(silk));
    EXPECT_EQ(screens.market.held, (MarketItem{market_good, silk, silk + 1, price(silk)}));
    EXPECT_EQ(money(), before - price(silk));
    EXPECT_EQ(units(silk), stock - 1);
    click(at_good(silk));
    EXPECT_EQ(screens.market.held, MarketItem{});
    EXPECT_EQ(money(), before);
    EXPECT_EQ(units(silk), stock);
    // Dragged onto another line, or let go over nothing, it is sold back
    // the same.
    drag(at_good(silk), at_good(wool));
    drag(at_good(silk), nowhere);
    EXPECT_EQ(money(), before);
    EXPECT_EQ(units(silk), stock);
    EXPECT_EQ(screens.market.held, MarketItem{});
}

// The purse on the screen is the money the player has at each step: a load
// in hand is paid for, the one the market hands over after a drop into a
// hold too, and given back with it.
TEST_F(MarketTest, ThePurseShownFollowsPickUpDropAndDropBack) {
    const Point purse = platform.char_width == 8 ? Point{8, 20} : Point{16, 40};
    auto shown = [&] {
        std::vector<std::uint8_t> px(160 * 16);
        mouse_hide();
        video_driver_get_image(purse.x, purse.y, px.data(), 160, 16);
        mouse_show();
        return px;
    };
    // The purse as the screen draws an amount.
    auto drawn = [&](std::int32_t florins) {
        const std::int32_t kept = game.families[0].money;
        game.families[0].money = florins;
        market_money_draw();
        auto px = shown();
        game.families[0].money = kept;
        market_money_draw();
        return px;
    };
    const int p = price(silk);
    market_money_draw();
    ASSERT_NE(shown(), drawn(1000 - p));
    EXPECT_EQ(shown(), drawn(1000));
    click(at_good(silk));  // picked up
    EXPECT_EQ(shown(), drawn(1000 - p));
    click(at_hold(0));  // dropped into a hold: the next load in hand
    EXPECT_EQ(screens.market.held.good, silk + 1);
    EXPECT_EQ(shown(), drawn(1000 - 2 * p));
    click(nowhere);  // dropped back on the market
    EXPECT_EQ(screens.market.held, MarketItem{});
    EXPECT_EQ(shown(), drawn(1000 - p));
    EXPECT_EQ(money(), 1000 - p);
    drag(at_hold(0), nowhere);  // the hold's load taken and put back
    EXPECT_EQ(group->units->holds[0], silk + 1);
    EXPECT_EQ(shown(), drawn(1000 - p));
    drag(at_hold(0), at_good(silk));  // sold
    EXPECT_EQ(shown(), drawn(1000));
    EXPECT_EQ(money(), 1000);
}

TEST_F(MarketTest, FourHoldsFilledInARowUntilMoneyRunsOut) {
    // One drag and three clicks: the market hands over the next load after
    // each drop.
    drag(at_good(silk), at_hold(0));
    for (int h = 1; h < 4; ++h) click(at_hold(h));
    const UnitRecord* u = group->units;
    for (int h = 0; h < 4; ++h) {
        EXPECT_EQ(u->holds[h], silk + 1) << h;
        EXPECT_EQ(u->hold_prices[h], price(silk)) << h;
    }
    EXPECT_EQ(screens.market.held.good, silk + 1);  // the fifth, in hand
    EXPECT_EQ(money(), 1000 - 5 * price(silk));
    EXPECT_EQ(units(silk), 5);
    click(at_good(silk));  // given back
    // Money for two more only: the third drop leaves nothing in hand and
    // the warning shows once.
    game.families[0].money = 2 * price(wool);
    drag(at_good(wool), at_hold(4));
    click(at_hold(5));
    EXPECT_EQ(u->holds[4], wool + 1);
    EXPECT_EQ(u->holds[5], wool + 1);
    EXPECT_EQ(screens.market.held, MarketItem{});
    EXPECT_EQ(msgbox_shown, std::vector<std::string>{"Not enough money for next item!"});
    // A hold taken and dropped on another hold swaps the two loads.
    drag(at_hold(0), at_hold(4));
    EXPECT_EQ(u->holds[4], silk + 1);
    EXPECT_EQ(screens.market.held.good, wool + 1);
    click(at_hold(0));
    EXPECT_EQ(u->holds[0], wool + 1);
    EXPECT_EQ(screens.market.held, MarketItem{});
}

TEST_F(MarketTest, OrderTokensBecomeBuyOrders) {
    city->stock[gems] = 0;
    click(at_good(gems));
    EXPECT_EQ(screens.market.held, (MarketItem{market_good, gems, token_base + gems, 0}));
    // Not into a hold.
    click(at_hold(0));
    EXPECT_EQ(group->units->holds[0], 0);
    EXPECT_EQ(screens.market.held.good, token_base + gems);
    // Into the warehouse: a buy order, and the market gives another token.
    click(at_slot(2));
    EXPECT_EQ(slot(2), 0x80 | (gems + 1));
    EXPECT_EQ(city->warehouse_quantity[0][2], 0);
    EXPECT_EQ(screens.market.held.good, token_base + gems);
    // The trash asks the market again: still none, so a token again.
    click(trash);
    EXPECT_EQ(screens.market.held.good, token_base + gems);
    // The market takes it back.
    click(at_good(silk));
    EXPECT_EQ(screens.market.held, MarketItem{});
    EXPECT_EQ(money(), 1000);
    EXPECT_EQ(text_at(at_slot(2)), "Buy Gems");
    const std::uint8_t* order_picture = goods_picture(picture_buy_order + gems);
    EXPECT_EQ(pixels_at(market_slot_place(2)), std::vector<std::uint8_t>(order_picture, order_picture + 1024));
    // Pressed, a buy order is cancelled.
    press(at_slot(2));
    EXPECT_EQ(slot(2), 0);
}

TEST_F(MarketTest, TakingStoredLoadsFromTheWarehouse) {
    struct Case {
        const char* what;
        std::uint8_t code;
        int stock;
        std::uint8_t left;
    } cases[] = {
        {"the city has none: the place asks for more", gems + 1, 0, 0x80 | (gems + 1)},
        {"the city has some: the place empties", gems + 1, 256, 0},
        {"waiting to be sold: the place empties", 0x40 | (gems + 1), 0, 0},
        {"guards never stay on order", good_heavy_guards + 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slot(5) = c.code;
        city->warehouse_quantity[0][5] = 77;
        int g = (c.code & 63) - 1;
        city->stock[g] = std::uint16_t(c.stock);
        press(at_slot(5));
        EXPECT_EQ(screens.market.held, (MarketItem{market_slot, 5, g + 1, 77}));
        EXPECT_EQ(slot(5), c.left);
        EXPECT_EQ(city->warehouse_quantity[0][5], 0);
        release(at_hold(7));
        EXPECT_EQ(group->units->holds[7], g + 1);
        EXPECT_EQ(screens.market.held, MarketItem{});
        group->units->holds[7] = 0;
        slot(5) = 0;
    }
    // A load sold to a market that is full waits in the warehouse.
    city->stock[fish] = std::uint16_t(city->max_stock[fish] * 256);
    group->units->holds[0] = fish + 1;
    group->units->hold_prices[0] = 12;
    click(at_hold(0));
    click(at_good(fish));
    EXPECT_EQ(slot(0), 0x40 | (fish + 1));
    EXPECT_EQ(city->warehouse_quantity[0][0], 12);
    EXPECT_EQ(money(), 1000);
    // Thrown in the trash it is gone.
    click(at_slot(0));
    click(trash);
    EXPECT_EQ(slot(0), 0);
    EXPECT_EQ(screens.market.held, MarketItem{});
    EXPECT_EQ(money(), 1000);
}

TEST_F(MarketTest, TheStatusLineDescribesWhatThePointerIsOver) {
    group->units->holds[1] = silk + 1;
    group->units->hold_prices[1] = 19;
    slot(3) = 0x40 | (wool + 1);
    city->warehouse_quantity[0][3] = 21;
    EXPECT_EQ(text_at(at_good(silk)), "Silk - 10 Avail/10 Demanded");
    EXPECT_EQ(text_at({500, 330}), "Heavy Guards - 10 Avail");
    EXPECT_EQ(text_at(at_hold(1)), "Silk - 19 Fl");
    EXPECT_EQ(text_at(at_slot(3)), "Wool - 21 Fl");
    EXPECT_EQ(text_at(trash), "Trash - dump excess here");
    EXPECT_EQ(text_at(at_hold(0)), "");
    EXPECT_EQ(text_at(nowhere), "");
    city->stock[gems] = 0;
    click(at_good(gems));
    EXPECT_EQ(market_status_text(screens.market.held), "Gems - 0 Avail");
}

TEST_F(MarketTest, SellAllKeepsTheGuardsAboard) {
    UnitRecord* u = group->units;
    u->holds[0] = silk + 1;
    u->holds[1] = good_heavy_guards + 1;
    u->holds[2] = wool + 1;
    u->holds[3] = good_light_guards + 1;
    command(market_id_sell_all);
    EXPECT_EQ(u->holds[0], 0);
    EXPECT_EQ(u->holds[1], good_heavy_guards + 1);
    EXPECT_EQ(u->holds[2], 0);
    EXPECT_EQ(u->holds[3], good_light_guards + 1);
    EXPECT_EQ(money(), 1000 + price(silk) + price(wool));
    // On the Bazaar screen: every stored load, not empty places or orders;
    // what the city refuses waits to be sold.
    game.selected_group = nullptr;
    slot(0) = silk + 1;
    slot(1) = 0x80 | (wool + 1);
    slot(3) = fish + 1;
    city->stock[fish] = std::uint16_t(city->max_stock[fish] * 256);
    std::int32_t before = money();
    command(market_id_sell_all);
    EXPECT_EQ(slot(0), 0);
    EXPECT_EQ(slot(1), 0x80 | (wool + 1));
    EXPECT_EQ(slot(3), 0x40 | (fish + 1));
    EXPECT_EQ(money(), before + price(silk));
}

TEST_F(MarketTest, SellingTheLastUnitClosesTheScreen) {
    GroupRecord* two = make_group({0, 1});
    game.selected_group = two;
    screens.market.unit = two->units;
    screens.market.unit_index = 1;
    two->units->holds[0] = silk + 1;
    msgbox_answers = {1};
    EXPECT_EQ(command(market_id_sell_unit), 0);
    EXPECT_EQ(msgbox_shown.back(), "Are you sure you\nwish to sell your\nCamel for 250?");
    EXPECT_EQ(two->unit_count, 1);
    EXPECT_EQ(screens.market.unit, two->units);
    EXPECT_EQ(money(), 1000 + price(silk) + 250);
    // The group's last unit: the group goes and the screen ends.
    msgbox_answers = {1};
    EXPECT_EQ(command(market_id_sell_unit), 1 + 1);
    EXPECT_EQ(game.selected_group, nullptr);
    for (GroupRecord* g = game.group_list; g; g = g->next) EXPECT_NE(g, two);
    // Answered No, nothing is sold.
    game.selected_group = group;
    screens.market.unit = group->units;
    msgbox_answers = {0};
    EXPECT_EQ(command(market_id_sell_unit), 0);
    EXPECT_EQ(group->unit_count, 1);
}

TEST_F(MarketTest, MatchGivesEveryUnitTheShownUnitsCargo) {
    GroupRecord* three = make_group({0, 0, 4});  // camels with 8 holds, a galley with 4
    game.selected_group = three;
    UnitRecord* first = three->units;
    UnitRecord* second = first->next;
    UnitRecord* galley = second->next;
    screens.market.unit = first;
    screens.market.unit_index = 1;
    first->holds[0] = silk + 1;
    first->holds[5] = wool + 1;
    second->holds[0] = fish + 1;
    second->holds[1] = gems + 1;
    command(market_id_match);
    for (int h = 0; h < 8; ++h) EXPECT_EQ(second->holds[h], first->holds[h]) << h;
    EXPECT_EQ(galley->holds[0], silk + 1);
    EXPECT_EQ(galley->holds[3], 0);
    EXPECT_EQ(screens.market.unit, first);
}

TEST_F(MarketTest, UnloadingAHoldFindsItsPlace) {
    UnitRecord* u = group->units;
    auto load = [&](int h, int g) {
        u->holds[h] = std::uint8_t(g + 1);
        u->hold_prices[h] = 30;
    };
    // A standing buy order takes the load before the market does.
    slot(4) = 0x80 | (silk + 1);
    load(0, silk);
    EXPECT_EQ(hold_unload(u, 0, 0, 1), 1);
    EXPECT_EQ(slot(4), silk + 1);
    EXPECT_EQ(city->warehouse_quantity[0][4], 30);
    EXPECT_EQ(money(), 1000);
    // Kept: into the warehouse unmarked; refused by the market: marked.
    load(1, wool);
    EXPECT_EQ(hold_unload(u, 1, 1, 1), 1);
    EXPECT_EQ(slot(0), wool + 1);
    city->stock[fish] = std::uint16_t(city->max_stock[fish] * 256);
    load(2, fish);
    EXPECT_EQ(hold_unload(u, 2, 0, 1), 1);
    EXPECT_EQ(slot(1), 0x40 | (fish + 1));
    // A full warehouse: No leaves the hold loaded and is not asked again.
    for (int s = 0; s < 8; ++s) slot(s) = gems + 1;
    load(3, fish);
    msgbox_answers = {0};
    EXPECT_EQ(hold_unload(u, 3, 0, 1), 0);
    EXPECT_EQ(hold_unload(u, 3, 0, 1), 0);
    EXPECT_EQ(msgbox_shown.size(), 1u);
    EXPECT_EQ(u->holds[3], fish + 1);
    // Yes: 250 Florins for eight places more.
    screens.market.no_buyers = false;
    msgbox_answers = {1};
    EXPECT_EQ(hold_unload(u, 3, 0, 1), 1);
    EXPECT_EQ(city->warehouse_slots[0], 16);
    EXPECT_EQ(money(), 750);
    EXPECT_EQ(slot(8), 0x40 | (fish + 1));
    // Loading takes the stored load first (its place keeps asking), then
    // buys.
    EXPECT_EQ(hold_load(u, 4, gems, 1), 1);
    EXPECT_EQ(slot(0), 0x80 | (gems + 1));
    EXPECT_EQ(u->hold_prices[4], 30);  // what the stored load was paid
    EXPECT_EQ(hold_load(u, 5, silk, 1), 1);
    EXPECT_EQ(u->hold_prices[5], price(silk));
    EXPECT_EQ(hold_load(u, 5, silk, 1), 0);  // not empty
}

struct OrdersFixture : MarketTest {
    // The group travels between the city and (6, 1); stop 0 is the city.
    void route() {
        group->waypoint_count = 2;
        group->waypoint_x[0] = 2;
        group->waypoint_y[0] = 0;
        group->waypoint_x[1] = 6;
        group->waypoint_y[1] = 1;
        group->waypoint_current = 1;
        group->city_stops[0] = 0;
    }
};

TEST_F(OrdersFixture, TheGroupTradesByItsOrdersAndTheScreenCloses) {
    route();
    UnitRecord* u = group->units;
    u->holds[0] = fish + 1;  // to be sold: no order for hold 0
    u->holds[1] = silk + 1;  // already as ordered
    u->trade_orders[0][1] = silk + 1;
    u->trade_orders[0][2] = wool + 1;
    u->trade_orders[0][3] = good_light_guards + 1;  // the city offers heavy ones
    u->trade_orders[0][4] = gems + 1;               // none to be had
    u->stop_flags[0] = 2;                           // wait for the orders
    city->stock[gems] = 0;
    group->turn_flags = 0;
    market_auto_trade(dialog);
    EXPECT_EQ(u->holds[0], 0);
    EXPECT_EQ(u->holds[1], silk + 1);
    EXPECT_EQ(u->holds[2], wool + 1);
    EXPECT_EQ(u->holds[3], good_heavy_guards + 1);
    EXPECT_EQ(u->holds[4], 0);
    EXPECT_EQ(group->turn_flags & 8, 8);
    EXPECT_EQ(dialog->result, 1 + 1);
    EXPECT_EQ(game.families[0].type, player_human);
    EXPECT_EQ(money(), 1000 + price(fish) - price(wool) - price(good_heavy_guards));
    // Too poor even to be warned: the type kept silent the money warning.
    EXPECT_EQ(msgbox_shown, std::vector<std::string>{});
}

TEST_F(OrdersFixture, TradeOrdersCheck) {
    struct Case {
        const char* what;
        std::uint8_t orders[3];
        std::uint8_t holds[3];
        int gem_stock;
        std::uint8_t flags;
        int result;
        bool marked;
    } cases[] = {
        {"nothing ordered", {0, 0, 0}, {0, 0, 0}, 10, 0, 0, false},
        {"all as ordered", {silk + 1, 0, 0}, {silk + 1, 0, 0}, 10, 0, 0, false},
        {"all can be bought", {silk + 1, wool + 1, 0}, {0, 0, 0}, 10, 0, 2, true},
        {"some can", {silk + 1, gems + 1, 0}, {0, 0, 0}, 0, 0, 1, true},
        {"none can, waiting", {gems + 1, 0, 0}, {0, 0, 0}, 0, 2, 0, true},
        {"none can, not waiting", {gems + 1, 0, 0}, {0, 0, 0}, 0, 0, 0, false},
        {"guards are not counted", {good_heavy_guards + 1, 0, 0}, {0, 0, 0}, 10, 0, 0, false},
    };
    route();
    UnitRecord* u = group->units;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int j = 0; j < 3; ++j) {
            u->trade_orders[0][j] = c.orders[j];
            u->holds[j] = c.holds[j];
        }
        u->stop_flags[0] = c.flags;
        city->stock[gems] = std::uint16_t(c.gem_stock * 256);
        group->turn_flags = 0;
        EXPECT_EQ(group_trade_orders_check(group), c.result);
        EXPECT_EQ((group->turn_flags & 8) != 0, c.marked);
    }
    // Away from its stops: nothing.
    group->x = 4;
    u->trade_orders[0][0] = silk + 1;
    EXPECT_EQ(group_trade_orders_check(group), 0);
}

TEST_F(MarketTest, ScreensAsThePlayerSeesThem) {
    UnitRecord* u = group->units;
    u->holds[0] = silk + 1;
    u->hold_prices[0] = 18;
    u->holds[1] = good_heavy_guards + 1;
    u->hold_prices[1] = 80;
    slot(0) = wool + 1;
    city->warehouse_quantity[0][0] = 14;
    slot(1) = 0x80 | (gems + 1);
    slot(2) = 0x40 | (fish + 1);
    city->warehouse_quantity[0][2] = 27;
    city->stock[gems] = 0;
    city->stock[wool] = 25 * 256;
    game.market_city = nullptr;
    screen_clear();
    mouse_show();
    // Buy two loads of cloth into the holds, look, and leave.
    Point cloth = at_good(13), hold2 = at_hold(2), hold3 = at_hold(3);
    char text[512];
    std::snprintf(text, sizeof text,
                  "wait 800\nmouse %d %d\nwait 50\npress left\nwait 20\nmouse %d %d\nwait 50\nrelease left\n"
                  "wait 50\nmouse %d %d\nwait 50\nclick left\nwait 50\nmouse %d %d\nwait 300\nsnap market.png\n"
                  "mouse 560 464\nwait 50\nclick left\nwait 300\n",
                  cloth.x, cloth.y, hold2.x, hold2.y, hold3.x, hold3.y, at_good(gems).x, at_good(gems).y);
    script(text);
    EXPECT_EQ(market_screen_run(), 1);
    EXPECT_EQ(u->holds[2], 13 + 1);
    EXPECT_EQ(u->holds[3], 13 + 1);
    EXPECT_EQ(game.market_city, nullptr);
    pc::test::run_for(pc::ns_per_s);

    // The Bazaar: no group, the list of cities.
    game.selected_group = nullptr;
    game.market_city = city;
    script("wait 800\nmouse 300 380\nwait 300\nsnap bazaar.png\nkey esc\nwait 300\n");
    EXPECT_EQ(market_screen_run(), 0);
    pc::test::run_for(pc::ns_per_s);
}

TEST_F(MarketTest, AClosedCityOpensNoScreen) {
    city->open_to[0] = 0;
    group->turn_flags = 8;
    game.market_city = nullptr;
    EXPECT_EQ(market_screen_run(), 0);
    EXPECT_EQ(group->turn_flags, 0);
    EXPECT_EQ(game.market_city, nullptr);
}

// The list of cities to look at holds the names of the cities the player
// explored, sorted, and with open_only those open to him.
TEST_F(MarketTest, TheCityListHoldsTheExploredCitiesSorted) {
    letters({"C.C.C", "....."});
    const char* names[] = {"Venice", "Ancona", "Zara"};
    for (int i = 0; i < 3; ++i) std::snprintf(game.city_list->cities[i].name, 16, "%s", names[i]);
    game.city_list->cities[1].open_to[0] = 0;
    *grid_cell(world.terrain, 4, 0) &= ~cell_explored_by(0);  // Zara
    game.current_player = 0;
    for (int open_only : {0, 1}) {
        DIALOG d(nullptr, 1, 0, 0, 640, 480, 0, 15, 204);
        LISTBOX list(&d, market_id_cities, 16, 140, 200, 100, 0, 145, 0, nullptr);
        dialog_add(&d, &list);
        const std::vector<std::string> expected =
            open_only ? std::vector<std::string>{"Venice"} : std::vector<std::string>{"Ancona", "Venice"};
        EXPECT_EQ(city_names_list_fill(&d, market_id_cities, open_only), int(expected.size()));
        std::vector<std::string> shown;
        for (int i = 0; i < list.count; ++i) shown.emplace_back(list.item(i));
        EXPECT_EQ(shown, expected) << open_only;
    }
}

}  // namespace
}  // namespace pirovane
