// Unpacking the park game's archive with the format's limit of 4,096 files
// in one directory (goal: under a second), on a fresh temporary drive.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "pc/crt/crt.h"
#include "pc/machine.h"
#include "pc/shell/archive_runner.h"
#include "pc/test_temp_directory.h"
#include "sampledata/installer/game_archive_writer.h"

namespace {

// Writes one archive of ga::max_files two-byte files to drive C: through the machine's own file
// calls, then unpacks it once an iteration. The target is passed as the current directory, so each
// iteration makes and enters a new one (C:\P0, C:\P1 and so on) with the clock paused. Only the
// unpacking is timed.
void BM_UnpackManyFilesInOneDirectory(benchmark::State& state) {
    namespace ga = game_archive;
    std::vector<ga::File> files;
    for (int i = 0; i < int(ga::max_files); ++i) {
        std::string name = "f" + std::to_string(i) + ".dat";
        // The contents are the file's number, low byte first: file 300 holds 44 and 1, so no two
        // files are alike.
        files.push_back({name, {std::uint8_t(i), std::uint8_t(i >> 8)}});
    }
    auto image = ga::write_archive(files);
    pc::test::TempDirectory temp{"dosfive-bench"};
    const std::filesystem::path& dir = temp.path;
    pc::Profile p;
    p.drives['C'] = dir.string();
    pc::boot(p);
    pc::machine().console_out = [](std::string_view) {};
    pc::crt::FILE* f = pc::crt::fopen("C:\\GAME.EXE", "wb");
    pc::crt::fwrite(image.data(), 1, image.size(), f);
    pc::crt::fclose(f);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string target = "C:\\P" + std::to_string(n++);
        pc::crt::mkdir(target.c_str());
        pc::crt::chdir(target.c_str());
        state.ResumeTiming();
        if (pc::shell::run_game_archive("GAME", "C:\\GAME.EXE") != 0) state.SkipWithError("unpacking failed");
    }
    pc::shutdown();
}
BENCHMARK(BM_UnpackManyFilesInOneDirectory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
