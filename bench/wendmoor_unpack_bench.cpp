// Unpacking the park game's packed files in place: megabytes of output a
// second on one core (goal: at least 300), for the data set's largest files
// and for text.
#include <benchmark/benchmark.h>

#include <vector>

#include "sampledata/wendmoor/packer.h"
#include "sampledata/wendmoor/park_art.h"
#include "wendmoor/platform/packed_file.h"

namespace {

// Source and destination are the same buffer, so unpacking destroys its input and the packed bytes
// are copied in afresh every round. That copy is part of the measured time.
void unpack_file(benchmark::State& state, const std::vector<std::uint8_t>& packed) {
    wendmoor::PackHeader h;
    wendmoor::pack_header_read(packed.data(), packed.size(), h);
    // Must hold the packed input as well as the output with its leeway: 600 packed bytes, 1000
    // unpacked and a leeway of 20 need 1020.
    std::vector<std::uint8_t> buffer(std::max<std::size_t>(packed.size(), h.unpacked_length + h.leeway));
    for (auto _ : state) {
        std::copy(packed.begin(), packed.end(), buffer.begin());
        const long n = wendmoor::pack_unpack(buffer.data(), packed.size(), buffer.data(), buffer.size());
        if (n != long(h.unpacked_length)) state.SkipWithError("unpacking failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    // Counts the output, not the packed input.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * h.unpacked_length);
}

void BM_UnpackDataFile(benchmark::State& state, const char* name) {
    unpack_file(state, sampledata::wendmoor::park_data_files().at(name));
}
BENCHMARK_CAPTURE(BM_UnpackDataFile, thing_sprites, "data/mdspr-0.dat");
BENCHMARK_CAPTURE(BM_UnpackDataFile, blocks, "data/mdblk-0.dat");
BENCHMARK_CAPTURE(BM_UnpackDataFile, glass_table, "data/mglass-0.dat");

void BM_UnpackText(benchmark::State& state) {
    std::vector<std::uint8_t> text;
    const char* line = "The carousel turns, the big wheel climbs and the teacups spin while the band plays.\n";
    // The size is tested between whole lines of 84 characters, so the text ends at 11905 lines,
    // 1000020 bytes.
    while (text.size() < 1000000)
        for (const char* c = line; *c; ++c) text.push_back(std::uint8_t(*c));
    unpack_file(state, sampledata::wendmoor::pack_method1(text));
}
BENCHMARK(BM_UnpackText);

}  // namespace
