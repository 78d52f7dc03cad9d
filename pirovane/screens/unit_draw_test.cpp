// Units and groups on the screen: which picture, flag and badge a unit
// gets, the grid of a group's units, the spacing of a unit's cargo, the
// group markers of a map view from pass to pass, and the sliding step.
#include <cstring>

#include "pirovane/gui/caret.h"
#include "pirovane/testing/gui_fixture.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/resource_block.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/screens/screen_state.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {
namespace {

// Picture n of each block is one colour: the unit pictures 60 + n (their
// top half only, so what lies under them shows below), the flags 100 + n,
// the badges 200 + n.
constexpr int land_colour = 217;
constexpr int pic = 60;

struct UnitDrawTest : testing::ToolkitFixture {
    void SetUp() override {
        ToolkitFixture::SetUp();
        open(12);
        game.unit_pictures = block(18, 1024, pic, true);
        game.flag_pictures = block(18, 256, 100, false);
        game.guard_pictures = block(2, 256, 200, false);
        map_grids_create(8, 6, 0, 0);
        world.viewer = 0;
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 6; ++y) world.terrain.columns[x][y] = cell_viewer_explored | cell_explored_by(0);
    }

    void TearDown() override {
        groups_free_all();
        for (std::uint8_t* b : {game.unit_pictures, game.flag_pictures, game.guard_pictures}) mem_delete(b);
        while (screens.map_view_count) map_view_destroy(screens.map_views[screens.map_view_count - 1], 2);
        tilesets_release();
        mem_delete(platform.resource_block);
        platform.resource_block = nullptr;
        map_grids_free();
        world = WorldGrid{};
        game_state_reset();
        ToolkitFixture::TearDown();
    }

    static std::uint8_t* block(int count, int bytes, int first, bool top_half) {
        auto* b = static_cast<std::uint8_t*>(mem_new(std::size_t(count * bytes)));
        for (int n = 0; n < count; ++n)
            for (int i = 0; i < bytes; ++i) b[n * bytes + i] = top_half && i >= bytes / 2 ? 0 : std::uint8_t(first + n);
        return b;
    }

    static UnitRecord* unit(int type, int owner) {
        return unit_init(mem_new(sizeof(UnitRecord)), type, owner);
    }

    static GroupRecord* group(UnitRecord* first, int x, int y) {
        return group_create(mem_new(sizeof(GroupRecord)), first, x, y);
    }

    static std::uint8_t at(int x, int y) {
        std::uint8_t p;
        video_driver_get_image(x, y, &p, 1, 1);
        return p;
    }

    static MapView* view(int width = 128, int height = 128) {
        MapView* v = map_view_create(nullptr, nullptr, 1, 0, 0, width, height, 0x1000, 32, nullptr);
        v->visible = 1;
        return v;
    }
};

TEST_F(UnitDrawTest, AUnitShowsItsPictureItsOwnersFlagAndItsGuards) {
    struct Case {
        const char* what;
        int type, owner, crest, style, hold;
        int picture, flag, badge;  // -1: none drawn there
    } cases[] = {
        {"a camel of the second family, its third name", 0, 1, 2, 0, 0, 0, 6, -1},
        {"a neutral cog: no flag", 2, 4, 0, 0, 0, 2, -1, -1},
        {"a galley with heavy guards in the grid", 5, 0, 0, 2, 19, 5, 0, 0},
        {"a donkey with light guards in the grid", 1, 3, 3, 2, 20, 1, 15, 1},
        {"guards show only in the grid", 1, 3, 3, 0, 20, 1, 15, -1},
        {"knights in the grid: their own picture", 7, 2, 1, 2, 0, 10, 9, -1},
        {"pirate footmen on land", 14, 5, 0, 0, 0, 7, 17, -1},
        {"allied cavalry on water", 9, 6, 0, 1, 0, 8, 16, -1},
        {"pirate marines on water", 11, 5, 0, 1, 0, 9, 17, -1},
        {"the economic unit draws nothing", 6, 0, 0, 0, 0, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rect_fill(0, 0, 63, 63, 3);
        game.families[c.owner < 5 ? c.owner : 0].crest = std::uint8_t(c.crest);
        UnitRecord* u = unit(c.type, c.owner);
        u->holds[0] = std::uint8_t(c.hold);
        unit_icon_draw(u, 0, 0, c.style);
        EXPECT_EQ(at(4, 4), c.picture < 0 ? 3 : pic + c.picture);
        EXPECT_EQ(at(20, 20), c.flag < 0 ? 3 : 100 + c.flag);
        EXPECT_EQ(at(4, 20), c.badge < 0 ? 3 : 200 + c.badge);
        mem_delete(u);
    }
}

TEST_F(UnitDrawTest, AGroupsGridHasFiveUnitsARowAndFindsTheUnitUnderAPoint) {
    UnitRecord* first = unit(0, 0);
    GroupRecord* g = group(first, 1, 1);
    UnitRecord* units[7] = {first};
    for (int i = 1; i < 7; ++i) group_unit_add(g, units[i] = unit(i == 6 ? 14 : 1, 0));
    rect_fill(0, 0, 300, 200, 3);
    group_units_grid_draw(g, 10, 10, units[1], units[2]);
    EXPECT_EQ(at(14, 14), pic + 0);   // the camel, first cell
    EXPECT_EQ(at(46, 14), pic + 1);   // the highlighted donkey
    EXPECT_EQ(at(46, 30), 2);         // ... on colour 2 below its picture
    EXPECT_EQ(at(78, 14), 3);         // the hidden one's cell left as it was
    EXPECT_EQ(at(46, 46), pic + 17);  // the footmen, second row, second cell
    struct Case {
        int dx, dy, unit;  // -1: none
    } points[] = {{0, 0, 0}, {33, 5, 1}, {159, 31, 4}, {0, 32, 5}, {40, 40, 6},
                  {160, 0, -1}, {-1, 0, -1}, {0, 96, -1}, {64, 32, -1}};
    for (const Case& p : points)
        EXPECT_EQ(group_unit_at(g, p.dx, p.dy), p.unit < 0 ? nullptr : units[p.unit]) << p.dx << "," << p.dy;
}

TEST_F(UnitDrawTest, CargoPicturesCloseUpToFitTheWidth) {
    platform.resource_block = static_cast<std::uint8_t*>(mem_new(resource_block_size));
    for (std::size_t i = 0; i < resource_block_size; ++i) platform.resource_block[i] = std::uint8_t(50 + i / 1024);
    struct Case {
        int loads, width;
        std::vector<int> starts;
    } cases[] = {
        {2, 96, {0, 32}},
        {3, 96, {0, 32, 64}},
        {8, 96, {0, 9, 18, 27, 36, 45, 54, 63}},  // step 9, remainder 1 carried
        {5, 160, {0, 32, 64, 96, 128}},
        {8, 160, {0, 18, 36, 54, 73, 91, 109, 127}},  // step 18, remainder 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loads);
        rect_fill(0, 0, 300, 40, 3);
        UnitRecord* u = unit(0, 0);
        for (int h = 0; h < c.loads; ++h) u->holds[h] = std::uint8_t(h + 2);  // goods 1, 2, ...
        unit_cargo_draw(u, 0, 0, c.width);
        for (int k = 0; k < c.loads; ++k) EXPECT_EQ(at(c.starts[std::size_t(k)], 5), 50 + k + 1) << k;
        mem_delete(u);
    }
}

TEST_F(UnitDrawTest, AGroupsMarkerStepsFromPassToPass) {
    MapView* v = view();
    GroupRecord* g = group(unit(0, 0), 1, 1);
    struct Case {
        const char* what;
        bool highlighted;
        int before, after;
        int top, bottom;  // what the cell shows: in its top half, in its bottom half
    } cases[] = {
        {"first pass: the unit", false, 0, 2, pic, land_colour},
        {"then the unit on its box", false, 2, 2, pic, 167},
        {"value 1: the empty box", false, 1, 3, 167, 167},
        {"value 3: nothing more", false, 3, 3, land_colour, land_colour},
        {"highlighted, fresh: nothing yet", true, 0, 1, land_colour, land_colour},
        {"highlighted after the unit: the empty box", true, 2, 3, 167, 167},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g->seen_by = std::uint8_t(c.highlighted ? 0x81 : 0x01);
        map_view_cell_draw(v, 1, 1);
        v->flag_rows[1][1] = std::uint8_t(c.before << 5);
        map_view_groups_draw(v, 1, 1);
        EXPECT_EQ((v->flag_rows[1][1] >> 5) & 3, c.after);
        EXPECT_EQ(at(36, 36), c.top);
        EXPECT_EQ(at(36, 52), c.bottom);
    }
    // A group its viewer does not see is not drawn, nor one in a 7 pixel view.
    g->seen_by = 0x02;
    map_view_cell_draw(v, 1, 1);
    v->flag_rows[1][1] = 0;
    map_view_groups_draw(v, -1, 0);
    EXPECT_EQ(at(36, 36), land_colour);
    game.all_groups_visible_mask = 1;
    map_view_groups_draw(v, -1, 0);
    EXPECT_EQ(at(36, 36), pic);
}

TEST_F(UnitDrawTest, ASlidingStepEndsOnTheNewCellHighlightedOnlyForNoWatcher) {
    MapView* v = view(256, 192);  // the whole map: the step needs no scroll
    for (int watcher : {0, 4}) {
        SCOPED_TRACE(watcher);
        GroupRecord* g = group(unit(0, 0), 2, 2);
        g->seen_by = 0x01;
        map_view_marks_clear(v, -1, 0);
        map_view_repaint(v);
        group_step_slide(g, v, 1, 2, false, watcher);
        EXPECT_EQ((g->seen_by & 0x80) != 0, watcher == 4);
        // The view did not need to move; the old cell is bare land again.
        EXPECT_EQ(v->left, 0);
        EXPECT_EQ(at(36, 68), land_colour);
        EXPECT_EQ(at(68, 68), watcher == 4 ? land_colour : pic);
        group_destroy(g);
        mem_delete(g);
    }
}

}  // namespace
}  // namespace pirovane
