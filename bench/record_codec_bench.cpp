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
#include "wendmoor/sim/things/thing.h"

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

// One record through the codec, or field by field.
void codec_read(Thing& t, const std::uint8_t* p) { pc::record_read(wendmoor::thing_codec(), t, p); }
void codec_write(const Thing& t, std::uint8_t* p) { pc::record_write(wendmoor::thing_codec(), t, p); }
void fields_read(Thing& t, const std::uint8_t* p) {
    for (const auto& f : wendmoor::thing_codec().fields) f.get(t, p + f.offset);
}
void fields_write(const Thing& t, std::uint8_t* p) {
    for (const auto& f : wendmoor::thing_codec().fields) f.put(t, p + f.offset);
}

template <void (*read_one)(Thing&, const std::uint8_t*)>
void BM_ThingTableRead(benchmark::State& state) {
    const auto bytes = table_image();
    std::vector<Thing> things(thing_capacity);
    for (auto _ : state) {
        for (std::size_t i = 0; i < thing_capacity; ++i) read_one(things[i], bytes.data() + i * thing_record_size);
        benchmark::DoNotOptimize(things.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(table_bytes));
}

template <void (*write_one)(const Thing&, std::uint8_t*)>
void BM_ThingTableWrite(benchmark::State& state) {
    const auto bytes = table_image();
    std::vector<Thing> things(thing_capacity);
    for (std::size_t i = 0; i < thing_capacity; ++i) codec_read(things[i], bytes.data() + i * thing_record_size);
    std::vector<std::uint8_t> out(table_bytes);
    for (auto _ : state) {
        for (std::size_t i = 0; i < thing_capacity; ++i) write_one(things[i], out.data() + i * thing_record_size);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(table_bytes));
}

BENCHMARK(BM_ThingTableRead<codec_read>)->Name("BM_ThingTableRead");
BENCHMARK(BM_ThingTableWrite<codec_write>)->Name("BM_ThingTableWrite");
BENCHMARK(BM_ThingTableRead<fields_read>)->Name("BM_ThingTableReadFieldByField");
BENCHMARK(BM_ThingTableWrite<fields_write>)->Name("BM_ThingTableWriteFieldByField");

}  // namespace
