// The map view showcase: a small program that opens the display as the game
// does, reads the historic world from the generated data set's WORLD.MAP,
// builds its chart, lets the first family explore the lands around Venice
// and places the movement screen's two views: the big map at 32 pixels a
// cell and the overview at 2, outlining the big one's area. A few groups,
// a route being planned and a road stand near Venice. The arrow keys
// scroll the big map, the overview follows; G shows the grid; Esc ends.
// Run with PC_SNAP_DIR set, its script leaves PNGs for a reviewer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "kits/vdriver/vdriver.h"
#include "pirovane/testing/program_run_fixture.h"
#include "pc/test_drive.h"
#include "pirovane/gui/caret.h"
#include "pirovane/testing/gui_fixture.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/world/chart.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/newgame.h"
#include "sampledata/pirovane/cursor_writer.h"
#include "sampledata/pirovane/font_writer.h"
#include "sampledata/pirovane/historic_world.h"
#include "sampledata/pirovane/map_art.h"
#include "sampledata/pirovane/map_writer.h"
#include "sampledata/pirovane/movement_art.h"
#include "sampledata/pirovane/picture_writer.h"
#include "sampledata/pirovane/world_rules.h"

namespace pirovane {
namespace {

const std::filesystem::path source_dir = std::filesystem::path(PIROVANE_SOURCE_DIR) / "screens";

GroupRecord* group_of(int type, int owner, int x, int y) {
    UnitRecord* unit = unit_init(mem_new(sizeof(UnitRecord)), type, owner);
    return group_create(mem_new(sizeof(GroupRecord)), unit, x, y);
}

std::uint8_t* block(const char* name, std::size_t bytes) {
    auto* b = static_cast<std::uint8_t*>(mem_new(bytes));
    std::memset(b, 0, bytes);
    file_read_exact(name, b, bytes);
    return b;
}

int map_view_showcase_main(int, char** argv) {
    path_init(argv);
    video_init(video_detect(0x101), "CHAR1616");
    input_init(input_keyboard | input_mouse | input_timer, 1024);
    mouse_set_move_mask(1);
    testing::game_look_set();
    game.unit_pictures = block("Units.bin", 18432);
    game.flag_pictures = block("sm_flags.bin", 4608);
    game.guard_pictures = block("Guard.bin", 512);

    world_map_load(path_in_exe_dir("WORLD.MAP"));
    CityRecord* venice = citylist_find_by_name(game.city_list, "VENICE");
    game.venice_x = venice->x;
    game.venice_y = venice->y;
    pc::crt::srand(5);
    chart_build();
    // The first family has explored the seas and coasts within reach.
    map_explored_view_set(0);
    for (int x = 0; x < world.width; ++x)
        for (int y = 0; y < world.height; ++y) {
            int dx = x - game.venice_x, dy = y - game.venice_y;
            if (dx * dx + 2 * dy * dy < 60) map_cell_set(x, y, map_cell_get(x, y) | cell_viewer_explored | cell_explored_by(0), 0, 0);
        }
    for (CityRecord* c = game.city_list->cities; c < game.city_list->cities + game.city_list->count; ++c)
        if (std::abs(c->x - venice->x) < 6) c->open_to[0] = 1;
    // A road out of Venice, three groups and a route being planned.
    int vx = venice->x, vy = venice->y;
    for (int k = 1; k <= 3; ++k) map_cell_set(vx - k, vy + 1, map_cell_get(vx - k, vy + 1) | cell_road, 0, 0);
    group_of(0, 0, vx - 2, vy + 1);
    group_of(2, 0, vx, vy + 2);
    group_of(9, 5, vx + 3, vy + 4);
    for (int k = 1; k <= 4; ++k) map_cell_marker_set(vx - 3 - k, vy + 1 + k / 2, k < 3 ? 1u << 20 : 0, k % 2 ? 3 : 6, 0);
    map_cell_marker_set(vx - 8, vy + 3, 1u << 19, 0, 0);

    screen_clear();
    MapView* main = map_view_create(nullptr, nullptr, 2001, 10092, 20001, 20028, 20027, 0x1000, 32, nullptr);
    MapView* overview = map_view_create(nullptr, nullptr, 2002, 20001, 20001, 10080, 10060, 0x1002, 2, main);
    main->handle(nullptr, msg_init, 0, 0);
    overview->handle(nullptr, msg_init, 0, 0);
    control_show(main, 0);
    control_show(overview, 0);
    map_view_centre_on(main, vx, vy);
    gui_send(main, msg_paint, 0, 0);
    gui_send(main, msg_frame, 0, 0);
    gui_send(overview, msg_paint, 0, 0);
    gui_send(overview, msg_frame, 0, 0);
    map_view_select(overview, 0, 0);
    mouse_show();

    for (;;) {
        NORMAL* window;
        int message, a, b;
        if (!event_get(&window, &message, &a, &b)) continue;
        if (message != msg_key_down) continue;
        if ((b & 0xFF) == 27) break;
        if ((b & 0xFF) == 'g') main->handle(nullptr, message, a, b);
        switch (a & 0x7F) {
            case 0x48: map_view_scroll_to(main, 0, -1); break;
            case 0x50: map_view_scroll_to(main, 0, 1); break;
            case 0x4B: map_view_scroll_to(main, -1, 0); break;
            case 0x4D: map_view_scroll_to(main, 1, 0); break;
            default: break;
        }
    }
    map_view_destroy(overview, 2);
    map_view_destroy(main, 2);
    tilesets_release();
    groups_free_all();
    citylist_delete(game.city_list);
    map_grids_free();
    world = WorldGrid{};
    for (std::uint8_t* b : {game.unit_pictures, game.flag_pictures, game.guard_pictures}) mem_delete(b);
    game_state_reset();
    testing::game_look_end();
    pc::crt::exit(0);
}

using pc::test::put;

TEST(MapViewShowcase, ShowsTheHistoricWorldAroundVenice) {
    pc::test::TempDirectory temp{"pirovane-map-view"};
    const std::filesystem::path& dir = temp.path;
    for (const std::string& name : vdriver::driver_names()) put(dir / (name + ".386"), vdriver::driver_file(name));
    for (const pvdata::GameFont& f : pvdata::game_fonts) put(dir / f.file, pvdata::font_file(f.width, f.height));
    put(dir / "SMOUSE.MSK", pvdata::cursor_arrow(pvdata::cursor_side, mouse_body_colour, mouse_outline_colour));
    put(dir / "Pirovane.Pal", pvdata::pirovane_palette());
    put(dir / "WORLD.MAP", pvdata::map_file_bytes(pvdata::historic_world()));
    for (const pvdata::NamedFile& f : pvdata::map_art_files()) put(dir / f.name, f.bytes);
    put(dir / "Guard.bin", pvdata::guard_badges());

    const testing::ProgramRun run =
        testing::program_run(dir, source_dir / "map_view_showcase.script", 120, map_view_showcase_main);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(testing::is_screen_picture(run.snaps / "map-view-venice.png"));
}

}  // namespace
}  // namespace pirovane
