// The per-player record: names, the year's money ledger, the month's money
// figures with their histories, the cells of interest, research progress
// and the figures the screens show. Five of them are saved whole and sent
// whole over the network, so the byte layout is part of both formats.
#pragma once
#include <array>
#include <cstdint>

#include "pc/record_codec.h"

namespace wendmoor {

constexpr int player_slots = 5;
constexpr std::size_t player_record_size = 1712;
constexpr int ledger_slots = 50;      // the 50th is the spare slot
constexpr int ledger_listed_max = 49;
constexpr int research_categories = 6;

struct LedgerEntry {
    std::uint8_t category = 0;
    std::uint8_t day = 0;    // part of the month
    std::uint8_t month = 0;  // 0-11
    std::int32_t amount = 0;
};
const pc::RecordCodec<LedgerEntry>& ledger_entry_codec();

// Three history levels of 12 entries: monthly, yearly, four-yearly; entry
// 11 is the newest.
template <class T>
using History = std::array<std::array<T, 12>, 3>;

struct MonthFigure {
    std::int32_t current = 0;
    History<std::int32_t> history{};
};
const pc::RecordCodec<MonthFigure>& month_figure_codec();

struct PlayerRecord {
    std::array<char, 32> name{};
    std::array<char, 32> second_name{};
    std::array<char, 32> save_name{};    // base name of the saved-game files
    std::uint8_t company = 0;            // CompanyRecord index
    std::uint8_t park = 0;               // ParkStats index
    std::int32_t ledger_start_cash = 0;
    std::uint8_t ledger_count = 0;       // 0-49
    std::array<LedgerEntry, ledger_slots> ledger{};
    std::array<std::uint8_t, 8> spare_453{};
    std::int32_t credit_base = 0;
    std::array<char, 256> message{};     // the text of the message box
    std::uint8_t month_flag = 0;
    std::array<std::uint8_t, 2> spare_722{};
    std::uint16_t mood_low_count = 0;
    std::uint16_t mood_mid_count = 0;
    std::uint16_t mood_high_count = 0;
    std::uint16_t held_tile = 0;
    std::uint16_t held_cell = 0;
    std::uint16_t bus_thing = 0;
    std::int16_t bus_fill = 0;           // percent
    std::array<std::uint8_t, 6> spare_738{};
    std::uint16_t signpost_target = 0;
    std::uint16_t exit_cell = 0;
    std::array<std::uint8_t, 2> spare_748{};
    std::uint16_t entry_price = 0;       // shown to the player
    std::uint16_t selected_thing = 0;
    MonthFigure entry_takings;
    MonthFigure shop_takings;
    MonthFigure staff_costs;
    MonthFigure income;
    MonthFigure expenses;
    std::array<std::uint8_t, 20> spare_1494{};
    std::int16_t marked_cell = 0;
    std::uint8_t marked_value = 0;
    std::array<std::uint8_t, 2> spare_1517{};
    std::uint8_t bus_speed = 0;          // 16, set by a new park and each arrival count
    std::uint16_t start_value_b = 0;     // (20 at a new park)
    std::uint8_t saved_staff_state = 0;
    std::uint16_t longest_loop_single = 0;  // line pieces of the longest loop ride
    std::uint16_t longest_loop_train = 0;   // (single riders, trains)
    std::array<std::uint8_t, 22> spare_1527{};
    std::uint8_t month_index = 0;
    std::uint8_t last_arrival_count = 0;
    History<std::uint8_t> arrivals_history{};
    // The least pay of a class's staff, from the park's wages.
    std::uint16_t entertainer_pay = 0;
    std::uint16_t handyman_pay = 0;
    std::uint16_t mechanic_pay = 0;
    std::array<std::uint8_t, 3> spare_1593{};
    std::array<std::uint8_t, 17> shop_type_counts{};
    std::int16_t queueing_total = 0;
    std::uint16_t leaving_count = 0;
    std::uint16_t seeking_count = 0;
    std::uint16_t lost_count = 0;
    std::uint8_t bankruptcy_notice = 0;
    std::uint8_t share_buyer = 0;
    std::int32_t share_buy_time = 0;
    std::uint8_t share_buyer_percent = 0;
    std::uint16_t last_visited_thing = 0;
    std::uint16_t entrance_anchor = 0;
    std::uint8_t award_a = 0;            // record values of the awards
    std::uint16_t award_b = 0;
    std::uint32_t award_c = 0;
    std::uint16_t award_d = 0;
    std::uint16_t award_e = 0;
    std::array<std::int32_t, research_categories> research_progress{};
    std::array<std::int32_t, research_categories> research_target{};
    std::int32_t share_time = 0;         // last computer share purchase
    std::uint8_t placement_rotation = 0;
    std::uint8_t loan_mode = 0;
    std::uint8_t rival_count = 0;
    std::uint8_t spare_1698 = 0;
    std::int8_t start_cash_choice = 0;
    std::array<std::uint8_t, 12> spare_1700{};
};
const pc::RecordCodec<PlayerRecord>& player_record_codec();

}  // namespace wendmoor
