/*
 * Turns mouse presses and button commands into trades on the open market dialog. A press runs
 * market_hit_test and pick_up, which move a load or an order token into screens.market.held. A
 * release runs drop, which hands the item to one of three drop functions and then leaves the hand
 * empty, holding the exchanged load, or refilled from the same source. Purchases are paid when the
 * load enters the hand, so an abandoned load must pass through drop_back before the state is
 * cleared. The helpers read the city and player from game, so market_city must be set before any
 * of them touches a warehouse place.
 */
#include "pirovane/screens/market_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "pirovane/gui/button.h"
#include "pirovane/gui/listbox.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/pcx.h"
#include "pirovane/platform/resource_block.h"
#include "pirovane/platform/text.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/screens/market_draw.h"
#include "pirovane/answer_hook.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/economy.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/movement.h"
#include "pirovane/world/plague.h"
#include "pirovane/world/relics.h"
#include "pirovane/screens/screen_state.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {


namespace {

CityRecord* city() { return game.market_city; }
int player() { return game.current_player; }
FamilyRecord& family() { return game.families[player()]; }

// Takes a zero-based good, unlike the codes in holds and warehouse places, which are one higher;
// callers subtract 1 first.
bool is_guard(int good) { return good == good_heavy_guards || good == good_light_guards; }
bool is_token(int code) { return code >= token_base; }
// Turns either kind of code into a zero-based good. For good 4 a load is code 5 and a token is 27,
// and both give 4. Code 0, an empty place, gives -1, so callers test for a negative result.
int good_of(int code) { return is_token(code) ? code - token_base : code - 1; }

int picture_of(const MarketItem& item) {
    int g = good_of(item.good);
    return is_token(item.good) ? picture_buy_order + g : g;
}

// One byte describes a warehouse place: the low six bits hold good + 1 or 0 when empty, 0x40 marks
// a load waiting to be sold, and 0x80 marks a buy order with no load behind it. The reference
// writes straight into the city's record for the current player.
std::uint8_t& slot_code(int s) { return city()->warehouse_goods[player()][s]; }
// Despite its name this holds the Florins paid for the load stored there, not an amount of goods;
// it is 0 for empty places and buy orders.
std::uint16_t& slot_quantity(int s) { return city()->warehouse_quantity[player()][s]; }
// Capped at 32 because the screen shows two rows of 16 places.
int slot_count() { return std::min<int>(city()->warehouse_slots[player()], 32); }

// Looks only at the low six bits, so a place with a buy order counts as taken. Returns -1 when no
// place is free.
int first_free_slot() {
    for (int s = 0; s < slot_count(); ++s)
        if ((slot_code(s) & 63) == 0) return s;
    return -1;
}

void text_at(int x, int y, const char* text, int flags = 0) {
    text_draw_ex(x, y, text, int(std::strlen(text)), toolkit.gui_text_colour, 0, toolkit.gui_hotkey_colour, nullptr, flags);
}

// The name is padded and cut to exactly nine characters, so a short name also overwrites the tail
// of a longer one drawn before it.
void city_name_draw() {
    char name[10];
    std::snprintf(name, sizeof name, "%-9.9s", city() ? city()->name : "");
    mouse_hide();
    text_at(16, 16, name);
    mouse_show();
}

// Goods 0 to 17 have a line each; the last line belongs to whichever kind of guards this city
// offers.
void market_lines_draw() {
    for (int g = 0; g < 18; ++g) market_line_draw(g, -1, -1, 220, city());
    market_line_draw(city_guard_kind(city(), good_heavy_guards), -1, -1, 220, city());
}

// Makes the pointer look like the held item, so it has to be called after each change of the hand.
// The hotspot is the middle of the 32 by 32 picture.
void cursor_update() {
    if (screens.market.held.kind == market_none) {
        mouse_cursor_default();
        return;
    }
    const std::uint8_t* p = goods_picture(picture_of(screens.market.held));
    if (!p) return;
    mouse_set_cursor(p, 32, 32);
    mouse_set_hotspot(16, 16);
}

}  // namespace

// A price of 0 separates a market line from a load bought there, since both have kind market_good:
// the line shows stock, the load shows what was paid. The branches are tried in order, tokens
// first, because a token also carries price 0.
std::string market_status_text(const MarketItem& item) {
    char text[64] = "";
    const CityRecord* c = city();
    if (item.kind == market_none || !c) return "";
    if (item.kind == market_trash) return "Trash - dump excess here";
    int g = good_of(item.good);
    if (g < 0 || g >= goods_count) return "";
    const char* name = CommodityTable[g].name;
    // Stock is kept in 256ths of a load, so 2560 shows as 10 and anything under 256 as 0.
    int units = c->stock[g] >> 8;
    if (is_token(item.good) || (item.kind == market_good && item.price == 0 && g >= 18)) {
        std::snprintf(text, sizeof text, "%s - %d Avail", name, units);
    } else if (item.kind == market_good && item.price == 0) {
        // Demand is the room left below the city's maximum: 20 with 10 in stock gives 10. It stops
        // at 0 when stock is above the maximum.
        std::snprintf(text, sizeof text, "%s - %d Avail/%d Demanded", name, units,
                      std::max(0, int(c->max_stock[g]) - units));
    } else if (item.kind == market_slot && item.price == 0 && (slot_code(item.index) & 0x80)) {
        // A hit on a buy order carries the plain good code, so the order mark has to be read from
        // the place itself.
        std::snprintf(text, sizeof text, "Buy %s", name);
    } else {
        std::snprintf(text, sizeof text, "%s - %d Fl", name, int(item.price));
    }
    return text;
}

namespace {

// ---- taking ----

bool take_from_market(int good, int index) {
    // The good goes in by address and is read back afterwards, so the hand and the redrawn line
    // follow what the purchase left in g. A positive result is the price plus one, which keeps a
    // price of 0 apart from failure.
    int g = good;
    int r = city_item_buy(city(), &g, &family().money);
    if (r > 0) {
        screens.market.held = {market_good, index, g + 1, r - 1};
        market_line_draw(g, -1, -1, 220, city());
        market_money_draw();
        return true;
    }
    // When nothing could be bought, goods below 18 give an order token instead, free of charge;
    // guards give nothing and the hand stays as it was.
    if (good < 18) {
        screens.market.held = {market_good, index, token_base + good, 0};
        return true;
    }
    return false;
}

// Moves a stored load into the hand together with the price paid for it. The caller passes
// was_selling because the 0x40 mark has usually been cleared from the place by then.
bool take_from_slot(int s, bool was_selling) {
    std::uint8_t code = slot_code(s);
    int g = (code & 63) - 1;
    if (g < 0 || g >= goods_count || (code & 0x80)) return false;
    screens.market.held = {market_slot, s, g + 1, slot_quantity(s)};
    // Without stock in the city the place keeps asking for the good.
    bool clears = city()->stock[g] >= 256 || is_guard(g) || was_selling;
    // The place empties if the city has at least one whole load (256), for guards, or if the load
    // was waiting to be sold. Otherwise it turns into a buy order: good 2 leaves 0x80 | 3, that is
    // 0x83.
    slot_code(s) = clears ? 0 : std::uint8_t(0x80 | (g + 1));
    slot_quantity(s) = 0;
    warehouse_draw(s, city());
    return true;
}

// Fills the hand from the place that was hit and answers whether something was taken. Holds and
// warehouse places give up their load at once, so the item then exists only in
// screens.market.held.
bool pick_up(const MarketItem& hit, bool was_selling) {
    switch (hit.kind) {
        case market_good:
            return take_from_market(good_of(hit.good), hit.index);
        case market_hold: {
            UnitRecord* u = screens.market.unit;
            // The hit area covers eight holds whatever the unit has, so the index is checked
            // against the real number here.
            if (!u || hit.index >= unit_hold_count(u) || u->holds[hit.index] == 0) return false;
            screens.market.held = {market_hold, hit.index, u->holds[hit.index], u->hold_prices[hit.index]};
            u->holds[hit.index] = 0;
            u->hold_prices[hit.index] = 0;
            market_hold_draw(hit.index);
            return true;
        }
        case market_slot:
            // Pressing a place the player does not own yet only offers to enlarge the warehouse;
            // nothing is picked up even if he accepts.
            if (hit.index >= slot_count()) {
                warehouse_enlarge_offer(city());
                warehouse_draw(-1, city());
                market_money_draw();
                return false;
            }
            return take_from_slot(hit.index, was_selling);
        default:
            return false;
    }
}

// ---- dropping ----

// Each answers whether the carried item went; *next is what is carried
// afterwards when the drop itself decides it (a load picked up in
// exchange, a new load or token from the market).
bool drop_on_slot(int s, MarketItem* next, bool* decided) {
    // A copy, since the rules below compare and store the carried item while the warehouse is
    // being changed.
    const MarketItem carried = screens.market.held;
    if (s >= slot_count()) {
        warehouse_enlarge_offer(city());
        warehouse_draw(-1, city());
        market_money_draw();
    }
    // If the place still does not exist after the offer, the load goes to the first free one
    // instead; with none free the drop is refused and the load stays in hand.
    if (s >= slot_count()) s = first_free_slot();
    if (s < 0) return false;
    std::uint8_t code = slot_code(s);
    int there = (code & 63) - 1;
    int g = good_of(carried.good);
    // A stored load is exchanged for the carried one, and with the same good on both sides the
    // drop is refused. A place with only a buy order is simply overwritten, which is how a
    // delivered load fills the order.
    if (there >= 0 && !(code & 0x80)) {
        if (there == g) return false;
        *next = {market_slot, s, there + 1, slot_quantity(s)};
        *decided = true;
    }
    // A token leaves an order mark and price 0; a load is stored without marks, keeping the price
    // that was paid.
    slot_code(s) = is_token(carried.good) ? std::uint8_t(0x80 | (g + 1)) : std::uint8_t(g + 1);
    slot_quantity(s) = std::uint16_t(is_token(carried.good) ? 0 : carried.price);
    warehouse_draw(s, city());
    return true;
}

bool drop_on_hold(int h, MarketItem* next, bool* decided) {
    const MarketItem carried = screens.market.held;
    UnitRecord* u = screens.market.unit;
    // Tokens stand for no goods, so they may lie in the warehouse but not aboard a unit.
    if (!u || is_token(carried.good)) return false;
    int n = unit_hold_count(u);
    // Dropping on a place beyond the unit's last hold means the first empty hold. If all are full,
    // h stays -1 and the drop is refused.
    if (h >= n) {
        h = -1;
        for (int i = 0; i < n && h < 0; ++i)
            if (u->holds[i] == 0) h = i;
    }
    if (h < 0) return false;
    // As in the warehouse, a different good is swapped into the hand, while the same good is
    // refused so that the hand does not change for nothing.
    if (u->holds[h] != 0) {
        if (u->holds[h] == carried.good) return false;
        *next = {market_hold, h, u->holds[h], u->hold_prices[h]};
        *decided = true;
    }
    u->holds[h] = std::uint8_t(carried.good);
    u->hold_prices[h] = std::uint16_t(carried.price);
    market_hold_draw(h);
    return true;
}

bool drop_on_market(bool trash, MarketItem* next, bool* decided) {
    // The carried good decides which line changes, not the line it was dropped on. Setting decided
    // tells drop to use next as the new hand, empty unless filled here, so selling a load never
    // triggers a refill.
    const MarketItem carried = screens.market.held;
    int g = good_of(carried.good);
    *decided = true;
    if (is_token(carried.good)) {
        // The trash asks the market again; the market takes the token back.
        if (trash) {
            // take_from_market writes into the hand itself, so its result is copied to next, which
            // drop would otherwise overwrite with an empty item.
            screens.market.held = {};
            if (take_from_market(g, carried.index)) *next = screens.market.held;
        }
        return true;
    }
    // The trash also tries a sale first; the load is thrown away only if the market refuses it.
    if (city_item_sell(city(), g, &family().money) > 0) {
        market_line_draw(g, -1, -1, 220, city());
        market_money_draw();
        return true;
    }
    if (trash) return true;  // thrown away
    // A load the market refused is kept in the warehouse with the waiting mark. Good 17 is stored
    // as 0x40 | 18, or 0x52.
    int s = first_free_slot();
    if (s < 0) {
        warehouse_enlarge_offer(city());
        warehouse_draw(-1, city());
        market_money_draw();
        s = first_free_slot();
    }
    // No room even after the offer to enlarge: the load stays in hand.
    if (s < 0) return false;
    slot_code(s) = std::uint8_t(0x40 | (g + 1));
    slot_quantity(s) = std::uint16_t(carried.price);
    warehouse_draw(s, city());
    return true;
}

// The next load of the same good from where the last one came.
MarketItem refill(const MarketItem& source) {
    // Lets the player fill several holds by clicking them one after another. A market load is
    // bought and paid for again at once; when that fails the hand is left empty, with no token
    // given in its place.
    int g = good_of(source.good);
    screens.market.held = {};
    if (source.kind == market_good) {
        if (is_token(source.good)) return {market_good, source.index, source.good, 0};
        int got = g;
        int r = city_item_buy(city(), &got, &family().money);
        if (r <= 0) return {};
        market_line_draw(got, -1, -1, 220, city());
        market_money_draw();
        return {market_good, source.index, got + 1, r - 1};
    }
    // The first pass accepts only loads marked as waiting to be sold, the second any stored load
    // of the good. Buy orders are skipped in both.
    int found = -1;
    for (int pass = 0; pass < 2 && found < 0; ++pass)
        for (int s = 0; s < slot_count() && found < 0; ++s) {
            std::uint8_t code = slot_code(s);
            if ((code & 63) != g + 1 || (code & 0x80)) continue;
            if (pass == 0 && !(code & 0x40)) continue;
            found = s;
        }
    if (found < 0) return {};
    // The mark is read before it is cleared, because take_from_slot needs it to decide whether the
    // place empties or turns into an order.
    bool selling = (slot_code(found) & 0x40) != 0;
    slot_code(found) = std::uint8_t(slot_code(found) & ~0x40);
    // The hand was emptied at the start, so whatever it holds now is what this call took.
    take_from_slot(found, selling);
    return screens.market.held;
}

// Offers the held item to the target and then settles the hand. A refusal changes nothing, so the
// item stays with the player. A refill follows only a market load put into a hold or the
// warehouse, or a warehouse load put into a hold; other drops that leave no next item empty the
// hand.
void drop(const MarketItem& target) {
    // Copied first, because the drop functions and refill rewrite the hand while its origin is
    // still needed.
    const MarketItem source = screens.market.held;
    MarketItem next{};
    bool decided = false, went = false;
    switch (target.kind) {
        case market_slot: went = drop_on_slot(target.index, &next, &decided); break;
        case market_hold: went = drop_on_hold(target.index, &next, &decided); break;
        case market_good: went = drop_on_market(false, &next, &decided); break;
        case market_trash: went = drop_on_market(true, &next, &decided); break;
        default: break;
    }
    if (!went) return;
    if (decided) screens.market.held = next;
    else if ((source.kind == market_good && (target.kind == market_hold || target.kind == market_slot)) ||
             (source.kind == market_slot && target.kind == market_hold))
        screens.market.held = refill(source);
    else screens.market.held = {};
    cursor_update();
    market_status_draw(screens.market.held.kind ? screens.market.held : target);
}

// Sends the held item home by building a target from its own kind and index. A market load is
// thereby sold back, or stored in the warehouse if the market refuses it.
void drop_back() {
    MarketItem home{screens.market.held.kind, screens.market.held.index, 0, 0};
    drop(home);
}

// ---- the buttons ----

void show_unit(UnitRecord* u, int index) {
    screens.market.unit = u;
    screens.market.unit_index = index;
    market_unit_draw();
}

void unit_step(int delta) {
    GroupRecord* g = game.selected_group;
    if (!g || !g->units) return;
    // The shown index is 1-based, so it is brought to 0 before stepping. The double remainder
    // wraps both ways: with 3 units, going back from the first gives -1, then 2, shown as unit 3.
    int n = g->unit_count, i = screens.market.unit_index - 1 + delta;
    i = ((i % n) + n) % n;
    UnitRecord* u = g->units;
    for (int k = 0; k < i && u->next; ++k) u = u->next;
    show_unit(u, i + 1);
}

// With a group, only the shown unit's holds are unloaded, guards excepted. Without one, the
// player's stored loads in this city are sold.
void sell_all() {
    if (game.selected_group && screens.market.unit) {
        UnitRecord* u = screens.market.unit;
        for (int h = 0; h < unit_hold_count(u); ++h)
            if (u->holds[h] != 0 && !is_guard(u->holds[h] - 1)) hold_unload(u, h, 0, 0);
        return;
    }
    for (int s = 0; s < slot_count(); ++s) {
        std::uint8_t code = slot_code(s);
        int g = (code & 63) - 1;
        if (g < 0 || g >= goods_count || (code & 0x80)) continue;
        if (city_item_sell(city(), g, &family().money) > 0) {
            slot_code(s) = 0;
            slot_quantity(s) = 0;
            warehouse_draw(s, city());
            Point from = market_slot_place(s), to = market_good_place(g);
            icon_fly(from.x, from.y, to.x, to.y, goods_picture(g), 32, 32, 16);
            market_line_draw(g, -1, -1, 220, city());
            market_money_draw();
        } else {
            // What the city refuses stays in its place with the waiting mark, and its price is
            // kept.
            slot_code(s) = std::uint8_t(code | 0x40);
            warehouse_draw(s, city());
        }
    }
}

void match_cargo() {
    GroupRecord* g = game.selected_group;
    // Remembered because show_unit changes the shown unit during the loop; the last call puts it
    // back.
    UnitRecord* current = screens.market.unit;
    int current_index = screens.market.unit_index;
    if (!g || !current) return;
    int index = 1;
    for (UnitRecord* u = g->units; u; u = u->next, ++index) {
        if (u == current) continue;
        show_unit(u, index);
        // Only holds both units have are compared. A shown unit with 8 holds sets just the first 4
        // of a unit with 4.
        int n = std::min(unit_hold_count(u), unit_hold_count(current));
        for (int h = 0; h < n; ++h) {
            if (u->holds[h] == current->holds[h]) continue;
            // Unloading can be refused, so the load is fetched only if the hold really became
            // empty. A hold that is empty on the shown unit is emptied here too.
            if (u->holds[h] != 0) hold_unload(u, h, 0, 0);
            if (current->holds[h] != 0 && u->holds[h] == 0) hold_load(u, h, current->holds[h] - 1, 0);
        }
    }
    show_unit(current, current_index);
}

void sell_unit(DIALOG* d) {
    GroupRecord* g = game.selected_group;
    UnitRecord* u = screens.market.unit;
    if (!g || !u || u->type >= unit_type_count) return;
    // Refers to the type table, not to the unit, so it stays usable after the unit is deleted.
    const UnitType& type = UnitTypeTable[u->type];
    char question[96];
    std::snprintf(question, sizeof question, "Are you sure you\nwish to sell your\n%s for %d?", type.name,
                  int(type.price / 2));
    if (msgbox_show(d, msgbox_yes_no, question) != 1) return;
    snd_wave_play("S\\CHACHING.WAV", 0x800, 0, 64);
    // The cargo, guards included, is unloaded while the unit still belongs to the group and is the
    // one on show.
    for (int h = 0; h < unit_hold_count(u); ++h)
        if (u->holds[h] != 0) hold_unload(u, h, 0, 0);
    // Read now because the unit is taken out of the list and freed below.
    UnitRecord* after = u->next;
    int remaining = group_unit_remove(g, u);
    family().money += type.price / 2;
    mem_delete(u);
    market_money_draw();
    if (remaining == 0 || !g->units) {
        // Cleared so that nothing draws or trades with the freed unit while the dialog ends.
        screens.market.unit = nullptr;
        group_remove(g);
        dialog_end(d, 1);
        return;
    }
    // The unit after the sold one is shown next and takes over its number. If the last unit was
    // sold, no match is found and the display returns to the first.
    int index = 1;
    UnitRecord* next = g->units;
    for (UnitRecord* v = g->units; v; v = v->next, ++index)
        if (v == after) {
            next = v;
            break;
        }
    if (next == g->units) index = 1;
    show_unit(next, index);
}

// Switches the warehouse screen to another city. The row's text is fetched and looked up by name,
// because the sorted list does not follow the order of the city records.
void city_picked(DIALOG* d, int selection) {
    auto* list = static_cast<LISTBOX*>(dialog_find(d, market_id_cities));
    if (!list || selection < 0) return;
    char name[32] = "";
    ListItemCopy copy{name, sizeof name};
    gui_send(list, msg_list_item, selection, gui_arg(&copy));
    CityRecord* c = citylist_find_by_name(game.city_list, name);
    if (!c) return;
    game.market_city = c;
    // No real item equals this, so the empty status drawn next is not skipped as unchanged.
    screens.market.status = {-1, -1, -1, -1};
    market_status_draw({});
    market_lines_draw();
    city_name_draw();
    market_money_draw();
    warehouse_draw(-1, city());
}

// Draws everything that changes during trading on top of the background picture. The remembered
// status is reset because the text it stands for has just been painted over.
void paint() {
    mouse_hide();
    city_name_draw();
    market_money_draw();
    warehouse_draw(-1, city());
    goods_column_draw(176, 8, 398, 34);
    market_lines_draw();
    screens.market.status = {-1, -1, -1, -1};
    market_status_draw(screens.market.held);
    if (game.selected_group) market_unit_draw();
    else text_at(16, 120, "Cities:");
    mouse_show();
}

}  // namespace

// A missing unit or a type outside the table has no holds, so loops over them do nothing.
int unit_hold_count(const UnitRecord* unit) {
    return unit && unit->type < unit_type_count ? UnitTypeTable[unit->type].holds : 0;
}

void market_money_draw() {
    if (!city()) return;
    char text[16];
    // The fixed width lets a shorter amount cover a longer one.
    std::snprintf(text, sizeof text, "Fl%7ld", long(family().money));
    mouse_hide();
    if (platform.char_width == 8) text_at(8, 20, text);
    else text_at(16, 40, text);
    mouse_show();
}

// Draws one hold, or all eight places for -1. Places beyond the unit's capacity get a picture of
// their own, so they differ from empty holds.
void market_hold_draw(int hold) {
    UnitRecord* u = screens.market.unit;
    if (!u) return;
    int first = hold < 0 ? 0 : hold, last = hold < 0 ? 7 : hold;
    mouse_hide();
    for (int h = first; h <= last; ++h) {
        Point at = market_hold_place(h);
        // Ten rows taller than the picture, to clear the old price at the bottom as well.
        rect_fill(at.x, at.y, at.x + 31, at.y + 41, 0);
        const std::uint8_t* p = nullptr;
        if (h >= unit_hold_count(u)) p = goods_picture(picture_missing);
        else if (u->holds[h] == 0) p = goods_picture(picture_empty);
        else p = goods_picture(u->holds[h] - 1);
        if (p) image_put(p, at.x, at.y, 32, 32);
        if (h < unit_hold_count(u) && u->holds[h] != 0) {
            char price[8];
            std::snprintf(price, sizeof price, "%3d", int(u->hold_prices[h]));
            text_draw_ex(at.x + 16, at.y + 32, price, int(std::strlen(price)), toolkit.gui_text_colour, 0, toolkit.gui_hotkey_colour,
                         toolkit.gui_button_font, text_centre_x);
        }
    }
    mouse_show();
}

void market_unit_draw() {
    GroupRecord* g = game.selected_group;
    mouse_hide();
    rect_fill(72, 68, 103, 99, 0);
    if (screens.market.unit) unit_icon_draw(screens.market.unit, 72, 68, 0);
    char label[16] = "";
    if (g && g->unit_count > 1) std::snprintf(label, sizeof label, "%2d of %2d ", screens.market.unit_index, int(g->unit_count));
    // Cleared even when the label is empty, so the count disappears once a single unit is left.
    rect_fill(56, 100, 119, 115, 0);
    text_at(88, 100, label, text_centre_x);
    market_hold_draw(-1);
    mouse_show();
}

void market_status_draw(const MarketItem& item) {
    // Mouse movement calls this continually, so an unchanged item is not redrawn. Code that paints
    // over the line must reset the remembered status first.
    if (item == screens.market.status) return;
    screens.market.status = item;
    std::string text = market_status_text(item);
    mouse_hide();
    rect_fill(16, 456, 16 + 32 * 16 - 1, 471, 0);
    text_draw_ex(272, 456, text.c_str(), int(text.size()), toolkit.gui_text_colour, -1, toolkit.gui_hotkey_colour, nullptr,
                 text_centre_x);
    mouse_show();
}

// Maps a point to an item by screen geometry. With take it also strips the marks of an owned
// warehouse place: an order is cancelled and a waiting load becomes a plain one. Hovering and
// releasing therefore pass false.
MarketItem market_hit_test(int x, int y, bool take) {
    const CityRecord* c = city();
    if (!c) return {};
    if (y >= 7 && y <= 312 && x >= 175 && x <= 618) {
        // Nine rows of 34 pixels in two columns. The point (500, 147) gives 140 / 34 = 4, plus 9
        // for the right column: good 13.
        int g = (y - 7) / 34 + (x >= 397 ? 9 : 0);
        return {market_good, g, g + 1, 0};
    }
    if (x >= 397 && x <= 618 && y >= 313 && y <= 346) {
        int g = city_guard_kind(c, good_heavy_guards);
        return {market_good, g, g + 1, 0};
    }
    if (game.selected_group && screens.market.unit && x >= 15 && x <= 150 && y >= 203 && y <= 290) {
        // Holds are numbered down each column, so x = 100 in the lower row gives 85 / 34 = 2,
        // times 2, plus 1: hold 5.
        int h = (x - 15) / 34 * 2 + (y > 246 ? 1 : 0);
        return {market_hold, h, screens.market.unit->holds[h], screens.market.unit->hold_prices[h]};
    }
    if (x >= 15 && x <= 558 && y >= 359 && y <= 446) {
        // Sixteen places to a row: x = 83 in the lower row gives 68 / 34 + 16 = 18. The index may
        // lie beyond the places the player owns, which callers check themselves.
        int s = (x - 15) / 34 + (y > 402 ? 16 : 0);
        if (take && s < slot_count()) {
            std::uint8_t& code = slot_code(s);
            if (code & 0x80) {
                code = 0;
                slot_quantity(s) = 0;
                warehouse_draw(s, c);
            } else if (code & 0x40) {
                code = std::uint8_t(code & ~0x40);
                warehouse_draw(s, c);
            }
        }
        std::uint8_t code = c->warehouse_goods[player()][s];
        return {market_slot, s, code & 63, (code & 0x80) ? 0 : c->warehouse_quantity[player()][s]};
    }
    if (x >= 567 && x <= 618 && y >= 369 && y <= 434) return {market_trash, 0, 0, 0};
    return {};
}

// Dispatches the dialog's messages; only the mouse messages carry a position in a and b. The press
// and release branches share picked_this_press, which tells a dragged load from one that a click
// leaves in hand.
std::int32_t market_proc(DIALOG* d, int message, GuiArg a, GuiArg b) {
    const int x = int(a), y = int(b);
    switch (message) {
        case msg_init:
            // Posted rather than carried out here, so the trading waits until the dialog handles
            // its messages.
            if (game.selected_group && city() && group_city_stop_index(game.selected_group, city()) >= 0)
                event_post(d, market_auto_trade_message, 0, 0);
            return 0;
        case market_auto_trade_message:
            market_auto_trade(d);
            return 1;
        case msg_paint_background:
            pcx_draw(game.selected_group ? "SCRN\\BUYSELL.PCX" : "SCRN\\WAREHOUS.PCX", 0, 0, 639, 479, 0, 0, 0, 0);
            return 1;
        case msg_paint:
            paint();
            return 0;
        case msg_mouse_position:
        case msg_mouse_move:
            if (screens.market.held.kind != market_none) market_status_draw(screens.market.held);
            else market_status_draw(market_hit_test(x, y, false));
            return 0;
        case msg_left_down:
        case msg_left_double: {
            screens.market.picked_this_press = false;
            MarketItem seen = market_hit_test(x, y, false);
            if (screens.market.held.kind != market_none) {
                // Put back, and the press goes on to a button there.
                if (seen.kind == market_none) {
                    drop_back();
                    return 0;
                }
                return 1;  // the release drops it there
            }
            if (seen.kind == market_none) return 0;
            // Must be read before the taking hit test below, which clears the waiting mark.
            // Without it take_from_slot could turn the place into a buy order.
            bool was_selling = seen.kind == market_slot && seen.index < slot_count() && (slot_code(seen.index) & 0x40);
            MarketItem hit = market_hit_test(x, y, true);
            // Pressing a buy order ends here with nothing in hand: the hit test has just cancelled
            // it and the place now counts as empty.
            if (pick_up(hit, was_selling)) {
                screens.market.picked_this_press = true;
                cursor_update();
                market_status_draw(screens.market.held);
            }
            return 1;
        }
        case msg_left_up: {
            if (screens.market.held.kind == market_none) return 0;
            MarketItem hit = market_hit_test(x, y, false);
            bool first_release = screens.market.picked_this_press;
            screens.market.picked_this_press = false;
            // The release of the press that picked it up over its own place
            // keeps it: a click picks up, a second click drops.
            if (first_release && hit.kind == screens.market.held.kind && hit.index == screens.market.held.index) return 1;
            if (hit.kind == market_none) drop_back();
            else drop(hit);
            return 1;
        }
        case msg_changed:
            if (a == market_id_cities) city_picked(d, int(b));
            return 0;
        case msg_command:
            switch (a) {
                case market_id_previous: unit_step(-1); return 1;
                case market_id_next: unit_step(1); return 1;
                case market_id_sell_all: sell_all(); return 1;
                case market_id_match: match_cargo(); return 1;
                case market_id_sell_unit: sell_unit(d); return 1;
                case market_id_commodities: library_info_screen_run(7006); return 1;
                case market_id_done: dialog_end(d, 1); return 1;
                default: return 0;
            }
        default:
            return 0;
    }
}

// Only explored cities are listed. The names are gathered and sorted before any is added, and a
// missing list box or city list gives 0.
int city_names_list_fill(DIALOG* dialog, int list_id, int open_only) {
    NORMAL* list = dialog_find(dialog, list_id);
    if (!list || !game.city_list) return 0;
    const int p = game.current_player;
    std::vector<std::string> names;
    for (int i = 0; i < game.city_list->count; ++i) {
        const CityRecord& c = game.city_list->cities[i];
        if (!map_explored_by(p, c.x, c.y)) continue;
        // open_to is indexed by player 0 to 3, so any other number is turned away before the
        // lookup.
        if (open_only && (p < 0 || p > 3 || !c.open_to[p])) continue;
        names.emplace_back(c.name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) gui_send(list, msg_list_add, 0, gui_arg(n.c_str()));
    return int(names.size());
}

int market_screen_run() {
    int answer = 0;
    if (answered_by_hook(answer_screen, "market_screen_run", 1, &answer)) {
        game.market_city = nullptr;
        return answer;
    }
    GroupRecord* g = game.selected_group;
    screens.market = MarketState{};
    // A group brings its own city from where it stands; without one, the caller must have set
    // market_city beforehand.
    if (g) {
        screens.market.unit = g->units;
        screens.market.unit_index = 1;
        game.market_city = city_at(g->x, g->y);
    }
    CityRecord* c = game.market_city;
    const int p = player();
    if (!c || p < 0 || p > 3 || !c->open_to[p]) {
        // Takes back the waiting mark, since no trade can be awaited in a city that is closed to
        // the player.
        if (g) g->turn_flags = std::int16_t(g->turn_flags & ~8);
        game.market_city = nullptr;
        return 0;
    }
    family().money_warning = 0;
    screens.market.status = {-1, -1, -1, -1};
    relic_find(c, p, 0);
    resource_block_load();

    const bool several = g && g->unit_count >= 2;
    const bool narrow = platform.char_width == 8;
    // The controls are all built here, but only those added below take part. Stepping and matching
    // need at least two units, and the city list appears only without a group.
    DIALOG d(nullptr, 1, 0, 0, 640, 480, 0, 15, 204);
    BUTTON previous(&d, market_id_previous, narrow ? 12 : 24, narrow ? 38 : 76, 20001, 20001, 0, 145, 0, "<");
    BUTTON next(&d, market_id_next, narrow ? 68 : 136, narrow ? 38 : 76, 20001, 20001, 0, 145, 0, ">");
    BUTTON sell_unit(&d, market_id_sell_unit, 16, 128, 20009, 20001, 0, 145, 0, "Sell ~Unit");
    BUTTON match(&d, market_id_match, 16, 160, 20009, 20001, 0, 145, 0, "~Match >>");
    BUTTON sell_all(&d, market_id_sell_all, 16, 304, 20009, 20001, 0, 145, 0, "~Sell All");
    BUTTON commodities(&d, market_id_commodities, 200, 324, 20011, 20001, 0, 145, 0, "~Commodities");
    BUTTON done(&d, market_id_done, 544, 456, 20005, 20001, 0, 145, 0, "~Done");
    LISTBOX cities(&d, market_id_cities, 16, 140, 20009, 20008, 0, 145, 0, nullptr);
    if (several) {
        dialog_add(&d, &previous);
        dialog_add(&d, &next);
    }
    if (g) dialog_add(&d, &sell_unit);
    if (several) dialog_add(&d, &match);
    dialog_add(&d, &sell_all);
    dialog_add(&d, &commodities);
    if (!g) {
        dialog_add(&d, &cities);
        // Comes after the list box is added, because the function finds it through the dialog by
        // its id.
        city_names_list_fill(&d, market_id_cities, 1);
    }
    dialog_add(&d, &done);
    int result = dialog_run(&d, market_proc);
    // A load still in hand when the screen closes goes back where it came
    // from, so nothing bought is lost.
    if (screens.market.held.kind != market_none) drop_back();
    screens.market.held = {};
    mouse_cursor_default();
    resource_block_release();
    // Reads the selected group afresh instead of using g, because selling the last unit may have
    // removed the group while the dialog ran.
    if (game.market_city && game.market_city->plague < 3 && game.selected_group)
        group_plague_strike(game.city_list, game.selected_group);
    game.market_city = nullptr;
    return result;
}

}  // namespace pirovane
