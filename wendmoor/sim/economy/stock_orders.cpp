/*
 * Describes the saved layout of a stock order, fills the starting table and works off open orders.
 * Orders live in s.orders, which stock_deliveries_step walks once per tick, charging the ledger
 * and raising the stock. A row with a delivery time of 0 is idle, and delivery puts it back to
 * that state.
 */
#include "wendmoor/sim/economy/stock_orders.h"

#include <algorithm>

#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

using pc::field;

const pc::RecordCodec<PendingOrder>& pending_order_codec() {
    using O = PendingOrder;
    // Built once, on the first call. Seven 16-bit fields at offsets 0 to 12 fill the 14 bytes
    // exactly.
    static const auto codec = pc::record_table<PendingOrder>("pending_order", pending_order_size, {
        field("name_text", 0, &O::name_text),
        field("unit_price", 2, &O::unit_price),
        field("stock_level", 4, &O::stock_level),
        field("quantity", 6, &O::quantity),
        field("second_quantity", 8, &O::second_quantity),
        field("delivery_time", 10, &O::delivery_time),
        field("elapsed", 12, &O::elapsed),
    });
    return codec;
}

PendingOrders pending_orders_initial() {
    // Zeroed rows matter: only rows 0-5 are filled, so row 6 has name_text 0 and ends the list.
    PendingOrders orders{};
    const std::uint16_t names[] = {291, 292, 293, 294, 295, 298};
    const std::uint16_t prices[] = {20, 35, 50, 30, 100, 100};
    for (int i = 0; i < 6; ++i) {
        orders[i].name_text = names[i];
        orders[i].unit_price = prices[i];
        orders[i].stock_level = 35;
    }
    return orders;
}

void stock_deliveries_step() {
    Sim& s = sim();
    const std::int32_t limit = current_park().stock_limit > 0 ? current_park().stock_limit : 0;
    for (PendingOrder& o : s.orders) {
        if (o.name_text == 0) break;
        if (o.delivery_time == 0) continue;
        o.elapsed = std::uint16_t(o.elapsed + 1);
        // A saved game may hold an elapsed count already past the time;
        // deliver it now rather than after the counter wraps.
        if (o.elapsed < o.delivery_time) continue;
        const std::uint32_t cost = std::uint32_t(o.unit_price) * o.quantity;
        ledger_add(16, static_cast<std::int32_t>(0u - cost));
        std::int32_t level = std::int32_t(o.stock_level) + o.quantity;
        // The limit never lowers existing stock: 35 + 20 with limit 50 gives 50, but with limit 30
        // stays 35.
        if (level > limit) level = std::max<std::int32_t>(limit, o.stock_level);
        o.stock_level = std::uint16_t(level);
        o.quantity = 0;
        o.delivery_time = 0;
        o.elapsed = 0;
    }
}

}  // namespace wendmoor
