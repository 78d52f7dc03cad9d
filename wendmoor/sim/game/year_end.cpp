/*
 * Runs the two halves of a year's end on the shared simulation state, one before the ceremony and
 * one after it.
 */
#include "wendmoor/sim/game/year_end.h"

#include "wendmoor/sim/companies/companies.h"
#include "wendmoor/sim/companies/company_traits.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/economy/park_stats.h"
#include "wendmoor/sim/economy/shares.h"
#include "wendmoor/sim/game/player_commands.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

void year_end_begin() {
    ledger_month_reset();
    shares_year_update();
    sim().readiness_count = 0;
    companies_year_setup();
}

void year_end_finish(std::int32_t prize) {
    Sim& s = sim();
    // A company whose park number is not below park_count has no entry in parks and is passed
    // over.
    for (const CompanyRecord& c : s.companies)
        if (c.park < park_count) park_year_counters_clear(s.parks[c.park]);
    ledger_add(ledger_prize, prize);
    if (s.game_clock >= ticks_per_year) company_traits_update();
    players_ready_barrier();
}

}  // namespace wendmoor
