// The animation tables and their walkers, drawn into a work screen in
// memory with tables made by hand (testing/view_tables_fixture.h).
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "wendmoor/platform/sprite.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/type_tables.h"
#include "wendmoor/sim/visitors/person_look.h"
#include "wendmoor/testing/test_support.h"
#include "wendmoor/testing/view_tables_fixture.h"

namespace wendmoor {
namespace {

using Part = sampledata::wendmoor::AnimWriter::Part;

// ---- walking a frame ----

// A frame of four 2 x 2 squares in a row, 10 pixels apart: colours 10, 11
// (a seat), 12 (mirrored) and 13; and one element without a sprite.
struct Walkers : test::ViewTables {
    std::uint16_t frame = 0, empty = 0, seat46 = 0;
    void SetUp() override {
        ViewTables::SetUp();
        const int a = sprite(2, 2, 10), b = sprite(2, 2, 11), c = sprite(2, 2, 12), d = sprite(2, 2, 13);
        // Elements are numbered from 1 in the order they are added, so a, b, the spriteless one, c
        // and d become elements 1 to 5. The spriteless one sits in the middle to show that a
        // walker passes over it and goes on.
        frame = anims.frame({{a, 0, 0}, {b, 10, 0, element_seat}, {0, 15, 0}, {c, 20, 0, blit_mirror}, {d, 30, 0}}, 40, 6);
        empty = anims.frame({}, 8, 8);
        seat46 = anims.frame({{pose(46), 0, 0, element_seat}}, 8, 8);
        attach();
    }
    // The colours found at the four places, relative to (x, y) (one pixel in:
    // a mirrored sprite lies one pixel right of a plain one).
    std::vector<int> row(int x, int y) const {
        // Column 1 of each place is covered both by a plain square (columns 0 and 1) and by the
        // mirrored one (columns 1 and 2), so one sample serves for both.
        std::vector<int> out;
        for (int i = 0; i < 4; ++i) out.push_back(at(x + 10 * i + 1, y));
        return out;
    }
};

TEST_F(Walkers, EachWalkerDrawsItsElementsAtTheFrameOffsets) {
    const int g = test::ground;
    struct Case {
        const char* walker;
        std::function<void(std::uint16_t)> draw;
        int dy;  // where the row appears below (100, 100)
        std::vector<int> colours;
    };
    // A range is the index of its first element, from 0, and a count, and the spriteless element
    // counts too: 1, 3 takes b, the spriteless one and c, while 3, 9 takes c and d and stops at
    // the end of the list. "Below" lands 6 lower, the height given to the frame, and "visible"
    // leaves out the seat b.
    const std::vector<Case> cases = {
        {"whole frame", [](std::uint16_t f) { anim_frame_draw(f, 100, 100); }, 0, {10, 11, 12, 13}},
        {"range 1..2", [](std::uint16_t f) { anim_frame_draw_range(f, 1, 3, 100, 100); }, 0, {g, 11, 12, g}},
        {"range past the end", [](std::uint16_t f) { anim_frame_draw_range(f, 3, 9, 100, 100); }, 0, {g, g, 12, 13}},
        {"range of none", [](std::uint16_t f) { anim_frame_draw_range(f, 0, 0, 100, 100); }, 0, {g, g, g, g}},
        {"below", [](std::uint16_t f) { anim_frame_draw_below(f, 100, 100); }, 6, {10, 11, 12, 13}},
        {"visible", [](std::uint16_t f) { anim_frame_draw_visible(f, 100, 100); }, 0, {10, g, 12, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walker);
        clear();
        c.draw(frame);
        EXPECT_EQ(row(100, 100 + c.dy), c.colours);
        // Each square covers 4 pixels; the total catches stray pixels that the four samples of
        // row() would miss.
        EXPECT_EQ(drawn(), 4 * int(std::count_if(c.colours.begin(), c.colours.end(), [](int v) { return v != g; })));
        // The range 1, 3 ends on the mirrored square, so a blit_mirror left set would be noticed
        // here.
        EXPECT_EQ(display().blit_flags, 0) << "the flags of the last element drawn stay behind";
    }
}

TEST_F(Walkers, NothingIsDrawnForAFrameWithoutElementsOrOutsideTheTable) {
    // Frame 0 means no frame, and size() is the first number past the table. No clear() is needed
    // between rounds, since each must leave the screen untouched.
    for (std::uint16_t f : {std::uint16_t(0), empty, std::uint16_t(anim_tables().frames.size()), std::uint16_t(0xFFFF)}) {
        SCOPED_TRACE(f);
        anim_frame_draw(f, 100, 100);
        anim_frame_draw_range(f, 0, 5, 100, 100);
        anim_frame_draw_below(f, 100, 100);
        anim_frame_draw_visible(f, 100, 100);
        anim_frame_draw_look(f, 3, 100, 100);
        EXPECT_EQ(drawn(), 0);
    }
}

TEST_F(Walkers, AnElementListThatLoopsEnds) {
    anim_tables().elements[5].next = 1;  // the last element leads back to the first
    // The point is that this call returns: going round again would paint the same squares in the
    // same places, so the picture cannot tell how many rounds were made.
    anim_frame_draw(frame, 100, 100);
    EXPECT_EQ(row(100, 100), (std::vector<int>{10, 11, 12, 13}));
}

TEST_F(Walkers, DrawModeEightDrawsWholeFramesAtTheShrunkSize) {
    stand_in_calls_reset();
    stand_in_calls().keep_log = true;
    // The first two numbers divide the frame's size and the third is the mode: 40 / 2 = 20 and 6 /
    // 3 = 2 give the size in the log below.
    anim_tables().scale = {2, 3, 8};
    // Outside mode 8 this range would draw b alone, colour 11.
    anim_frame_draw_range(frame, 1, 1, 100, 100);
    EXPECT_EQ(row(100, 100), (std::vector<int>{10, 11, 12, 13})) << "the whole frame, not the range";
    anim_frame_draw(frame, 200, 100);
    EXPECT_EQ(stand_in_calls().log, (std::vector<std::string>{"anim_frame_draw_sized(1, 100, 100, 20, 2)",
                                                             "anim_frame_draw_sized(1, 200, 100, 20, 2)"}));
    EXPECT_EQ(anim_tables().scale.mode, 8);
}

TEST_F(Walkers, LooksReplaceSeatsBottomCentreAligned) {
    // A seat showing look 0's pose 46 (6 x 6): looks 1 to 7 have a 2 x 2
    // sprite there, drawn centred on its bottom edge.
    for (int look : {0, 1, 5, 7, 8, 200}) {
        SCOPED_TRACE(look);
        clear();
        // Centred on the bottom edge, a 2 x 2 sprite in the 6 x 6 seat starts at x = 100 + (6 - 2)
        // / 2 = 102 and y = 100 + 6 - 2 = 104, so its far corner is (103, 105).
        anim_frame_draw_look(seat46, look, 100, 100);
        // The stored seat already shows look 0, and looks outside the table fall back to it, so
        // all 6 x 6 = 36 pixels keep colour 100.
        if (look == 0 || look >= look_count) {
            EXPECT_EQ(drawn(), 36);
            EXPECT_EQ(at(100, 100), 100) << "the seat's own sprite";
        } else {
            EXPECT_EQ(drawn(), 4);
            EXPECT_EQ(at(102, 104), 100 + look);
            EXPECT_EQ(at(103, 105), 100 + look);
        }
    }
}

// ---- the chains the simulation steps along ----

struct Chains : test::ViewTables {};

TEST_F(Chains, AnimationsRunAlongTheirFramesToTheLastFlag) {
    const int s = sprite(1, 1, 50);
    std::vector<std::uint16_t> walk;
    // The widths 8, 10 and 12 differ, so a width read from the wrong frame would show.
    for (int i = 0; i < 3; ++i) walk.push_back(anims.frame({{s, i, 0}}, 8 + 2 * i, 4));
    anims.animation(7, walk);
    anims.animation(9, {anims.frame({{s, 0, 0}}, 30, 4)});
    attach();

    std::uint16_t f = anim_first_frame(7);
    EXPECT_EQ(f, walk[0]);
    EXPECT_EQ(anim_first_frame_width(7), 8);
    std::vector<std::uint16_t> seen;
    for (int i = 0; i < 3; ++i) {
        seen.push_back(f);
        // Only the third frame carries the flag. The step taken after it is not checked, so a walk
        // should test the flag before it steps on.
        EXPECT_EQ(anim_is_last_frame(f), i == 2);
        f = anim_next_frame(f);
    }
    EXPECT_EQ(seen, walk);
    EXPECT_TRUE(anim_is_last_frame(anim_first_frame(9)));
    EXPECT_EQ(anim_first_frame_width(9), 30);
    anim_first_frame_width_set(9, 44);
    EXPECT_EQ(anim_first_frame_width(9), 44);

    // Numbers without an animation, and frames outside the table.
    for (std::uint16_t n : {std::uint16_t(8), std::uint16_t(5000), std::uint16_t(0xFFFF)}) {
        // 8 is a gap between animations 7 and 9. The setter gives nothing back, so its call only
        // shows that it copes with such numbers.
        EXPECT_EQ(anim_first_frame(n), 0);
        EXPECT_EQ(anim_first_frame_width(n), 0);
        anim_first_frame_width_set(n, 99);
    }
    for (std::uint16_t frame : {std::uint16_t(0), std::uint16_t(anim_tables().frames.size())}) {
        // Frame 0 leads to itself and never counts as a last frame, so a loop that waits only for
        // the flag would not end there; it needs its own check for 0.
        EXPECT_EQ(anim_next_frame(frame), 0);
        EXPECT_FALSE(anim_is_last_frame(frame));
    }
}

TEST_F(Chains, TheResolutionSwitchScalesOffsetsAndSizesWithTheirSigns) {
    const int s = sprite(1, 1, 50);
    anims.frame({{s, -3, 5}, {s, 7, -60}}, 120, 33);
    attach();
    const AnimTables& t = anim_tables();
    auto state = [&] {
        return std::tuple(t.elements[1].x, t.elements[1].y, t.elements[2].x, t.elements[2].y, t.frames[1].width,
                          t.frames[1].height);
    };
    EXPECT_EQ(state(), std::tuple(-3, 5, 7, -60, 120, 33)) << "pixels of 640x480";
    anim_tables_scale_double();
    EXPECT_EQ(state(), std::tuple(-6, 10, 14, -120, 240, 66)) << "units of 320x200";
    // All the doubled values are even, so halving restores them exactly, -6 to -3 as well as 66 to
    // 33. How an odd value would round is not covered.
    anim_tables_scale_halve();
    EXPECT_EQ(state(), std::tuple(-3, 5, 7, -60, 120, 33));
}

// ---- looks ----

struct Looks : test::ViewTables {};

TEST_F(Looks, SpriteInformationMovesLooksOneToSevenOnce) {
    attach();  // look r's record counts 49 r sprites
    const AnimTables& t = anim_tables();
    for (int look = 0; look < look_count; ++look) {
        SCOPED_TRACE(look);
        // A sprite is named by its byte offset in the sprite table, 6 bytes to an entry, so look 1
        // moves by 6 * 49 = 294, look 7 by 2058 and look 0 not at all.
        for (int j = 0; j < look_sprites; ++j)
            EXPECT_EQ(t.looks[std::size_t(look)][std::size_t(j)], look_table_stored[std::size_t(look)][std::size_t(j)] + 6 * 49 * look);
        for (int p = 0; p < 2; ++p)
            EXPECT_EQ(t.seated[std::size_t(look)][std::size_t(p)], seated_table_stored[std::size_t(look)][std::size_t(p)] + 6 * 49 * look);
    }
    const auto once = t.looks;
    // attach() has already applied the information, so this is the second time; adding the offsets
    // again would send looks 1 to 7 to the wrong sprites.
    sprite_inf_apply();
    EXPECT_EQ(t.looks, once);
}

TEST_F(Looks, AShortInformationFileMovesOnlyTheLooksItHasRecordsFor) {
    attach();
    // Brings back the stored offsets and lets the information be applied afresh.
    anim_tables_reset();
    AnimTables& t = anim_tables();
    // Records 0 to 2 only (looks 1 to 3); record 2 cut after its count.
    std::vector<std::uint8_t> info = {5, 0, 0, 0, 0x10, 0x01, 0, 0, 9, 0};
    // The tables only point into info, so it must live until the information has been applied.
    t.sprite_info = info.data();
    t.sprite_info_end = info.data() + info.size();
    sprite_inf_apply();
    // Counts are little-endian: 0x10, 0x01 is 0x110 = 272, so look 2 moves by 6 * 272 = 1632
    // bytes. Look 3 still gets 6 * 9 = 54 from its cut record, and looks 4 to 7 stay as stored.
    const std::array<int, look_count> moved = {0, 5, 0x110, 9, 0, 0, 0, 0};
    for (int look = 0; look < look_count; ++look)
        EXPECT_EQ(t.looks[std::size_t(look)][3], look_table_stored[std::size_t(look)][3] + 6 * moved[std::size_t(look)]) << look;
}

TEST_F(Looks, ASpriteThatIsNoPersonsKeepsItsLook) {
    attach();
    AnimElement seat;
    seat.sprite = std::uint16_t(6 * sprite_banks().things.count());  // no column of row 0
    EXPECT_EQ(look_column(seat.sprite), -1);
    // False goes with an untouched screen, so a caller can tell that the element has not been
    // drawn.
    EXPECT_FALSE(look_sprite_draw(seat, 3, 100, 100));
    EXPECT_EQ(drawn(), 0);
    EXPECT_EQ(look_column(std::uint16_t(6 * pose(12))), 12);
}

// ---- panels and catalogues ----

TEST_F(Looks, PanelSpritesAreDoubledWithoutTheirFlagsIn640x480) {
    sampledata::wendmoor::Image two(2, 1);
    two.set(0, 0, 5);
    two.set(1, 0, 6);
    const int s = bank.add(two);
    attach();
    stand_in_calls_reset();
    stand_in_calls().keep_log = true;
    panel_sprite_draw(40, 50, sprite_banks().things.entry(std::size_t(s)), blit_mirror);
    EXPECT_EQ(stand_in_calls().log, (std::vector<std::string>{"sprite_draw_scaled(40, 50, 4, 2)"}));
    EXPECT_EQ(at(40, 50), 5) << "not mirrored";
    EXPECT_EQ(at(41, 50), 6);
    panel_sprite_draw(40, 50, nullptr, 0);
    EXPECT_EQ(stand_in_calls().log.size(), 1u);
}

TEST(Catalogue, EntriesSortByTheirCostAscending) {
    using Entry = std::array<std::uint8_t, 11>;
    // The cost lies low byte first in bytes 4 and 5: 0x0105 is stored as 05, 01. Byte 0 carries
    // the id from which the order is read after the sort.
    auto entry = [](int id, int cost) {
        Entry e{};
        e[0] = std::uint8_t(id);
        e[4] = std::uint8_t(cost);
        e[5] = std::uint8_t(cost >> 8);
        return e;
    };
    // By the low byte alone 0x00FF would come after 0x0105, and as a signed number 0xFFFF would
    // come first. All the costs differ, because qsort promises no order for equal entries.
    std::vector<Entry> entries = {entry(1, 0x0105), entry(2, 0x00FF), entry(3, 0xFFFF), entry(4, 0), entry(5, 0x0104)};
    std::qsort(entries.data(), entries.size(), sizeof(Entry), catalogue_cost_compare);
    std::vector<int> order;
    for (const Entry& e : entries) order.push_back(e[0]);
    EXPECT_EQ(order, (std::vector<int>{4, 2, 5, 1, 3}));
}

// ---- riders in their seats ----

// A ride whose frame holds six seats of look 0's pose 0, 10 pixels apart,
// and a 4 x 1 car body of colour 7 below them.
struct Riders : test::ViewTables {
    std::uint16_t seats_frame = 0;
    Thing* ride = nullptr;
    RideType* type = nullptr;
    void SetUp() override {
        ViewTables::SetUp();
        std::vector<Part> parts;
        for (int i = 0; i < 6; ++i) parts.push_back({pose(0), 10 * i, 0, element_seat});
        parts.push_back({sprite(4, 1, 7), 0, 10});
        seats_frame = anims.frame(parts, 60, 12);
        attach();
        ride = &sim().things[5];
        ride->frame = seats_frame;
        // The link is a byte offset into the ride types, so this names row 3, the row that type
        // points to.
        ride->link = std::uint16_t(3 * ride_type_size);
        type = &sim().types.rides[3];
    }
    // Riders of these looks, first to last along the chain.
    void board(const std::vector<int>& looks) {
        // link points at the field that must name the next rider: first the ride's own, then that
        // of the rider just added. The closing 0 ends the chain, which also cuts off riders left
        // from a longer one boarded before.
        std::int16_t* link = &ride->next_rider;
        for (std::size_t i = 0; i < looks.size(); ++i) {
            Thing& r = sim().things[20 + i];
            r.look = std::uint8_t(looks[i]);
            *link = std::int16_t(20 + i);
            link = &r.next_rider;
        }
        *link = 0;
    }
    // What each seat shows: a colour, or -1 for nothing.
    std::vector<int> seats() const {
        std::vector<int> out;
        for (int i = 0; i < 6; ++i) {
            // The tests draw the ride at (200, 100), so seat i has its corner at x = 200 + 10 * i.
            const int c = at(200 + 10 * i, 100);
            out.push_back(c == test::ground ? -1 : c);
        }
        return out;
    }
};

TEST_F(Riders, SeatsFillAsTheSeatStyleSays) {
    const int e = -1;
    struct Case {
        const char* name;
        int style, capacity, running;
        std::uint32_t counter;
        std::vector<int> looks;
        std::vector<int> seats;  // colours: 100 + look, -1 nothing
    };
    // In the rotating styles the last rider of the chain takes seat counter % capacity, and the
    // riders before it take the following seats, going round past the end. With four riders, 6
    // seats and counter 3, rider 4 sits in seat 3, riders 3 and 2 in seats 4 and 5, and rider 1 in
    // seat 0. Styles 5, 7 and 9 leave the counter out.
    const std::vector<Case> cases = {
        {"rotating, counter 3", 0, 6, 0, 3, {1, 2, 3, 4}, {101, e, e, 104, 103, 102}},
        {"rotating, counter 0", 1, 6, 0, 0, {1, 2, 3, 4}, {104, 103, 102, 101, e, e}},
        {"rotating, counter 9 is 3", 0, 6, 0, 9, {1, 2, 3, 4}, {101, e, e, 104, 103, 102}},
        {"full", 0, 6, 0, 2, {1, 2, 3, 4, 5, 6}, {102, 101, 106, 105, 104, 103}},
        {"more riders than seats: the last six", 0, 6, 0, 0, {1, 2, 3, 4, 5, 6, 7, 0}, {100, 107, 106, 105, 104, 103}},
        {"a look outside the table is look 0", 0, 6, 0, 0, {9, 1}, {101, 100, e, e, e, e}},
        {"fixed seats keep still", 5, 6, 0, 3, {1, 2, 3, 4}, {104, 103, 102, 101, e, e}},
        {"style 7", 7, 6, 0, 1, {1, 2}, {102, 101, e, e, e, e}},
        {"style 9 running", 9, 6, 1, 1, {1, 2}, {102, 101, e, e, e, e}},
        {"style 9 standing", 9, 6, 0, 1, {1, 2}, {e, e, e, e, e, e}},
        {"a style without seats", 2, 6, 1, 0, {1, 2}, {e, e, e, e, e, e}},
        {"nobody aboard", 0, 6, 1, 0, {}, {e, e, e, e, e, e}},
        {"fewer seats than the frame", 0, 3, 0, 0, {1, 2}, {102, 101, e, e, e, e}},
        {"no seat count", 0, 0, 0, 5, {1, 2}, {e, e, e, e, e, e}},
        {"a negative seat count", 0, -4, 0, 5, {1, 2}, {e, e, e, e, e, e}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        type->seat_style = std::uint8_t(c.style);
        type->capacity = std::int16_t(c.capacity);
        // Style 9 shows its riders only while the phase is not zero. The counter that turns the
        // seats is read from queue_time.
        ride->phase = std::int16_t(c.running);
        ride->queue_time = c.counter;
        board(c.looks);
        ride_riders_draw(*ride, 200, 100);
        EXPECT_EQ(seats(), c.seats);
        // The body is no seat, so it must appear even when no rider does.
        EXPECT_EQ(at(200, 110), 7) << "the car";
        EXPECT_EQ(display().blit_flags, 0);
    }
}

TEST_F(Riders, ANegativePoseSeatsRidersInTheirSeatedSprites) {
    type->seat_style = 5;
    type->capacity = 6;
    board({1, 0, 6});
    // Seat 0 goes to the last rider, so the looks appear as 6, 0, 1. Seated sprites have colour
    // 140 + look for pose -1 and 120 + look for pose -2, so look 6 gives 146 and 126, against 106
    // for pose 0.
    for (auto [pose_word, colours] : {std::pair{-1, std::vector<int>{146, 140, 141}}, std::pair{-2, std::vector<int>{126, 120, 121}},
                                      std::pair{0, std::vector<int>{106, 100, 101}}}) {
        SCOPED_TRACE(pose_word);
        clear();
        ride->seat_pose = std::int16_t(pose_word);
        ride_riders_draw(*ride, 200, 100);
        const std::vector<int> shown = seats();
        EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 3), colours);
    }
}

TEST_F(Riders, ARideWithoutATypeOrInDrawModeEightDrawsNoRiders) {
    type->seat_style = 0;
    type->capacity = 6;
    board({1, 2});
    ride->link = 7;  // between rows
    ride_riders_draw(*ride, 200, 100);
    EXPECT_EQ(seats(), std::vector<int>(6, -1));
    EXPECT_EQ(at(200, 110), 7);

    ride->link = std::uint16_t(3 * ride_type_size);
    clear();
    stand_in_calls_reset();
    // Dividing by 1 keeps the size, so only the mode makes the difference here.
    anim_tables().scale = {1, 1, 8};
    ride_riders_draw(*ride, 200, 100);
    EXPECT_EQ(stand_in_calls().counts["anim_frame_draw_sized"], 1);
    EXPECT_EQ(seats(), std::vector<int>(6, 100)) << "the frame as stored, seats and all";
}

TEST_F(Riders, ARideLongerThanTheSeatArrayIsCut) {
    type->seat_style = 0;
    type->capacity = 6;
    std::vector<int> looks(60, 2);
    // Seat 0 shows the last rider taken, so 105 marks the cut at the 36th; 102 would mean that it
    // fell elsewhere.
    looks[35] = 5;  // the 36th rider is the last taken
    board(looks);
    ride_riders_draw(*ride, 200, 100);
    EXPECT_EQ(seats()[0], 105);

    // A chain that loops back on itself.
    sim().things[20 + 59].next_rider = 20;
    clear();
    // A walk that stops after 36 riders never reaches the link from thing 79 back to thing 20, so
    // the picture stays the same.
    ride_riders_draw(*ride, 200, 100);
    EXPECT_EQ(seats()[0], 105);
}

// One performer at a time: animations of three frames for the look's walk
// (colour 60) and the three tricks (61, 62, 63), the stage a 2 x 2 square.
struct Performers : test::ViewTables {
    Thing* ride = nullptr;
    Thing* rider = nullptr;
    // The keys are animation numbers, the values the colours of their one-pixel frames.
    std::map<int, int> colour_of_trick = {{377, 61}, {379, 62}, {380, 63}};
    void SetUp() override {
        ViewTables::SetUp();
        const int stage = sprite(2, 2, 9);
        const int walk = sprite(1, 1, 60);
        std::vector<std::uint16_t> walking;
        // The last frame ends a performance without being drawn, so three frames leave two to be
        // seen.
        for (int i = 0; i < 3; ++i) walking.push_back(anims.frame({{walk, 0, 0}}, 2, 2));
        anims.animation(person_look_anim(2, 0), walking);
        for (auto [n, colour] : colour_of_trick) {
            const int s = sprite(1, 1, colour);
            std::vector<std::uint16_t> trick;
            for (int i = 0; i < 3; ++i) trick.push_back(anims.frame({{s, 0, 0}}, 2, 2));
            anims.animation(n, trick);
        }
        // The second element, colour 8 at (0, 30), is there to be left out: seat style 8 draws
        // only the stage from the ride's frame.
        const std::uint16_t stage_frame = anims.frame({{stage, 0, 0}, {sprite(1, 1, 8), 0, 30}}, 4, 4);
        attach();
        ride = &sim().things[5];
        ride->frame = stage_frame;
        ride->link = std::uint16_t(ride_type_size);
        sim().types.rides[1].seat_style = 8;
        sim().types.rides[1].capacity = 1;
        rider = &sim().things[20];
        // This must be the look whose walk was given an animation above.
        rider->look = 2;
        ride->next_rider = 20;
        // A fixed start makes the picks the same in every run, and the counts checked at the end
        // of the long test depend on them.
        sim().random_seed = sim_random_start_seed;
    }
    // The performer's colour and place relative to the ride, or colour -1.
    std::tuple<int, int, int> performer() const {
        // Around a ride at (300, 200) the window reaches from -100 to 219 across and from -80 to
        // 79 down, which takes in each expected place, such as (170, 31) and (-70, 20).
        for (int y = 120; y < 280; ++y)
            for (int x = 200; x < 520; ++x)
                if (at(x, y) >= 60 && at(x, y) <= 63) return {at(x, y), x - 300, y - 200};
        return {-1, 0, 0};
    }
};

TEST_F(Performers, TheRiderOrOneOfItsTricksPlaysUntilItsLastFrame) {
    const std::set<std::tuple<int, int, int>> tricks = {
        {61, 0, 0}, {61, 92, 4}, {61, 170, 31}, {62, 0, 0}, {62, 34, 49}, {62, -70, 20}, {63, 0, 0}, {63, 24, -50}, {63, 92, -17},
    };
    int plain = 0, tricked = 0, performances = 0, self_follows = 0;
    std::uint16_t previous = 0;
    sim().game_clock = 1;
    for (int step = 0; step < 400; ++step, ++sim().game_clock) {
        SCOPED_TRACE(step);
        clear();
        // stuck_return_state keeps the performer between draws: 0 for none, 20 for the rider
        // itself, -20 for one of its tricks. Found at 0, it makes this draw choose.
        const bool choosing = ride->stuck_return_state == 0;
        ride_riders_draw(*ride, 300, 200);
        EXPECT_EQ(at(301, 201), 9) << "the stage";
        EXPECT_EQ(at(300, 230), test::ground) << "only the stage of the ride's frame";
        if (choosing) {
            ++performances;
            const int pick = ride->stuck_return_state;
            ASSERT_TRUE(pick == 20 || pick == -20);
            // previous_performer is unsigned, so -20 is kept as 65516 and the pick is converted
            // the same way.
            EXPECT_EQ(ride->previous_performer, std::uint16_t(pick));
            if (previous == 20 && pick == 20) ++self_follows;
            previous = std::uint16_t(pick);
        }
        const auto [colour, dx, dy] = performer();
        // Back at 0, the state says that this draw reached the last frame and ended the
        // performance. The stage is empty for this one step, and the next draw chooses again.
        if (ride->stuck_return_state == 0) {
            EXPECT_EQ(colour, -1) << "the last frame is not drawn";
            EXPECT_TRUE(anim_is_last_frame(rider->frame));
            continue;
        }
        if (ride->stuck_return_state > 0) {
            ++plain;
            EXPECT_EQ(std::tuple(colour, dx, dy), std::tuple(60, 0, 0));
        } else {
            ++tricked;
            EXPECT_EQ(tricks.count({colour, dx, dy}), 1u) << colour << " at " << dx << ", " << dy;
        }
    }
    // Each performance shows two frames, four ticks each, then ends.
    EXPECT_GE(performances, 400 / 9);
    EXPECT_GT(plain, 0);
    EXPECT_GT(tricked, 0);
    // Of four choices three are the same trick; the plain rider follows
    // itself only when four draws in a row pick it.
    EXPECT_LE(self_follows, 1);
}

TEST_F(Performers, APerformerWithoutAFrameOrOutsideTheTableEndsThePerformance) {
    // Thing 21 was given no frame and 5000 lies outside the things; the negative words ask for
    // tricks of the same two. Each is set directly, so no choice comes first, and the draw must
    // clear it or the ride would be stuck with a performer that cannot finish.
    for (std::int16_t performer_word : {std::int16_t(21), std::int16_t(-21), std::int16_t(5000), std::int16_t(-5000)}) {
        SCOPED_TRACE(performer_word);
        ride->stuck_return_state = performer_word;
        ride_riders_draw(*ride, 300, 200);
        EXPECT_EQ(ride->stuck_return_state, 0);
        EXPECT_EQ(std::get<0>(performer()), -1);
    }
}

}  // namespace
}  // namespace wendmoor
