/*
 * Books money on the current player and company at the present game time. A booking first finds
 * its place in the player's list, merged, appended or put in the spare slot, and then moves the
 * cash and the month's figures whichever place it got. The list is therefore only a record for
 * display, and the sums never depend on its having room.
 */
#include "wendmoor/sim/economy/ledger.h"

#include <array>

#include "pc/int_math.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

namespace {
// Ticks in one part of each month: 1000 ticks make 28 to 31 parts.
constexpr std::array<std::uint32_t, 12> day_length = {32, 35, 32, 33, 32, 33, 32, 32, 33, 32, 33, 32};
}  // namespace

std::uint8_t ledger_month_of(std::uint32_t game_time) {
    return std::uint8_t(game_time % ticks_per_year / ticks_per_month);
}

// The part length differs by month, so the month is worked out first: time 1034 is 34 ticks into
// month 1, whose parts are 35 ticks long, and gives day 0, while 1035 gives day 1.
std::uint8_t ledger_day_of(std::uint32_t game_time) {
    return std::uint8_t(game_time % ticks_per_year % ticks_per_month / day_length[ledger_month_of(game_time)]);
}

std::int32_t ledger_add(std::uint8_t category, std::int32_t amount) {
    Sim& s = sim();
    PlayerRecord& p = current_player_record();
    const std::uint8_t month = ledger_month_of(s.game_clock);
    const std::uint8_t day = ledger_day_of(s.game_clock);

    // A count from a damaged record is taken as at most the listed maximum.
    int count = p.ledger_count <= ledger_listed_max ? p.ledger_count : ledger_listed_max;
    LedgerEntry* last = count > 0 ? &p.ledger[count - 1] : nullptr;
    // Only the last entry is looked at, so the same category booked again after another one gets a
    // new entry even on the same day.
    if (last && last->category == category && last->day == day && last->month == month) {
        last->amount = pc::add32(last->amount, amount);
    } else if (count < ledger_listed_max) {
        p.ledger[count] = LedgerEntry{category, day, month, amount};
        p.ledger_count = std::uint8_t(count + 1);
    } else {
        // Full: the spare slot takes it, unlisted; cash and totals stay right.
        p.ledger[ledger_slots - 1] = LedgerEntry{category, day, month, amount};
    }

    // These two takings were added to the cash as they came in; adding them here would count them
    // twice. They still count as income below.
    if (category != ledger_shop_takings && category != ledger_entry_takings) {
        CompanyRecord& c = current_company();
        c.cash = pc::add32(c.cash, amount);
    }
    // Costs are booked negative and kept as positive figures, hence the subtraction: wages of -300
    // raise the staff costs by 300, and the expenses below by 300 as well.
    if (category == ledger_staff_hire || category == ledger_wages)
        p.staff_costs.current = pc::sub32(p.staff_costs.current, amount);
    if (amount > 0) p.income.current = pc::add32(p.income.current, amount);
    if (amount < 0) p.expenses.current = pc::sub32(p.expenses.current, amount);
    return amount;
}

void ledger_month_reset() {
    PlayerRecord& p = current_player_record();
    p.ledger_count = 0;
    p.ledger_start_cash = current_company().cash;
}

}  // namespace wendmoor
