// The movement screen in a new game on the historic world: the game's look,
// its palette and its sample art, the first human seat's groups in Venice
// with this turn's points. Its script selects a ship, sends it along a
// found route with Go, picks a cell with the shovel and closes the screen.
// Run with PC_SNAP_DIR set, it leaves PNGs for a reviewer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "pirovane/testing/program_run_fixture.h"
#include "pc/test_drive.h"
#include "pirovane/gui/caret.h"
#include "pirovane/testing/gui_fixture.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/video.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/screens/movement_screen.h"
#include "pirovane/testing/test_support.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/movement.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/route.h"
#include "pirovane/world/newgame.h"
#include "pirovane/world/turnloop.h"
#include "pirovane/world/wars.h"
#include "pirovane/screens/screen_state.h"
#include "sampledata/pirovane/historic_world.h"
#include "sampledata/pirovane/map_art.h"
#include "sampledata/pirovane/map_writer.h"
#include "sampledata/pirovane/movement_art.h"
#include "sampledata/pirovane/world_rules.h"

namespace pirovane {
namespace {

const std::filesystem::path source_dir = std::filesystem::path(PIROVANE_SOURCE_DIR) / "screens";

int movement_showcase_main(int, char** argv) {
    path_init(argv);
    video_init(video_detect(0x101), "CHAR1616");
    input_init(input_keyboard | input_mouse | input_timer, 1024);
    mouse_set_move_mask(1);
    testing::game_start_look_set();
    // The picture blocks the start-up loads; a missing file leaves zeros.
    auto block = [](const char* name, std::size_t size) {
        auto* p = static_cast<std::uint8_t*>(mem_new(size));
        if (p) {
            std::memset(p, 0, size);
            file_read_exact(name, p, size);
        }
        return p;
    };
    game.unit_pictures = block("Units.bin", 18432);
    game.flag_pictures = block("sm_flags.bin", 4608);
    game.guard_pictures = block("Guard.bin", 512);

    // A new game: the first seat a person's, with the easy start's
    // caravan and ships, the others the computer's.
    for (int p = 0; p < 5; ++p) {
        FamilyRecord& f = game.families[p];
        f = FamilyRecord{};
        f.type = p == 0 ? player_human : 3;
        f.start_option = p == 0 ? 0 : 1;
        f.money = 2000;
        f.popularity = 40;
        std::snprintf(f.name, sizeof f.name, "Player %d", p + 1);
        std::memset(f.ratings, 255, sizeof f.ratings);
    }
    game.settings = GameSettingsRecord{1, 1, 0, 15};
    world_map_load(path_in_exe_dir("WORLD.MAP"));
    CityRecord* venice = citylist_find_by_name(game.city_list, "VENICE");
    game.venice_x = venice->x;
    game.venice_y = venice->y;
    new_game_world_setup();
    game.current_player = 0;
    groups_begin_turn();
    map_explored_view_set(0);
    mouse_show();

    pc::crt::printf("movement: %d\n", movement_screen_run());
    GroupRecord* ship = game.group_list;
    pc::crt::printf("ship at %d,%d\n", ship->x, ship->y);
    pc::crt::printf("road: %d, money: %ld\n", (map_cell_get(ship->x, ship->y - 2) & cell_road) != 0,
                    long(game.families[0].money));

    for (std::uint8_t* p : {game.unit_pictures, game.flag_pictures, game.guard_pictures}) mem_delete(p);
    mercs_free_all();
    wars_free_all();
    groups_free_all();
    msg_free_all();
    citylist_delete(game.city_list);
    game.city_list = nullptr;
    route_buffers_free();
    map_grids_free();
    tilesets_release();
    testing::game_look_end();
    pc::crt::exit(0);
}

using pc::test::put;

TEST(MovementShowcase, AShipSailsAlongItsRouteAndTheShovelPicksACell) {
    pc::test::TempDirectory temp{"pirovane-movement"};
    const std::filesystem::path& dir = temp.path;
    testing::game_look_files_put(dir);
    put(dir / "WORLD.MAP", pvdata::map_file_bytes(pvdata::historic_world()));
    for (const auto& list : {pvdata::world_rule_files(), pvdata::movement_files(), pvdata::map_art_files()})
        for (const pvdata::NamedFile& f : list) put(dir / f.name, f.bytes);

    const testing::ProgramRun run = testing::program_run(dir, source_dir / "movement_showcase.script", 120,
                                                         movement_showcase_main, [] { screens_answered_by_tests = false; });
    const std::string& said = run.console;
    game_state_reset();
    world = WorldGrid{};
    game.turn_state = TurnLoopState{};
    screens.movement = MovementState{};
    EXPECT_EQ(run.status, 0);
    std::printf("%s", said.c_str());
    EXPECT_NE(said.find("movement: 1100\n"), std::string::npos);
    // Three cells east and two south of Venice, and a road on the forest
    // two cells north of there.
    EXPECT_NE(said.find("ship at 36,27\n"), std::string::npos);
    EXPECT_NE(said.find("road: 1, money: 1700\n"), std::string::npos);
}

}  // namespace
}  // namespace pirovane
