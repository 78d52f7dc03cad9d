// The statistics record of each of the forty parks: tuning figures, counts,
// the year's money totals, the share block and the averages of the things
// on the map. Saved and sent whole.
#pragma once
#include <array>
#include <cstdint>

#include "pc/record_codec.h"
#include "wendmoor/sim/economy/player_record.h"

namespace wendmoor {

constexpr int park_count = 40;
// Size of the packed record: the last field starts at byte 278 and takes 296 bytes, which makes
// 574. The struct in memory may hold padding, so its sizeof is no substitute.
constexpr std::size_t park_stats_size = 574;
// Levels run from 0 to 19 and index the capacity table; the research step stops at 19 to stay
// inside it.
constexpr int bus_levels = 20;

// Visitors per bus by bus level.
extern const std::array<std::uint8_t, bus_levels> bus_capacity_table;

// The order and widths of the members add up to the byte layout without gaps, and the number in a
// name such as spare_64 or value_178 is the member's byte offset. Widening a member moves
// everything after it.
struct ParkStats {
    std::int16_t mood_high_limit = 0;
    std::int16_t mood_low_limit = 0;
    std::uint16_t appeal_factor = 0;
    std::uint16_t price_tolerance = 0;
    std::uint16_t ride_mood_factor = 0;
    std::uint8_t need_penalty = 0;
    std::uint16_t litter_penalty = 0;
    std::uint16_t crowd_factor = 0;
    std::uint8_t plan_ride_type = 0;
    std::int32_t plan_time = 0;
    std::int32_t plan_budget = 0;
    std::uint8_t park_open = 0;
    std::int32_t history_value = 0;
    std::uint16_t entry_price = 0;
    std::int16_t visitors_in_park = 0;
    std::int8_t rank_bonus = 0;
    std::int32_t gate_takings = 0;
    std::int32_t shop_takings = 0;
    std::uint16_t visitors_this_year = 0;
    std::int32_t ride_bonus_total = 0;
    std::int32_t staff_costs = 0;
    std::int32_t leaving_mood_total = 0;
    std::uint8_t last_arrivals = 0;
    std::uint8_t bus_capacity = 0;
    std::uint8_t bus_level = 0;
    // Rises together with bus_level in the bus research step, which then looks up bus_capacity by
    // this level.
    std::uint8_t bus_research_level = 0;
    std::int16_t stock_limit = 0;
    std::uint8_t research_counter = 0;
    std::uint8_t research_level = 0;
    std::array<std::uint8_t, 2> spare_64{};
    // A running average over the months of the year so far, so the first month replaces it with
    // the capacity itself.
    std::uint8_t bus_capacity_avg = 0;
    std::array<std::uint8_t, 10> spare_67{};
    std::uint16_t shares_outside = 0;
    std::uint16_t shares_own = 0;
    std::uint16_t shares_free = 0;
    std::uint16_t shares_total = 0;
    std::array<std::uint8_t, 2> spare_85{};
    std::int32_t share_price = 0;
    std::int32_t share_price_prev = 0;
    std::int32_t market_value_high = 0;
    std::int32_t market_value_low = 0;
    std::uint8_t promotion_on = 0;
    std::int32_t promotion_start = 0;
    std::int16_t scenery_count = 0;
    std::int16_t land_count = 0;
    std::int16_t litter_count = 0;
    // Divisor of the ride averages; at 0 they all become 0.
    std::uint8_t ride_count = 0;
    std::uint8_t feature_count = 0;
    std::int32_t feature_uses = 0;
    std::int32_t ride_appeal_total = 0;
    std::int16_t ride_capacity_total = 0;
    std::int16_t appeal_avg = 0;
    std::uint8_t speed_avg = 0;
    std::int16_t wear_limit_avg = 0;
    std::int16_t cycle_length_avg = 0;
    // Wider than the other ride averages because a ride's wear can reach 60000 and more, beyond a
    // signed 16-bit value.
    std::int32_t wear_avg = 0;
    std::int32_t repair_counter = 0;
    std::int16_t wreck_count = 0;
    std::int16_t accident_count = 0;
    // Index in the thing table of the open ride with the most wear; closed rides are passed over.
    std::int16_t most_worn_ride = 0;
    std::uint8_t coaster_size = 0;        // (255 at set-up)
    std::uint8_t byte_148 = 0;            // (255 at set-up)
    std::uint8_t byte_149 = 0;            // (255 at set-up)
    std::int32_t mood_total = 0;
    std::int32_t mood_avg = 0;
    std::int16_t food_level_avg = 0;
    std::int16_t drink_level_avg = 0;
    std::uint32_t money_avg = 0;
    std::uint32_t time_in_park_avg = 0;
    std::int32_t fatigue_avg = 0;
    std::int16_t staff_count = 0;
    std::int16_t staff_dismissed = 0;
    std::int32_t value_178 = 0;
    std::int16_t pay_attitude_a = 0;
    std::int16_t mechanic_count = 0;
    std::uint16_t mechanic_wage = 0;
    std::int16_t handyman_count = 0;
    std::uint16_t handyman_wage = 0;
    std::int16_t entertainer_count = 0;
    std::uint32_t entertainer_wage = 0;
    std::array<std::uint8_t, 6> spare_198{};
    // Sum of the service, food, drink and chance counts, not a count of the shops standing on the
    // map.
    std::uint8_t shop_count = 0;
    std::int32_t value_205 = 0;
    std::int16_t pay_attitude_b = 0;
    std::uint8_t service_shop_count = 0;
    std::uint16_t service_price_avg = 0;
    std::uint16_t service_base_price_avg = 0;
    std::uint8_t food_shop_count = 0;
    std::int16_t food_need_a_avg = 0;
    std::int16_t food_need_b_avg = 0;
    std::uint16_t food_price_avg = 0;
    std::uint16_t food_base_price_avg = 0;
    std::uint8_t drink_shop_count = 0;
    std::int16_t drink_need_a_avg = 0;
    std::int16_t drink_need_b_avg = 0;
    std::uint16_t drink_price_avg = 0;
    std::uint16_t drink_base_price_avg = 0;
    std::uint8_t chance_shop_count = 0;
    std::uint32_t game_value_total = 0;
    std::uint16_t game_value_avg = 0;
    std::uint8_t win_chance_avg = 0;
    // Averaged from the base prices of the games of chance, where that figure is the prize.
    std::uint16_t prize_avg = 0;
    std::uint16_t chance_price_avg = 0;
    // Collects the rates of categories that reached their target; set to 1 once all six are
    // finished.
    std::int16_t research_finished_sum = 0;
    std::int16_t research_figure = 0;     // the figure beside it
    // What a month adds to the player's progress in each category, and also its cost in money.
    // Cleared when the category reaches its target.
    std::array<std::int16_t, research_categories> research_rate{};
    // Points left after a month's purchases carry over to the next month; they are cleared when
    // the category finishes.
    std::array<std::int16_t, research_categories> research_points{};
    std::int32_t research_spent = 0;
    std::array<std::uint8_t, 296> spare_278{};
    // Compares every member, the spare bytes included, so two records that differ only there are
    // unequal.
    friend bool operator==(const ParkStats&, const ParkStats&) = default;
};
const pc::RecordCodec<ParkStats>& park_stats_codec();

// The year's counters of a park, cleared at every year end: gate and shop
// takings, visitors admitted, the special rides' mood and the moods of
// those who left.
void park_year_counters_clear(ParkStats& park);

}  // namespace wendmoor
