#include "pirovane/world/chart.h"

#include <algorithm>

#include "pirovane/world/citylist.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/testing/world_fixture.h"

namespace pirovane {
namespace {

struct ChartTest : testing::WorldFixture {
    void land(int w, int h) {
        map_grids_create(w, h, false, false);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) map_cell_set(x, y, kind_open_land, 0, 0);
    }
    std::uint32_t chart(int x, int y) { return *grid_cell(world.chart, x, y); }
};

TEST_F(ChartTest, StretchesAndShearsLeaveVenicesSideAlone) {
    game.venice_x = 30;
    game.venice_y = 20;
    const ChartPass widen{0, 40, 150};
    EXPECT_EQ(chart_map_x(30, widen), 30);
    EXPECT_EQ(chart_map_x(40, widen), 40);           // the line itself stays
    EXPECT_EQ(chart_map_x(60, widen), 40 + (20 * 150 + 64) / 128);
    const ChartPass narrow{0, 20, 100};              // Venice beyond the line: the low side moves
    EXPECT_EQ(chart_map_x(50, narrow), 50);
    EXPECT_EQ(chart_map_x(10, narrow), 20 - (10 * 100 + 64) / 128);
    const ChartPass shear{2, 36, 160};
    EXPECT_EQ(chart_shear_map_y(30, shear), 0);
    EXPECT_EQ(chart_shear_map_y(46, shear), 10 * 32 / 128);
    const ChartPass shear_back{3, 10, 90};           // Venice's row lies beyond the line
    EXPECT_EQ(chart_shear_map_x(5, shear_back), 5 * (90 - 128) / 128);
    EXPECT_EQ(chart_shear_map_x(20, shear_back), 0);
    // A point on the moving side goes back the way its cells came.
    int x = 60, y = 20;
    ASSERT_TRUE(chart_point_move(x, y, widen, 90, 60));
    EXPECT_EQ(chart_map_x(x, widen), 60);
    x = 30;
    y = 20;
    for (const ChartPass& p : {widen, narrow, shear, shear_back}) {
        ASSERT_TRUE(chart_point_move(x, y, p, 90, 60));
        EXPECT_EQ(x, 30);
        EXPECT_EQ(y, 20);
    }
}

TEST_F(ChartTest, LinesKeepClearOfVenice) {
    for (unsigned seed = 1; seed < 200; ++seed) {
        pc::crt::srand(seed);
        int line = chart_line_pick(0, 90, 45);
        EXPECT_GE(line, 10);
        EXPECT_LE(line, 79);
    }
    EXPECT_EQ(chart_line_pick(1, 20, 10), -1);  // nothing to distort on so small a map
}

TEST_F(ChartTest, VenicesCellKeepsItsPlace) {
    // Land everywhere but Venice's own cell, which is sea: any pass that
    // moved it would bring land there (sea is never thinned away).
    for (unsigned seed = 1; seed <= 12; ++seed) {
        land(90, 60);
        game.venice_x = std::int16_t(20 + seed * 3);
        game.venice_y = std::int16_t(15 + seed * 2);
        map_cell_set(game.venice_x, game.venice_y, kind_sea, 0, 0);
        pc::crt::srand(seed);
        chart_build();
        EXPECT_EQ(chart(game.venice_x, game.venice_y) & 15, std::uint32_t(kind_sea)) << "seed " << seed;
    }
}

TEST_F(ChartTest, RiversAreTracedAndRedrawnToTheSea) {
    land(90, 60);
    for (int x = 0; x < 90; ++x)
        for (int y = 40; y < 60; ++y) map_cell_set(x, y, kind_sea, 0, 0);
    // A river running south into the sea, through a mouth.
    for (int y = 20; y < 39; ++y) map_cell_set(45, y, kind_large_river, 0, 0);
    map_cell_set(45, 39, kind_mouth, 0, 0);
    ChartWork work{90, 60, std::vector<std::uint32_t>(90 * 60, 0)};
    for (int x = 0; x < 90; ++x)
        for (int y = 0; y < 60; ++y) work.at(x, y) = *grid_cell(world.terrain, x, y) & 15;
    std::vector<ChartNode> nodes;
    chart_river_trace(work, nodes, 45, 20);
    ASSERT_EQ(nodes.size(), 21u);  // 19 river cells, the mouth, the sea
    EXPECT_EQ(nodes[19].kind, kind_mouth);
    EXPECT_EQ(nodes[20].kind, kind_sea);
    EXPECT_EQ(nodes[0].links[0], 1);
    EXPECT_EQ(work.at(45, 30), std::uint32_t(kind_open_land));  // taken out of the work copy

    game.venice_x = 45;
    game.venice_y = 39;  // so the river's cells stay where they are
    pc::crt::srand(7);
    chart_build();
    int river = 0;
    for (int y = 20; y < 39; ++y) river += (chart(45, y) & 15) == kind_large_river;
    EXPECT_GT(river, 0);
    EXPECT_EQ(chart(45, 39) & 15, std::uint32_t(kind_mouth));
}

// Each pass against the rule cell by cell: the near side of the line stays,
// a far cell comes from where the pass maps it, sea when that is off the
// map, and from the three outermost lines only by chance (33, 65 and 97 in
// 128, drawing one number); the draws in the pass's own order.
TEST_F(ChartTest, EveryPassTakesEachCellByItsRule) {
    auto far = [](int c, int line, int venice) { return venice < line ? c > line : c < line; };
    auto reference = [&](const ChartWork& from, ChartWork& to, const ChartPass& p) {
        const int w = from.width, h = from.height;
        auto cell = [&](int x, int y) {
            int sx = x, sy = y, moved = 0, size = 0;
            switch (p.distortion) {
                case 0:
                    if (!far(x, p.line, game.venice_x)) return from.cells[std::size_t(x * h + y)];
                    sx = moved = chart_map_x(x, p), size = w;
                    break;
                case 1:
                    if (!far(y, p.line, game.venice_y)) return from.cells[std::size_t(x * h + y)];
                    sy = moved = chart_map_y(y, p), size = h;
                    break;
                case 2:
                    if (!far(x, p.line, game.venice_x)) return from.cells[std::size_t(x * h + y)];
                    sy = moved = y + chart_shear_map_y(x, p), size = h;
                    break;
                default:
                    if (!far(y, p.line, game.venice_y)) return from.cells[std::size_t(x * h + y)];
                    sx = moved = x + chart_shear_map_x(y, p), size = w;
                    break;
            }
            if (sx < 0 || sx >= w || sy < 0 || sy >= h) return std::uint32_t(kind_sea);
            static const int keep[3] = {33, 65, 97};
            const int edge = std::min(moved, size - 1 - moved);
            if (edge <= 2 && pc::crt::rand() % 128 >= keep[edge]) return std::uint32_t(kind_sea);
            return from.cells[std::size_t(sx * h + sy)];
        };
        if (p.distortion == 3) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) to.cells[std::size_t(x * h + y)] = cell(x, y);
        } else {
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) to.cells[std::size_t(x * h + y)] = cell(x, y);
        }
    };
    const int w = 90, h = 60;
    ChartWork from{w, h, std::vector<std::uint32_t>(std::size_t(w * h))};
    for (std::size_t i = 0; i < from.cells.size(); ++i) from.cells[i] = std::uint32_t(i * 7 + 3);
    const struct {
        int line, factor, venice_x, venice_y;
    } cases[] = {
        {30, 86, 10, 10},  {30, 86, 80, 50},  {30, 150, 10, 50}, {30, 150, 80, 10},
        {50, 106, 20, 20}, {50, 150, 70, 55}, {12, 86, 5, 40},   {70, 150, 89, 5},
    };
    for (const auto& c : cases) {
        for (int d = 0; d < 4; ++d) {
            game.venice_x = std::int16_t(c.venice_x);
            game.venice_y = std::int16_t(c.venice_y);
            const ChartPass pass{d, d == 0 || d == 2 ? std::min(c.line, w - 11) : std::min(c.line, h - 11), c.factor};
            ChartWork got{w, h, std::vector<std::uint32_t>(std::size_t(w * h), 0xDEAD)};
            ChartWork want = got;
            pc::crt::srand(5);
            switch (d) {
                case 0: chart_stretch_x(from, got, pass); break;
                case 1: chart_stretch_y(from, got, pass); break;
                case 2: chart_shear_columns(from, got, pass); break;
                default: chart_shear_rows(from, got, pass); break;
            }
            const int next_got = pc::crt::rand();
            pc::crt::srand(5);
            reference(from, want, pass);
            const int next_want = pc::crt::rand();
            EXPECT_EQ(got.cells, want.cells) << "pass " << d << " line " << pass.line << " factor " << c.factor;
            EXPECT_EQ(next_got, next_want) << "pass " << d << " line " << pass.line << " factor " << c.factor;
        }
    }
}

}  // namespace
}  // namespace pirovane
