// The figures that make visitors happy or unhappy and make them spend: the
// mood update the visitor states run at their decision points, the park's
// appeal that sets how many the bus brings and how many pass the gate,
// the decision to use a shop and the purchase, and the thought bubbles.
#pragma once
#include <cstdint>

namespace wendmoor {

struct Thing;

// Thought bubbles (sprites of the thought bank).
enum Thought : std::int16_t {
    thought_hungry = 537,
    thought_thirsty = 538,
    thought_not_hungry = 540,
    thought_not_thirsty = 541,
    thought_litter_in_hand = 542,
    thought_litter_cup = 551,
    thought_used_already = 552,
    thought_exhausted = 553,
    thought_no_money = 554,
    thought_rides_done = 556,
    thought_tired = 557,
    thought_small_drink = 558,
    thought_small_meal = 559,
    thought_prize_too_small = 560,
    thought_poor_odds = 561,
    thought_not_worth_it = 562,
    thought_too_dear = 563,
    thought_very_tired = 622,
    thought_full = 624,
    thought_quenched = 625,
    thought_happy = 626,
    thought_content = 627,
    thought_unhappy = 628,
    thought_bored = 629,
    thought_queue_long = 630,
    thought_snack = 631,
};
constexpr std::uint8_t thought_shown_ticks = 200;
constexpr std::uint8_t litter_thought_ticks = 50;

// Shop class flags.
constexpr std::uint8_t shop_sells_food = 1;
constexpr std::uint8_t shop_sells_drink = 2;
constexpr std::uint8_t shop_service = 4;
constexpr std::uint8_t shop_game_of_chance = 8;
constexpr std::uint16_t won_game_bit = 0x200;  // of the shops used

void visitor_mood_update(int visitor);
// The visitor's mood moved by delta, saturating at the 16-bit limits.
void mood_add(Thing& visitor, long delta);
void fatigue_add(Thing& visitor, long delta);

std::int16_t park_appeal_value();
int bus_arrivals_count();

int shop_would_buy(int visitor, int shop);
int shop_purchase(int visitor, int shop);

int visitor_thought_pick(int visitor, int force);
int visitor_think_start(int visitor);
// The gesture's, or else the given look entry's, animation; the litter
// carried is dropped on the cell.
void visitor_litter_drop(int visitor);

}  // namespace wendmoor
