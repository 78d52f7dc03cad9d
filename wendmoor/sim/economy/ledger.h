// The money ledger: every booking of the park game goes through ledger_add,
// which lists it for the year's accounts, keeps the month's income and
// expenses and, for most categories, moves the company's cash.
#pragma once
#include <cstdint>

namespace wendmoor {

// Ledger categories (what the bookings pass).
enum LedgerCategory : std::uint8_t {
    ledger_rides = 0,
    ledger_shops = 1,
    ledger_scenery = 2,
    ledger_staff_dismissal = 3,
    ledger_shop_takings = 4,
    ledger_entry_takings = 5,
    ledger_staff_hire = 6,
    ledger_interest_in_credit = 7,
    ledger_interest_in_debt = 8,
    ledger_loan_repaid = 9,
    ledger_loan_taken = 10,
    ledger_share_purchase = 11,
    ledger_share_sale = 12,
    ledger_wages = 13,
    ledger_command_54 = 14,
    ledger_prize = 15,
    ledger_stock = 16,
    ledger_research = 18,
    ledger_visitor_decisions = 19,
    ledger_dividend_received = 21,
    ledger_dividend_paid = 22,  // booked negative
    ledger_train_start = 23,
};

// The part of the month a game time falls in (0-31), and its month (0-11).
std::uint8_t ledger_day_of(std::uint32_t game_time);
std::uint8_t ledger_month_of(std::uint32_t game_time);

// Books an amount on the current player, company and park; returns it.
std::int32_t ledger_add(std::uint8_t category, std::int32_t amount);

// Empties the current player's ledger and takes the company's cash as the
// ledger's start.
void ledger_month_reset();

}  // namespace wendmoor
