// A showcase park built straight into the map and the thing table (every
// tile family, every kind of thing, animations stepping), drawn in both
// modes over several frames into PNGs for a reviewer ("scene/" in the
// test's directory), and checked by pixel probes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "pc/video/screen.h"
#include "sampledata/wendmoor/park_art.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/visitors/person_look.h"
#include "wendmoor/testing/park_fixture.h"
#include "wendmoor/view/thing_draw.h"

namespace wendmoor {
namespace {

using sampledata::wendmoor::palette_nearest;
using sampledata::wendmoor::Rgb;

// A cell's mask adds these bits for the neighbours that belong to the same line, and the tables
// below turn the mask into an offset from a tile family's base. The middle of a horizontal line
// has right + left = 10, which gives offset 5 in join16_of_mask and 6 in join2_of_mask.
constexpr int up = 1, right = 2, down = 4, left = 8;
constexpr int join16_of_mask[16] = {0, 15, 13, 1, 14, 6, 2, 9, 12, 4, 5, 8, 3, 10, 7, 11};
// Masks with three or four neighbours (7, 11, 13, 14, 15) hold -1, and line_cells adds the value
// unchecked, so a shape in which a cell has more than two neighbours must use join16_of_mask.
constexpr int join2_of_mask[16] = {0, 10, 8, 1, 9, 5, 2, -1, 7, 4, 6, -1, 3, -1, -1, -1};

struct Showcase {
    std::set<int> paths;
    std::vector<int> animated;  // things whose frames step as the simulation steps them

    static int cell(int c, int r) { return r * map_width + c; }
    MapCell& at(int c, int r) { return sim().map[std::size_t(cell(c, r))]; }
    void tile(int c, int r, int t) { at(c, r).tile = std::uint8_t(t); }

    bool has_path(int c, int r) const { return paths.count(cell(c, r)) != 0; }
    void path_cells(int c0, int r0, int c1, int r1) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) paths.insert(cell(c, r));
    }
    // Path tiles from each cell's eight neighbours, as building lays them.
    void paths_lay() {
        // The mask is taken from the set as it stands now, so all stretches that should join must
        // be in paths before this runs. A cell added later gets no tile and changes none of its
        // neighbours.
        for (int idx : paths) {
            const int c = idx % map_width, r = idx / map_width;
            // Bit i of the mask belongs to entry i: bits 0 to 2 are the row above, 3 and 4 the
            // cells left and right, 5 to 7 the row below. Inside a one-cell-wide vertical path
            // bits 1 and 6 are set, a mask of 66.
            static const int nb[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
            int mask = 0;
            for (int i = 0; i < 8; ++i)
                if (has_path(c + nb[i][0], r + nb[i][1])) mask |= 1 << i;
            tile(c, r, sampledata::wendmoor::path_tile_for_mask(mask));
        }
    }
    // Positions count in 1/256 of a cell, so fx = 128 in column 14 gives x = 14 * 256 + 128 =
    // 3712. fx and fy have to stay within 0..255: beyond that the thing would lie in another cell
    // than the one sorted at the end. Fields not set here are left to the caller, through the
    // returned index.
    int thing(int kind, int state, int c, int r, int fx, int fy, std::uint16_t frame) {
        const int i = thing_first_free();
        Thing& t = sim().things[std::size_t(i)];
        t.kind = std::uint8_t(kind);
        t.state = std::uint8_t(state);
        t.x = std::int16_t(c * 256 + fx);
        t.y = std::int16_t(r * 256 + fy);
        t.frame = frame;
        thing_link_tail(i, t.x, t.y);
        cell_list_sort(cell(c, r));
        return i;
    }
    int person(int look, int state, int c, int r, int fx, int fy, std::uint16_t animation) {
        const int i = thing(M_PERSON, state, c, r, fx, fy, anim_first_frame(animation));
        sim().things[std::size_t(i)].look = std::uint8_t(look);
        animated.push_back(i);
        return i;
    }
    // A visitor not standing in any cell (a rider or a customer).
    int passenger(int look) {
        // No position is set and no cell list links this record, so the cell walk does not meet
        // it. It is found through the next_rider chain that ride() builds.
        const int i = thing_first_free();
        Thing& t = sim().things[std::size_t(i)];
        t.kind = M_PERSON;
        t.state = 18;
        t.look = std::uint8_t(look);
        return i;
    }
    // A four by four ride on its platform, its bottom right cell at (c, r),
    // with riders of the given looks.
    int ride(int type_row, int c, int r, std::uint16_t animation, std::vector<int> looks, bool running) {
        static const int tiles[4][4] = {{164, 170, 170, 165}, {169, 171, 171, 167}, {169, 171, 171, 167}, {163, 168, 168, 166}};
        // Starts at the platform's top left cell: the carousel at (23, 33) covers columns 20 to 23
        // and rows 30 to 33.
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) tile(c - 3 + i, r - 3 + j, tiles[j][i]);
        // The whole ride is one thing standing in cell (c - 2, r - 1). For the carousel that is
        // (21, 32), the cell the showcase test probes to see it turn.
        const int index = thing(M_RIDE, 2, c - 2, r - 1, 128, 255, anim_first_frame(animation));
        Thing& t = sim().things[std::size_t(index)];
        t.link = std::uint16_t(type_row * ride_type_size);
        t.phase = running ? 1 : 0;
        t.speed = 4;
        // link points at the field that must name the next rider: first the ride's own, then that
        // of the passenger just added. The chain therefore keeps the order of looks. The pointer
        // reaches into the thing table, which must not be reallocated during the loop.
        std::int16_t* link = &t.next_rider;
        for (int look : looks) {
            const int p = passenger(look);
            *link = std::int16_t(p);
            link = &sim().things[std::size_t(p)].next_rider;
        }
        animated.push_back(index);
        return index;
    }
    // Here link is the index of the ride thing, not a type offset, so the ride has to exist first.
    // direction is not checked against the four animations.
    void entrance(int ride_thing, int c, int r, int direction) {
        static const std::uint16_t anims[4] = {106, 105, 109, 213};
        tile(c, r, 134);
        const int e = thing(M_RIDE_ENTRANCE, 2, c, r, 128, 255, anim_first_frame(anims[direction]));
        sim().things[std::size_t(e)].link = std::uint16_t(ride_thing);
        sim().things[std::size_t(e)].direction = std::uint8_t(direction);
    }
    void shop(int type_row, int c, int r) {
        for (int i = -1; i <= 1; ++i) tile(c + i, r, 158);
        const ShopType& type = sim().types.shops[std::size_t(type_row)];
        const int s = thing(M_SHOP, 2, c, r, 128, 128, anim_first_frame(type.cell_anims[0]));
        sim().things[std::size_t(s)].link = std::uint16_t(type_row * shop_type_size);
        sim().things[std::size_t(s)].saved_frame = anim_first_frame(type.served_anim);
    }
    // Joins are worked out within this one rectangle: cells laid by an earlier call do not count
    // as neighbours, so a corner where two calls meet has to be set by hand afterwards. In a
    // vertical queue from base 121, an inner cell has up + down = 5, which gives 121 + 5 = 126.
    void line_cells(int c0, int r0, int c1, int r1, int base, const int* join_of_mask, bool with_paths = false) {
        std::set<int> cells;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) cells.insert(cell(c, r));
        for (int idx : cells) {
            const int c = idx % map_width, r = idx / map_width;
            const int mask = (cells.count(cell(c, r - 1)) ? up : 0) | (cells.count(cell(c + 1, r)) ? right : 0) |
                             (cells.count(cell(c, r + 1)) ? down : 0) | (cells.count(cell(c - 1, r)) ? left : 0);
            // The path cell is skipped after it has counted as a neighbour, so the line joins up
            // to it from both sides without covering it.
            if (with_paths && has_path(c, r)) continue;
            tile(c, r, base + join_of_mask[mask]);
        }
    }

    void build() {
        Sim& s = sim();
        // shop() reads animation numbers from these tables, so they are filled before anything is
        // placed. Clearing the map also empties the cells' thing lists and flags. Tiles laid after
        // that overwrite one another, so the lawn has to come before whatever stands on it.
        type_templates_copy(s.types);
        s.map = {};
        current_park().park_open = 1;
        current_park().mood_high_limit = 200;

        // Lawn: long grass, mown stripes, growth near the paths.
        for (int r = 20; r < 50; ++r)
            for (int c = 0; c < 44; ++c) tile(c, r, (c + r) % 7 == 0 ? 1 : (c * 3 + r) % 11 == 0 ? 2 : 0);
        for (int r = 30; r < 35; ++r)
            for (int c = 9; c < 13; ++c) tile(c, r, 3);
        const int growth[] = {41, 42, 43, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116};
        for (int i = 0; i < 15; ++i) tile(13 + i, 25 + (i % 2) * 2 - 1 + (i % 2 ? 0 : 0), growth[i]);

        // The border fence along the top with its corners.
        for (int c = 11; c <= 37; ++c) tile(c, 21, 203);
        tile(10, 21, 200);
        tile(38, 21, 201);
        for (int r = 22; r <= 23; ++r) tile(10, r, 204), tile(38, r, 204);

        // Paths: a main path, side paths, a plaza.
        path_cells(12, 24, 31, 24);
        path_cells(14, 22, 14, 35);
        path_cells(14, 37, 14, 42);
        path_cells(22, 22, 22, 23);
        path_cells(28, 25, 28, 27);
        path_cells(16, 22, 17, 23);
        path_cells(12, 42, 14, 42);
        paths_lay();
        // A bridge over the channel.
        tile(14, 36, 102);
        // Entered after paths_lay() so that the bridge keeps tile 102, yet before the channel is
        // laid, since line_cells asks has_path() to leave this cell alone.
        paths.insert(cell(14, 36));

        // Queues to the carousel.
        line_cells(21, 25, 21, 28, 121, join2_of_mask);
        tile(21, 25, 121 + 10);

        // Rides.
        const int carousel = ride(3, 23, 33, 95, {1, 2, 3, 4}, true);
        s.things[std::size_t(carousel)].queue_time = 1;
        entrance(carousel, 21, 29, 0);
        const int wheel = ride(1, 31, 31, 333, {5, 6, 7, 0, 1}, true);
        entrance(wheel, 28, 28, 0);
        const int cups = ride(5, 29, 44, 363, {2, 4, 6, 1, 3, 5}, true);
        entrance(cups, 25, 43, 3);
        const int swing = ride(4, 34, 39, 96, {0, 7, 5, 3}, true);
        entrance(swing, 30, 38, 3);
        const int balloon = ride(0, 35, 34, 385, {6}, true);
        entrance(balloon, 34, 30, 0);

        // A channel with its bridge, and a pond.
        line_cells(8, 36, 26, 36, 139, join2_of_mask, true);
        // The middle entry, 184, lands on (19, 39), where the test looks for one of the two water
        // colours.
        static const int pond[3][3] = {{188, 196, 192}, {190, 184, 193}, {186, 187, 185}};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) tile(18 + i, 38 + j, pond[j][i]);

        // Hedges, a flower bed, a wall, a fence, rubble.
        line_cells(9, 26, 11, 26, 53, join16_of_mask);
        line_cells(9, 27, 9, 28, 53, join16_of_mask);
        // The two calls above see one arm each, so the shared corner is set from right + down = 6,
        // giving 53 + 2 = 55.
        tile(9, 26, 53 + join16_of_mask[right | down]);
        tile(9, 28, 53 + join16_of_mask[up]);
        line_cells(26, 39, 28, 40, 22, join16_of_mask);
        line_cells(8, 44, 11, 44, 69, join16_of_mask);
        line_cells(16, 33, 19, 33, 205, join2_of_mask);
        tile(11, 39, 38), tile(12, 39, 39), tile(11, 40, 40), tile(12, 40, 47), tile(13, 40, 50);

        // Shops along the main path.
        shop(0, 17, 25);
        shop(2, 25, 25);
        shop(3, 31, 23);
        shop(1, 10, 24);

        // Features on their ground.
        tile(19, 22, 103);
        animated.push_back(thing(M_FEATURE, 2, 19, 22, 128, 128, anim_first_frame(593)));
        tile(26, 22, 103);
        animated.push_back(thing(M_FEATURE, 2, 26, 22, 128, 128, anim_first_frame(632)));

        // Scenery items.
        at(11, 22).first = -1;
        at(12, 23).first = -2;
        at(8, 31).first = -3;
        at(16, 38).first = -4;
        at(17, 41).first = -5;
        at(15, 39).first = -6;
        at(13, 25).first = -7;
        at(15, 25).first = -8;
        at(20, 25).first = -9;
        at(12, 30).first = -10;
        at(22, 42).first = -11;

        // The gate, the road with its bus stop and a bus.
        tile(12, 45, 5), tile(16, 45, 5), tile(14, 46, 136);
        const int sign = thing(M_SPECIAL, 6, 12, 45, 128, 128, 319);
        (void)sign;
        thing(M_SPECIAL, 0, 14, 45, 128, 128, 543);
        thing(M_SPECIAL, 6, 16, 45, 128, 128, 544);
        for (int c = 0; c < 40; ++c) {
            tile(c, 46, c == 14 ? 136 : 237);
            tile(c, 47, c % 6 == 2 ? 238 : 239);
            tile(c, 48, c == 17 ? 242 : c == 18 ? 240 : 241);
            tile(c, 49, 241);
        }
        const int bus = thing(M_SPARE, 20, 19, 48, 40, 200, 0);
        s.things[std::size_t(bus)].figure = 2;

        // Litter and one-way marks on the paths.
        at(18, 24).flags = 0x02;
        at(20, 24).flags = 0x04;
        at(24, 24).flags = 0x06;
        // Bit 5 turns the mark on and the top two bits choose its direction: 0x20 | (2 << 6) is
        // 0xA0 and draws animation 599 + 2 = 601.
        at(14, 30).flags = 0x20 | (2 << 6);
        at(14, 27).flags = 0x20 | (0 << 6);
        // A signpost pointing to the carousel.
        const int post = thing(M_SPECIAL, 8, 14, 33, 128, 128, 0);
        s.things[std::size_t(post)].slot_thing[0] = std::uint16_t(carousel);
        s.things[std::size_t(post)].arrow[0] = 1;

        // Visitors of every look walking, queueing, thinking, sick, eating.
        for (int look = 0; look < 8; ++look) {
            const int dir = look % 4;
            const int v = person(look, 2, 13 + 2 * look, 24, 60 + 20 * (look % 3), 140, person_look_anim(look, 0) + dir);
            s.things[std::size_t(v)].shops_used = std::uint16_t(look % 3 == 0 ? 1 : look % 3 == 1 ? 4 : 8);
        }
        for (int i = 0; i < 3; ++i) person(i + 3, 12, 21, 26 + i, 128, 128, person_look_anim(i + 3, 2));
        person(6, 26, 14, 28, 128, 100, person_look_anim(6, 3));
        person(7, 62, 14, 31, 128, 128, person_look_anim(7, 4));
        const int sheltered = person(2, 2, 14, 39, 128, 128, person_look_anim(2, 0) + 2);
        s.things[std::size_t(sheltered)].flags = thing_flag_sheltered;
        const int selected = person(0, 2, 14, 41, 128, 128, person_look_anim(0, 0) + 1);
        sim().view.selected_thing = std::uint16_t(selected);
        person(4, 56, 12, 42, 128, 128, person_look_anim(4, 13));

        // Staff: the entertainer performing, the mechanic waiting, the
        // handyman mowing, a member off duty.
        const int mascot = thing(M_STAFF, 6, 23, 24, 128, 200, anim_first_frame(76));
        const int mechanic = thing(M_STAFF, 8, 27, 27, 128, 128, anim_first_frame(199));
        const int mower = thing(M_STAFF, 30, 12, 32, 128, 128, anim_first_frame(196));
        // The index of this thing is dropped, so step() does not move it on and it stays at the
        // first frame of animation 193.
        thing(M_STAFF, 60, 29, 24, 128, 128, anim_first_frame(193));
        animated.insert(animated.end(), {mascot, mechanic, mower});

        // A thug.
        animated.push_back(thing(M_THUG, 2, 30, 26, 128, 128, anim_first_frame(411 + 3)));
    }

    // One step of the simulation's animations.
    void step() {
        sim().game_clock += 4;
        for (int i : animated) {
            Thing& t = sim().things[std::size_t(i)];
            // A result of 0 means there is no next frame, and the thing then keeps the one it has.
            if (const std::uint16_t next = anim_next_frame(t.frame)) t.frame = next;
            if (t.kind == M_RIDE) ++t.queue_time;
        }
    }
};

class ParkScene : public test::ParkFixture {
protected:
    Showcase park;

    std::filesystem::path snaps() {
        const std::filesystem::path p = std::filesystem::current_path() / "scene";
        std::filesystem::create_directories(p);
        return p;
    }
    void frame_draw() {
        parkview_redraw();
        if (program().display_mode & display_hires) backbuf_present_hires();
        else backbuf_present_lowres(400);
    }
    // A failed ASSERT leaves just this helper; the calling test runs on and is marked as failed.
    void snap(const std::string& name) { ASSERT_TRUE(pc::write_png(pc::capture_screen(), (snaps() / name).string())); }
    // The screen pixel of a point of a cell of the view, in view units.
    std::pair<int, int> pixel(int column, int row, int dx, int dy) {
        const CellPlace p = parkview_cell_place(column, row);
        // Places are in view units, and a low-resolution pixel is two of them wide and high, so a
        // point at 32 lies on pixel 16.
        const int scale = (program().display_mode & display_lowres) ? 2 : 1;
        return {(p.x + dx) / scale, (p.y + dy) / scale};
    }
    std::uint8_t probe(int column, int row, int dx, int dy) {
        auto [x, y] = pixel(column, row, dx, dy);
        return screen_at(x, y);
    }
};

TEST_F(ParkScene, TheShowcaseInBothModes) {
    park.build();
    struct View {
        std::uint16_t mode;
        int column, row;
        const char* name;
    };
    const View views[] = {
        {display_hires, 10, 21, "hires"},   {display_lowres, 10, 21, "lowres-top-left"},
        {display_lowres, 21, 21, "lowres-top-right"}, {display_lowres, 8, 34, "lowres-bottom-left"},
        {display_lowres, 22, 36, "lowres-bottom-right"}, {display_lowres, 25, 29, "lowres-right"},
    };
    const std::uint8_t water = palette_nearest({36, 92, 170}), ripple = palette_nearest({96, 160, 220});
    const std::uint8_t paving = palette_nearest({214, 190, 140}), joint = palette_nearest({188, 164, 116});
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        mode_enter(v.mode);
        sim().view.view_origin_column = std::int16_t(v.column);
        sim().view.view_origin_row = std::int16_t(v.row);
        // The background still holds the previous view, so the terrain has to be painted again.
        // Drawing clears the flag, so the two frames after the first reuse that background.
        sim().redraw_flag = 1;
        const int half = (v.mode & display_lowres) ? 2 : 1;  // view units a pixel
        std::vector<std::uint32_t> ride_looks;
        for (int f = 0; f < 3; ++f) {
            frame_draw();
            snap(std::string(v.name) + "-" + std::to_string(f) + ".png");
            // The terrain where the map says: the pond's middle, a path.
            auto centre = [&](int c, int r) { return probe(c, r, 16 * half, 8 * half); };
            if (v.mode == display_hires) {
                EXPECT_TRUE(centre(19, 39) == water || centre(19, 39) == ripple) << int(centre(19, 39));
                EXPECT_TRUE(centre(14, 32) == paving || centre(14, 32) == joint) << int(centre(14, 32));
                // The carousel turns from frame to frame.
                std::uint32_t h = 0;
                // Hashes the 80 by 60 pixels above the ride's cell in reading order, so a change
                // of place counts as well as a change of colour. The unsigned arithmetic simply
                // wraps.
                for (int dy = -60; dy < 0; ++dy)
                    for (int dx = -40; dx < 40; ++dx) h = h * 31 + probe(21, 32, dx * half, dy * half);
                ride_looks.push_back(h);
            }
            park.step();
        }
        if (!ride_looks.empty()) {
            EXPECT_NE(ride_looks[0], ride_looks[1]);
        }
    }
}

TEST_F(ParkScene, CellsOutsideTheMapShowTheFirstBlockAndNoThings) {
    park.build();
    mode_enter(display_hires);
    sim().view.view_origin_column = 60;
    sim().view.view_origin_row = 50;
    frame_draw();
    snap("outside-the-map.png");
    // Column 63 is the map's last: most of the view lies beyond it.
    // The block of tile 0 at cells of the map and beyond it look alike.
    std::vector<std::uint8_t> inside, outside;
    // Gives the cell tile 0, no marks and an empty list, so it should look just like a cell beyond
    // the map. The terrain is kept in the background, so the flag must be set for the change to
    // appear.
    sim().map[std::size_t(50 * map_width + 61)] = MapCell{};
    sim().redraw_flag = 1;
    frame_draw();
    for (int i = 0; i < 8; ++i) inside.push_back(probe(61, 50, 4 + 2 * i, 4)), outside.push_back(probe(75, 50, 4 + 2 * i, 4));
    EXPECT_EQ(inside, outside);
}

}  // namespace
}  // namespace wendmoor
