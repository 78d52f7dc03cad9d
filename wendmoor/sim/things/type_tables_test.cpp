// The shipped type tables, their copy into a new park with the research
// totals, the links of rides and shops to their rows, and the tile table.
#include <gtest/gtest.h>

#include "wendmoor/sim/map/tile_info.h"
#include "wendmoor/sim/things/type_tables.h"

namespace wendmoor {
namespace {

// Pins the number of filled rows in each table, so adding a row to a shipped array means changing
// the count here as well.
TEST(TypeTables, ShippedRowsEndAtTheFirstEmptyRow) {
    const TypeTables t = type_templates_shipped();
    EXPECT_EQ(type_rows_used(t.rides), 6);
    EXPECT_EQ(type_rows_used(t.shops), 4);
    EXPECT_EQ(type_rows_used(t.scenery), 15);
    EXPECT_EQ(type_rows_used(t.staff), 3);
    EXPECT_EQ(type_rows_used(t.paths), 3);
    EXPECT_EQ(type_rows_used(t.queues), 1);
    // A table full to its last row stops at its end.
    TypeTables full = t;
    // Overwriting all nine type numbers removes the terminating zero. The count then ends only
    // because type_rows_used compares its index with the table size before it reads the row.
    for (StaffType& s : full.staff) s.type = 52;
    EXPECT_EQ(type_rows_used(full.staff), staff_type_rows);
}

TEST(TypeTables, ShippedRides) {
    // The expected columns have their own order and leave out some of the source row, such as
    // piece_cost and the running animation, so lines cannot be pasted over from ride_rows
    // unchanged.
    struct Row {
        std::int16_t type;
        std::uint8_t start;
        std::uint16_t price;
        std::int16_t capacity, cycle;
        std::uint8_t wear, appeal;
        std::uint16_t research;
        std::uint8_t music;
        std::int16_t tool;
        bool available;
        std::uint16_t icon;
        std::uint8_t visit;
    };
    const Row rows[] = {
        {30, 2, 4000, 1, 1300, 80, 25, 0, 5, 5, true, 355, 1},    {101, 2, 20000, 5, 1250, 80, 35, 0, 4, 5, true, 325, 5},
        {21, 4, 5000, 25, 1000, 80, 65, 21, 9, 4, false, 316, 7}, {18, 2, 5000, 4, 600, 80, 10, 0, 1, 5, true, 95, 13},
        {20, 2, 2000, 4, 300, 40, 30, 0, 15, 5, true, 96, 14},    {212, 2, 17000, 6, 600, 80, 45, 38, 17, 5, false, 363, 20},
    };
    const TypeTables t = type_templates_shipped();
    // The streamed index names the failing row, and the loop goes on after a mismatch.
    for (int i = 0; i < 6; ++i) {
        const RideType& r = t.rides[i];
        const Row& e = rows[i];
        EXPECT_EQ(r.type, e.type) << i;
        EXPECT_EQ(r.start_state, e.start) << i;
        EXPECT_EQ(r.price, e.price) << i;
        EXPECT_EQ(r.capacity, e.capacity) << i;
        EXPECT_EQ(r.cycle_length, e.cycle) << i;
        EXPECT_EQ(r.wear_limit, e.wear) << i;
        EXPECT_EQ(r.appeal, e.appeal) << i;
        EXPECT_EQ(r.research_cost, e.research) << i;
        EXPECT_EQ(r.music, e.music) << i;
        EXPECT_EQ(r.follow_tool, e.tool) << i;
        EXPECT_EQ(bool(r.flags & type_available), e.available) << i;
        EXPECT_EQ(r.icon_anim, e.icon) << i;
        EXPECT_EQ(r.visit_bit, e.visit) << i;
        EXPECT_EQ(r.speed, 4) << i;
        EXPECT_EQ(r.exit_offset, no_exit) << i;
    }
    // Entry 10 is the third row and third column of the block, -64 - 2, the same cell that
    // ride_cell_offset names.
    EXPECT_EQ(t.rides[0].footprint_offsets[10], -66);
    EXPECT_EQ(t.rides[0].ride_cell_offset, -66);
    EXPECT_EQ(t.rides[0].footprint_tiles[15], 163);
    EXPECT_EQ(t.rides[0].border_masks[15], 12);
    // Entry 16 is the first one past the 4 by 4 block and has to keep the unused mark.
    EXPECT_EQ(t.rides[0].footprint_tiles[16], 0);
    // Ride 2 is the one-cell ride, so it shows the other branch of make_ride: the inner tile with
    // all four border bits, 1 + 2 + 4 + 8.
    EXPECT_EQ(t.rides[2].footprint_tiles[0], 171);
    EXPECT_EQ(t.rides[2].border_masks[0], 15);
    EXPECT_EQ(t.rides[2].piece_cost, 500);
    // This ride's idle and running animations are both 96, so 463 shows that the end animation
    // comes from its own column.
    EXPECT_EQ(t.rides[4].end_anim, 463);
    EXPECT_EQ(t.shops[3].stock_order, -1);
    EXPECT_EQ(t.shops[2].cell_anims[0], 104);
    // The static ids skip -10: row 8 has -9 and row 9 has -11.
    EXPECT_EQ(t.scenery[9].placement, -11);
    EXPECT_EQ(t.scenery[14].flags & type_available, type_available);
    EXPECT_EQ(t.scenery[13].flags & type_available, 0);
    EXPECT_EQ(t.staff[1].wage, 250);
    EXPECT_EQ(t.staff[2].staff_class, 22);
    EXPECT_EQ(t.paths[2].base, 173);
    EXPECT_EQ(t.queues[0].base_tile, 121);
}

TEST(TypeTables, ANewParkCopiesTheTemplatesAndSumsTheirResearch) {
    TypeTables live;
    const ResearchTotals totals = type_templates_copy(live);
    // Only two rides have a research cost other than 0, so the total is 59 x 256 = 15104.
    EXPECT_EQ(totals.rides, (21 + 38) * 256);
    EXPECT_EQ(totals.shops, (20 + 25) * 256);
    // The terms follow row order, zeros included; they add up to 344, and 344 x 64 = 22016.
    EXPECT_EQ(totals.scenery, (31 + 41 + 25 + 0 + 10 + 0 + 15 + 45 + 21 + 51 + 0 + 55 + 18 + 32 + 0) * 64);
    EXPECT_EQ(live.rides[1].type, 101);
    live.rides[1].built_count = 3;  // the live table changes, the template not
    // Reads the shared instance, so it holds only while no test in the same process writes
    // built_count there.
    EXPECT_EQ(type_templates().rides[1].built_count, 0);
}

TEST(TypeTables, LinksToRowsAreCheckedAgainstTheTable) {
    TypeTables t = type_templates_shipped();
    EXPECT_EQ(ride_type_of_link(t, 2 * 198), &t.rides[2]);
    // Row 31 is empty in the shipped tables, yet its link is valid: the check is on position and
    // not on the type number.
    EXPECT_EQ(ride_type_of_link(t, 31 * 198), &t.rides[31]);
    // 6336 is a whole multiple of 198, so only the range test can refuse it; 199 on the next line
    // fails the remainder test instead.
    EXPECT_EQ(ride_type_of_link(t, 32 * 198), nullptr);
    EXPECT_EQ(ride_type_of_link(t, 199), nullptr);
    EXPECT_EQ(shop_type_of_link(t, 3 * 99), &t.shops[3]);
    EXPECT_EQ(shop_type_of_link(t, 17 * 99), nullptr);
    // The largest link leaves a remainder of 96, so it fails on alignment as well as on range.
    EXPECT_EQ(shop_type_of_link(t, 65535), nullptr);
}

TEST(TileInfo, FamiliesJoinsAndColours) {
    // The tile is held as an int so that a failure prints a number; a one-byte value would be
    // streamed as a character. It is narrowed only for the lookup.
    struct Case {
        int tile;
        std::uint16_t family;
        int join, colour;
    };
    // Families are compared whole, so a tile with two flags, such as 101 with path and line, must
    // have exactly those two. The cases include 0 and 255, the ends of the one-byte range.
    const Case cases[] = {
        {0, 0, 0, 230},        {3, 0, 0, 230},       {41, 0, 0, 230},       {85, tile_path, 0, 110},
        {100, tile_path, 15, 110}, {101, tile_path | tile_line, 16, 110}, {104, tile_path, 1, 110},
        {236, tile_path, 48, 110}, {121, tile_queue, 0, 6}, {131, tile_queue | tile_queue_end, 10, 6},
        {133, tile_queue | tile_line, 17, 70}, {139, tile_line, 0, 144}, {215, tile_line, 10, 6},
        {52, tile_joined, 14, 13}, {204, tile_joined, 6, 13}, {198, tile_land, 14, 144}, {103, tile_feature_ground, 0, 84},
        {134, tile_entrance_ground, 0, 6}, {136, 0, 0, 3}, {163, tile_ride_ground, 0, 1}, {237, 0, 0, 1},
        {240, tile_single_road, 0, 0}, {255, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TileInfo& t = tile_info(std::uint8_t(c.tile));
        EXPECT_EQ(t.family, c.family) << c.tile;
        EXPECT_EQ(t.join, c.join) << c.tile;
        EXPECT_EQ(t.map_colour, c.colour) << c.tile;
    }
}

}  // namespace
}  // namespace wendmoor
