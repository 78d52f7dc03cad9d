// Loops over the rows of a map column whose body reads and writes local
// arrays at fixed places: the row is a constant in each copy of the body,
// so the compiler checks an array's bounds once instead of at every cell,
// and the loaders go over every cell of a map several times a load.
#pragma once
#include <type_traits>
#include <utility>

#include "pirovane/world/mapgrid.h"

namespace pirovane {

// Rows go in blocks of this many, up to the block that holds the last row;
// arrays worked on this way hold column_rows rows, and the rows past the
// map in the last block must be harmless to work on.
constexpr int row_block = 16;
constexpr int column_rows = (map_max_height + row_block - 1) / row_block * row_block;

namespace column_rows_detail {

template <int first, class Each, int... row>
[[gnu::always_inline]] inline void block(Each& each, std::integer_sequence<int, row...>) {
    (each(std::integral_constant<int, first + row>{}), ...);
}

template <int first, class Each>
[[gnu::always_inline]] inline void blocks_from(int rows, Each& each) {
    if constexpr (first < column_rows) {
        if (first >= rows) return;
        block<first>(each, std::make_integer_sequence<int, row_block>{});
        blocks_from<first + row_block>(rows, each);
    }
}

}  // namespace column_rows_detail

// each(std::integral_constant<int, y>{}) for y = 0, 1, ... in order, up to
// the end of the block that holds row rows - 1. Give each the attribute
// always_inline, or the row is no constant where the arrays are.
template <class Each>
[[gnu::always_inline]] inline void each_row_in_blocks(int rows, Each each) {
    column_rows_detail::blocks_from<0>(rows, each);
}

}  // namespace pirovane
