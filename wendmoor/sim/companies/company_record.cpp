/*
 * Describes how a CompanyRecord is laid out as a fixed block of 586 bytes, pairing each member
 * with its name and byte offset. The codec built from this table serves the stored and transmitted
 * form, so an offset that moves makes existing data read wrongly.
 */
#include "wendmoor/sim/companies/company_record.h"

namespace wendmoor {

using pc::field;

// The offsets are those of the packed record and not of the struct in memory: opening_cash sits at
// 6 and tick_counter at 51, where a compiler would normally align them. Each array must end where
// the next field starts; shares_held, for example, takes 40 entries of two bytes from 162 and ends
// at 242, where month_profit begins. The last 16 bytes from 570 complete the 586.
const pc::RecordCodec<CompanyRecord>& company_record_codec() {
    using C = CompanyRecord;
    // Built on the first call and kept, so the returned reference stays valid.
    static const auto codec = pc::record_table<CompanyRecord>("company_record", company_record_size, {
        field("state", 0, &C::state),
        field("name_index", 1, &C::name_index),
        field("park", 2, &C::park),
        field("reserved_4", 4, &C::reserved_4),
        field("profile", 5, &C::profile),
        field("opening_cash", 6, &C::opening_cash),
        field("cash", 10, &C::cash),
        field("committed", 14, &C::committed),
        field("loan", 18, &C::loan),
        field("month_start_cash", 22, &C::month_start_cash),
        field("personality", 26, &C::personality),
        field("level", 27, &C::level),
        field("second_column", 28, &C::second_column),
        field("template_value", 29, &C::template_value),
        field("third_column", 30, &C::third_column),
        field("risk", 31, &C::risk),
        field("trait_weights", 32, &C::trait_weights),
        field("byte_38", 38, &C::byte_38),
        field("traits", 39, &C::traits),
        field("reserved_45", 45, &C::reserved_45),
        field("period", 46, &C::period),
        field("trade_bonus", 48, &C::trade_bonus),
        field("trade_favourite", 50, &C::trade_favourite),
        field("tick_counter", 51, &C::tick_counter),
        field("loan_pressure", 53, &C::loan_pressure),
        field("history", 55, &C::history),
        field("spare_95", 95, &C::spare_95),
        field("ride_bought_year", 99, &C::ride_bought_year),
        field("shop_bought_year", 131, &C::shop_bought_year),
        field("rank_place", 148, &C::rank_place),
        field("trait_bases", 150, &C::trait_bases),
        field("level_orig", 156, &C::level_orig),
        field("reserved_157", 157, &C::reserved_157),
        field("value_160", 160, &C::value_160),
        field("shares_held", 162, &C::shares_held),
        field("month_profit", 242, &C::month_profit),
        field("cash_history", 246, &C::cash_history),
        field("value_history", 390, &C::value_history),
        field("place_history", 534, &C::place_history),
        field("reserved_570", 570, &C::reserved_570),
    });
    return codec;
}

}  // namespace wendmoor
