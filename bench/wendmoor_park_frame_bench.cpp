// Frames a second of a full park at 640x480 drawn as the game draws it: the
// park view (terrain from the background, every visible thing drawn over
// it) and the present into video memory, without the wait for the retrace
// (goal: at least 1000); with the dirty grid on; and the terrain repainted
// every frame. The 320x200 mode for comparison.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "pc/machine.h"
#include "pc/test_temp_directory.h"
#include "sampledata/wendmoor/park_art.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/platform/display_mode.h"
#include "wendmoor/platform/pool.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/program/program_state.h"
#include "wendmoor/program/startup.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/visitors/person_look.h"
#include "wendmoor/view/anim.h"
#include "wendmoor/view/park_view.h"
#include "wendmoor/view/presentation.h"

namespace {

using namespace wendmoor;

// The order of members matters: temp is declared first, so dir can copy its path, and it is
// destroyed last, after the destructor's body has shut the machine down that uses the directory as
// drive C.
struct Park {
    pc::test::TempDirectory temp{"wendmoor-bench"};
    std::filesystem::path dir = temp.path;
    std::vector<int> animated;

    // The steps depend on each other: the files must be on disk before the machine boots with dir
    // as drive C, and the program's state is reset before demo_mode is set and startup runs. The
    // map is built last.
    explicit Park(std::uint16_t mode) {
        // The file names carry a "data/" prefix, and an ofstream does not create missing
        // directories, so the directory has to exist first.
        std::filesystem::create_directories(dir / "data");
        for (const auto& [name, bytes] : sampledata::wendmoor::park_data_files())
            std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        pc::Profile p;
        p.time_limit_s = 1000000;
        p.drives['C'] = dir.string();
        pc::boot(p);
        program_state_reset();
        program().demo_mode = demo_play_back;
        park_startup();
        display_mode_switch(mode);
        if (mode == display_hires) hires_mode_set(presentation().game_palette);
        else lowres_mode_set(presentation().game_palette);
        display().paced = false;
        // Three quarters of a cell to the left, in whole numbers: a cell width of 64 would give
        // -48.
        sim().view.view_left_offset = std::int16_t(-(program().cell_width * 3 / 4));
        sim().view.view_origin_column = 10;
        sim().view.view_origin_row = 10;
        build();
        // build() writes the map directly, so the first frame is asked to repaint the terrain.
        sim().redraw_flag = 1;
    }
    // Data and pools are given back while the machine still runs; shutdown comes last.
    ~Park() {
        park_data_free();
        pool_release_all();
        pc::shutdown();
    }

    // Cells are stored row after row, so column 3 of row 2 is at 2 * map_width + 3. Nothing is
    // range checked: c and r must lie on the map, and t must fit in a byte.
    void tile(int c, int r, int t) { sim().map[std::size_t(r * map_width + c)].tile = std::uint8_t(t); }
    // Puts a thing into a free slot and returns its index. A cell is 256 units wide, and the
    // offset from the slot number lies between 40 and 209, so the thing stays inside its cell and
    // each run gets the same layout. Slot 5 lands at 40 + 185 % 170 = 55 across and 40 + 265 % 170
    // = 135 down.
    int thing(int kind, int state, int c, int r, std::uint16_t frame) {
        const int i = thing_first_free();
        Thing& t = sim().things[std::size_t(i)];
        t.kind = std::uint8_t(kind);
        t.state = std::uint8_t(state);
        t.x = std::int16_t(c * 256 + 40 + (i * 37) % 170);
        t.y = std::int16_t(r * 256 + 40 + (i * 53) % 170);
        t.frame = frame;
        // Linking takes the position, so x and y are set before it; the cell's list is then sorted
        // with the newcomer in it.
        thing_link_tail(i, t.x, t.y);
        cell_list_sort(r * map_width + c);
        animated.push_back(i);
        return i;
    }

    // Paths every fourth row and column, lawns and flowers between them,
    // a channel, hedges; a visitor or two on most path cells, rides, shops
    // and trees.
    void build() {
        Sim& s = sim();
        type_templates_copy(s.types);
        for (int r = 0; r < map_height; ++r)
            for (int c = 0; c < map_width; ++c) {
                const bool path = r % 4 == 0 || c % 4 == 0;
                // A crossing gets 96, a path along a row 90, one along a column 91. Off the paths
                // the test for 9 comes before that for 13: column 58, row 59 add up to 117, which
                // both divide, and get 106.
                tile(c, r, path ? 85 + (r % 4 == 0 && c % 4 == 0 ? 11 : r % 4 == 0 ? 5 : 6)
                                : (c + r) % 9 == 0 ? 106 : (c + r) % 13 == 0 ? 20 : (c * r) % 3);
                if (path && (c + r) % 3 != 0) {
                    const int look = (c * 7 + r) % 8;
                    // The sum of column and row picks one of four consecutive animations, so
                    // neighbours differ. thing() takes no look, so it is stored afterwards through
                    // animated.back(), which must still be the person just added.
                    thing(M_PERSON, 2, c, r, anim_first_frame(std::uint16_t(person_look_anim(look, 0) + (c + r) % 4)));
                    s.things[std::size_t(animated.back())].look = std::uint8_t(look);
                }
                // Gives -1 to -9. Column 5, row 7: 22 divides by 11, and 12 % 9 is 3, so the cell
                // gets -4.
                if (!path && (c * 3 + r) % 11 == 0) s.map[std::size_t(r * map_width + c)].first = std::int16_t(-1 - (c + r) % 9);
            }
        // Has to follow the loop above, as it replaces the path tiles where columns cross row 30.
        // People already placed there stay.
        for (int c = 0; c < map_width; ++c) tile(c, 30, 145);
        // Rows and columns 2, 10, 18 up to 58 leave remainder 2 when divided by 4, so these 64
        // things stand off the paths.
        for (int r = 2; r < 60; r += 8)
            for (int c = 2; c < 60; c += 8) {
                static const std::uint16_t anims[] = {95, 333, 363, 96, 385, 294, 104, 295};
                // The list shifts by one from row to row: row 10, column 18 takes entry 1 + 2 = 3,
                // animation 96, a ride.
                const std::uint16_t a = anims[(r / 8 + c / 8) % 8];
                const int kind = a == 294 || a == 104 || a == 295 ? M_SHOP : M_RIDE;
                const int t = thing(kind, 2, c, r, anim_first_frame(a));
                s.things[std::size_t(t)].link = std::uint16_t(kind == M_RIDE ? 3 * ride_type_size : 0);
            }
    }
    void step() {
        sim().game_clock += 4;
        for (int i : animated) {
            Thing& t = sim().things[std::size_t(i)];
            // A next frame of 0 leaves the thing on the frame it has.
            if (const std::uint16_t next = anim_next_frame(t.frame)) t.frame = next;
        }
    }
    void frame() {
        parkview_redraw();
        if (program().display_mode & display_hires) backbuf_present_hires();
        else backbuf_present_lowres(400);
    }
};

// The first frame is drawn before timing starts, so the terrain repaint that the constructor asked
// for is not counted. The dirty grid is switched before that frame too.
void run_frames(benchmark::State& state, std::uint16_t mode, bool dirty_grid, bool terrain) {
    Park park(mode);
    display().dirty_grid_enabled = dirty_grid ? 1 : 0;
    park.frame();
    for (auto _ : state) {
        park.step();
        // Raised again before each timed frame, so that every one of them pays for the terrain.
        if (terrain) sim().redraw_flag = 1;
        park.frame();
    }
    // A rate is divided by the measured time: 500 frames in a quarter of a second show as 2000.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["things"] = double(park.animated.size());
}

// The two flags are the dirty grid and the terrain repaint, in that order.
void BM_ParkFrame640(benchmark::State& state) { run_frames(state, display_hires, false, false); }
void BM_ParkFrame640DirtyGrid(benchmark::State& state) { run_frames(state, display_hires, true, false); }
void BM_TerrainRepaint640(benchmark::State& state) { run_frames(state, display_hires, false, true); }
void BM_ParkFrame320(benchmark::State& state) { run_frames(state, display_lowres, false, false); }
void BM_TerrainRepaint320(benchmark::State& state) { run_frames(state, display_lowres, false, true); }
BENCHMARK(BM_ParkFrame640)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParkFrame640DirtyGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainRepaint640)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParkFrame320)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainRepaint320)->Unit(benchmark::kMicrosecond);

}  // namespace
