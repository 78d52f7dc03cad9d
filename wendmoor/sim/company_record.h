// The forty companies of a game: the local player's, other human players'
// and the computer companies. Stored in the saved game and sent whole in a
// network game.
#pragma once
#include <array>
#include <cstdint>

#include "pc/record_codec.h"
#include "wendmoor/sim/player_record.h"

namespace wendmoor {

// This is also the length of shares_held, so another count would move every field stored after it
// and change the record size below.
constexpr int company_count = 40;
// The last field starts at 570 and takes 16 bytes. The offsets beside the fields are those of the
// stored form; in memory, alignment usually pads the struct (opening_cash, stored at 6, would land
// at 8), so it cannot be copied out byte for byte.
constexpr std::size_t company_record_size = 586;

// Company states.
constexpr std::uint8_t company_none = 0;
constexpr std::uint8_t company_local_human = 1;
constexpr std::uint8_t company_computer = 3;
constexpr std::uint8_t company_other_human = 6;
constexpr std::uint8_t company_to_set_up = 7;

struct CompanyRecord {
    std::uint8_t state = 0;              // 0
    std::uint8_t name_index = 0;         // 1
    // Compare this with park_count before indexing the parks, as park_stats_evaluate does.
    std::uint16_t park = 0;              // 2 ParkStats index
    std::uint8_t reserved_4 = 0;         // 4
    std::uint8_t profile = 0;            // 5 computer profile (255 none)
    std::int32_t opening_cash = 0;       // 6
    std::int32_t cash = 0;               // 10
    std::int32_t committed = 0;          // 14
    std::int32_t loan = 0;               // 18
    std::int32_t month_start_cash = 0;   // 22
    std::uint8_t personality = 0;        // 26
    std::uint8_t level = 0;              // 27
    std::uint8_t second_column = 0;      // 28
    std::uint8_t template_value = 0;     // 29
    std::uint8_t third_column = 0;       // 30
    std::uint8_t risk = 0;               // 31
    std::array<std::uint8_t, 6> trait_weights{};  // 32
    std::uint8_t byte_38 = 0;            // 38
    std::array<std::int8_t, 6> traits{};  // 39 trait_a .. trait_f
    std::uint8_t reserved_45 = 0;        // 45
    std::uint16_t period = 0;            // 46
    std::int16_t trade_bonus = 0;        // 48
    std::uint8_t trade_favourite = 0;    // 50
    // Set-up staggers the companies: company n stands at 25n + 1 after it, so with a period of
    // 1000 company 7 first decides on step 825 and company 20 on step 500.
    std::int16_t tick_counter = 0;       // 51
    std::int16_t loan_pressure = 0;      // 53
    std::array<std::int32_t, 10> history{};  // 55 spending per year, newest first
    std::array<std::uint8_t, 4> spare_95{};
    // 0 means the type is still to be bought and 255 that it cannot be, without counting as a
    // purchase; other values mark a purchase, 1 in the first year. The shops below use the same
    // marks.
    std::array<std::uint8_t, 32> ride_bought_year{};  // 99
    std::array<std::uint8_t, 17> shop_bought_year{};  // 131
    std::uint16_t rank_place = 0;        // 148
    std::array<std::uint8_t, 6> trait_bases{};  // 150
    std::uint8_t level_orig = 0;         // 156
    std::array<std::uint8_t, 3> reserved_157{};
    std::int16_t value_160 = 0;          // 160 (1860)
    std::array<std::uint16_t, company_count> shares_held{};  // 162
    std::int32_t month_profit = 0;       // 242
    History<std::int32_t> cash_history{};   // 246
    History<std::int32_t> value_history{};  // 390
    History<std::uint8_t> place_history{};  // 534
    std::array<std::uint8_t, 16> reserved_570{};
};
const pc::RecordCodec<CompanyRecord>& company_record_codec();

}  // namespace wendmoor
