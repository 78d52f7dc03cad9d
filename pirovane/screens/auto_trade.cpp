// Cargo moved between a hold and the market or the warehouse, one load at
// a time with its icon flying across the screen, and the standing orders
// a group carries out at its trade stops.
#include <algorithm>

#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/timer.h"
#include "pirovane/screens/market_draw.h"
#include "pirovane/screens/market_screen.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/economy.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/movement.h"
#include "pirovane/screens/screen_state.h"

namespace pirovane {

namespace {

constexpr std::int16_t waits_for_orders = 8;  // the group's turn flag

bool is_guard(int good) { return good == good_heavy_guards || good == good_light_guards; }

// Returns the lowest matching place, or -1. In a place's code the low six bits hold the good plus
// one, 0 meaning empty, and bit 0x80 marks an order to buy. For good 4, 0x85 is a buy order and
// 0x05 a load. A load stored as 0x45 is still found by load_of, which does not test bit 0x40.
int first_slot(const CityRecord* c, int p, bool (*wanted)(std::uint8_t code, int good), int good) {
    // The slot count is capped at 32, so a larger count in the record is never followed.
    int n = std::min<int>(c->warehouse_slots[p], 32);
    for (int s = 0; s < n; ++s)
        if (wanted(c->warehouse_goods[p][s], good)) return s;
    return -1;
}

bool buy_order_for(std::uint8_t code, int good) { return (code & 0x80) && (code & 63) == good + 1; }
bool empty_place(std::uint8_t code, int) { return (code & 63) == 0; }
bool load_of(std::uint8_t code, int good) { return !(code & 0x80) && (code & 63) == good + 1; }

// Only the shown unit's holds are on the screen.
bool shown(const UnitRecord* unit) { return unit == screens.market.unit; }

// Restores the player's type however the trade ends.
struct TypeAside {
    // Held by reference, so the destructor writes the saved type back into the family record
    // itself.
    std::int8_t& type;
    std::int8_t saved;
    explicit TypeAside(std::int8_t& t) : type(t), saved(t) { type = player_out; }
    ~TypeAside() { type = saved; }
    // A copy would write the saved type back a second time, at a moment of its own.
    TypeAside(const TypeAside&) = delete;
    TypeAside& operator=(const TypeAside&) = delete;
};

}  // namespace

// Tries a warehouse place with a buy order for the good, then a market sale unless keep is set,
// then an empty place, and last a larger warehouse. Returns 1 once the hold is empty. On 0 the
// load is still aboard.
int hold_unload(UnitRecord* unit, int hold, int keep, int fast) {
    CityRecord* c = game.market_city;
    const int p = game.current_player;
    if (!c || !unit || p < 0 || p > 3 || hold < 0 || hold >= unit_hold_count(unit) || unit->holds[hold] == 0) return 0;
    FamilyRecord& f = game.families[p];
    const int g = unit->holds[hold] - 1;
    const int price = unit->hold_prices[hold];
    const int step = fast ? 32 : 16;
    const Point from = market_hold_place(hold);
    int s = first_slot(c, p, buy_order_for, g);
    bool selling = false;
    if (s < 0 && !keep) {
        if (city_item_sell(c, g, &f.money) > 0) {
            // Good and price were copied out above, so the hold can be cleared and redrawn empty
            // before its icon takes off.
            unit->holds[hold] = 0;
            unit->hold_prices[hold] = 0;
            if (shown(unit)) {
                market_hold_draw(hold);
                Point to = market_good_place(g);
                icon_fly(from.x, from.y, to.x, to.y, goods_picture(g), 32, 32, step);
            }
            market_line_draw(g, -1, -1, 220, c);
            market_money_draw();
            return 1;
        }
        // The market would not take the load. It goes to the warehouse instead, where bit 0x40
        // tells it from goods stored by choice.
        selling = true;
    }
    if (s < 0) s = first_slot(c, p, empty_place, g);
    while (s < 0) {
        // Each expansion adds 8 places for 250, up to 32. One refusal sets no_buyers, and while
        // that stands later loads fail here without asking again.
        if (c->warehouse_slots[p] >= 32 || f.money < 250 || screens.market.no_buyers) return 0;
        if (msgbox_show(nullptr, msgbox_yes_no,
                        "No buyers available for goods.  Expand warehouse to hold goods until buyers become "
                        "available?") != 1) {
            screens.market.no_buyers = true;
            return 0;
        }
        snd_wave_play("S\\VILLA.WAV", 0x800, 0, 64);
        f.money -= 250;
        c->warehouse_slots[p] = std::uint8_t(c->warehouse_slots[p] + 8);
        warehouse_draw(-1, c);
        market_money_draw();
        s = first_slot(c, p, empty_place, g);
    }
    unit->holds[hold] = 0;
    unit->hold_prices[hold] = 0;
    if (shown(unit)) {
        market_hold_draw(hold);
        Point to = market_slot_place(s);
        icon_fly(from.x, from.y, to.x, to.y, goods_picture(g), 32, 32, step);
    }
    // Overwrites the whole code, so a buy order met here is used up. Good 4 becomes 0x05, or 0x45
    // when it was meant for sale.
    c->warehouse_goods[p][s] = std::uint8_t((g + 1) | (selling ? 0x40 : 0));
    // Despite the field's name this is the load's price. hold_load reads it back as the price when
    // the load goes aboard again.
    c->warehouse_quantity[p][s] = std::uint16_t(price);
    warehouse_draw(s, c);
    return 1;
}

// Fills an empty hold from the warehouse if a load of the good lies there, otherwise by buying
// from the city. Returns 0 with the hold still empty when neither works.
int hold_load(UnitRecord* unit, int hold, int good, int fast) {
    CityRecord* c = game.market_city;
    const int p = game.current_player;
    if (!c || !unit || p < 0 || p > 3 || good < 0 || good >= goods_count || hold < 0 ||
        hold >= unit_hold_count(unit) || unit->holds[hold] != 0)
        return 0;
    const int step = fast ? 32 : 16;
    const Point to = market_hold_place(hold);
    int price = 0;
    int s = first_slot(c, p, load_of, good);
    Point from{};
    if (s >= 0) {
        price = c->warehouse_quantity[p][s];
        // The place keeps asking for the good, unless guards stood there.
        c->warehouse_goods[p][s] = is_guard(good) ? 0 : std::uint8_t(0x80 | (good + 1));
        c->warehouse_quantity[p][s] = 0;
        warehouse_draw(s, c);
        from = market_slot_place(s);
    } else {
        // The good is passed by address, so everything below uses its value after the call. A
        // positive result is the price plus one: 121 records 120, and 1 records a price of 0.
        int r = city_item_buy(c, &good, &game.families[p].money);
        if (r <= 0) return 0;
        price = r - 1;
        market_line_draw(good, -1, -1, 220, c);
        market_money_draw();
        from = market_good_place(good);
    }
    if (shown(unit)) icon_fly(from.x, from.y, to.x, to.y, goods_picture(good), 32, 32, step);
    // Set only after the flight, so the hold is drawn full when the icon has landed.
    unit->holds[hold] = std::uint8_t(good + 1);
    unit->hold_prices[hold] = std::uint16_t(price);
    if (shown(unit)) market_hold_draw(hold);
    return 1;
}

void market_auto_trade(DIALOG* dialog) {
    GroupRecord* g = game.selected_group;
    CityRecord* c = game.market_city;
    const int p = game.current_player;
    if (!g || !c || p < 0 || p > 3) return;
    // Cleared before the trade. Only a failed load on a waiting unit sets it again below.
    g->turn_flags = std::int16_t(g->turn_flags & ~waits_for_orders);
    const int k = group_city_stop_index(g, c);
    if (k < 0 || k > 3) return;
    {
        // Messages meant for a person trading by hand stay silent.
        TypeAside aside(game.families[p].type);
        timer_wait_ticks(15);
        int index = 1;
        for (UnitRecord* u = g->units; u; u = u->next, ++index) {
            // shown() compares against this pointer, so it must be set before the unit's holds
            // change or they would not be redrawn.
            screens.market.unit = u;
            screens.market.unit_index = index;
            market_unit_draw();
            const bool keep = u->stop_flags[k] & 1, wait = (u->stop_flags[k] & 2) != 0;
            for (int j = 0; j < unit_hold_count(u); ++j) {
                int order = u->trade_orders[k][j];
                // Swapped before the comparison below, so a hold already carrying the kind that
                // city_guard_kind names is left alone.
                if (order == good_heavy_guards + 1 || order == good_light_guards + 1)
                    order = city_guard_kind(c, order - 1) + 1;
                // An order of 0 against a loaded hold goes on and unloads it, while 0 against an
                // empty hold stops here.
                if (order == u->holds[j]) continue;
                if (u->holds[j] != 0) hold_unload(u, j, keep, 1);
                // Runs only if the hold is empty by now. A hold that could not be unloaded gets no
                // new load and does not make the group wait.
                if (u->holds[j] == 0 && order != 0 && !hold_load(u, j, order - 1, 1) && wait)
                    g->turn_flags = std::int16_t(g->turn_flags | waits_for_orders);
            }
        }
        market_status_draw({});
    }
    // The block above has closed, so the player's own type is back before the dialog ends.
    dialog_end(dialog, 1);
    timer_wait_ticks(15);
}

// Returns 2 if every open order passes the price check, 1 if some do and 0 if none does. With
// three open orders of which one passes, the result is 1. Nothing is traded here; only the waiting
// flag may be set.
int group_trade_orders_check(GroupRecord* group) {
    if (!group) return 0;
    CityRecord* c = city_at(group->x, group->y);
    if (!c) return 0;
    const int k = group_city_stop_index(group, c);
    if (k < 0 || k > 3) return 0;
    const int p = game.current_player;
    const std::int32_t money = p >= 0 && p <= 3 ? game.families[p].money : 0;
    int n = 0, m = 0, w = 0;
    for (const UnitRecord* u = group->units; u; u = u->next)
        for (int j = 0; j < unit_hold_count(u); ++j) {
            int order = u->trade_orders[k][j];
            // Only orders 1 to 18 that the hold does not already meet are counted. A stop that
            // merely unloads therefore counts as no order.
            if (order < 1 || order > 18 || order == u->holds[j]) continue;
            ++n;
            // Every order is checked against the same full sum, with nothing set aside for the
            // orders before it.
            if (city_item_price_check(c, order - 1, money)) ++m;
            else if (u->stop_flags[k] & 2) ++w;
        }
    if (n == 0) return 0;
    if (m > 0) {
        group->turn_flags = std::int16_t(group->turn_flags | waits_for_orders);
        return m == n ? 2 : 1;
    }
    if (w > 0) group->turn_flags = std::int16_t(group->turn_flags | waits_for_orders);
    return 0;
}

}  // namespace pirovane
