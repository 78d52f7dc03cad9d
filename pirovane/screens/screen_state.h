// What the screens keep between their calls and while they run: one
// aggregate, so that a test can start from a fresh one.
#pragma once
#include <cstdint>

#include "pirovane/screens/access_codes.h"
#include "pirovane/screens/budget_screen.h"
#include "pirovane/screens/groups_modify.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/screens/market_screen.h"
#include "pirovane/screens/movement_screen.h"
#include "pirovane/screens/trade_orders.h"

namespace pirovane {

struct ScreenState {
    BudgetTotals budget;
    TradeOrdersState trade_orders;
    GroupsModifyState groups_modify;
    MovementState movement;
    MarketState market;
    AccessCodes access_codes;
    TypedCodeBuffer typed_code_buffer;
    // The map views open, in the order they were made.
    MapView* map_views[map_view_max] = {};
    std::int32_t map_view_count = 0;
    // The highlight table (colours about twice as bright), built with the
    // first view.
    std::uint8_t map_highlight_table[256] = {};
};

extern ScreenState screens;

}  // namespace pirovane
