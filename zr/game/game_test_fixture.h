// The game's tests' fixture: a fresh machine with the whole data set on
// C:, the arena and the game's state at their start values, and a level
// played up to a racket in place.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sampledata/zr/data_scrambler.h"
#include "sampledata/zr/zr_art.h"
#include "zr/game/level.h"
#include "zr/game/play.h"
#include "zr/game/program.h"
#include "zr/game/racket.h"
#include "zr/game/sprites.h"
#include "zr/lib/files.h"
#include "zr/lib/test_machine.h"
#include "zr/lib/video.h"
#include "zr/test_support.h"

namespace zr {

using Bytes = std::vector<std::uint8_t>;

// The data set, made once for all tests.
inline const std::map<std::string, Bytes>& data_set() {
    static const std::map<std::string, Bytes> files = [] {
        std::map<std::string, Bytes> f;
        auto put = [&](const char* name, Bytes payload) {
            f[name] = zrdata::scramble_data_file(payload, trailer::tag_cod1, 0x1234567u);
        };
        put("ZR_ALL.PAL", zrdata::palette_file());
        put("ZR_BRICK.BOB", zrdata::brick_file());
        put("ZR_FILL.BOB", zrdata::fill_file());
        put("ZR_FONT.BOB", zrdata::font_file());
        put("ZR_DIGIT.BOB", zrdata::digit_file());
        put("ZR_RACK.BOB", zrdata::rack_file());
        put("ZR_SPELL.BOB", zrdata::spell_file());
        put("ZR_NMY.BOB", zrdata::enemy_file());
        put("ZR_LDS.TAB", zrdata::level_file());
        put("ZR_MONST.GIF", zrdata::monster_picture());
        put("ZR_MONST.BOB", zrdata::monster_file());
        return f;
    }();
    return files;
}

// The fights the level order asked for, and whether they are won.
inline int boss_fights = 0;
inline bool boss_fights_won = true;

struct GameTest : LibTest {
    Bytes arena = Bytes(350000);

    void TearDown() override {
        final_monster_fight = run_boss_level;
        LibTest::TearDown();
    }
    void SetUp() override {
        LibTest::SetUp();
        for (const auto& [name, bytes] : data_set()) write_host_file(name, bytes);
        files.arena_start = files.arena_pointer = arena.data();
        files.arena_end = arena.data() + arena.size();
        files.data_file_routine = descramble_data_file;
        level_state = LevelState{};
        racket = Racket{};
        ball_list = BallList{};
        effect_list = EffectList{};
        capsule_list = CapsuleList{};
        enemy_list = EnemyList{};
        shot_list = ShotList{};
        program = ProgramState{};
        boss_fights = 0;
        boss_fights_won = true;
        final_monster_fight = [] {
            ++boss_fights;
            return boss_fights_won;
        };
        ASSERT_EQ(Init_vm(1), 0u);
        reset_draw_table();
    }

    // Level n built and its sprites loaded, a life started.
    void play_level(int n) {
        level_state.level = static_cast<std::uint8_t>(n);
        load_level_files();
        draw_background();
        build_level();
        load_kept_files();
        start_life();
        racket.flags &= static_cast<std::uint8_t>(~racket_flag::appearing);
    }

    BrickCell& cell(int column, int row) { return level_state.cells[row * wall_columns + column]; }
};

}  // namespace zr
