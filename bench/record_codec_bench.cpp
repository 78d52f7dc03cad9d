// Reading and writing the park game's thing table, the largest table of
// records a saved game holds (1,200 records of 250 bytes, about 150 fields
// each): through the codec, and field by field through each field's own
// put and get, the way a field travels alone. Goal: the codec reads and
// writes the table in under 100 microseconds on one core, at least ten
// times as fast as field by field.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/thing.h"

namespace {

using wendmoor::Thing;
using wendmoor::thing_record_size;

constexpr std::size_t thing_capacity = wendmoor::thing_capacity;
constexpr std::size_t table_bytes = thing_capacity * thing_record_size;

// A table whose bytes all differ from their neighbours, read once into
// records so that writing has every field to carry.
std::vector<std::uint8_t> table_image() {
    std::vector<std::uint8_t> bytes(table_bytes);
    std::uint32_t x = 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = std::uint8_t(x >> 16);
    }
    return bytes;
}

void BM_ThingTableRead(benchmark::State& state) {
    const auto bytes = table_image();
    std::vector<Thing> things(thing_capacity);
    for (auto _ : state) {
        for (std::size_t i = 0; i < thing_capacity; ++i)
            pc::record_read(wendmoor::thing_codec(), things[i], bytes.data() + i * thing_record_size);
        benchmark::DoNotOptimize(things.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(table_bytes));
}
BENCHMARK(BM_ThingTableRead);

void BM_ThingTableWrite(benchmark::State& state) {
    const auto bytes = table_image();
    std::vector<Thing> things(thing_capacity);
    for (std::size_t i = 0; i < thing_capacity; ++i)
        pc::record_read(wendmoor::thing_codec(), things[i], bytes.data() + i * thing_record_size);
    std::vector<std::uint8_t> out(table_bytes);
    for (auto _ : state) {
        for (std::size_t i = 0; i < thing_capacity; ++i)
            pc::record_write(wendmoor::thing_codec(), things[i], out.data() + i * thing_record_size);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(table_bytes));
}
BENCHMARK(BM_ThingTableWrite);

void BM_ThingTableReadFieldByField(benchmark::State& state) {
    const auto bytes = table_image();
    std::vector<Thing> things(thing_capacity);
    for (auto _ : state) {
        for (std::size_t i = 0; i < thing_capacity; ++i)
            for (const auto& f : wendmoor::thing_codec().fields)
                f.get(things[i], bytes.data() + i * thing_record_size + f.offset);
        benchmark::DoNotOptimize(things.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(table_bytes));
}
BENCHMARK(BM_ThingTableReadFieldByField);

void BM_ThingTableWriteFieldByField(benchmark::State& state) {
    const auto bytes = table_image();
    std::vector<Thing> things(thing_capacity);
    for (std::size_t i = 0; i < thing_capacity; ++i)
        pc::record_read(wendmoor::thing_codec(), things[i], bytes.data() + i * thing_record_size);
    std::vector<std::uint8_t> out(table_bytes);
    for (auto _ : state) {
        for (std::size_t i = 0; i < thing_capacity; ++i)
            for (const auto& f : wendmoor::thing_codec().fields)
                f.put(things[i], out.data() + i * thing_record_size + f.offset);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(table_bytes));
}
BENCHMARK(BM_ThingTableWriteFieldByField);

}  // namespace
