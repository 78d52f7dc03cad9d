// The land preview shows at the pointer what laying the land pattern there
// would build, or the refused look where it cannot, and changes nothing.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "wendmoor/platform/display.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/map/park_map.h"
#include "wendmoor/sim/map/tile_joins.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/testing/view_tables_fixture.h"
#include "wendmoor/view/build_preview.h"

namespace wendmoor {
namespace {

struct LandPreview : test::ViewTables {
    // Block entry n is a 2 x 2 square of colour n (ground's own colour
    // excepted); the glass table adds the colours.
    sampledata::wendmoor::SpriteBankWriter blocks;
    std::vector<std::uint8_t> shades = std::vector<std::uint8_t>(65536);

    void SetUp() override {
        ViewTables::SetUp();
        for (int n = 0; n < 260; ++n) blocks.add(square(2, 2, n % 256 == test::ground ? 1 : n % 256));
        SpriteBank& b = sprite_banks().blocks;
        b.dat = blocks.dat.data();
        b.dat_end = blocks.dat.data() + blocks.dat.size();
        b.tab = blocks.tab.data();
        b.tab_end = blocks.tab.data() + blocks.tab.size();
        sprite_bank_attach(b);
        sprite_tab_relocate(b, 0, b.count());
        for (int old = 0; old < 256; ++old)
            for (int now = 0; now < 256; ++now) shades[std::size_t(old * 256 + now)] = std::uint8_t(old + now);
        display().shade_table = shades.data();
        sim().types = type_templates_shipped();
    }
    // Where the preview puts the block of a pattern cell.
    static std::array<int, 2> place(int x, int y, const LandPatternCell& e) {
        return {x + 24 * e.dx + (16 * e.dy) / 2, y + 16 * e.dy};
    }
};

constexpr int centre = 20 * map_width + 20;
constexpr int x0 = 200, y0 = 150;

TEST_F(LandPreview, ItShowsWhatLayingWouldBuildAndChangesNothing) {
    sim().map[std::size_t(centre + 2)].tile = land_base_tile;  // land beside the pattern joins it
    const auto map_before = sim().map;
    sim().redraw_flag = 7;
    cell_land_preview_draw(x0, y0, centre, land_base_tile);
    EXPECT_EQ(sim().map, map_before);
    EXPECT_EQ(sim().redraw_flag, 7);

    ASSERT_EQ(cell_land_pattern_lay(centre, land_base_tile, land_mode_count), 1);
    for (const LandPatternCell& e : land_pattern) {
        const auto [x, y] = place(x0, y0, e);
        const int tile = sim().map[std::size_t(centre + e.dy * map_width + e.dx)].tile;
        EXPECT_EQ(at(x, y), (tile + 1) % 256 == test::ground ? 1 : (tile + 1) % 256) << e.dx << "," << e.dy;
    }
}

TEST_F(LandPreview, WhereThePatternDoesNotFitItShowsTheRefusedPieces) {
    sim().map[std::size_t(centre - map_width)].flags |= cell_fixed;
    const auto map_before = sim().map;
    cell_land_preview_draw(x0, y0, centre, land_base_tile);
    EXPECT_EQ(sim().map, map_before);
    EXPECT_EQ(display().blit_flags, 0);
    for (const LandPatternCell& e : land_pattern) {
        const auto [x, y] = place(x0, y0, e);
        EXPECT_EQ(at(x, y), std::uint8_t(test::ground + e.preview + land_base_tile + 1)) << e.dx << "," << e.dy;
    }
}

}  // namespace
}  // namespace wendmoor
