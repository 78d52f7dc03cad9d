// Loading a saved game's message block of 100,000 messages (it loads in
// linear time: posting keeps the queue's tail).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "pc/crt/crt.h"
#include "pc/machine.h"
#include "pc/test_temp_directory.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/gamestate.h"

namespace {

// Posts the asked number of messages, writes the queue to a file on drive C: and empties it, then
// times opening, reading and closing that file. The queue is emptied again after each load with
// the clock paused, so loads do not pile up and freeing is not counted.
void BM_LoadManyMessages(benchmark::State& state) {
    pc::test::TempDirectory temp{"dosfive-bench"};
    const std::filesystem::path& dir = temp.path;
    pc::Profile p;
    p.drives['C'] = dir.string();
    pc::boot(p);
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) pirovane::msg_post(0x01, 0, i % 43, "message", -1, i);
    pc::crt::FILE* f = pc::crt::fopen("C:\\MSGS.BIN", "wb");
    pirovane::msg_write_file(pirovane::game.msg_queue, f);
    pc::crt::fclose(f);
    pirovane::msg_free_all();
    for (auto _ : state) {
        f = pc::crt::fopen("C:\\MSGS.BIN", "rb");
        if (pirovane::msg_read_file(pirovane::game.msg_queue, f) != 0) state.SkipWithError("the block did not load");
        pc::crt::fclose(f);
        state.PauseTiming();
        pirovane::msg_free_all();
        state.ResumeTiming();
    }
    pc::shutdown();
}
// With linear loading, the second size should take about 100 times as long as the first.
BENCHMARK(BM_LoadManyMessages)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
