// The map view: the picture of a cell read back from the screen (terrain
// under its transform, fog, roads, the town, markers, the chart), the
// overview colours, the small sampled views, scrolling on wrapping and
// bounded maps, refreshing in every view, and the tile sets of each size.
#include "pirovane/screens/map_view.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "pirovane/gui/caret.h"
#include "pirovane/testing/gui_fixture.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/screens/screen_state.h"

namespace pirovane {
namespace {

using Image = std::vector<std::uint8_t>;

// A tile set whose every pixel tells its image and place apart: never 0,
// never the same after any of the eight transforms.
std::uint8_t synthetic(int image, int x, int y) { return std::uint8_t(1 + (image * 37 + x + 7 * y) % 250); }

// Image i starts at byte i * 1024 and runs row by row, so a view that loads this file should show
// the pixels of picture(i).
Image synthetic_file(int images) {
    Image out;
    for (int i = 0; i < images; ++i)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) out.push_back(synthetic(i, x, y));
    return out;
}

// The expected pixels are computed here rather than taken from a view's tile set, so a wrong image
// number shows up: picture(58) begins with 1 + 2146 % 250 = 147, picture(57) with 110.
Image picture(int image) {
    Image out(1024);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) out[std::size_t(y * 32 + x)] = synthetic(image, x, y);
    return out;
}

// Built with tile_transform itself, so the cell tests that use it check which transform is chosen.
// What each transform does to the pixels is checked separately on the 3 by 3 picture below.
Image transformed(const Image& source, int transform) {
    Image out(source.size());
    tile_transform(source.data(), out.data(), 32, transform);
    return out;
}

// The image laid over the given quadrants (1 top left, 2 top right, 4
// bottom left, 8 bottom right) of a tile.
void over(Image& tile, const Image& image, int quadrants) {
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The quadrant number 0 to 3 becomes a bit of the mask: pixel (20, 5) gives q = 1,
            // tested with bit 2, top right. So 1 | 4 is the left half, 2 | 8 the right half and 15
            // the whole tile.
            int q = (x >= 16 ? 1 : 0) + (y >= 16 ? 2 : 0);
            if (quadrants & (1 << q)) tile[std::size_t(y * 32 + x)] = image[std::size_t(y * 32 + x)];
        }
}

// A terrain word without this bit is drawn from the chart instead, so the tests add it to every
// cell whose terrain should show.
constexpr std::uint32_t seen = cell_viewer_explored;

// Each test starts with a flat 8 by 6 world and a synthetic tile file. Expected pictures are built
// in memory and compared with pixels read back from the screen.
struct MapViewTest : testing::ToolkitFixture {
    // Holds the views still to be destroyed. A test that destroys one itself must also take it out
    // of here, or TearDown destroys it a second time.
    std::vector<MapView*> views;

    void SetUp() override {
        ToolkitFixture::SetUp();
        open(12);
        // The file must be in place before the first view is made, since creating a view looks for
        // its tiles.
        put_file("GAME/SVGATILE.BIN", synthetic_file(tile_count));
        world_of(8, 6, false);
    }

    void TearDown() override {
        while (!views.empty()) {
            map_view_destroy(views.back(), 2);
            views.pop_back();
        }
        // The views point into the shared tile sets, so the sets go only after the last view is
        // gone.
        tilesets_release();
        citylist_delete(game.city_list);
        game.city_list = nullptr;
        map_grids_free();
        world = WorldGrid{};
        ToolkitFixture::TearDown();
    }

    // Every cell explored open land (variant 0), the chart all open land.
    void world_of(int width, int height, bool wraps) {
        // SetUp has already made a world, and some tests ask for another size, so the old grids
        // are freed before new ones are made.
        map_grids_free();
        map_grids_create(width, height, wraps, wraps);
        world.viewer = 0;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
                // The grids are indexed column first, [x][y], while a view's flag_rows are indexed
                // row first.
                world.terrain.columns[x][y] = seen | cell_explored_by(0);
                world.chart.columns[x][y] = 0;
            }
    }

    // Replaces the whole word: the explored bits from world_of are lost unless v brings them
    // along.
    static void set(int x, int y, std::uint32_t v) { world.terrain.columns[x][y] = v; }

    // The size is given in cells and mode is the side of a cell in pixels, so 4 columns in mode 32
    // make a view 128 pixels wide. The result is null when the view is refused, and a null is not
    // recorded.
    MapView* view(int mode, int columns, int rows, int x = 0, int y = 0, std::uint32_t style = 0x1000,
                  MapView* linked = nullptr) {
        MapView* v = map_view_create(nullptr, nullptr, 10 + int(views.size()), x, y, columns * mode, rows * mode,
                                     style, mode, linked);
        if (v) {
            views.push_back(v);
            // Set by hand so that drawing reaches the screen. The scrolling test clears it again
            // to move a view without painting.
            v->visible = 1;
        }
        return v;
    }

    static Image screen(int x, int y, int side) {
        Image out(std::size_t(side) * std::size_t(side));
        video_driver_get_image(x, y, out.data(), side, side);
        return out;
    }

    // The cell drawn at the top left of a 32 pixel view.
    Image drawn(int x, int y) {
        // The first view is reused if there is one, so a test that wants this helper to draw in 32
        // pixel cells must make such a view first. It is left scrolled to (x, y).
        MapView* v = views.empty() ? view(32, 4, 4) : views.front();
        v->left = x;
        v->top = y;
        map_view_cell_draw(v, 0, 0);
        return screen(v->x, v->y, 32);
    }
};

// Nine different values make every wrong placement visible, and with an odd side the middle pixel
// has to stay 5 in each copy.
TEST(MapTileTransform, EachOfTheEightCopiesPutsTheCornersWhereTheyBelong) {
    // A 3 by 3 picture: 1 2 3 / 4 5 6 / 7 8 9.
    const std::uint8_t source[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        int transform;
        std::uint8_t want[9];
    } cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},  // as it is
        {1, {3, 2, 1, 6, 5, 4, 9, 8, 7}},  // mirrored left to right
        {2, {7, 4, 1, 8, 5, 2, 9, 6, 3}},  // turned right
        {3, {9, 6, 3, 8, 5, 2, 7, 4, 1}},  // over the anti-diagonal
        {4, {9, 8, 7, 6, 5, 4, 3, 2, 1}},  // half a turn
        {5, {7, 8, 9, 4, 5, 6, 1, 2, 3}},  // mirrored top to bottom
        {6, {3, 6, 9, 2, 5, 8, 1, 4, 7}},  // turned left
        {7, {1, 4, 7, 2, 5, 8, 3, 6, 9}},  // over the main diagonal
    };
    for (const Case& c : cases) {
        std::uint8_t out[9];
        tile_transform(source, out, 3, c.transform);
        EXPECT_EQ(0, std::memcmp(out, c.want, 9)) << "transform " << c.transform;
    }
}

// The rows show how the cell word is read. For land the transform sits at bit 4, so 1u << 5 is
// transform 2. The sea's neighbour mask sits at bit 7, where 9 adds to image 49 and gives 58. A
// river mouth uses the bits from 4 up as an image index instead, so it is not turned.
TEST_F(MapViewTest, ACellIsComposedOfItsPicturesAsTheCellBitsAsk) {
    view(32, 4, 4);
    struct Case {
        const char* what;
        std::uint32_t cell;      // at (3, 2)
        std::uint32_t west;      // at (2, 2)
        std::uint32_t east;      // at (4, 2)
        std::function<Image()> want;
    } cases[] = {
        {"open land, variant 1: image 0 turned right", seen | 1u << 5, seen, seen, [] { return transformed(picture(0), 2); }},
        {"sea with land north and west: image 49 + 9", seen | 9u << 7 | kind_sea, seen, seen, [] { return picture(58); }},
        {"mouth index 5: image 158 untransformed", seen | 5u << 4 | kind_mouth, seen, seen, [] { return picture(158); }},
        {"an unexplored west neighbour: fog on the left half", seen, 0, seen,
         [] {
             // Only the west neighbour is unexplored, so the fog covers the two left quadrants and
             // the right ones keep the land.
             Image t = picture(0);
             over(t, picture(117), 1 | 4);
             return t;
         }},
        {"a road alone: the cross of colour 167", seen | cell_road, seen, seen,
         [] {
             Image t = picture(0);
             // Five pixels across and five down share the centre (16, 16), so nine pixels change:
             // columns 14 to 18 of row 16 and rows 14 to 18 of column 16.
             for (int d = -2; d <= 2; ++d) t[16 * 32 + 16 + d] = t[std::size_t((16 + d) * 32 + 16)] = 167;
             return t;
         }},
        {"a road joining the east: image 146 on the right half", seen | cell_road, seen, seen | cell_road,
         [] {
             // The joining half comes from image 146, and the centre cross is not drawn once a
             // neighbour has a road too.
             Image t = picture(0);
             over(t, picture(146), 2 | 8);
             return t;
         }},
        {"a marker of this turn heading east: arrow 230 turned right", seen | cell_marker | 1u << 20 | 1u << 16, seen,
         seen,
         [] {
             // The heading at bit 16 selects the turn, here heading 1 with transform 2 and in the
             // next case heading 2 with transform 4. Synthetic pixels are never 0, so the arrow
             // hides the whole land tile.
             Image t = picture(0);
             over(t, transformed(picture(230), 2), 15);
             return t;
         }},
        {"a diagonal of a later turn heading south-west: 228 half turned",
         seen | cell_marker | 1u << 18 | 2u << 16, seen, seen,
         [] {
             Image t = picture(0);
             over(t, transformed(picture(228), 4), 15);
             return t;
         }},
        {"a stop this turn is never turned", seen | cell_marker | 3u << 19 | 3u << 16, seen, seen,
         [] {
             // The heading here is 3, yet the picture stays upright: bit 19 marks a stop, and its
             // image 232 ignores the heading.
             Image t = picture(0);
             over(t, picture(232), 15);
             return t;
         }},
        {"the river mouth past the set: a blank cell", seen | 100u << 4 | kind_mouth, seen, seen,
         [] { return Image(1024, 0); }},
        {"off the map inside: black", seen | kind_off_map, seen, seen, [] { return Image(1024, 0); }},
    };
    // All three cells are set again for every case, since fog or a road left by the case before
    // would change the borders of this one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set(2, 2, c.west);
        set(3, 2, c.cell);
        set(4, 2, c.east);
        EXPECT_EQ(drawn(3, 2), c.want());
    }
}

// With a terrain word of 0 everything comes from the chart, which keeps the transform at bit 4,
// the neighbour mask or mouth tile at bit 7 and the town at bit 13. Sea with mask 4 and transform
// 5 is therefore image 122 mirrored top to bottom.
TEST_F(MapViewTest, AnUnexploredCellShowsTheChartUnderItsTransformAndItsTown) {
    view(32, 4, 4);
    struct Case {
        const char* what;
        std::uint32_t chart;
        std::function<Image()> want;
    } cases[] = {
        {"chart sea with land south, mirrored", kind_sea | 4u << 7 | 5u << 4, [] { return transformed(picture(122), 5); }},
        {"a chart mouth, tile 3, kind 10 turned too", kind_mouth | 3u << 7 | 2u << 4,
         [] { return transformed(picture(216), 2); }},
        {"a chart town on open land", kind_open_land | 2u << 13,
         [] {
             // The town is a second picture laid over the chart's own open land, image 111, not
             // over image 0 that explored land uses.
             Image t = picture(111);
             over(t, picture(135), 15);
             return t;
         }},
        {"off the chart: black", kind_off_map, [] { return Image(1024, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set(1, 1, 0);
        world.chart.columns[1][1] = c.chart;
        EXPECT_EQ(drawn(1, 1), c.want());
    }
}

TEST_F(MapViewTest, AHighlightedCellIsDrawnThroughTheBrighteningTable) {
    view(32, 4, 4);
    // No value maps to itself, as 255 is odd, so a cell drawn without the table cannot match by
    // chance. The first pixel of image 0 turns from 1 into 254.
    for (int i = 0; i < 256; ++i) screens.map_highlight_table[i] = std::uint8_t(255 - i);
    set(2, 2, seen | cell_highlight);
    Image want = picture(0);
    for (auto& p : want) p = std::uint8_t(255 - p);
    EXPECT_EQ(drawn(2, 2), want);
}

TEST_F(MapViewTest, ACityShowsItsTownOpenOrClosedToTheViewer) {
    view(32, 4, 4);
    game.city_list = citylist_new();
    CityRecord city{};
    city.x = 2;
    city.y = 1;
    std::strcpy(city.name, "A");
    city.holder = 4;
    // The viewer is player 0, so this entry decides between the open and the closed town.
    city.open_to[0] = 1;
    citylist_add(game.city_list, city);
    set(2, 1, seen | cell_city);
    Image open = picture(0);
    over(open, picture(143), 15);
    EXPECT_EQ(drawn(2, 1), open);
    // Nothing else changes between the two drawings, so the switch from image 143 to 144 comes
    // from this flag alone.
    game.city_list->cities[0].open_to[0] = 0;
    Image closed = picture(0);
    over(closed, picture(144), 15);
    EXPECT_EQ(drawn(2, 1), closed);
    // The cell above it shows the name at its foot, in the colour of a
    // city nobody holds, outlined in black.
    Image above = drawn(2, 0), plain = picture(0);
    // The plain land tile already has one pixel of 249, at (31, 31), because 31 + 7 * 31 = 248.
    // The limit of 4 below keeps that pixel from passing for a name.
    int named = 0, outline = 0;
    for (int y = 16; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint8_t p = above[std::size_t(y * 32 + x)];
            named += p == 249;
            outline += p == 0 && plain[std::size_t(y * 32 + x)] != 0;
        }
    EXPECT_GT(named, 4);
    EXPECT_GT(outline, 4);
}

// The cases also fix which bit wins: a city over the sea it stands on, a marker over its hill, a
// chart town over sea, and a highlight over the chart's mountains, which alone give 163.
TEST_F(MapViewTest, OverviewCellsAreOneColourAndTheAreaOutlineIsWhite) {
    struct Case {
        const char* what;
        std::uint32_t cell, chart;
        int colour;
    } cases[] = {
        {"explored sea", seen | kind_sea, 0, 198},
        {"explored city", seen | cell_city | kind_sea, 0, 239},
        {"explored with a marker", seen | cell_marker | kind_hill, 0, 249},
        {"explored river mouth", seen | kind_mouth, 0, 197},
        {"unexplored: the chart's forest", 0, kind_forest, 215},
        {"unexplored: a chart town", 0, 3u << 13 | kind_sea, 241},
        {"unexplored but highlighted", cell_highlight, kind_mountain, 249},
        {"unexplored: the chart's mountains", 0, kind_mountain, 163},
        {"an unlisted kind", seen | 8u, 0, 0},
    };
    MapView* one = view(1, 8, 6, 0, 0, 0x1000);
    MapView* two = view(2, 8, 6, 100, 0, 0x1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(5, 4, c.cell);
        world.chart.columns[5][4] = c.chart;
        map_view_cell_draw(one, 5, 4);
        map_view_cell_draw(two, 5, 4);
        EXPECT_EQ(screen(5, 4, 1)[0], c.colour);
        // Cell (5, 4) of the two pixel view at x 100 covers 2 by 2 pixels from 100 + 10, 8, and
        // all four must have the colour.
        EXPECT_EQ(screen(110, 8, 2), Image(4, std::uint8_t(c.colour)));
    }
    // An overview linked to a 2 by 2 main view outlines its area.
    MapView* main = view(32, 2, 2, 300, 0);
    MapView* area = view(2, 8, 6, 200, 0, 0x1002, main);
    // The arguments are steps, not a target: from (0, 0) the main view moves to (3, 1). As it
    // shows only 2 by 2 cells, each of them lies on the edge of the outline.
    map_view_scroll_to(main, 3, 1);
    map_view_cell_draw(area, 3, 1);
    map_view_cell_draw(area, 0, 0);
    EXPECT_EQ(screen(200 + 6, 2, 2), Image(4, 15));
    EXPECT_NE(screen(200, 0, 2), Image(4, 15));
}

// Mask 6 gives sea image 49 + 6 = 55. The samples fall on pixels 0, 5, 10 and so on to 30, so the
// seven pixels span nearly the whole tile and the limit of 31 is not reached.
TEST_F(MapViewTest, ASevenPixelViewSamplesTheTileEveryFifthPixel) {
    MapView* v = view(7, 4, 4);
    set(1, 1, seen | 6u << 7 | kind_sea);
    map_view_cell_draw(v, 1, 1);
    Image got = screen(7, 7, 7);
    Image tile = picture(55);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(got[std::size_t(j * 7 + i)], tile[std::size_t(std::min(j * 5, 31) * 32 + std::min(i * 5, 31))])
                << i << "," << j;
}

// Each size needs a set of its own, so making the 32 pixel view first must not leave the small
// view with big tiles. Cell (1, 1) of the small view lies at 200 + 16, 16.
TEST_F(MapViewTest, ASixteenPixelViewAfterAThirtyTwoPixelOneHasTilesOfItsOwnSize) {
    MapView* big = view(32, 4, 4);
    MapView* small = view(16, 4, 4, 200, 0);
    ASSERT_TRUE(big->tile_set && small->tile_set);
    EXPECT_EQ(big->tile_set->side, 32);
    EXPECT_EQ(small->tile_set->side, 16);
    set(1, 1, seen | 3u << 7 | kind_hill);
    map_view_cell_draw(small, 1, 1);
    Image got = screen(216, 16, 16);
    Image tile = picture(20);
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) EXPECT_EQ(got[std::size_t(j * 16 + i)], tile[std::size_t(2 * j * 32 + 2 * i)]);
    // A later 32 pixel view shares the first one's set.
    EXPECT_EQ(view(32, 2, 2, 400, 0)->tile_set, big->tile_set);
}

TEST_F(MapViewTest, TileSetsHoldTheFileThenZerosAndTheSmallSetEveryOtherPixel) {
    // The file is read in blocks of 64 images: ends inside the first block,
    // inside a later one and on a block's edge.
    const std::size_t lengths[] = {0, 3, 1536, 64 * 1024 + 700, 128 * 1024, std::size_t(tile_count) * 1024};
    for (std::size_t length : lengths) {
        Image file = synthetic_file(tile_count);
        file.resize(length);
        put_file("GAME/SVGATILE.BIN", file);
        const TileSet* big = map_view_tileset_share(nullptr, 32);
        const TileSet* small = map_view_tileset_share(nullptr, 16);
        ASSERT_TRUE(big && small) << length;
        // The first resize cut the file short. This one fills it up with zeros, which makes it the
        // picture of what both sets must hold.
        file.resize(std::size_t(tile_count) * 1024);
        int wrong_big = -1, wrong_small = -1;
        // Counting down leaves the lowest wrong image in the variable, so the message names the
        // first one.
        for (int i = tile_count - 1; i >= 0; --i) {
            const std::uint8_t* want = file.data() + std::size_t(i) * 1024;
            if (!std::equal(want, want + 1024, big->images[i])) wrong_big = i;
            // Pixel p of the small tile is taken from twice its row and column: p = 17 is (1, 1)
            // and reads 64 + 2 = 66, the pixel (2, 2) of the big one.
            for (int p = 0; p < 256; ++p)
                if (small->images[i][p] != want[p / 16 * 64 + p % 16 * 2]) wrong_small = i;
        }
        EXPECT_EQ(wrong_big, -1) << "first wrong 32 pixel image, file of " << length;
        EXPECT_EQ(wrong_small, -1) << "first wrong 16 pixel image, file of " << length;
        // Without this the next length would be handed the set already loaded and its file would
        // not be read.
        tilesets_release();
    }
}

// A missing file does not stop the view from being made. It has no tile set, and the cell is
// filled with 198, the colour explored sea has in the overviews.
TEST_F(MapViewTest, WithoutATileFileAViewDrawsAColourACell) {
    std::filesystem::remove(dir / "GAME" / "SVGATILE.BIN");
    MapView* v = view(32, 2, 2);
    EXPECT_EQ(v->tile_set, nullptr);
    set(1, 0, seen | kind_sea);
    map_view_cell_draw(v, 1, 0);
    EXPECT_EQ(screen(32, 0, 32), Image(1024, 198));
}

// The world is 90 wide and the view 30. A round world folds the column: -50 + 90 = 40 and 85 + 10
// - 90 = 5. A flat one stops it between 0 and 90 - 30 = 60, so a step of 80 from 0 ends at 60.
TEST_F(MapViewTest, ScrollingWrapsOnARoundWorldAndStopsAtTheEdgesOfAFlatOne) {
    struct Case {
        const char* what;
        bool wraps;
        int left, dx;
        int want_left;
    } cases[] = {
        {"a round world: +50 is 40 to the left", true, 0, 50, 50},
        {"a round world: -50 is 40 to the right", true, 0, -50, 40},
        {"a round world: small steps fold over the seam", true, 85, 10, 5},
        {"a flat world: far right stops with the last column on the edge", false, 0, 80, 60},
        {"a flat world: far left stops at the first column", false, 20, -50, 0},
        {"a flat world: a step inside moves", false, 20, 5, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world_of(90, 60, c.wraps);
        MapView* v = view(32, 30, 10);
        v->visible = 0;  // nothing drawn: only where it scrolls to
        v->left = c.left;
        map_view_scroll_to(v, c.dx, 0);
        EXPECT_EQ(v->left, c.want_left);
        // Destroyed inside the loop because the next case replaces the world, and popped so that
        // TearDown does not meet it again.
        map_view_destroy(v, 2);
        views.pop_back();
    }
}

// The view is 12 columns wide on an 8 wide map, so columns 8 to 11 have no cell. The cursor and
// the mouse must report nothing there rather than fold back onto the map.
TEST_F(MapViewTest, ACellOffAFlatMapIsBlackAndTheCursorStaysOnTheMap) {
    MapView* v = view(32, 12, 4, 0, 0, 0x1008);
    map_view_cell_draw(v, 10, 0);  // column 10 of an 8 wide map
    EXPECT_EQ(screen(320, 0, 32), Image(1024, 0));
    v->cursor_x = 10;
    v->cursor_y = 0;
    EXPECT_EQ(map_view_cursor_cell(v), -1);
    v->cursor_x = 7;
    EXPECT_EQ(map_view_cursor_cell(v), 7);
    int column, row;
    // Pixel 330 falls in column 10, off the map, which gives a nonzero result. Column and row are
    // read only after the call that returns 0.
    EXPECT_NE(map_view_rect_to_cells(v, 330, 5, &column, &row, 1), 0);
    EXPECT_EQ(map_view_rect_to_cells(v, 33, 40, &column, &row, 1), 0);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 1);
}

// The same map cell has a different place in each view: (3, 1) is column 3 of a and c but column 1
// of b, which starts at column 2. Refreshing with a last argument of 0 only marks the cells, and
// the flush paints them.
TEST_F(MapViewTest, ACellChangeReachesEveryViewThatShowsIt) {
    MapView* a = view(32, 4, 4, 0, 0);
    MapView* b = view(16, 4, 4, 200, 0);
    MapView* c = view(2, 8, 6, 400, 0);
    b->left = 2;  // shows columns 2 to 5
    // Later: each view marks the cell it shows; a cell left of b is not in it.
    map_views_cell_refresh(3, 1, 0);
    EXPECT_TRUE(a->flag_rows[1][3] & cell_flag_pending);
    EXPECT_TRUE(b->flag_rows[1][1] & cell_flag_pending);
    EXPECT_TRUE(c->flag_rows[1][3] & cell_flag_pending);
    map_views_cell_refresh(1, 1, 0);
    EXPECT_FALSE(b->flag_rows[1][3] & cell_flag_pending);
    // The flush draws them all; a marker set now shows at once everywhere.
    map_views_flush_dirty();
    for (MapView* v : {a, b, c})
        for (int r = 0; r < v->rows; ++r)
            for (int k = 0; k < v->columns; ++k) EXPECT_FALSE(v->flag_rows[r][k] & cell_flag_pending);
    // Bit 19 makes it a stop, image 232, and the last argument of 1 paints it without a flush. The
    // overview c shows it as colour 249.
    map_cell_marker_set(3, 1, 1u << 20 | 1u << 19, 0, 1);
    Image at_a = picture(0);
    over(at_a, picture(232), 15);
    EXPECT_EQ(screen(96, 32, 32), at_a);
    EXPECT_EQ(screen(200 + 16, 16, 16)[0], picture(232)[0]);
    EXPECT_EQ(screen(406, 2, 1)[0], 249);
    // Clearing the markers redraws the plain cell in every view.
    map_views_redraw_marked(1);
    EXPECT_EQ(screen(96, 32, 32), picture(0));
    EXPECT_EQ(screen(406, 2, 1)[0], 217);
    // A covered cell is not drawn until its cover is gone.
    const std::int32_t box[4] = {96, 32, 32, 32};
    map_view_cover_add(a, box, 0);
    // Colour 5 stands for whatever covers the map. It must survive the draw that follows, and
    // removing the cover must bring the land back without another draw call.
    rect_fill(96, 32, 127, 63, 5);
    map_view_cell_draw(a, 3, 1);
    EXPECT_EQ(screen(96, 32, 32), Image(1024, 5));
    map_view_cover_remove(a, box, 1);
    EXPECT_EQ(screen(96, 32, 32), picture(0));
}

// Follows one drag through press, move and release. Cells are 16 pixels, so (20, 20) is cell (1,
// 1), and y 300 would be row 18 but is held to the last row, 3.
TEST_F(MapViewTest, ADragInAnAreaViewOutlinesTheRectangleFromItsAnchor) {
    MapView* v = view(16, 6, 4, 0, 0, map_view_area);
    // Every pixel of the cell must be 15. No synthetic tile is a single colour, so a plain cell
    // cannot pass for an outlined one.
    auto outlined = [](int column, int row) { return screen(column * 16, row * 16, 16) == Image(256, 15); };
    std::int32_t rect[4];
    EXPECT_EQ(map_view_selection_get(v, rect), 0);
    EXPECT_EQ(v->handle(nullptr, msg_left_down, 20, 20), 1);  // cell (1, 1)
    EXPECT_TRUE(gui_captured(v));
    v->handle(nullptr, msg_mouse_move, 60, 40);  // (3, 2)
    EXPECT_TRUE(gui_captured(v));
    v->handle(nullptr, msg_left_up, 75, 300);  // (4, 3): clamped into the view
    EXPECT_FALSE(gui_captured(v));
    ASSERT_EQ(map_view_selection_get(v, rect), 1);
    // The last two numbers are a width and a height, though here they equal the far corner (4, 3).
    // The second rectangle shows the difference: columns 2 to 5 give 4 and rows 1 to 3 give 3.
    EXPECT_EQ(std::vector<std::int32_t>(rect, rect + 4), (std::vector<std::int32_t>{1, 1, 4, 3}));
    EXPECT_TRUE(outlined(1, 1));
    EXPECT_TRUE(outlined(4, 3));
    EXPECT_TRUE(outlined(1, 2));
    EXPECT_FALSE(outlined(2, 2));  // inside
    EXPECT_FALSE(outlined(3, 2));  // inside: the drag's passing corner is gone
    // Corners in any order; the old outline's cells off the new one turn plain.
    map_view_area_redraw(v, 5, 3, 2, 1);
    ASSERT_EQ(map_view_selection_get(v, rect), 1);
    EXPECT_EQ(std::vector<std::int32_t>(rect, rect + 4), (std::vector<std::int32_t>{2, 1, 4, 3}));
    EXPECT_FALSE(outlined(1, 1));
    EXPECT_TRUE(outlined(2, 1));
    EXPECT_TRUE(outlined(5, 2));
    EXPECT_FALSE(outlined(3, 2));
}

// The refused view must leave the count as it was, and destroying one must free its place at once
// for the next.
TEST_F(MapViewTest, TheRegistryRefusesAnEleventhView) {
    for (int i = 0; i < map_view_max; ++i) ASSERT_TRUE(view(2, 4, 4)) << i;
    EXPECT_EQ(view(2, 4, 4), nullptr);
    EXPECT_EQ(screens.map_view_count, map_view_max);
    map_view_destroy(views.front(), 2);
    views.erase(views.begin());
    EXPECT_EQ(screens.map_view_count, map_view_max - 1);
    EXPECT_TRUE(view(2, 4, 4));
}

// Starting at (5, 5) on a 20 by 20 map, the eight keys move the view no further than column 4 and
// row 2 and bring it back to (5, 5), so no edge swallows a step.
TEST_F(MapViewTest, KeysScrollToggleTheGridAndReportTheCursorCell) {
    world_of(20, 20, false);
    MapView* v = view(32, 4, 4, 0, 0, 0x1008);
    v->left = 5;
    v->top = 5;
    struct Case {
        int scan, dx, dy;
    } keys[] = {{0x47, -1, -1}, {0x48, 0, -1}, {0x49, 1, -1}, {0x4B, -1, 0},
                {0x4D, 1, 0},   {0x4F, -1, 1}, {0x50, 0, 1},  {0x51, 1, 1}};
    for (const Case& k : keys) {
        int left = v->left, top = v->top;
        EXPECT_EQ(v->handle(nullptr, msg_key_down, k.scan, 0), 1);
        EXPECT_EQ(v->left - left, k.dx) << k.scan;
        EXPECT_EQ(v->top - top, k.dy) << k.scan;
    }
    v->cursor_x = 1;
    v->cursor_y = 2;
    // The reply packs the map cell under the cursor as column | row << 8. With the view at (5, 5)
    // and the cursor at (1, 2) that is 6 | 7 << 8 = 1798.
    EXPECT_EQ(v->handle(nullptr, 513, 0, 0), (v->left + 1) | (v->top + 2) << 8);
    // G draws a dotted line on the top and left of every explored cell.
    v->handle(nullptr, msg_key_down, 0x22, 'g');
    // The grid brightens through the highlight table rather than using a colour of its own. The
    // key repaints the view itself, as the screen is read straight after it.
    ASSERT_EQ(v->grid_table, screens.map_highlight_table);
    Image cell = screen(0, 0, 32), plain = picture(0);
    EXPECT_EQ(cell[2], screens.map_highlight_table[plain[2]]);
    // Pixel 3 stays plain between the dots, so a solid line would fail here.
    EXPECT_EQ(cell[3], plain[3]);
    EXPECT_EQ(cell[4 * 32], screens.map_highlight_table[plain[4 * 32]]);
    v->handle(nullptr, msg_key_down, 0x22, 'G');
    EXPECT_EQ(v->grid_table, nullptr);
}

}  // namespace
}  // namespace pirovane
