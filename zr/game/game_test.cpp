#include <gtest/gtest.h>
#include <png.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pc/test_record_image.h"
#include "pc/video/screen.h"
#include "sampledata/zr/data_scrambler.h"
#include "sampledata/zr/zr_art.h"
#include "zr/game/data_manifest.h"
#include "zr/game/game_test_fixture.h"
#include "zr/game/level.h"
#include "zr/game/play.h"
#include "zr/game/program.h"
#include "zr/game/racket.h"
#include "zr/game/sprites.h"
#include "zr/lib/bob.h"
#include "zr/lib/files.h"
#include "zr/lib/mouse.h"
#include "zr/lib/palette.h"
#include "zr/lib/startup.h"
#include "zr/lib/test_machine.h"
#include "zr/lib/video.h"
#include "zr/test_support.h"

namespace zr {
namespace {

TEST(LevelRecord, TheTablesReadARecordFromItsDescription) {
    std::string why;
    EXPECT_TRUE(pc::record_layout_check(brick_cell_codec(), &why)) << why;
    EXPECT_TRUE(pc::record_layout_check(level_record_codec(), &why)) << why;
    LevelRecord expected;
    expected.enemy_interval = 0x1234;
    for (int k = 0; k < 8; ++k) expected.enemy_kinds[k] = static_cast<std::uint8_t>(0x40 + k);
    pc::testing::ByteImage image;
    image.u16(0x1234).run(0x40, 1, 8, 1);
    for (int i = 0; i < wall_cells; ++i) {
        expected.cells[i] = BrickCell{static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(255 - (i & 0xFF))};
        image.u8(i & 0xFF).u8(255 - (i & 0xFF));
    }
    EXPECT_TRUE(pc::testing::record_image_matches(level_record_codec(), image.bytes, expected));
}

// A level file of three records and a part: records past the last wrap
// round; a file without a whole record has none.
TEST(LevelRecord, RecordsPastTheEndWrapAndAShortFileHasNone) {
    Bytes file = zrdata::level_file();
    file.resize(3 * level_record_size + 100);
    LevelRecord r, expected;
    ASSERT_TRUE(read_level_record(file.data(), static_cast<std::int32_t>(file.size()), 5, r));
    pc::record_read(level_record_codec(), expected, file.data() + 2 * level_record_size);
    EXPECT_EQ(r, expected);
    EXPECT_FALSE(read_level_record(file.data(), 585, 0, r));
}

// A data file cut short is refused with the library's file error naming it
// before anything reads past its end, into the file loaded after it; one
// long enough loads, and an image whose header claims more than its file
// holds stops at the file's end.
TEST_F(GameTest, AShortDataFileIsRefusedWithItsName) {
    struct Case {
        const char* file;
        std::size_t keep;   // bytes of the file's data kept; none: the whole
        LibErrorCode code;  // what the game ends with
    };
    const Case cases[] = {
        {"ZR_ALL.PAL", 10, err::file_length},
        {"ZR_ALL.PAL", 4 * 768 - 1, err::file_length},
        {"ZR_ALL.PAL", 4 * 768, err::none},
        {"ZR_BRICK.BOB", 100, err::file_length},
        {"ZR_FILL.BOB", std::size_t(data::fill_file_end - 1), err::file_length},
        {"ZR_FONT.BOB", 10, err::file_length},
        {"ZR_SPELL.BOB", 18, err::file_length},
        {"ZR_NMY.BOB", std::size_t(data::enemy_file_end - 1), err::file_length},
        {"ZR_RACK.BOB", 0, err::file_length},
        {"ZR_DIGIT.BOB", 2, err::file_length},
        {"ZR_LDS.TAB", 100, err::file_read},  // not one whole level
    };
    const std::map<std::string, Bytes (*)()> payloads = {
        {"ZR_ALL.PAL", zrdata::palette_file},  {"ZR_BRICK.BOB", zrdata::brick_file},
        {"ZR_FILL.BOB", zrdata::fill_file},    {"ZR_FONT.BOB", zrdata::font_file},
        {"ZR_SPELL.BOB", zrdata::spell_file},  {"ZR_NMY.BOB", zrdata::enemy_file},
        {"ZR_RACK.BOB", zrdata::rack_file},    {"ZR_DIGIT.BOB", zrdata::digit_file},
        {"ZR_LDS.TAB", zrdata::level_file},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(t.file) + " of " + std::to_string(t.keep) + " bytes");
        for (const auto& [name, bytes] : data_set()) write_host_file(name, bytes);
        Bytes cut = payloads.at(t.file)();
        cut.resize(std::min(cut.size(), t.keep));
        write_host_file(t.file, zrdata::scramble_data_file(cut, trailer::tag_cod1, 0x2468u));
        pending_error = PendingError{};
        files.arena_pointer = files.arena_start;
        try {
            play_level(0);
        } catch (const pc::ProgramExit&) {
        }
        EXPECT_EQ(pending_error.code, t.code);
        if (t.code != err::none) {
            std::string name = t.file;
            for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_EQ(pending_error.file_name, name);
            EXPECT_STREQ(lib_error_text(t.code), t.code == err::file_length ? "FILE ERROR: Filelength file: "
                                                                            : "FILE ERROR: Read file: ");
        }
    }
}

// The order of a game's levels: a special level before every fifth one,
// a final monster before every tenth, restarts by decade.
TEST_F(GameTest, LevelsComeInTheirOrder) {
    struct Step {
        int level, special, fights;
    };
    auto run = [&](int start_level, int mark, int decade, int calls) {
        level_state.level = static_cast<std::uint8_t>(start_level);
        level_state.fight_mark = mark;
        level_state.special = 0;
        program.restart_decade = decade;
        boss_fights = 0;
        std::vector<Step> out;
        for (int i = 0; i < calls; ++i) {
            advance_level();
            out.push_back({level_state.level, level_state.special, boss_fights});
        }
        return out;
    };
    auto same = [](const std::vector<Step>& a, const std::vector<Step>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].level != b[i].level || a[i].special != b[i].special || a[i].fights != b[i].fights) return false;
        return true;
    };
    // A new game: 0..4, the special level of type 1, then 5 itself, ..., the
    // fight before level 10 (played right after it), 11.
    EXPECT_TRUE(same(run(255, 0, 0, 14), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 1, 0}, {5, 0, 0},
                                          {6, 0, 0}, {7, 0, 0}, {8, 0, 0}, {9, 0, 0}, {10, 0, 1}, {11, 0, 1}, {12, 0, 1}}));
    // Specials 2 and 6 at 15 and 55.
    EXPECT_TRUE(same(run(14, 0, 0, 2), {{15, 2, 0}, {15, 0, 0}}));
    EXPECT_TRUE(same(run(54, 0, 0, 2), {{55, 6, 0}, {55, 0, 0}}));
    // A restart at decade 3 begins at level 30 without a fight.
    EXPECT_TRUE(same(run(29, 1, 3, 2), {{30, 0, 0}, {31, 0, 0}}));
    // Decade 6 begins with the fight, then level 60, once.
    EXPECT_TRUE(same(run(59, 1, 6, 3), {{60, 0, 1}, {61, 0, 1}, {62, 0, 1}}));
    // A lost fight ends the game at once.
    boss_fights_won = false;
    init_player(1, 4, 0);
    run(9, 0, 0, 1);
    EXPECT_LT(level_state.player.lives, 0);
    // Attract play has no specials.
    program.attract_mode = 1;
    EXPECT_TRUE(same(run(4, 0, 0, 1), {{5, 0, 0}}));
}

TEST_F(GameTest, MultiHitBricksTakeTheirHitsAndComeBack) {
    play_level(0);
    cell(3, 10) = BrickCell{0, 255};
    level_state.cells[10 * wall_columns + 3].counter = 4 << 2;
    level_state.player.score = 0;
    for (int hit = 1; hit <= 3; ++hit) {
        hit_cell(3, 10, 0, 0, false);
        EXPECT_EQ(cell(3, 10).type, 255) << "hit " << hit;
    }
    hit_cell(3, 10, 0, 0, false);
    EXPECT_EQ(cell(3, 10).type, 0);
    EXPECT_EQ(level_state.player.score, (2 << 0) + (1 << 0));
    EXPECT_EQ(level_state.regen_count, 1);
    for (int tick = 1; tick < 630; ++tick) update_brick_regen();
    EXPECT_EQ(cell(3, 10).type, 0);
    update_brick_regen();
    EXPECT_EQ(cell(3, 10).type, 255);
    EXPECT_EQ(cell(3, 10).counter >> 2, 4);
    EXPECT_EQ(level_state.regen_count, 0);

    // One entry per cell: a 289th is dropped.
    for (int i = 0; i < 289; ++i) queue_brick_regen(250, i % wall_cells);
    EXPECT_EQ(level_state.regen_count, 288);
}

TEST_F(GameTest, BricksFollowTheirTypesRules) {
    play_level(0);
    struct Case {
        const char* what;
        int type;
        bool through;
        std::vector<int> types_after_each_hit;
        int counted_gone;
    };
    const Case cases[] = {
        {"three-hit breakable", 33, false, {17, 1, 0}, 1},
        {"breakable with a spell", 49, false, {0}, 1},
        {"striped two-hit", 113, false, {97, 0}, 1},
        {"stone", 150, false, {150, 150}, 0},
        {"stone with balls through", 150, true, {0}, 0},
        {"metal with balls through", 252, true, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cell(5, 12) = BrickCell{0, static_cast<std::uint8_t>(c.type)};
        if (c.type >= 250) cell(5, 12).counter = static_cast<std::uint8_t>(multi_hits(c.type) << 2);
        if (counted_brick(c.type)) ++level_state.bricks_left;
        std::int32_t left = level_state.bricks_left;
        for (int after : c.types_after_each_hit) {
            hit_cell(5, 12, 0, 0, c.through);
            EXPECT_EQ(cell(5, 12).type, after);
        }
        EXPECT_EQ(left - level_state.bricks_left, c.counted_gone);
    }
    // A cracked brick shrinks the racket by one size.
    racket.size = 3;
    cell(6, 12) = BrickCell{0, 246};
    hit_cell(6, 12, 0, 0, false);
    EXPECT_EQ(cell(6, 12).type, 246);
    EXPECT_EQ(racket.target_size, 2);
    EXPECT_TRUE(racket.flags & racket_flag::resizing);
}

// From 1990 to 4100 at once: one life in this frame, the second in the next.
TEST_F(GameTest, ExtraLivesComeOnePerFrame) {
    play_level(0);
    init_player(1, 2, 1990);
    draw_status();
    EXPECT_EQ(level_state.player.lives, 2 * lives_unit);
    level_state.player.score = 4100;
    draw_status();
    EXPECT_EQ(level_state.player.lives, 3 * lives_unit);
    draw_status();
    EXPECT_EQ(level_state.player.lives, 4 * lives_unit);
    draw_status();
    EXPECT_EQ(level_state.player.lives, 4 * lives_unit);
    EXPECT_EQ(level_state.extra_life_threshold, 5999);
}

// A ball falling on the racket: the middle adds the racket's movement, the
// ends throw it outwards, the autopilot never sends it straight up, glue
// keeps it.
TEST_F(GameTest, TheRacketBouncesBalls) {
    play_level(0);
    struct Case {
        const char* what;
        std::int32_t racket_moved;  // pixels this tick
        std::int32_t ball_x;        // pixels, relative to the racket's centre
        std::int32_t dx;
        std::uint8_t flags;
        std::int32_t dx_after;
        bool held;
    };
    const int half = (data::racket_width(3) - 2) / 2;
    const Case cases[] = {
        {"middle, racket moved 30 right: d = 24", 30, 0, 10, 0, 32, false},
        {"middle, racket moved 10 left", -10, 0, 10, 0, 10 - 25, false},
        {"middle, racket still", 0, 0, 6, 0, 6, false},
        {"left end", 0, -half + 1, 10, 0, -10, false},
        {"right end", 0, half - 3, -10, 0, 10, false},
        {"autopilot, straight down", 0, 0, 0, racket_flag::autopilot, -4, false},
        {"glue", 0, 4, 10, racket_flag::glue, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        racket.x = 150;
        racket.previous_x = 150 - c.racket_moved;
        racket.y = 188;
        racket.flags = c.flags;
        ball_list.count = 1;
        Ball& b = ball_list.balls[0];
        b = Ball{(150 + c.ball_x) * 16, 190 * 16 - 16, c.dx, 16, 0, 0};
        move_ball(0);
        ASSERT_EQ(ball_list.count, 1);
        EXPECT_EQ(b.dx, c.dx_after);
        EXPECT_EQ(b.dy, -16);
        EXPECT_EQ((b.flags & ball_flag::held) != 0, c.held);
        if (c.held) {
            EXPECT_EQ(b.x, c.ball_x * 16 + c.dx);
        }
    }
}

// Balls against brick corners: leading faces decide, a lone leading corner
// decides by where it lies in its cell, two corners in one brick hit it
// once, and a teleport moves the ball without a rebound.
TEST_F(GameTest, BallsHitBricksByTheirCorners) {
    play_level(0);
    for (BrickCell& c : level_state.cells) c = BrickCell{};
    level_state.bricks_left = 10;
    // A two-hit brick at column 8, row 6: x 144..159, y 72..79.
    cell(8, 6) = BrickCell{0, 17};
    struct Case {
        const char* what;
        std::int32_t x, y, dx, dy;  // pixels of the ball's reference point, speeds in 1/16
        std::int32_t dx_after, dy_after;
        int type_after;
    };
    // A size-0 ball's box is x-2..x, y-4..y-2.
    const Case cases[] = {
        {"from below, both top corners in", 152, 83, 0, -16, 0, 16, 1},
        {"from the left, both right corners in", 145, 78, 16, 0, -16, 0, 1},
        {"a lone corner low in its cell: a horizontal face", 145, 83, 16, -16, 16, 16, 1},
        {"a lone corner at the cell's side: a vertical face", 145, 82, 16, -16, -16, -16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cell(8, 6) = BrickCell{0, 17};
        ball_list.count = 1;
        Ball& b = ball_list.balls[0];
        b = Ball{c.x * 16 - c.dx, c.y * 16 - c.dy, c.dx, c.dy, 0, 0};
        move_ball(0);
        EXPECT_EQ(b.dx, c.dx_after);
        EXPECT_EQ(b.dy, c.dy_after);
        EXPECT_EQ(cell(8, 6).type, c.type_after);
    }

    // Teleports at (2, 3) and (10, 9).
    cell(2, 3) = BrickCell{0, 248};
    cell(10, 9) = BrickCell{0, 249};
    level_state.teleport_a_x = cell_x(2);
    level_state.teleport_a_y = cell_y(3);
    level_state.teleport_b_x = cell_x(10);
    level_state.teleport_b_y = cell_y(9);
    ball_list.count = 1;
    Ball& b = ball_list.balls[0];
    ball_list.current = 0;
    b = Ball{56 * 16, 54 * 16, 8, -16, 0, 0};
    reset_brick_cache();
    EXPECT_EQ(test_ball_bricks(56, 50), 3);
    EXPECT_EQ(b.x, 56 * 16 + 8 * 16 * 16 + 256);
    EXPECT_EQ(b.y, 54 * 16 + 6 * 8 * 16 - 128);
}

TEST(BallSpeed, StepsStayWithinTheirLimits) {
    struct Case {
        std::int32_t dx, dy, step;
        int axes;
        std::int32_t dx_after, dy_after;
    };
    const Case cases[] = {
        {10, -20, 1, 1, 14, -20},  {-10, -20, 1, 1, -14, -20}, {30, -20, 1, 1, 32, -20},
        {6, -20, -1, 1, 4, -20},   {0, -20, 2, 1, 0, -20},     {10, 0, 1, 2, 10, -4},
        {10, 38, 1, 2, 10, 40},    {10, -38, 1, 2, 10, -40},   {10, 6, -1, 2, 10, 4},
        {10, -20, 2, 3, 18, -28},
    };
    for (const Case& c : cases) {
        Ball b{0, 0, c.dx, c.dy, 0, 0};
        change_speed(b, c.step, c.axes);
        EXPECT_EQ(b.dx, c.dx_after) << c.dx << "," << c.dy << " step " << c.step;
        EXPECT_EQ(b.dy, c.dy_after) << c.dx << "," << c.dy << " step " << c.step;
    }
}

// The speed change of the ball in hand (the list's current one) alone.
TEST_F(GameTest, TheBallInHandAloneChangesItsSpeed) {
    ball_list.count = 2;
    ball_list.balls[0] = Ball{0, 0, 8, -8, 0, 0};
    ball_list.balls[1] = Ball{0, 0, -8, 8, 0, 0};
    ball_list.current = 1;
    change_ball_speed(2, 3);
    EXPECT_EQ(ball_list.balls[1].dx, -16);
    EXPECT_EQ(ball_list.balls[1].dy, 16);
    EXPECT_EQ(ball_list.balls[0].dx, 8);
    change_ball_speed(-1, 1);
    EXPECT_EQ(ball_list.balls[1].dx, -12);
    EXPECT_EQ(ball_list.balls[1].dy, 16) << "only the axes asked for";
    ball_list.current = 2;  // none in hand
    change_ball_speed(2, 3);
    EXPECT_EQ(ball_list.balls[1].dx, -12);
    EXPECT_EQ(ball_list.balls[0].dx, 8);
}

// Level 0's background page (pattern, bricks and the frame the intro
// leaves) against the kept picture.
TEST_F(GameTest, LevelZerosBackgroundPageMatchesItsGoldenPicture) {
    level_state.level = 0;
    load_level_files();
    draw_background();
    build_level();
    for (int i = 0; i < 6; ++i) {
        static const std::int32_t ends[6][2] = {{0, 0}, {116, 0}, {180, 0}, {0, 24}, {304, 24}, {0, 16}};
        draw_bob_direct(background_page, draw_mode::direct, level_state.files.fill + data::frame_offsets[std::size_t(i)],
                        ends[i][0], ends[i][1]);
    }
    set_palette(level_state.files.palette);
    show_page(background_page);
    pc::ScreenImage shot = pc::capture_screen();
    const std::string golden = std::string(DOSFIVE_TESTDATA_DIR) + "/zr/level0_background.png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, golden.c_str())) {
        std::string made = (std::filesystem::temp_directory_path() / "zr_level0_background.png").string();
        pc::write_png(shot, made);
        FAIL() << "no golden picture at " << golden << " (this run's is " << made << ")";
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    ASSERT_EQ(int(image.width), shot.width);
    ASSERT_EQ(int(image.height), shot.height);
    int wrong = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const std::uint8_t* p = &pixels[(std::size_t(y) * image.width + std::size_t(x)) * 3];
            std::uint32_t want = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            if (shot.at(x, y) != want && ++wrong < 5) ADD_FAILURE() << "pixel " << x << ", " << y;
        }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace zr
