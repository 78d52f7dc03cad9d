// Whether a visitor uses a shop, and the purchase.
#include "pc/int_math.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/visitors/visitor_mood.h"

namespace wendmoor {

namespace {

constexpr std::uint8_t visitor_flag_purchase = thing_flag_purchase;

// Price as a percentage of a base. A free base (0) has no such figure:
// the terms built on it are left out.
struct Percent {
    // When false, value is a mere 0 and not a percentage, so it has to be tested before value is
    // used.
    bool known;
    long value;
};
// Whole percent, rounded toward zero: a price of 250 on a base of 200 gives 125.
Percent percent_of(long price, long base) { return base != 0 ? Percent{true, price * 100 / base} : Percent{false, 0}; }

// Null for a missing thing or one that is no shop. Both entry points lean on this: once they hold
// a type, the shop pointer is known to be good and is used without a further test.
const ShopType* shop_type(const Thing* shop) {
    if (!shop || shop->kind != M_SHOP) return nullptr;
    return shop_type_of_link(sim().types, shop->link);
}

// Null when the type names no order row. Such a shop counts as in stock at all times, and
// shop_purchase then reckons with the type's base price instead of the order's unit price.
const PendingOrder* stock_item(const ShopType& type) {
    if (type.stock_order < 0 || type.stock_order >= pending_order_rows) return nullptr;
    return &sim().orders[type.stock_order];
}

bool sells_food(const ShopType& t) { return t.class_flags & shop_sells_food; }
bool sells_drink(const ShopType& t) { return t.class_flags & shop_sells_drink; }
bool is_service(const ShopType& t) { return (t.class_flags & shop_service) && t.service_bit != 0; }
bool is_game(const ShopType& t) { return t.class_flags & shop_game_of_chance; }

// Food and drink rise with each meal, so a level of 9 or more means full. One open need that the
// shop serves is enough.
bool wants(const Thing& v, const ShopType& t) {
    return (v.food < 9 && sells_food(t)) || (v.drink < 9 && sells_drink(t));
}

bool in_stock(const ShopType& t) {
    const PendingOrder* item = stock_item(t);
    return !item || item->stock_level != 0;
}

// Leaves the reason on the visitor as a thought; the callers return the 0 themselves.
void refuse(Thing& v, std::int16_t thought) {
    v.thought = thought;
    v.thought_timer = thought_shown_ticks;
}

// Mood 100, money 800, price 40 and base 20 give 25 + 100 + 200 - 200 - 20 = 105, a sale.
long service_value(const Thing& v, const ShopType& t) {
    const Percent p = percent_of(t.price, t.base_price);
    return v.mood / 4 + v.money / 8 + 200 - (p.known ? p.value : 0) - t.price / 2;
}

// A win chance of 10 just cancels the fixed 320; each point above it is worth 32, as much as 16
// off the price.
long game_value(const Thing& v, const ShopType& t) {
    return v.money / 16 + v.mood / 8 - 2L * t.price + 32L * t.win_chance - 320 + t.base_price / 8 + t.game_value;
}

long food_value(const Thing& v, const Thing& shop, const ShopType& t) {
    const Percent p = percent_of(t.price, t.base_price);
    long value = 10L * (t.need_a + t.need_b) + shop.timer / 4 + v.mood + v.money / 10 - 10L * (v.food + v.drink) -
                 t.price / 2;
    // The price is neutral at 100 percent plus the park's tolerance. With a tolerance of 20, a
    // price at 150 percent costs 60 points and one at 100 percent adds 40.
    if (p.known) value -= 2 * (p.value - current_park().price_tolerance - 100);
    return value;
}

// The amount may be negative, when a shop sells below its base price; cash and the current takings
// then both go down.
void takings(long amount) {
    CompanyRecord& c = current_company();
    PlayerRecord& pr = current_player_record();
    c.cash = pc::add32(c.cash, std::int32_t(amount));
    pr.shop_takings.current = pc::add32(pr.shop_takings.current, std::int32_t(amount));
}

// What every sale does to the visitor (the shop's sales counted apart).
void sale(Thing& v, const ShopType& t) {
    // The unsigned money would wrap if it were less than the price; shop_purchase turns such a
    // visitor away before it gets here.
    v.money = std::uint16_t(v.money - t.price);
    v.litter = t.litter_bits;
    v.flags |= visitor_flag_purchase;
    v.food = std::int8_t(v.food + t.need_a);
    v.drink = std::int8_t(v.drink + t.need_b);
    if (t.service_bit != 0) v.shops_used |= t.service_bit;
    v.carried_anim = std::int16_t(t.carried_anim);
}

}  // namespace

// Only asks: the visitor may get a thought, but money, needs and shop stay as they are until
// shop_purchase. The class tests run service, game, food and drink, and a shop with several flags
// is judged by the first that fits.
int shop_would_buy(int visitor, int shop_index) {
    Thing* vp = thing_at(visitor);
    const Thing* shop = thing_at(shop_index);
    const ShopType* tp = shop_type(shop);
    if (!vp || !tp) return 0;
    Thing& v = *vp;
    const ShopType& t = *tp;
    const long low = current_park().mood_low_limit;
    const Percent p = percent_of(t.price, t.base_price);
    // Dear means more than twice the base: 201 percent is, 200 is not.
    const bool too_dear = p.known && p.value - 100 > 100;

    if (is_service(t)) {
        if (v.shops_used & t.service_bit) return refuse(v, thought_used_already), 0;
        if (v.money < t.price) return refuse(v, thought_no_money), 0;
        if (service_value(v, t) > 0) return 1;
        // The value has already failed here, so this chain only picks the thought to show, and the
        // first reason that fits wins.
        if (v.mood < low) refuse(v, thought_unhappy);
        else if (too_dear) refuse(v, thought_too_dear);
        else if (v.money < 500) refuse(v, thought_no_money);
        else refuse(v, thought_not_worth_it);
        return 0;
    }
    if (is_game(t)) {
        // A game already played is passed by without a thought, unlike a used service.
        if (v.shops_used & t.service_bit) return 0;
        if (v.money < t.price) return refuse(v, thought_no_money), 0;
        if (game_value(v, t) > 0) return 1;
        if (t.win_chance < 5) refuse(v, thought_poor_odds);
        else if (t.base_price < 2000) refuse(v, thought_prize_too_small);
        else if (v.money < 400) refuse(v, thought_no_money);
        else if (v.mood < low) refuse(v, thought_unhappy);
        else refuse(v, thought_not_worth_it);
        return 0;
    }
    if (sells_food(t) || sells_drink(t)) {
        // No need or no stock is no refusal, so the visitor's thought stays as it was.
        if (!wants(v, t) || !in_stock(t)) return 0;
        if (v.money < t.price) return refuse(v, thought_no_money), 0;
        if (food_value(v, *shop, t) > 0) return 1;
        if (v.food > 3 && sells_food(t)) refuse(v, thought_not_hungry);
        else if (v.drink > 3 && sells_drink(t)) refuse(v, thought_not_thirsty);
        else if (too_dear) refuse(v, thought_too_dear);
        else if (t.need_a < 2 && sells_food(t)) refuse(v, thought_small_meal);
        else if (t.need_b < 2 && sells_drink(t)) refuse(v, thought_small_drink);
        else if (v.money < 400) refuse(v, thought_no_money);
        else if (v.mood < low) refuse(v, thought_unhappy);
        else refuse(v, thought_not_worth_it);
        return 0;
    }
    return 0;
}

// Checks the visitor and shop afresh rather than relying on an earlier shop_would_buy. For a game
// the result tells whether it was won: a lost game returns 0 although the price was paid.
int shop_purchase(int visitor, int shop_index) {
    Thing* vp = thing_at(visitor);
    Thing* shop = thing_at(shop_index);
    const ShopType* tp = shop_type(shop);
    if (!vp || !tp) return 0;
    Thing& v = *vp;
    const ShopType& t = *tp;
    // Nobody pays with money they do not have.
    if (v.money < t.price) return 0;
    const Percent p = percent_of(t.price, t.base_price);

    if (is_service(t)) {
        // The bar is lower than in shop_would_buy: a value down to -199 still buys here.
        if ((v.shops_used & t.service_bit) || service_value(v, t) < -199) return 0;
        shop->timer = std::int16_t(shop->timer + 1);
        sale(v, t);
        takings(long(t.price) - t.base_price);
        // A price at 125 percent of the base leaves mood to the needs alone; 285 percent takes off
        // (285 - 125) / 16 = 10.
        mood_add(v, long(t.need_a) + t.need_b - (p.known ? (p.value - 125) / 16 : 0));
        return 1;
    }
    if (is_game(t)) {
        if (t.service_bit == 0 || (v.shops_used & t.service_bit)) return 0;
        // Turns the percentage into 128ths: a chance of 25 gives 32, so a draw below 32 wins.
        const bool won = sim_random_next() % 128 < (t.win_chance * 128 / 100) % 256;
        if (won) {
            // The base price of a game is its prize, booked here as a cost. That is why the
            // takings below get the full price, won or lost.
            ledger_add(ledger_visitor_decisions, -std::int32_t(t.base_price));
            shop->games_won = std::uint16_t(shop->games_won + 1);
            mood_add(v, t.base_price / 8);
            v.shops_used |= won_game_bit;
        } else {
            mood_add(v, -(long(t.game_value) + t.price));
        }
        shop->timer = std::int16_t(shop->timer + 1);
        sale(v, t);
        takings(t.price);
        return won ? 1 : 0;
    }
    if (sells_food(t) || sells_drink(t)) {
        if (!wants(v, t) || !in_stock(t) || food_value(v, *shop, t) <= 0) return 0;
        const long a = t.effect_amount;
        const long r = sim_random_next() % 16;
        // The amount sets how far mood moves. In case 0 an amount of 1 adds 25 to 40, while 3
        // takes off 24 to 39; case 1 turns the signs round, and case 3 shifts the middle from 2 to
        // 1. Half the amount also moves food or drink.
        switch (t.effect_case) {
        case 0: mood_add(v, (2 - a) * 32 + 8 - r); v.drink = std::int8_t(v.drink - a / 2); break;
        case 1: mood_add(v, -((2 - a) * 32 + 8 - r)); v.drink = std::int8_t(v.drink + a / 2); break;
        case 2:
        case 4: mood_add(v, (2 - a) * 32 + 8 - r); v.food = std::int8_t(v.food - a / 2); break;
        case 3: mood_add(v, (1 - a) * 32 + 8 - r); v.drink = std::int8_t(v.drink - a / 2); break;
        default: break;
        }
        shop->timer = std::int16_t(shop->timer + 1);
        if (const PendingOrder* item = stock_item(t)) {
            takings(t.price);
            const Percent q = percent_of(t.price, item->unit_price);
            // Mood is measured against what the stock cost: at 165 percent of the unit price it
            // loses (165 - 125) / 4 = 10.
            if (q.known) mood_add(v, -((q.value - 125) / 4));
        } else {
            takings(long(t.price) - t.base_price);
            if (p.known) mood_add(v, -((p.value - 125) / 4));
        }
        sale(v, t);
        mood_add(v, long(t.need_a) + t.need_b);
        return 1;
    }
    return 0;
}

}  // namespace wendmoor
