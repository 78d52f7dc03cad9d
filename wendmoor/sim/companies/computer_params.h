// The personality tables a computer company runs its park by: how much it
// marks up, which staff, shops and rides it wants, how much cash it keeps
// back, how hard it drives its rides and when it borrows.
#pragma once
#include <array>
#include <cstdint>

namespace wendmoor {

// Each table is 5 x 5, [row][column]: the row is the company's personality
// and the column its level, unless the table's comment names other bytes.
using AiParamTable = std::array<std::array<std::int32_t, 5>, 5>;

struct AiParams {
    AiParamTable shop_markup;             // percent added to a shop's base price
    AiParamTable price_restraint;         // subtracted when setting the entry price
    AiParamTable mood_goal;               // the mood average it wants
    AiParamTable entertain_goal;          // below this mood it hires entertainers
    AiParamTable shop_cost_weight;
    AiParamTable shop_price_weight;
    AiParamTable food_quality_weight;     // of a shop's first need amount
    AiParamTable drink_quality_weight;    // of a shop's second need amount
    AiParamTable ride_capacity_weight;
    AiParamTable cash_target;             // the cash it wants to hold
    AiParamTable coaster_budget;          // per 1024 of cash
    AiParamTable plan_patience;           // [personality][second column]: months a plan lasts, less 3
    AiParamTable plan_margin;
    AiParamTable accident_limit;          // accidents from which it buys no food or drink shops
    AiParamTable rides_per_shop;
    AiParamTable ride_appeal_weight;      // [second column][level]
    AiParamTable ride_cost_weight;        // [second column][level]
    AiParamTable litter_limit;
    AiParamTable ride_cash_reserve;
    AiParamTable shop_cash_reserve;
    AiParamTable scenery_reserve;         // [second column][level]
    AiParamTable land_reserve;            // [second column][level]
    AiParamTable intensity_mood_floor;    // [personality][third column]
    AiParamTable wear_limit;              // [personality][third column] for the intensity, else by level
    AiParamTable intensity_mood_ceiling;  // [personality][third column]
    AiParamTable wear_base;               // [personality][third column] for the intensity, else by level
    AiParamTable fallback_level;          // [personality][third column]
};
const AiParams& ai_params();

// A table's entry, with row and column taken as at most 4 so that a damaged
// record reads the last row or column.
inline std::int32_t ai_at(const AiParamTable& t, int row, int column) {
    const auto clamp4 = [](int v) { return std::size_t(v < 0 ? 0 : v > 4 ? 4 : v); };
    return t[clamp4(row)][clamp4(column)];
}

}  // namespace wendmoor
