// The calamity showcase: a small program that starts the display and the
// toolkit's look as the game does, loads the world a new game starts from
// with its companies, and puts a human family's groups through a storm at
// sea, a sandstorm, a rock fall, a pirate attack and the plague, each in
// its dialog, then opens the mercenary screen and hires a company. What
// each dialog answered is printed; run with PC_SNAP_DIR set, its script
// leaves PNGs of every dialog and screen for a reviewer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "pirovane/testing/program_run_fixture.h"
#include "pc/test_drive.h"
#include "pirovane/testing/gui_fixture.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/gui/music_window.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/screens/calamity_dialogs.h"
#include "pirovane/screens/merc_screen.h"
#include "pirovane/testing/test_support.h"
#include "pirovane/world/calamity.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/plague.h"
#include "pirovane/world/newgame.h"
#include "pirovane/testing/world_fixture.h"
#include "sampledata/pirovane/calamity_art.h"
#include "sampledata/pirovane/historic_world.h"
#include "sampledata/pirovane/map_art.h"
#include "sampledata/pirovane/map_writer.h"
#include "sampledata/pirovane/merc_art.h"
#include "sampledata/pirovane/world_rules.h"

namespace pirovane {
namespace {

const std::filesystem::path source_dir = std::filesystem::path(PIROVANE_SOURCE_DIR) / "screens";

// The first cell of a kind away from the coast, or (-1, -1).
void find_cell(int kind, int* fx, int* fy) {
    *fx = *fy = -1;
    // Two cells are kept free at the edges so that the neighbours looked at below stay on the map:
    // with a width of 10, x runs from 2 to 7 and its neighbours from 1 to 8.
    for (int y = 2; y < world.height - 2; ++y)
        for (int x = 2; x < world.width - 2; ++x) {
            if (map_cell_kind(x, y) != kind) continue;
            bool inland = true;
            // All nine cells of the three by three block must be of the kind, so a single desert
            // cell among hills is passed over.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) inland = inland && map_cell_kind(x + dx, y + dy) == kind;
            if (!inland) continue;
            *fx = x;
            *fy = y;
            // Rows are scanned from the top and each from the left, so the same map gives the same
            // cell at every call. Callers use the result unchecked, so the map must hold such a
            // block for each kind they ask for.
            return;
        }
}

// Builds a group on one cell from a list of unit types. The first unit founds the group and the
// others join it in list order; an empty list gives null.
GroupRecord* human_group(int x, int y, std::initializer_list<int> types) {
    GroupRecord* g = nullptr;
    for (int t : types) {
        UnitRecord* u = unit_init(unit_alloc(), t, 0);
        if (!g) g = group_create(group_alloc(), u, x, y);
        else group_unit_add(g, u);
    }
    return g;
}

// The game shows the movement screen under each dialog; here the screen
// is cleared.
void between_dialogs() {
    mouse_hide();
    screen_clear();
    mouse_show();
}

// The program that the test below runs under its script. It sets up display, input and world by
// hand, takes the groups through the dialogs one after another, and prints one line for each
// answer, which the test then searches. The prints must keep their wording and order.
int calamity_showcase_main(int, char** argv) {
    path_init(argv);
    video_init(video_detect(0x101), "CHAR1616");
    input_init(input_keyboard | input_mouse | input_timer, 1024);
    mouse_set_move_mask(1);
    testing::game_start_look_set();
    // The three picture tables are read whole at fixed sizes, so each size here must match its
    // file. The buffers belong to this program, which frees them at its end.
    game.corner_pictures = static_cast<std::uint8_t*>(mem_new(576));
    file_read_exact("leafs.bin", game.corner_pictures, 576);
    game.unit_pictures = static_cast<std::uint8_t*>(mem_new(18432));
    file_read_exact("Units.bin", game.unit_pictures, 18432);
    game.flag_pictures = static_cast<std::uint8_t*>(mem_new(4608));
    file_read_exact("sm_flags.bin", game.flag_pictures, 4608);
    mouse_show();

    // A human family in the world of a new game, turn 30, every cell known.
    world_map_load("WORLD.MAP");
    // Family 0 is the human one that owns the groups below; the other three differ from it only in
    // type and name.
    for (int p = 0; p < 4; ++p) {
        game.families[p].type = p == 0 ? player_human : 3;
        game.families[p].money = 123456;
        game.families[p].popularity = 40;
    }
    std::snprintf(game.families[0].name, sizeof game.families[0].name, "Contarini");
    game.current_player = 0;
    game.game_turn = 30;
    // The explored bit is added to what the cell already holds, so its other bits survive.
    for (int y = 0; y < world.height; ++y)
        for (int x = 0; x < world.width; ++x)
            map_cell_set(x, y, map_cell_get(x, y) | cell_explored_by(0), 0, 0);
    for (int i = 0; i < game.city_list->count; ++i) game.city_list->cities[i].open_to[0] = 1;
    // A fixed seed gives the same companies on every run, which the test needs as it expects one
    // by name.
    pc::crt::srand(7);
    mercs_load();
    // Seeded again so that the storms and battles do not depend on how many random numbers loading
    // the companies used up.
    pc::crt::srand(41);

    int x, y;
    find_cell(kind_sea, &x, &y);
    GroupRecord* fleet = human_group(x, y, {2, 2, 3, 5});
    std::snprintf(fleet->name, sizeof fleet->name, "Silver Fleet");
    const int lost = terrain_calamity_dialog_run(fleet);
    // After an answer other than 0 the fleet counts as lost and its record is not read again; only
    // a 0 lets unit_count be looked at.
    pc::crt::printf("storm at sea: %d, %d ships left\n", lost, lost ? 0 : int(fleet->unit_count));

    between_dialogs();
    find_cell(kind_desert, &x, &y);
    GroupRecord* caravan = human_group(x, y, {0, 0, 0, 1, 1, 14});
    std::snprintf(caravan->name, sizeof caravan->name, "Salt Road");
    // The caravan is not touched after this call, since the storm may have ended it.
    pc::crt::printf("sandstorm: %d\n", terrain_calamity_dialog_run(caravan));

    between_dialogs();
    find_cell(kind_mountain, &x, &y);
    GroupRecord* mules = human_group(x, y, {1, 1, 1, 0});
    std::snprintf(mules->name, sizeof mules->name, "Alpine Pass");
    pc::crt::printf("rock fall: %d\n", terrain_calamity_dialog_run(mules));

    between_dialogs();
    // x and y still hold the mountain cell, so the sea is searched again; it yields the cell where
    // the first fleet was put.
    find_cell(kind_sea, &x, &y);
    GroupRecord* galleys = human_group(x, y, {4, 4, 5, 11, 11});
    std::snprintf(galleys->name, sizeof galleys->name, "War Galleys");
    // The second argument is 1 for attackers at sea and 0 for the brigands further down. The
    // dialog does not see it: it picks its title from the attackers' first unit, so the type 11
    // units among the galleys do not matter.
    GroupRecord* pirates = pirate_group_spawn(150, 1, x, y);
    pc::crt::printf("pirates: %d\n", pirate_attack_dialog_run(galleys, pirates));

    between_dialogs();
    find_cell(kind_hill, &x, &y);
    GroupRecord* wagons = human_group(x, y, {0, 1, 1, 7, 14});
    std::snprintf(wagons->name, sizeof wagons->name, "Wool Wagons");
    GroupRecord* brigands = pirate_group_spawn(150, 0, x, y);
    pc::crt::printf("brigands: %d\n", pirate_attack_dialog_run(wagons, brigands));

    between_dialogs();
    CityRecord* city = &game.city_list->cities[0];
    // Placed on the cell of the first city in the list, so the city list must not be empty.
    GroupRecord* traders = human_group(city->x, city->y, {0, 0, 1, 1, 1, 1, 13});
    std::snprintf(traders->name, sizeof traders->name, "Spice Train");
    pc::crt::printf("plague: %d\n", plague_dialog_run(traders));

    between_dialogs();
    // The script picks and hires the company inside this call, and the test expects it to answer
    // 1100.
    pc::crt::printf("mercenaries: %d\n", merc_screen_run(0));
    int hired = 0;
    // Counts hired companies from the group list itself, so the hire is proved by the world and
    // not just by the screen's answer.
    for (GroupRecord* g = game.group_list; g; g = g->next)
        if (g->owner == 0 && merc_group_check(g)) {
            ++hired;
            pc::crt::printf("hired: %s\n", g->name);
        }
    pc::crt::printf("companies hired: %d\n", hired);

    // Each pointer is cleared once its buffer is freed, so game keeps no dangling picture.
    for (std::uint8_t** p : {&game.corner_pictures, &game.unit_pictures, &game.flag_pictures}) {
        mem_delete(*p);
        *p = nullptr;
    }
    mercs_free_all();
    groups_free_all();
    msg_free_all();
    citylist_delete(game.city_list);
    game.city_list = nullptr;
    map_grids_free();
    // Reset after the grids are freed, so that no width or height describes a map that is gone.
    world = WorldGrid{};
    // The plague dialog left its group here, and the groups have just been freed.
    game.calamity_group = nullptr;
    testing::game_look_end();
    // Ends the program with the status 0 that the test checks, instead of returning.
    pc::crt::exit(0);
}

using pc::test::put;

TEST(CalamityShowcase, EveryDialogDoesItsWorkAndTheScreenHires) {
    pc::test::TempDirectory temp{"pirovane-calamities"};
    const std::filesystem::path& dir = temp.path;
    // The program loads its pictures, map and rules by bare name, so all of them must be in the
    // directory before it is run.
    testing::game_look_files_put(dir);
    for (const pvdata::NamedFile& f : pvdata::calamity_files()) put(dir / f.name, f.bytes);
    for (const pvdata::NamedFile& f : pvdata::merc_files()) put(dir / f.name, f.bytes);
    for (const pvdata::NamedFile& f : pvdata::map_art_files()) put(dir / f.name, f.bytes);
    put(dir / "WORLD.MAP", pvdata::map_file_bytes(pvdata::historic_world()));
    testing::WorldFixture::put_world_rules(dir);

    // The lambda turns boxes_answered_by_tests off for this run; the script does the pressing.
    const testing::ProgramRun run = testing::program_run(dir, source_dir / "calamity_showcase.script", 120,
                                                         calamity_showcase_main, [] { boxes_answered_by_tests = false; });
    const std::string& said = run.console;
    game_state_reset();
    EXPECT_EQ(run.status, 0);
    // Repeated into the test's own output, so the losses and battle results can be read even when
    // the test passes.
    std::printf("%s", said.c_str());
    // Losses and battle results are not held to values. Only the hire is exact: the three lines
    // must follow each other, so a second company or another price fails.
    EXPECT_NE(said.find("storm at sea: "), std::string::npos);
    // The company was picked on the map, where the overview had brought Buda.
    EXPECT_NE(said.find("mercenaries: 1100\nhired: Iron Crowns\ncompanies hired: 1\n"), std::string::npos) << said;
}

}  // namespace
}  // namespace pirovane
