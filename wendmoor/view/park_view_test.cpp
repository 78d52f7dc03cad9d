// The park view and the thing drawers in 640x480, with blocks, animations
// and things made by hand: every sprite a solid square whose colour tells
// which it is (testing/view_tables_fixture.h).
#include <functional>
#include <map>
#include <string>

#include "wendmoor/pending.h"
#include "wendmoor/platform/input.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing.h"
#include "wendmoor/sim/things/type_tables.h"
#include "wendmoor/testing/test_support.h"
#include "wendmoor/testing/view_tables_fixture.h"
#include "wendmoor/view/thing_draw.h"

namespace wendmoor {
namespace {

using Part = sampledata::wendmoor::AnimWriter::Part;

constexpr int block_colour = 20;  // tile 0, also every cell outside the map
constexpr int wide_colour = 31;   // tile 1: 40 x 16
constexpr int tall_colour = 32;   // tile 2: 24 x 40
constexpr int marked_colour = 33; // tile 3: 24 x 16

// SetUp gathers the art first and attaches it last; after that a test sets map cells and thing
// records by hand and calls frame() or a drawer. The colours found on the screen then say which
// block, mark or thing ended up on top.
struct ParkViewTest : test::ViewTables {
    sampledata::wendmoor::SpriteBankWriter blocks;
    // The block bank keeps raw pointers into these copies, so they must live as long as the test
    // and must not be resized once SetUp has stored the addresses.
    std::vector<std::uint8_t> block_dat, block_tab;
    // Frames of features: 2 x 2 squares of colours 70 and 71, and a 10 x 30
    // pillar of colour 75 standing 20 above its place.
    std::uint16_t f70 = 0, f71 = 0, pillar = 0;

    void SetUp() override {
        ViewTables::SetUp();
        // Entry 0 is a filler: the view draws entry tile + 1, so the next four squares are tiles 0
        // to 3.
        blocks.add(square(1, 1, 1));
        blocks.add(square(24, 16, block_colour));
        blocks.add(square(40, 16, wide_colour));
        blocks.add(square(24, 40, tall_colour));
        blocks.add(square(24, 16, marked_colour));

        // Scenery items 1, 2 (40 x 4 bars), 3 (a 4 x 30 post reaching 20
        // up) and 4 (a 2 x 2 square on the cell centre).
        anims.animation(110, {anims.frame({{sprite(40, 4, 60), 0, 0}}, 40, 4)});
        anims.animation(111, {anims.frame({{sprite(40, 4, 61), 0, 0}}, 40, 4)});
        anims.animation(112, {anims.frame({{sprite(4, 30, 62), 0, -20}}, 4, 30)});
        anims.animation(313, {anims.frame({{sprite(2, 2, 72), 3, 7}}, 2, 2)});
        // Litter and the four direction marks.
        anims.animation(298, {anims.frame({{sprite(2, 2, 40), 0, 0}}, 2, 2)});
        anims.animation(299, {anims.frame({{sprite(2, 2, 41), 0, 0}}, 2, 2)});
        for (int d = 0; d < 4; ++d) anims.animation(599 + d, {anims.frame({{sprite(2, 2, 50 + d), 0, 0}}, 2, 2)});
        f70 = anims.frame({{sprite(2, 2, 70), 0, 0}}, 2, 2);
        f71 = anims.frame({{sprite(2, 2, 71), 0, 0}}, 2, 2);
        pillar = anims.frame({{sprite(10, 30, 75), 0, -20}}, 10, 30);
        // Runs before attach() so that the frames a derived fixture adds are in the writer when
        // the tables are attached.
        extra_animations();
        attach();

        block_dat = blocks.dat;
        block_tab = blocks.tab;
        SpriteBank& b = sprite_banks().blocks;
        b.dat = block_dat.data();
        b.dat_end = block_dat.data() + block_dat.size();
        b.tab = block_tab.data();
        b.tab_end = block_tab.data() + block_tab.size();
        sprite_bank_attach(b);
        sprite_tab_relocate(b, 0, b.count());

        display().dirty_grid_enabled = 1;  // the terrain reaches the screen through its marks
        stand_in_calls_reset();
        stand_in_calls().keep_log = true;
    }
    virtual void extra_animations() {}

    MapCell& cell(int column, int row) { return sim().map[std::size_t(row * map_width + column)]; }
    // A thing of a kind standing at the top left of a cell.
    Thing& thing(int index, std::uint8_t kind, int column, int row) {
        // The thing is not linked anywhere. The view draws it once a test puts its index into a
        // cell's first or another thing's next; a drawer can also be called with it directly.
        Thing& t = sim().things[std::size_t(index)];
        t.kind = kind;
        t.x = std::int16_t(column << 8);
        t.y = std::int16_t(row << 8);
        return t;
    }
    std::uint8_t background_at(int x, int y) const { return work[hires_screen_bytes + std::size_t(y) * 640 + std::size_t(x)]; }
    // One frame of the view at its origin, the terrain repainted.
    void frame(bool terrain = true) {
        if (terrain) sim().redraw_flag = 1;
        // Thirty rows of 16 fill the 480 lines. This goes past parkview_redraw and its clamping,
        // so the origin is used exactly as the test set it.
        parkview_draw(sim().view.view_origin_column, sim().view.view_origin_row, 30);
    }
    CellPlace place(int column, int row) { return parkview_cell_place(column, row); }
};

// ---- terrain ----

TEST_F(ParkViewTest, TheGridIsAnchoredAtTheViewsRightEdge) {
    struct Case {
        std::uint16_t mode;
        int w, h, left;
        int column, row;  // from the origin
        int x, y;
    };
    // The expected x follows from the anchor 640 - w * ((640 - left) / w). For w = 48 and left =
    // -36 that is 640 - 48 * 14 = -32, and one column right and one row down adds 48 + 16. In the
    // last two cases the offset is held to -16 and -48, giving -8 and -32.
    const Case cases[] = {
        {display_lowres, 48, 32, -36, 0, 0, -32, 0}, {display_lowres, 48, 32, -36, 1, 1, 32, 32},
        {display_lowres, 48, 32, -36, 0, 3, 16, 96}, {display_hires, 24, 16, -18, 0, 0, -8, 0},
        {display_hires, 24, 16, -18, 2, 1, 48, 16},  {display_hires, 24, 16, -18, -1, 5, 8, 80},
        // A saved game's offset far outside is held within two cells.
        {display_hires, 24, 16, 0x7FFF, 0, 0, -8, 0}, {display_hires, 24, 16, -0x8000, 0, 0, -32, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " wide, " << c.column << ", " << c.row);
        program().display_mode = c.mode;
        program().cell_width = std::uint16_t(c.w);
        program().cell_height = std::uint16_t(c.h);
        sim().view.view_left_offset = std::int16_t(c.left);
        sim().view.view_origin_column = 7;
        sim().view.view_origin_row = 9;
        const CellPlace p = place(7 + c.column, 9 + c.row);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

TEST_F(ParkViewTest, EachCellsBlockStandsWhereTheViewPutsTheCell) {
    sim().view.view_origin_column = 4;
    sim().view.view_origin_row = 2;
    const std::vector<std::pair<int, int>> marked = {{5, 2}, {5, 3}, {9, 4}, {6, 5}, {25, 6}, {7, 7}, {12, 20}, {20, 31}};
    for (auto [c, r] : marked) cell(c, r).tile = 3;
    frame();
    for (auto [c, r] : marked) {
        SCOPED_TRACE(testing::Message() << c << ", " << r);
        const CellPlace p = place(c, r);
        // The four points lie just inside and just outside the 24 x 16 block, so a block two
        // pixels off to either side is caught.
        EXPECT_EQ(at(p.x + 1, p.y + 1), marked_colour);
        EXPECT_EQ(at(p.x + 22, p.y + 14), marked_colour);
        EXPECT_EQ(at(p.x - 1, p.y + 1), block_colour) << "its left neighbour";
        EXPECT_EQ(at(p.x + 24, p.y + 1), block_colour) << "its right neighbour";
    }
    EXPECT_EQ(sim().redraw_flag, 0);
    EXPECT_EQ(drawn(), hires_screen_bytes) << "every pixel of the view is some cell's block";
}

TEST_F(ParkViewTest, AViewOffsetFromASavedGameFarOutsideStillFillsTheView) {
    for (const int left : {0x7FFF, -0x8000, 500, 0}) {
        SCOPED_TRACE(left);
        sim().view.view_left_offset = std::int16_t(left);
        sim().view.view_origin_column = 0x7FFF;  // held on the map too
        sim().view.view_origin_row = -5;
        // The count of drawn pixels starts anew here, so each offset has to fill the view by
        // itself. 7FFFh, 500 and 0 are all held to -16, and -8000h to -48.
        clear();
        sim().redraw_flag = 1;
        parkview_redraw();
        EXPECT_EQ(drawn(), hires_screen_bytes) << "every pixel of the view is some cell's block";
    }
}

TEST_F(ParkViewTest, CellsOutsideTheMapShowTileZerosBlockAndNoThings) {
    // Every map cell gets a block and a bar that stand out, so a read outside the map would show.
    // Without the bounds check column 66 would index column 2 of the next row.
    for (MapCell& c : sim().map) {
        c.tile = 3;
        c.first = -2;  // a 40-wide bar at every cell's mark point
    }
    sim().view.view_origin_column = 63;
    frame();
    // Row 0 is left out because column 63 starts at x = -8 there and the probe at x + 1 would miss
    // the screen; one row down it starts at 0.
    for (int row = 1; row < 29; ++row) {
        SCOPED_TRACE(row);
        // The outside cell is three columns on: the 40-wide bar of column 63 hangs over its right
        // neighbours but does not reach x + 72.
        const CellPlace inside = place(63, row), outside = place(66, row);
        EXPECT_EQ(at(inside.x + 1, inside.y + 1), marked_colour);
        EXPECT_EQ(at(inside.x + 17, inside.y + 9), 61) << "the bar of the cell inside";
        EXPECT_EQ(at(outside.x + 1, outside.y + 1), block_colour);
        EXPECT_EQ(at(outside.x + 17, outside.y + 9), block_colour) << "no bar outside";
    }
}

TEST_F(ParkViewTest, BlocksOnTheLeftAndBelowCoverTheirNeighbours) {
    cell(10, 10).tile = 1;  // 40 wide, reaching into (11, 10)
    cell(11, 10).tile = 3;
    cell(20, 11).tile = 2;  // 40 high, reaching up into row 10
    frame();
    const CellPlace right = place(11, 10), below = place(20, 11);
    // Rows are walked right to left, so the block of (10, 10) is painted after (11, 10) and covers
    // its first 40 - 24 = 16 pixels: x + 5 is covered, x + 20 is free.
    EXPECT_EQ(at(right.x + 5, right.y + 5), wide_colour);
    EXPECT_EQ(at(right.x + 20, right.y + 5), marked_colour);
    // The tall block stands on the bottom of row 11 and is 40 high, so it starts 24 above its row:
    // y - 10 is within it, y - 25 is not.
    EXPECT_EQ(at(below.x + 2, below.y - 10), tall_colour) << "over the row above";
    EXPECT_EQ(at(below.x + 2, below.y - 25), block_colour);
}

TEST_F(ParkViewTest, LitterLiesAtItsCellsSpotAndTheDirectionMarkOnTop) {
    // Cell 72 (column 8, row 1) on tile 0: litter of kind 1 falls exactly on
    // the mark's place, kind 2 elsewhere; bits 0, 3 and 4 show nothing.
    cell(8, 1).flags = 0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | (2 << 6);
    frame();
    const CellPlace p = place(8, 1);
    std::map<int, int> colours;
    for (int y = p.y; y < p.y + 16; ++y)
        for (int x = p.x; x < p.x + 24; ++x) ++colours[at(x, y)];
    // All 384 pixels are counted, so a stray mark would show up. Colour 40 is missing because
    // litter of kind 1 falls on (16, 8), where the direction mark is painted later and hides all
    // four of its pixels.
    EXPECT_EQ(colours, (std::map<int, int>{{block_colour, 24 * 16 - 8}, {41, 4}, {52, 4}}));
    EXPECT_EQ(at(p.x + 16, p.y + 8), 52);
    EXPECT_EQ(at(p.x + 8, p.y + 8), 41);
    EXPECT_EQ(background_at(p.x + 16, p.y + 8), 52) << "the marks belong to the terrain";
}

TEST_F(ParkViewTest, ABlockRedrawnAloneLandsInTheBackground) {
    frame();
    const std::vector<std::uint8_t> before(work.begin() + hires_screen_bytes, work.end());
    auto changed = [&] { return !std::equal(before.begin(), before.end(), work.begin() + hires_screen_bytes); };
    struct Case {
        int cell, entry;
        bool fullscreen;
        bool drawn;
    };
    // Row 29's top is 464, row 30's the view's bottom.
    const Case cases[] = {{6 * map_width + 6, 4, false, true},  {6 * map_width + 6, 4, true, false},
                          {29 * map_width + 6, 4, false, true}, {30 * map_width + 6, 4, false, false},
                          {-1, 4, false, false},                {map_width * map_height, 4, false, false},
                          {6 * map_width + 6, 5000, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell << (c.fullscreen ? " behind a page" : ""));
        display().fullscreen_active = c.fullscreen;
        cell_block_redraw(c.cell, c.entry);
        display().fullscreen_active = 0;
        EXPECT_EQ(changed(), c.drawn);
        if (c.drawn) {
            const CellPlace p = place(c.cell % map_width, c.cell / map_width);
            EXPECT_EQ(background_at(p.x + 1, p.y + 1), marked_colour);
            EXPECT_EQ(background_at(p.x + 23, p.y + 15), marked_colour);
            // Puts the background back so that the next case starts from the same picture.
            std::copy(before.begin(), before.end(), work.begin() + hires_screen_bytes);
        }
    }
}

// ---- things ----

TEST_F(ParkViewTest, ThingsAreDrawnRowsDownwardRightToLeftAndInListOrder) {
    cell(20, 10).first = -1;  // 40-wide bar, over the right neighbour's
    cell(21, 10).first = -2;
    cell(20, 11).first = -3;  // a post reaching up over the bar above
    Thing& a = thing(40, M_FEATURE, 10, 20);
    Thing& b = thing(41, M_FEATURE, 10, 20);
    a.frame = f70;
    b.frame = f71;
    cell(10, 20).first = 40;
    // The list runs 40, 41, then scenery item 4, all covering the same point, so the colour there
    // names the last one drawn.
    a.next = 41;
    b.next = -4;  // the scenery item after the things
    frame();
    const CellPlace left = place(20, 10), right = place(21, 10), list = place(10, 20);
    EXPECT_EQ(at(right.x + 17, right.y + 9), 60);
    EXPECT_EQ(at(right.x + 17 + 24, right.y + 9), 61);
    EXPECT_EQ(at(left.x + 25, left.y + 9), 62);
    const ViewPoint centre = cell_centre(list.x, list.y);
    EXPECT_EQ(at(centre.x, centre.y), 72);

    // With the scenery item taken off, thing 41 is last and shows 71; swapping the links below
    // makes thing 40 last and shows 70. The terrain does not change, so no repaint is asked for.
    b.next = 0;
    frame(false);
    EXPECT_EQ(at(centre.x, centre.y), 71);
    cell(10, 20).first = 41;
    b.next = 40;
    a.next = 0;
    frame(false);
    EXPECT_EQ(at(centre.x, centre.y), 70);
}

TEST_F(ParkViewTest, NothingDrawnOverTheStatusBarSurvives) {
    // The pillar starts 20 above the cell centre at 479, so it covers row 459 down to the bottom.
    // The last four rows, 476 to 479, are copied back from the background after the things are
    // drawn.
    thing(40, M_FEATURE, 5, 29).frame = pillar;
    cell(5, 29).first = 40;
    frame();
    const ViewPoint c = cell_centre(place(5, 29).x, place(5, 29).y);
    ASSERT_EQ(c.y, 479);
    EXPECT_EQ(at(c.x + 1, 459), 75);
    EXPECT_EQ(at(c.x + 1, 475), 75);
    for (int y = 476; y < 480; ++y) EXPECT_EQ(at(c.x + 1, y), block_colour) << y;
}

TEST_F(ParkViewTest, BrokenListsAndSceneryCodesEnd) {
    // None of these codes has a scenery item, so neither route may draw anything; 0 is also the
    // empty list.
    for (int code : {0, 12, 300}) {
        SCOPED_TRACE(code);
        parkview_draw_cell_things(-code, 100, 100);
        scenery_item_draw(code, 100, 100);
    }
    thing(40, M_FEATURE, 3, 3).frame = f70;
    // The thing is drawn again at the same place until the step limit ends the loop, so the screen
    // still holds the four pixels of one 2 x 2 square. Index 30000 names no thing and adds
    // nothing.
    sim().things[40].next = 40;  // a list that leads back to itself
    parkview_draw_cell_things(40, 100, 100);
    parkview_draw_cell_things(30000, 100, 100);
    EXPECT_EQ(drawn(), 4);
}

// ---- the ride music ----

struct RideMusic : ParkViewTest {
    Thing* a = nullptr;
    Thing* b = nullptr;
    void SetUp() override {
        ParkViewTest::SetUp();
        // Type rows 1 and 2 get songs 5 and 6, so the number in the log tells which ride holds the
        // music.
        for (int row : {1, 2}) {
            RideType& type = sim().types.rides[std::size_t(row)];
            type.music = std::uint8_t(4 + row);
            type.wear_limit = 10;
        }
        a = &thing(40, M_RIDE, 10, 5);
        b = &thing(41, M_RIDE, 10, 8);
        for (Thing* t : {a, b}) {
            t->state = 2;
            t->phase = 1;
            t->speed = 6;
        }
        // link counts in whole type records, so thing 40 uses row 1 and thing 41 row 2. Thing 40
        // stands in map row 5 and thing 41 in row 8, so 40 is drawn first.
        a->link = std::uint16_t(ride_type_size);
        b->link = std::uint16_t(2 * ride_type_size);
        cell(10, 5).first = 40;
        cell(10, 8).first = 41;
    }
};

TEST_F(RideMusic, TheFirstRunningRideOrTheSelectedOneHoldsTheMusic) {
    using Log = std::vector<std::string>;
    struct Step {
        const char* what;
        std::function<void(RideMusic&)> change;
        Log log;
        int state;
        int ride;
    };
    // The steps build on one another: a selection, a speed or a cleared cell lasts into the later
    // ones. With song 0 the selected ride is passed over and thing 41 takes the music. When
    // nothing runs, music_ride keeps its last value of 41 while the state falls to 0.
    const std::vector<Step> steps = {
        {"two running: the first drawn", [](RideMusic&) {}, {"midisong_play(5)", "midisong_tempo_set(100)", "pitch_wobble_reset()"}, 1, 40},
        {"the one drawn later is selected", [](RideMusic&) { sim().view.selected_thing = 41; },
         {"midisong_play(6)", "midisong_tempo_set(100)", "pitch_wobble_reset()"}, 1, 41},
        {"the first is selected", [](RideMusic&) { sim().view.selected_thing = 40; },
         {"midisong_play(5)", "midisong_tempo_set(100)", "pitch_wobble_reset()"}, 1, 40},
        {"worn past its limit, faster", [](RideMusic& m) { m.a->wear = 11; m.a->speed = 10; },
         {"midisong_play(5)", "midisong_tempo_set(92)", "pitch_wobble_step()"}, 1, 40},
        {"a song of 0 claims nothing", [](RideMusic&) { sim().types.rides[1].music = 0; },
         {"midisong_play(6)", "midisong_tempo_set(100)", "pitch_wobble_reset()"}, 1, 41},
        {"nothing runs: stopped once", [](RideMusic& m) { m.a->phase = 0; m.b->phase = 0; }, {"midisong_stop()"}, 0, 41},
        {"and left alone after", [](RideMusic&) {}, {}, 0, 41},
        {"running again", [](RideMusic& m) { m.b->phase = 1; },
         {"midisong_play(6)", "midisong_tempo_set(100)", "pitch_wobble_reset()"}, 1, 41},
        {"running out of sight: stopped", [](RideMusic& m) { m.cell(10, 8).first = 0; }, {"midisong_stop()"}, -1, 41},
        {"and stopped again", [](RideMusic&) {}, {"midisong_stop()"}, -1, 41},
        {"until it stands", [](RideMusic& m) { m.b->phase = 0; }, {"midisong_stop()"}, 0, 41},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(*this);
        // Cleared after the change and before the frame, so the log holds the calls of this one
        // frame.
        stand_in_calls().log.clear();
        frame(false);
        Log music;
        for (const std::string& line : stand_in_calls().log)
            if (line.rfind("midisong", 0) == 0 || line.rfind("pitch", 0) == 0) music.push_back(line);
        EXPECT_EQ(music, s.log);
        EXPECT_EQ(park_view().music_state, s.state);
        EXPECT_EQ(park_view().music_ride, s.ride);
    }
}

// ---- drawers ----

// A person: a frame of look 0's pose 46 (6 x 6, height 8), an item carried
// (colour 90, 10 right) and the selection marker (colour 91, 20 right).
struct Drawers : ParkViewTest {
    std::uint16_t person_frame = 0, shop_frame = 0, piece_frame = 0;
    void extra_animations() override {
        person_frame = anims.frame({{pose(46), 0, 0, element_seat}}, 8, 8);
        anims.animation(454, {anims.frame({{sprite(1, 1, 90), 10, 0}}, 1, 1)});
        anims.animation(322, {anims.frame({{sprite(1, 1, 91), 20, 0}}, 1, 1)});
        // The bus: front and back 6 x 4, a middle 8 wide.
        anims.animation(176, {anims.frame({{sprite(6, 4, 80), 0, 0}}, 6, 4)});
        anims.animation(177, {anims.frame({{sprite(8, 4, 81), 0, 0}}, 8, 4)});
        anims.animation(178, {anims.frame({{sprite(6, 4, 82), 0, 0}}, 6, 4)});
        // A shop serving: four seats, the second of a sprite that is no
        // person's.
        shop_frame = anims.frame({{pose(0), 0, 0, element_seat},
                                  {sprite(1, 1, 77), 10, 0, element_seat},
                                  {pose(0), 20, 0, element_seat},
                                  {pose(0), 30, 0, element_seat}},
                                 40, 4);
        piece_frame = anims.frame({{sprite(2, 2, 85), 0, 0}}, 2, 2);
    }
};

TEST_F(Drawers, APersonInState54ShowsItsLookAndNothingMore) {
    Thing& p = thing(40, M_PERSON, 3, 3);
    p.frame = person_frame;
    p.look = 3;
    p.shops_used = 1;
    sim().view.selected_thing = 40;
    // Tool 8 with the left button held and the pointer five above the person's place sets up a
    // pick, which state 2 performs and state 54 does not.
    sim().view.tool_mode = 8;
    input_state().left_held = 1;
    program().pointer_x = 200;
    program().pointer_y = 95;
    struct Case {
        int state;
        int person, item, marker;
        long picks;
    };
    const int g = test::ground;
    // In state 2 the frame is drawn as it stands, with look 0's pose in colour 100. In state 54
    // the thing's own look 3 is used, giving 100 + 3 = 103, while item, marker and pick are left
    // out.
    for (const Case& c : {Case{2, 100, 90, 91, 1}, Case{54, 103, g, g, 0}}) {
        SCOPED_TRACE(c.state);
        clear();
        stand_in_calls_reset();
        p.state = std::uint8_t(c.state);
        person_draw(p, 200, 100);
        EXPECT_EQ(at(203, 105), c.person);
        EXPECT_EQ(at(210, 100), c.item);
        EXPECT_EQ(at(220, 92), c.marker);
        EXPECT_EQ(stand_in_calls().counts["parkview_thing_pick"], c.picks);
    }
}

TEST_F(Drawers, ABusDrawsFrontMiddlesAndBack) {
    Thing& bus = thing(40, M_SPARE, 3, 3);
    bus.state = 20;
    const int g = test::ground;
    struct Case {
        unsigned length;
        std::vector<int> colours;  // every 8 pixels from the front
    };
    // figure counts the middle sections. The sections are 6 or 8 wide, so samples 8 apart hit each
    // one once: two middles give front, middle, middle, back, and with none the back comes second
    // and ground follows.
    for (const Case& c : {Case{0, {80, 82, g, g}}, Case{2, {80, 81, 81, 82}}}) {
        SCOPED_TRACE(c.length);
        clear();
        bus.figure = std::uint16_t(c.length);
        vehicle_draw(bus, 200, 100);
        std::vector<int> shown;
        for (int i = 0; i < 4; ++i) shown.push_back(at(201 + 8 * i, 101));
        EXPECT_EQ(shown, c.colours);
    }
}

TEST_F(Drawers, ADoubleClickOnTheBusOpensOnePanel) {
    Thing& bus = thing(40, M_SPARE, 10, 10);
    bus.state = 20;
    bus.figure = 1;
    cell(10, 10).first = 40;
    const CellPlace p = place(10, 10);
    struct Case {
        int px, py;
        bool opens;
    };
    const Case cases[] = {{p.x + 10, p.y + 2, true}, {p.x, p.y + 2, false}, {p.x + 10, p.y + 4, false}, {p.x + 21, p.y + 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px - p.x << ", " << c.py - p.y);
        sim().screen_state = 0;
        stand_in_calls_reset();
        double_click_pending() = true;
        program().pointer_x = std::int16_t(c.px);
        program().pointer_y = std::int16_t(c.py);
        // A whole frame is needed here: parkview_draw clears the pending double click after the
        // things are drawn, if one of them opened a panel.
        frame(false);
        EXPECT_EQ(sim().screen_state, c.opens ? 84 : 0);
        EXPECT_EQ(double_click_pending(), !c.opens) << "one double click, one panel";
    }
}

TEST_F(Drawers, ServingShopsSeatTheirCustomersInTurn) {
    Thing& shop = thing(40, M_SHOP, 3, 3);
    shop.state = 2;
    shop.frame = shop_frame;
    shop.link = std::uint16_t(shop_type_size);
    shop.next_rider = 50;
    sim().things[50].look = 1;
    sim().things[50].next_rider = 51;
    sim().things[51].look = 2;
    shop_draw(shop, 100, 100);
    const ViewPoint c = cell_centre(100, 100);
    std::vector<int> seats;
    for (int i = 0; i < 4; ++i) seats.push_back(at(c.x + 10 * i, c.y));
    const int g = test::ground;
    // The first customer, look 1, takes the first seat. The second seat's sprite is no person's,
    // so it is skipped without using up a customer, and look 2 sits in the third. The fourth stays
    // empty because the chain has ended.
    EXPECT_EQ(seats, (std::vector<int>{101, g, 102, g}));
}

TEST_F(Drawers, AnEntranceLabelNearAnEdgeIsLeftOut) {
    Thing& ride = thing(41, M_RIDE, 3, 3);
    ride.link = std::uint16_t(ride_type_size);
    Thing& entrance = thing(40, M_RIDE_ENTRANCE, 3, 3);
    entrance.frame = f70;
    entrance.link = 41;
    presentation().interface_colours[1] = 9;
    // Direction 0: the label 16 left of and 46 above the cell centre
    // (x + 19, y + 15), drawn while 0 < x < 616 and 0 < y < 474.
    struct Case {
        int x, y;
        bool shown;
    };
    // The label goes to (x + 3, y - 31), and the bounds are exclusive: x = -3 gives 0 and is
    // refused, -2 gives 1 and is drawn, 613 gives 616 and is refused. For y, 31 gives 0 and 505
    // gives 474, both refused.
    const Case cases[] = {{100, 100, true}, {-3, 100, false}, {-2, 100, true},  {100, 31, false},
                          {100, 32, true},  {613, 100, false}, {612, 100, true}, {100, 505, false}, {100, 504, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        stand_in_calls_reset();
        stand_in_calls().keep_log = true;
        ride_entrance_draw(entrance, c.x, c.y);
        const std::vector<std::string> expected = {"text_draw(" + std::to_string(c.x + 3) + ", " + std::to_string(c.y - 31) + ", 9)"};
        EXPECT_EQ(stand_in_calls().log, c.shown ? expected : std::vector<std::string>{});
    }
}

TEST_F(Drawers, CoasterTrainsStayOffTheOverviewMap) {
    Thing& piece = thing(40, M_ROLER, 3, 3);
    piece.link = 2;
    piece.frame = piece_frame;
    coaster_train_draw(piece, 100, 100, -12);
    // The -12 lifts the piece, so it shows at 100 - 12 = 88.
    EXPECT_EQ(at(100, 88), 85);
    clear();
    // The changed scale is what makes coaster_train_draw draw nothing. The screen was cleared just
    // before, so a single pixel of the train would be counted.
    anim_tables().scale = {2, 2, 8};
    coaster_train_draw(piece, 100, 100, -12);
    EXPECT_EQ(drawn(), 0);
}

}  // namespace
}  // namespace wendmoor
