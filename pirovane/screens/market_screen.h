// The market screen, where a human player trades by hand. With a group in
// a city it is the Buy/Sell screen: the city's market, the holds of one of
// the group's units, the player's warehouse there and a trash bin, between
// which loads are carried with the mouse. Without a group (the Bazaar) it
// is the warehouse screen: market and warehouse, with a list of cities to
// show instead. A group arriving at one of its trade stops trades by its
// standing orders and the screen closes by itself.
#pragma once
#include <cstdint>
#include <string>

#include "pirovane/gui/dialog.h"

namespace pirovane {

struct CityRecord;
struct GroupRecord;
struct UnitRecord;

// What is carried, described or hit: a kind, its place and, for a load,
// its good and the Florins paid for it.
enum MarketKind : std::int32_t {
    market_none = 0,
    market_slot = 1,  // a warehouse place
    market_good = 2,  // a line of the market
    market_hold = 4,  // a hold of the shown unit
    market_trash = 8,
};
struct MarketItem {
    std::int32_t kind = market_none;
    std::int32_t index = 0;
    std::int32_t good = 0;  // good + 1; token_base + good for an order token
    std::int32_t price = 0;

    bool operator==(const MarketItem&) const = default;
};
constexpr int token_base = 23;  // an order token of good g is token_base + g

// The screen's state while it is open.
struct MarketState {
    UnitRecord* unit = nullptr;  // the shown unit of the selected group
    int unit_index = 0;          // 1-based
    MarketItem held;
    MarketItem status;           // last described on the status line
    bool no_buyers = false;      // the player refused to enlarge for unsold goods
    bool picked_this_press = false;
};

// The dialog's ids.
enum MarketId : int {
    market_id_next = 2003,
    market_id_sell_all = 2004,
    market_id_done = 2005,
    market_id_match = 2006,
    market_id_previous = 2007,
    market_id_commodities = 2008,
    market_id_sell_unit = 2009,
    market_id_cities = 2010,
};
// The message the screen posts itself when a group stands at a trade stop.
constexpr int market_auto_trade_message = 65535;

// 1 after "~Done" or when the screen closed by itself, 0 after Esc or when
// it did not open. Leaves market_city none.
int market_screen_run();

// The names of the cities the current player has explored into a list box
// of the dialog, sorted (with open_only only those open to him); their
// number. The market's list of cities to look at.
int city_names_list_fill(DIALOG* dialog, int list_id, int open_only);
std::int32_t market_proc(DIALOG* dialog, int message, GuiArg a, GuiArg b);

// One hold into the warehouse's buy order, the market or the warehouse; 1
// when it was emptied.
int hold_unload(UnitRecord* unit, int hold, int keep, int fast);
// One empty hold from the warehouse or the market; 1 when it was filled.
int hold_load(UnitRecord* unit, int hold, int good, int fast);

// The group's standing orders carried out at its trade stop (the posted
// message).
void market_auto_trade(DIALOG* dialog);
// 0, 1 (some orders can be met now) or 2 (all can); may mark the group as
// waiting (bit 3 of its turn flags).
int group_trade_orders_check(GroupRecord* group);

// What the pointer is over; with take, a warehouse place loses its marks
// first.
MarketItem market_hit_test(int x, int y, bool take);
// The status line's description of an item.
std::string market_status_text(const MarketItem& item);

// Parts of the open screen redrawn after a change.
void market_money_draw();
void market_hold_draw(int hold);   // a hold of the shown unit; -1 all
void market_unit_draw();           // the shown unit, its label and holds
void market_status_draw(const MarketItem& item);
int unit_hold_count(const UnitRecord* unit);

}  // namespace pirovane
