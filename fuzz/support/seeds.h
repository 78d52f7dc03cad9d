// Seed corpora written by the sample-data writers: each target's seed file
// registers one function that adds inputs (good ones from the generators,
// and broken ones as the tests build them) under names of its choosing.
// fuzz_seeds writes them into <dir>/<target>/, touching only files whose
// bytes changed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

struct SeedSink {
    virtual ~SeedSink() = default;
    virtual void add(const std::string& name, const Bytes& bytes) = 0;
    void add(const std::string& name, std::string_view text) { add(name, Bytes(text.begin(), text.end())); }
    void add(const std::string& name, const char* text) { add(name, std::string_view(text)); }
};

using SeedWriter = void (*)(SeedSink&);

// Registers a target's seed writer (at static initialisation).
bool register_seeds(const char* target, SeedWriter writer);

}  // namespace fuzz

#define FUZZ_SEEDS_CAT2(a, b) a##b
#define FUZZ_SEEDS_CAT(a, b) FUZZ_SEEDS_CAT2(a, b)
// FUZZ_SEEDS(archive) { sink.add("two-files", bytes); }
#define FUZZ_SEEDS(target)                                                                           \
    static void FUZZ_SEEDS_CAT(seeds_, target)(::fuzz::SeedSink & sink);                             \
    [[maybe_unused]] static const bool FUZZ_SEEDS_CAT(seeds_registered_, target) =                   \
        ::fuzz::register_seeds(#target, FUZZ_SEEDS_CAT(seeds_, target));                             \
    static void FUZZ_SEEDS_CAT(seeds_, target)(::fuzz::SeedSink & sink)
