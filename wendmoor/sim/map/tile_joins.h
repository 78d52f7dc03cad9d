// How pieces of one family join their neighbours: the join-to-mask and
// mask-to-join tables of the families, the path table that picks a path
// piece from its eight neighbours, and the 3 by 3 land pattern with its two
// code tables. A connection mask has bit 1 up, 2 right, 4 down, 8 left.
#pragma once
#include <array>
#include <cstdint>

#include "wendmoor/sim/map/tile_info.h"

namespace wendmoor {

// Base tiles of the families building lays.
constexpr std::uint8_t path_base_tile = 85;
constexpr std::uint8_t path_crossing_vertical_line = 101;    // path horizontal over a vertical line
constexpr std::uint8_t path_crossing_horizontal_line = 102;  // path vertical over a horizontal line
constexpr std::uint8_t queue_base_tile = 121;
constexpr std::uint8_t queue_crossing_vertical_line = 132;   // queue horizontal over a vertical line
constexpr std::uint8_t queue_crossing_horizontal_line = 133;
constexpr std::uint8_t line_base_tile = 139;
constexpr std::uint8_t edge_base_tile = 205;
constexpr std::uint8_t land_base_tile = 184;
constexpr std::uint8_t feature_ground_tile = 103;
constexpr std::uint8_t entrance_ground_tile = 134;
constexpr std::uint8_t exit_cell_tile = 136;

// The masks of a straight two-connection piece.
constexpr std::uint8_t mask_vertical = 5;
constexpr std::uint8_t mask_horizontal = 10;

inline std::uint16_t tile_family(std::uint8_t tile) { return tile_info(tile).family; }
inline int tile_join(std::uint8_t tile) { return tile_info(tile).join; }
inline int tile_base(std::uint8_t tile) { return tile - tile_info(tile).join; }

// Join to connection mask, per family row; a join the row does not have
// gives 0 (no connection).
std::uint8_t join_mask_joined(int join);  // joined scenery and paths (path joins up to 48)
std::uint8_t join_mask_line(int join);    // line and edge pieces
std::uint8_t join_mask_queue(int join);   // queue pieces

// Mask to join: the 16-join families take any mask; the two-connection
// families (line, edge, queue) give -1 for a mask with three or four bits.
int mask_join_joined(std::uint8_t mask);
int mask_join_two(std::uint8_t mask);

// Joins 7-10 of a two-connection family are end pieces, join 0 is
// unconnected; joins 1-6 are full.
inline bool two_piece_open(int join) { return join == 0 || (join >= 7 && join <= 10); }

// The path piece for an 8-neighbour path mask (bit i for neighbour i of
// NW, N, NE, W, E, SW, S, SE).
std::uint8_t path_tile_for_mask(std::uint8_t mask8);

// One cell of the 3 by 3 land pattern: its step from the centre and the
// steps of its two probe cells, the masks that take the probes' joins, the
// code table to use and the piece the refused preview shows.
struct LandPatternCell {
    int dx, dy;
    int probe1_dx, probe1_dy;
    int probe2_dx, probe2_dy;
    std::uint8_t mask1, mask2;
    bool second_table;
    std::uint8_t preview;
};
// N, E, S, W, NW, NE, SE, SW, then the centre.
extern const std::array<LandPatternCell, 9> land_pattern;
// A 4-bit code to a land join; 15 means bare ground.
int land_code_join(bool second_table, int code);
constexpr int land_join_bare = 15;

}  // namespace wendmoor
