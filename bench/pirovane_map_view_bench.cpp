// The trading game's movement screen redrawing its two map views: the big
// map (14 by 13 cells of 32 pixels) and the overview (80 by 60 cells of 2
// pixels, outlining the big one), on the historic world with the sample
// data's tiles, half of it explored, through the VESA 640 by 480 driver.
// Each run first checks that the cells reached the screen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "kits/vdriver/vdriver.h"
#include "pc/crt/crt.h"
#include "pc/machine.h"
#include "pc/test_temp_directory.h"
#include "pirovane/gui/caret.h"
#include "pirovane/gui/normal.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/video.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/world/chart.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/newgame.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"
#include "sampledata/pirovane/font_writer.h"
#include "sampledata/pirovane/historic_world.h"
#include "sampledata/pirovane/map_art.h"
#include "sampledata/pirovane/map_writer.h"

namespace {

using namespace pirovane;

// Builds a world on a temporary drive, opens the display, creates two map views and times
// repainting both as one step. Screen's constructor works in order of need: files, boot, program
// path, video, map, cities, chart, explored cells, views. The game keeps its state in globals
// (world, game, toolkit, platform) that outlast a Screen, so the destructor frees and resets them,
// views first and the machine last. One redraw is checked by reading pixels back before the timed
// loop starts.
constexpr int vesa_640x480 = 12;

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Screen {
    pc::test::TempDirectory temp{"dosfive-bench"};
    std::filesystem::path dir = temp.path;
    char program_path[16] = "C:\\PIROVANE.EXE";
    MapView* main = nullptr;
    MapView* overview = nullptr;

    Screen() {
        write_file(dir / "VS640480.386", vdriver::driver_file("VS640480"));
        for (const auto& f : pvdata::game_fonts) write_file(dir / f.file, pvdata::font_file(f.width, f.height));
        write_file(dir / "WORLD.MAP", pvdata::map_file_bytes(pvdata::historic_world()));
        write_file(dir / "SVGATILE.BIN", pvdata::map_tiles());
        pc::Profile p;
        p.drives['C'] = dir.string();
        pc::boot(p);
        char* argv[] = {program_path, nullptr};
        path_init(argv);
        video_init(vesa_640x480, "CHAR1616");
        world_map_load(path_in_exe_dir("WORLD.MAP"));
        CityRecord* venice = citylist_find_by_name(game.city_list, "VENICE");
        game.venice_x = venice->x;
        game.venice_y = venice->y;
        // A fixed seed, so that whatever draws on this generator afterwards gets the same numbers
        // in every run.
        pc::crt::srand(5);
        chart_build();
        map_explored_view_set(0);
        // A checkerboard of explored cells over the whole world, plus a solid band of 15 columns
        // around Venice. With Venice at x = 100 the band is 93 to 107, and the big map, whose left
        // edge is set to 93 below, shows columns 93 to 106, all explored.
        for (int x = 0; x < world.width; ++x)
            for (int y = 0; y < world.height; ++y)
                if ((x + y) % 2 == 0 || std::abs(x - venice->x) < 8)
                    map_cell_set(x, y, map_cell_get(x, y) | cell_viewer_explored | cell_explored_by(0), 0, 0);
        main = map_view_create(nullptr, nullptr, 2001, 10092, 20001, 20028, 20027, 0x1000, 32, nullptr);
        // The overview is given the big map's pointer, so main is created first and destroyed
        // last.
        overview = map_view_create(nullptr, nullptr, 2002, 20001, 20001, 10080, 10060, 0x1002, 2, main);
        control_show(main, 0);
        control_show(overview, 0);
        main->left = venice->x - 7;
        main->top = venice->y - 6;
    }
    ~Screen() {
        map_view_destroy(overview, 2);
        map_view_destroy(main, 2);
        tilesets_release();
        citylist_delete(game.city_list);
        map_grids_free();
        world = WorldGrid{};
        game_state_reset();
        mem_delete(toolkit.caret.save);
        toolkit.caret = Caret{};
        // Both pointers may name the same font; the test keeps it from being deleted twice.
        if (toolkit.gui_button_font != platform.current_font) mem_delete(const_cast<BitmapFont*>(toolkit.gui_button_font));
        mem_delete(const_cast<BitmapFont*>(platform.current_font));
        mem_delete(platform.video.driver);
        toolkit.gui_button_font = nullptr;
        platform.current_font = nullptr;
        platform.video = VideoState{};
        platform.clip_state = ClipState{0, 0, 0, 0, 0};
        pc::shutdown();
    }

    void redraw() const {
        map_view_repaint(main);
        map_view_repaint(overview);
    }

    // The big map's first cell and the overview's shown, not the black of
    // a clear screen.
    bool drawn() const {
        std::uint8_t cell[32 * 32], dot[4];
        video_driver_get_image(main->x, main->y, cell, 32, 32);
        // At 2 pixels a cell, 40 pixels in is 20 cells across and 20 down.
        video_driver_get_image(overview->x + 40, overview->y + 40, dot, 2, 2);
        int lit = 0;
        for (std::uint8_t p : cell) lit += p != 0;
        // More than half of the big cell's 1,024 pixels must be non-zero, so a few stray dots do
        // not pass.
        return lit > 512 && dot[0] != 0;
    }
};

void BM_MovementScreenMapsRedraw(benchmark::State& state) {
    Screen s;
    // Cleared first, so lit pixels can only come from the redraw that follows.
    rect_fill(0, 0, 639, 479, 0);
    s.redraw();
    if (!s.drawn()) {
        state.SkipWithError("the map views did not reach the screen");
        return;
    }
    for (auto _ : state) {
        s.redraw();
        benchmark::ClobberMemory();
    }
    state.counters["redraws_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovementScreenMapsRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
