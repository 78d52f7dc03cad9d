/*
 * Maps the player record and its two nested records to fixed byte layouts, tying each member to a
 * name and an offset. The layout of PlayerRecord takes in the other two: the ledger is an array of
 * ledger entries, and five month figures follow further on. Each table is built on the first call
 * of its function and shared afterwards, and the outer one asks for the nested ones while it is
 * built, so the functions can be called in any order. An offset must equal the end of the field
 * before it, which ties these numbers to the member widths in the header.
 */
#include "wendmoor/sim/economy/player_record.h"

namespace wendmoor {

using pc::field;

// Three single bytes and a 32-bit amount make 7 bytes, with the amount at the odd offset 3. A
// compiler would normally pad the struct to 8, so a plain memory copy would not give this layout.
const pc::RecordCodec<LedgerEntry>& ledger_entry_codec() {
    // A local static is initialised once, even with several threads calling, and the returned
    // reference stays valid for the rest of the run.
    static const auto codec = pc::record_table<LedgerEntry>("ledger_entry", 7, {
        field("category", 0, &LedgerEntry::category),
        field("day", 1, &LedgerEntry::day),
        field("month", 2, &LedgerEntry::month),
        field("amount", 3, &LedgerEntry::amount),
    });
    return codec;
}

// The current figure takes 4 bytes and the history 3 levels * 12 entries * 4 bytes = 144, which
// gives 148.
const pc::RecordCodec<MonthFigure>& month_figure_codec() {
    static const auto codec = pc::record_table<MonthFigure>("month_figure", 148, {
        field("current", 0, &MonthFigure::current),
        field("history", 4, &MonthFigure::history),
    });
    return codec;
}

// The spare members are listed too, so the fields cover bytes 0 to 1711 without a gap.
const pc::RecordCodec<PlayerRecord>& player_record_codec() {
    using P = PlayerRecord;
    // Nested arrays count with their packed size: the ledger starts at 103 and takes 50 * 7 = 350
    // bytes, so the next field is at 453. The arrivals history has one-byte entries and takes 36
    // bytes, from 1551 to 1587. Changing ledger_slots or research_categories would shift every
    // later offset; a new member that takes its bytes from a spare leaves the others in place.
    static const auto codec = pc::record_table<PlayerRecord>("player_record", player_record_size, {
        field("name", 0, &P::name),
        field("second_name", 32, &P::second_name),
        field("save_name", 64, &P::save_name),
        field("company", 96, &P::company),
        field("park", 97, &P::park),
        field("ledger_start_cash", 98, &P::ledger_start_cash),
        field("ledger_count", 102, &P::ledger_count),
        field("ledger", 103, &P::ledger, ledger_entry_codec()),
        field("spare_453", 453, &P::spare_453),
        field("credit_base", 461, &P::credit_base),
        field("message", 465, &P::message),
        field("month_flag", 721, &P::month_flag),
        field("spare_722", 722, &P::spare_722),
        field("mood_low_count", 724, &P::mood_low_count),
        field("mood_mid_count", 726, &P::mood_mid_count),
        field("mood_high_count", 728, &P::mood_high_count),
        field("held_tile", 730, &P::held_tile),
        field("held_cell", 732, &P::held_cell),
        field("bus_thing", 734, &P::bus_thing),
        field("bus_fill", 736, &P::bus_fill),
        field("spare_738", 738, &P::spare_738),
        field("signpost_target", 744, &P::signpost_target),
        field("exit_cell", 746, &P::exit_cell),
        field("spare_748", 748, &P::spare_748),
        field("entry_price", 750, &P::entry_price),
        field("selected_thing", 752, &P::selected_thing),
        field("entry_takings", 754, &P::entry_takings, month_figure_codec()),
        field("shop_takings", 902, &P::shop_takings, month_figure_codec()),
        field("staff_costs", 1050, &P::staff_costs, month_figure_codec()),
        field("income", 1198, &P::income, month_figure_codec()),
        field("expenses", 1346, &P::expenses, month_figure_codec()),
        field("spare_1494", 1494, &P::spare_1494),
        field("marked_cell", 1514, &P::marked_cell),
        field("marked_value", 1516, &P::marked_value),
        field("spare_1517", 1517, &P::spare_1517),
        field("bus_speed", 1519, &P::bus_speed),
        field("start_value_b", 1520, &P::start_value_b),
        field("saved_staff_state", 1522, &P::saved_staff_state),
        field("longest_loop_single", 1523, &P::longest_loop_single),
        field("longest_loop_train", 1525, &P::longest_loop_train),
        field("spare_1527", 1527, &P::spare_1527),
        field("month_index", 1549, &P::month_index),
        field("last_arrival_count", 1550, &P::last_arrival_count),
        field("arrivals_history", 1551, &P::arrivals_history),
        field("entertainer_pay", 1587, &P::entertainer_pay),
        field("handyman_pay", 1589, &P::handyman_pay),
        field("mechanic_pay", 1591, &P::mechanic_pay),
        field("spare_1593", 1593, &P::spare_1593),
        field("shop_type_counts", 1596, &P::shop_type_counts),
        field("queueing_total", 1613, &P::queueing_total),
        field("leaving_count", 1615, &P::leaving_count),
        field("seeking_count", 1617, &P::seeking_count),
        field("lost_count", 1619, &P::lost_count),
        field("bankruptcy_notice", 1621, &P::bankruptcy_notice),
        field("share_buyer", 1622, &P::share_buyer),
        field("share_buy_time", 1623, &P::share_buy_time),
        field("share_buyer_percent", 1627, &P::share_buyer_percent),
        field("last_visited_thing", 1628, &P::last_visited_thing),
        field("entrance_anchor", 1630, &P::entrance_anchor),
        field("award_a", 1632, &P::award_a),
        field("award_b", 1633, &P::award_b),
        field("award_c", 1635, &P::award_c),
        field("award_d", 1639, &P::award_d),
        field("award_e", 1641, &P::award_e),
        field("research_progress", 1643, &P::research_progress),
        field("research_target", 1667, &P::research_target),
        field("share_time", 1691, &P::share_time),
        field("placement_rotation", 1695, &P::placement_rotation),
        field("loan_mode", 1696, &P::loan_mode),
        field("rival_count", 1697, &P::rival_count),
        field("spare_1698", 1698, &P::spare_1698),
        field("start_cash_choice", 1699, &P::start_cash_choice),
        field("spare_1700", 1700, &P::spare_1700),
    });
    // Callers share this one table and get it as const, so none of them can alter the layout for
    // the others.
    return codec;
}

}  // namespace wendmoor
