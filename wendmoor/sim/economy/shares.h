// The share market: every park issues shares that companies buy and sell
// one at a time at its price, the computer companies' trading decisions,
// and the year end's dividends, bankruptcies, new prices, economy index and
// interest rate.
#pragma once
#include <array>
#include <cstdint>

namespace wendmoor {

// The trading parameters, each a 5 x 5 table [personality][column], the
// column a company byte named per table (its second column or its risk).
using ShareParamTable = std::array<std::array<std::int32_t, 5>, 5>;
struct ShareParams {
    ShareParamTable own_buyback_base;  // second column
    ShareParamTable holder_bonus;      // second column
    ShareParamTable visitor_weight;    // risk
    ShareParamTable history_weight;    // risk
    ShareParamTable rank_weight;       // risk
    ShareParamTable holding_weight;    // risk
    ShareParamTable free_weight;       // risk
    ShareParamTable cash_weight;       // risk
    ShareParamTable buy_cash_floor;    // second column
    ShareParamTable cash_reserve;      // second column
};
const ShareParams& share_params();

// One share of company n's park bought for (sold by) another company; false
// and nothing changed when the trade cannot be made (no such company, a
// bankrupt park, no free share, no holding).
bool share_buy(int company, int buyer);
bool share_sell(int company, int seller);

// One trading decision of a company that is not the local player's.
void shares_trade_step(int company);

// The share market's year end.
void shares_year_update();

}  // namespace wendmoor
