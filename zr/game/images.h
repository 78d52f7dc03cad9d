// The tables of the data files that the game keeps in memory: character
// tables, the brick image table and the animation lists of its sprites.
#pragma once
#include <array>
#include <cstdint>

#include "zr/game/data_manifest.h"

namespace zr {

inline constexpr std::array<std::int32_t, 512> brick_image_table = data::brick_table();
inline constexpr std::array<std::int32_t, 512> status_digit_table = data::digit_table();
inline constexpr std::array<std::int32_t, 512> large_font_table = data::font_table(true);
inline constexpr std::array<std::int32_t, 512> small_font_table = data::font_table(false);
inline constexpr auto racket_explosion_list = data::explosion_list();
inline constexpr auto small_spark_list = data::spark_list(false);
inline constexpr auto bright_spark_list = data::spark_list(true);
inline constexpr auto one_shield_list = data::shield_list(false);
inline constexpr auto more_shields_list = data::shield_list(true);

}  // namespace zr
