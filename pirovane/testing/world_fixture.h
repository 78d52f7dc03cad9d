// Tests of the trading game's world: a fresh machine whose drive C: is a
// new temporary directory (pc/test_drive.h), a fresh game state, and helpers to put files
// there and to catch the program's end.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/crt/crt.h"
#include "pc/machine.h"
#include "pc/test_drive.h"
#include "pirovane/pending.h"
#include "pirovane/testing/test_support.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/screens/new_game_setup.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/route.h"
#include "pirovane/world/newgame.h"
#include "pirovane/world/turnloop.h"
#include "pirovane/world/wars.h"
#include "sampledata/pirovane/historic_world.h"
#include "sampledata/pirovane/map_writer.h"
#include "sampledata/pirovane/world_rules.h"

namespace pirovane::testing {

using Bytes = std::vector<std::uint8_t>;

struct WorldFixture : pc::test::FreshDriveTest {
    std::string console;
    char program_path[16] = "C:\\PIROVANE.EXE";

    void SetUp() override {
        FreshDriveTest::SetUp();
        pc::machine().console_out = [this](std::string_view s) { console += s; };
        fresh_state();
        // The directories point into the program path, as into DOS's argv.
        char* argv[] = {program_path, nullptr};
        path_init(argv);
    }

    void TearDown() override {
        fresh_state();
        FreshDriveTest::TearDown();
    }

    // Frees what a game holds and starts from the program's first state.
    static void fresh_state() {
        mercs_free_all();
        wars_free_all();
        groups_free_all();
        msg_free_all();
        citylist_delete(game.city_list);
        game.city_list = nullptr;
        map_grids_free();
        game_state_reset();
        world = WorldGrid{};
        test_support_reset();
    }

    void put(const std::string& name, const Bytes& bytes) const { pc::test::put(c / name, bytes); }
    // What a new game reads: the generated WORLD.MAP and the companies',
    // wars' and relics' files.
    void put_historic_world() const {
        put("WORLD.MAP", pvdata::map_file_bytes(pvdata::historic_world()));
        put_world_rules(c);
    }
    // A new game of four computer seats, as the set-up screen leaves it
    // when every seat was given to the computer.
    static bool computer_new_game() {
        new_game_players_reset();
        for (int p = 0; p < player_count; ++p) game.families[p].type = 3;
        return new_game_world_load();
    }
    static void put_world_rules(const std::filesystem::path& dir) {
        static const std::vector<pvdata::NamedFile> files = pvdata::world_rule_files();
        for (const auto& f : files) pc::test::put(dir / f.name, f.bytes);
    }
    Bytes get(const std::string& name) const { return pc::test::get_bytes(c / name); }
    // A world drawn in letters, one string a row: '.' open land, '~' sea,
    // 'f' forest, 'd' desert, 'h' hill, 'M' mountain, 'R' large river, 'r'
    // small river, 'm' mouth, '=' road on open land, 'C' a city on open land
    // (open to every player). Every cell is explored by every player and no
    // viewer is set.
    void letters(const std::vector<std::string>& rows, bool wrap_x = false, bool wrap_y = false) {
        int h = int(rows.size()), w = int(rows[0].size());
        map_grids_create(w, h, wrap_x, wrap_y);
        citylist_delete(game.city_list);
        game.city_list = citylist_new();
        citylist_create(game.city_list, 10);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint32_t v = kind_open_land;
                switch (rows[std::size_t(y)][std::size_t(x)]) {
                    case '~': v = kind_sea; break;
                    case 'f': v = kind_forest; break;
                    case 'd': v = kind_desert; break;
                    case 'h': v = kind_hill; break;
                    case 'M': v = kind_mountain; break;
                    case 'R': v = kind_large_river; break;
                    case 'r': v = kind_small_river; break;
                    case 'm': v = kind_mouth; break;
                    case '=': v = kind_open_land | cell_road; break;
                    case 'C': {
                        v = kind_open_land | cell_city;
                        CityRecord c{};
                        c.x = std::int16_t(x);
                        c.y = std::int16_t(y);
                        std::snprintf(c.name, sizeof c.name, "C%d,%d", x & 255, y & 255);
                        for (auto& o : c.open_to) o = 1;
                        c.holder = 6;
                        for (auto& hire : c.hire) hire = 255;
                        citylist_add(game.city_list, c);
                        break;
                    }
                    default: break;
                }
                map_cell_set(x, y, v | 0x0F000000u, 0, 0);
            }
        }
        map_retile_all(0);
        world.viewer = 255;
    }

    // The program's end code of a call that goes through the fatal exit.
    template <class F>
    int exit_code(F&& f) {
        try {
            f();
        } catch (const pc::ProgramExit& e) {
            return e.code;
        }
        return -1;
    }
};

// A world where groups move: every family a computer player at the middle
// level, player 0 to move, and the kept route search freed afterwards.
struct GroupsFixture : WorldFixture {
    void SetUp() override {
        WorldFixture::SetUp();
        for (auto& f : game.families) f.type = 3;
        game.current_player = 0;
    }
    void TearDown() override {
        route_buffers_free();
        WorldFixture::TearDown();
    }
    static GroupRecord* group(int type, int x, int y, int owner = 0) {
        UnitRecord* u = unit_init(unit_alloc(), type, owner);
        return group_create(group_alloc(), u, x, y);
    }
};

// An open file of the machine, closed at the end of the scope.
struct OpenFile {
    pc::crt::FILE* f;
    OpenFile(const char* name, const char* mode) : f(pc::crt::fopen(name, mode)) {}
    ~OpenFile() {
        if (f) pc::crt::fclose(f);
    }
    operator pc::crt::FILE*() const { return f; }
};

}  // namespace pirovane::testing

namespace pirovane {
using testing::Bytes;
}  // namespace pirovane
