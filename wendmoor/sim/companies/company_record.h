// The forty companies of a game: the local player's, other human players'
// and the computer companies. Stored in the saved game and sent whole in a
// network game.
#pragma once
#include <array>
#include <cstdint>

#include "pc/record_codec.h"
#include "wendmoor/sim/economy/player_record.h"

namespace wendmoor {

constexpr int company_count = 40;
constexpr std::size_t company_record_size = 586;

// Company states.
constexpr std::uint8_t company_none = 0;
constexpr std::uint8_t company_local_human = 1;
constexpr std::uint8_t company_computer = 3;
constexpr std::uint8_t company_other_human = 6;
constexpr std::uint8_t company_to_set_up = 7;

struct CompanyRecord {
    std::uint8_t state = 0;
    std::uint8_t name_index = 0;
    std::uint16_t park = 0;              // ParkStats index
    std::uint8_t reserved_4 = 0;
    std::uint8_t profile = 0;            // computer profile (255 none)
    std::int32_t opening_cash = 0;
    std::int32_t cash = 0;
    std::int32_t committed = 0;
    std::int32_t loan = 0;
    std::int32_t month_start_cash = 0;
    std::uint8_t personality = 0;
    std::uint8_t level = 0;
    std::uint8_t second_column = 0;
    std::uint8_t template_value = 0;
    std::uint8_t third_column = 0;
    std::uint8_t risk = 0;
    std::array<std::uint8_t, 6> trait_weights{};
    std::uint8_t byte_38 = 0;
    std::array<std::int8_t, 6> traits{};  // trait_a .. trait_f
    std::uint8_t reserved_45 = 0;
    std::uint16_t period = 0;
    std::int16_t trade_bonus = 0;
    std::uint8_t trade_favourite = 0;
    std::int16_t tick_counter = 0;
    std::int16_t loan_pressure = 0;
    std::array<std::int32_t, 10> history{};  // spending per year, newest first
    std::array<std::uint8_t, 4> spare_95{};
    std::array<std::uint8_t, 32> ride_bought_year{};
    std::array<std::uint8_t, 17> shop_bought_year{};
    std::uint16_t rank_place = 0;
    std::array<std::uint8_t, 6> trait_bases{};
    std::uint8_t level_orig = 0;
    std::array<std::uint8_t, 3> reserved_157{};
    std::int16_t value_160 = 0;          // (1860)
    std::array<std::uint16_t, company_count> shares_held{};
    std::int32_t month_profit = 0;
    History<std::int32_t> cash_history{};
    History<std::int32_t> value_history{};
    History<std::uint8_t> place_history{};
    std::array<std::uint8_t, 16> reserved_570{};
    friend bool operator==(const CompanyRecord&, const CompanyRecord&) = default;
};
const pc::RecordCodec<CompanyRecord>& company_record_codec();

}  // namespace wendmoor

namespace wendmoor {

// The forty companies as a new game starts them: the first to be set up,
// the others free, each with its own name and park, 100000 opening cash
// and a 50000 loan. The personalities are the program's design data.
const std::array<CompanyRecord, company_count>& company_templates();

}  // namespace wendmoor
