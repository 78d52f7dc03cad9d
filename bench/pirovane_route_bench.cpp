// The trading game's route finder on the historic world: a new game's set-up
// (which finds every city-to-city route for the travel table), and fresh
// routes between every two cities with their mean, 90th and 99th percentile
// and worst time (counters in microseconds of the thread's own CPU time, so
// that other work on a shared machine does not count).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "pc/machine.h"
#include "pc/test_temp_directory.h"
#include "pirovane/pending.h"
#include "pirovane/platform/files.h"
#include "pirovane/screens/new_game_setup.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/route.h"
#include "pirovane/world/newgame.h"
#include "pirovane/world/turnloop.h"
#include "sampledata/pirovane/historic_world.h"
#include "sampledata/pirovane/map_writer.h"
#include "sampledata/pirovane/world_rules.h"

namespace {

using namespace pirovane;

double thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// A machine whose drive C: holds the historic world's map, and the program
// started from it.
struct HistoricWorld {
    pc::test::TempDirectory temp{"dosfive-bench"};
    std::filesystem::path dir = temp.path;
    char program_path[16] = "C:\\PIROVANE.EXE";

    HistoricWorld() {
        const std::vector<std::uint8_t> map = pvdata::map_file_bytes(pvdata::historic_world());
        std::ofstream(dir / "WORLD.MAP", std::ios::binary)
            .write(reinterpret_cast<const char*>(map.data()), std::streamsize(map.size()));
        for (const pvdata::NamedFile& f : pvdata::world_rule_files())
            std::ofstream(dir / f.name, std::ios::binary)
                .write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
        pc::Profile p;
        p.drives['C'] = dir.string();
        pc::boot(p);
        char* argv[] = {program_path, nullptr};
        path_init(argv);
    }
    ~HistoricWorld() {
        fresh();
        pc::shutdown();
    }
    static void fresh() {
        route_buffers_free();
        groups_free_all();
        msg_free_all();
        citylist_delete(game.city_list);
        game.city_list = nullptr;
        map_grids_free();
        game_state_reset();
        world = WorldGrid{};
    }
    // Four computer seats, as the set-up screen leaves them.
    bool new_game() {
        fresh();
        new_game_players_reset();
        for (int p = 0; p < player_count; ++p) game.families[p].type = 3;
        return new_game_world_load();
    }
};

void BM_NewGameSetUp(benchmark::State& state) {
    HistoricWorld w;
    for (auto _ : state) {
        if (!w.new_game()) state.SkipWithError("the new game did not set up");
    }
}
BENCHMARK(BM_NewGameSetUp)->Unit(benchmark::kMillisecond);

// Every city to every other, each a fresh search, for one unit type.
void BM_FreshCityRoutes(benchmark::State& state) {
    HistoricWorld w;
    if (!w.new_game()) {
        state.SkipWithError("the new game did not set up");
        return;
    }
    const int type = int(state.range(0));
    const CityList& cities = *game.city_list;
    std::vector<double> us;
    for (auto _ : state) {
        us.clear();
        for (int a = 0; a < cities.count; ++a) {
            for (int b = 0; b < cities.count; ++b) {
                if (a == b) continue;
                route_cache_reset(0);
                const double t0 = thread_cpu_us();
                benchmark::DoNotOptimize(map_route_cost(cities.cities[a].x, cities.cities[a].y, cities.cities[b].x,
                                                        cities.cities[b].y, type));
                us.push_back(thread_cpu_us() - t0);
            }
        }
    }
    std::sort(us.begin(), us.end());
    auto at = [&us](double q) { return us[std::min(us.size() - 1, std::size_t(q * double(us.size())))]; };
    double sum = 0;
    for (double v : us) sum += v;
    state.counters["routes"] = double(us.size());
    state.counters["mean_us"] = sum / double(us.size());
    state.counters["p90_us"] = at(0.90);
    state.counters["p99_us"] = at(0.99);
    state.counters["worst_us"] = us.back();
}
// Unit types: the travel table's (6), cavalry (9), a large cog (2).
BENCHMARK(BM_FreshCityRoutes)->Arg(6)->Arg(9)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
