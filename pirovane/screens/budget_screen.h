// The budget a human player sees when he ends his turn: every income and
// expense of the turn, the wealth before and after, and the choices to pay
// and end the turn, to cut a senator's pay or release a company, or to go
// back. Paying charges the money; a player who cannot pay his caravan
// guards loses the groups that carry them to piracy, and an office holder
// who spent too little of his office's budget loses popularity.
#pragma once
#include <cstdint>

#include "pirovane/gui/dialog.h"

namespace pirovane {

struct LISTBOX;

// Recomputed each time the list is built.
struct BudgetTotals {
    std::int32_t total = 0;       // expenses minus incomes (negative: a net income)
    std::int32_t spent = 0;       // companies' upkeep, or the Road Builder's road money
    std::int32_t office_pay = 0;  // the budget paid to the player's office
    std::int32_t office = 0;      // 0 none, 1 General, 2 Admiral, 3 Road Builder (the last held)
    // What the caravan guards cost this turn: the part of a deficit the
    // guards turn pirate for.
    std::int32_t guards = 0;
};

// The dialog's ids.
enum BudgetId : int {
    budget_cancel = 22,
    budget_ok = 1016,
    budget_pbem_end = 1020,
    budget_list = 2001,
    budget_remove = 2002,
};

void budget_list_fill(LISTBOX* list);
std::int32_t budget_proc(DIALOG* dialog, int message, GuiArg a, GuiArg b);
// 0 (Cancel), 1016 (O.K.) or 1020 (PBEM End).
int budget_screen_run();
void budget_owe_notice(void* window);

}  // namespace pirovane
