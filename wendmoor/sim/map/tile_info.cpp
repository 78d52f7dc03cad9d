/*
 * Builds the property table once, on first use, and hands out the same read-only copy after that.
 * One pass over the runs sets family and join, a second sets the overview-map colours. A tile in
 * no run, such as 135 or 237, keeps family 0 and join 0 and gets its colour alone.
 */
#include "wendmoor/sim/map/tile_info.h"

namespace wendmoor {

namespace {

struct Run {
    // Both ends are included, so a single tile has first equal to last.
    int first, last;
    std::uint16_t family;
    int first_join;  // join of the first tile; -1 leaves joins at 0
};

void put_run(std::array<TileInfo, tile_types>& t, const Run& r) {
    for (int tile = r.first; tile <= r.last; ++tile) {
        t[tile].family = r.family;
        // Joins count up from first_join: the run from 44 to 52 starts at 6, so tile 52 gets 14,
        // and tile_base gives 38 for the whole run.
        if (r.first_join >= 0) t[tile].join = std::uint8_t(r.first_join + (tile - r.first));
    }
}

// The calls in build cover each of the 256 tiles once, so their order does not matter. A family
// changed in the runs does not carry over to the colour.
void put_colour(std::array<TileInfo, tile_types>& t, int first, int last, std::uint8_t colour) {
    for (int tile = first; tile <= last; ++tile) t[tile].map_colour = colour;
}

std::array<TileInfo, tile_types> build() {
    std::array<TileInfo, tile_types> t{};
    // The runs must not overlap, since a later one replaces the family. A crossing such as 101
    // therefore carries both its flags in one run.
    static const Run runs[] = {
        {6, 21, tile_joined, 0},      {22, 37, tile_joined, 0},     {53, 68, tile_joined, 0},
        {69, 84, tile_joined, 0},     {44, 52, tile_joined, 6},     {199, 204, tile_joined, 1},
        {85, 100, tile_path, 0},      {104, 104, tile_path, 1},     {117, 118, tile_path, 14},
        {137, 138, tile_path, 18},    {150, 157, tile_path, 20},    {216, 236, tile_path, 28},
        {101, 101, tile_path | tile_line, 16},  {102, 102, tile_path | tile_line, 17},
        {119, 119, tile_path | tile_line, 16},  {120, 120, tile_path | tile_line, 17},
        {4, 4, tile_ride_ground, -1}, {163, 183, tile_ride_ground, -1},
        {121, 127, tile_queue, 0},    {128, 131, tile_queue | tile_queue_end, 7},
        {132, 132, tile_queue | tile_line, 16}, {133, 133, tile_queue | tile_line, 17},
        {159, 162, tile_exit_mark, -1},
        {139, 149, tile_line, 0},     {205, 215, tile_line, 0},
        {5, 5, tile_single, -1},      {158, 158, tile_shop_ground, -1},
        {184, 198, tile_land, 0},     {238, 242, tile_single_road, -1},
        {38, 40, tile_single_stone, -1}, {134, 134, tile_entrance_ground, -1},
        {103, 103, tile_feature_ground, -1},
    };
    for (const Run& r : runs) put_run(t, r);

    // Overview-map colours.
    put_colour(t, 0, 3, 230);
    put_colour(t, 41, 43, 230);
    put_colour(t, 105, 116, 230);
    put_colour(t, 4, 4, 1);
    put_colour(t, 163, 183, 1);
    put_colour(t, 237, 237, 1);
    put_colour(t, 5, 5, 15);
    put_colour(t, 6, 40, 13);
    put_colour(t, 44, 84, 13);
    put_colour(t, 199, 204, 13);
    put_colour(t, 85, 102, 110);
    put_colour(t, 104, 104, 110);
    put_colour(t, 117, 120, 110);
    put_colour(t, 137, 138, 110);
    put_colour(t, 150, 157, 110);
    put_colour(t, 216, 236, 110);
    put_colour(t, 103, 103, 84);
    put_colour(t, 121, 131, 6);
    put_colour(t, 134, 134, 6);
    put_colour(t, 132, 133, 70);
    put_colour(t, 135, 135, 10);
    put_colour(t, 159, 162, 10);
    put_colour(t, 136, 136, 3);
    put_colour(t, 158, 158, 3);
    put_colour(t, 139, 149, 144);
    put_colour(t, 184, 198, 144);
    put_colour(t, 205, 215, 6);
    put_colour(t, 238, 255, 0);
    return t;
}

}  // namespace

const std::array<TileInfo, tile_types>& tile_info_table() {
    static const std::array<TileInfo, tile_types> table = build();
    return table;
}

}  // namespace wendmoor
