/*
 * Answers joining questions by table lookup, with no state and no access to the map. One group of
 * functions turns a piece's join into its connections, the other picks a join or a tile for a
 * wanted mask or code. Joins are tested against the table's length, so a bad one reads as
 * unconnected.
 */
#include "wendmoor/sim/map/tile_joins.h"

namespace wendmoor {

namespace {

// Joins 0-17 of the 16-join families (16 and 17: a path crossing's own
// direction), then the wide path pieces 18-48.
constexpr std::uint8_t joined_masks[49] = {
    0,  3,  6,  12, 9,  10, 5,  14, 11, 7,  13, 15, 8,  2,  4,  1,  10, 5,   // 0-17
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,                              // 18-28
    14, 13, 11, 7,  6,  12, 9,  3,  7,  13, 13, 7,                           // 29-40
    15, 15, 15, 15,                                                          // 41-44
    11, 11, 14, 14,                                                          // 45-48
};

// Joins 0-17; 11-15 are unused by line and edge pieces, 13-15 by queues.
constexpr std::uint8_t line_masks[18] = {0, 3, 6, 12, 9, 5, 10, 8, 2, 4, 1, 0, 0, 0, 0, 0, 5, 10};
// Joins 16 and 17 are the reverse of the line row: tile 132 has join 16, which reads 10 here and 5
// there.
constexpr std::uint8_t queue_masks[18] = {0, 3, 6, 12, 9, 5, 10, 8, 2, 4, 1, 5, 10, 0, 0, 0, 10, 5};

// The inverse of joined_masks for joins 0 to 15: join 5 has mask 10, and entry 10 is 5. Change
// both together.
constexpr std::uint8_t joined_joins[16] = {0, 15, 13, 1, 14, 6, 2, 9, 12, 4, 5, 8, 3, 10, 7, 11};
constexpr int two_joins[16] = {0, 10, 8, 1, 9, 5, 2, -1, 7, 4, 6, -1, 3, -1, -1, -1};

// A corner counts only between two set sides. N and W give mask 10 and tile 89, with NW added 11
// and tile 223, while NW alone is mask 1 and gives tile 85 like an empty mask.
constexpr std::uint8_t path_rows[][16] = {
    {85, 85, 100, 100, 85, 85, 100, 100, 97, 97, 89, 223, 97, 97, 89, 223},       // 0
    {98, 98, 86, 86, 98, 98, 224, 224, 90, 90, 93, 234, 90, 90, 233, 219},        // 16
    {99, 99, 91, 91, 99, 99, 91, 91, 88, 88, 95, 227, 88, 88, 95, 227},           // 64
    {87, 87, 94, 94, 87, 87, 228, 228, 92, 92, 96, 157, 92, 92, 156, 230},        // 80
    {99, 99, 91, 91, 99, 99, 91, 91, 222, 222, 226, 218, 222, 222, 226, 218},     // 96
    {87, 87, 94, 94, 87, 87, 228, 228, 236, 236, 155, 232, 236, 236, 137, 153},   // 112
    {221, 221, 225, 225, 221, 221, 220, 220, 235, 235, 154, 138, 235, 235, 229, 152},  // 208
    {221, 221, 225, 225, 221, 221, 220, 220, 217, 217, 231, 151, 217, 217, 150, 216},  // 240
};
// Which of the rows above each block of 16 masks uses.
constexpr int path_row_of_block[16] = {0, 1, 0, 1, 2, 3, 4, 5, 0, 1, 0, 1, 2, 6, 4, 7};

// The first table reverses the four bits, 1 to 8 and 2 to 4; the second swaps them in pairs, 1
// with 2 and 4 with 8. Both leave 15, bare ground, at 15.
constexpr int land_first[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
constexpr int land_second[16] = {0, 2, 1, 3, 8, 10, 9, 11, 4, 6, 5, 7, 12, 14, 13, 15};

}  // namespace

// The two probes lie on opposite sides of their cell: above and below it, or left and right for E
// and W, the two rows that use the second table.
const std::array<LandPatternCell, 9> land_pattern = {{
    {0, -1, 0, 0, 0, -2, 3, 12, false, 12},    // N
    {1, 0, 0, 0, 2, 0, 6, 9, true, 9},         // E
    {0, 1, 0, 0, 0, 2, 12, 3, false, 3},       // S
    {-1, 0, 0, 0, -2, 0, 9, 6, true, 6},       // W
    {-1, -1, -1, 0, -1, -2, 3, 12, false, 4},  // NW
    {1, -1, 1, 0, 1, -2, 3, 12, false, 8},     // NE
    {1, 1, 1, 0, 1, 2, 12, 3, false, 1},       // SE
    {-1, 1, -1, 0, -1, 2, 12, 3, false, 2},    // SW
    {0, 0, 0, 0, 0, 0, 0, 0, false, 0},        // centre
}};

std::uint8_t join_mask_joined(int join) { return join >= 0 && join < 49 ? joined_masks[join] : 0; }
std::uint8_t join_mask_line(int join) { return join >= 0 && join < 18 ? line_masks[join] : 0; }
std::uint8_t join_mask_queue(int join) { return join >= 0 && join < 18 ? queue_masks[join] : 0; }

int mask_join_joined(std::uint8_t mask) { return joined_joins[mask & 15]; }
int mask_join_two(std::uint8_t mask) { return mask < 16 ? two_joins[mask] : -1; }

std::uint8_t path_tile_for_mask(std::uint8_t mask8) { return path_rows[path_row_of_block[mask8 >> 4]][mask8 & 15]; }

int land_code_join(bool second_table, int code) { return (second_table ? land_second : land_first)[code & 15]; }

}  // namespace wendmoor
