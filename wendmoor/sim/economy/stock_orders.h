// Orderable stock items and their deliveries. The table of 17 records is
// saved whole; the list ends at the first record with no name text.
#pragma once
#include <array>
#include <cstdint>

#include "pc/record_codec.h"

namespace wendmoor {

constexpr int pending_order_rows = 17;
constexpr std::size_t pending_order_size = 14;

struct PendingOrder {
    std::uint16_t name_text = 0;      // language text of the item; 0 ends the list
    std::uint16_t unit_price = 0;
    std::uint16_t stock_level = 0;
    std::uint16_t quantity = 0;       // on order
    std::uint16_t second_quantity = 0;  // shown by the stock display only
    std::uint16_t delivery_time = 0;  // ticks; 0 nothing on order
    std::uint16_t elapsed = 0;        // ticks since the order
};
const pc::RecordCodec<PendingOrder>& pending_order_codec();

using PendingOrders = std::array<PendingOrder, pending_order_rows>;

// The table as the program starts with it.
PendingOrders pending_orders_initial();

// One tick of deliveries: every order whose time has come is paid for
// (ledger category 16) and put into stock up to the park's stock limit.
void stock_deliveries_step();

}  // namespace wendmoor
