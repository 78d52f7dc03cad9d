/*
 * Gives a patterned block of 45056 bytes, its first 1000 bytes and an empty file.
 */
#include "fuzz/support/seeds.h"

FUZZ_SEEDS(pirovane_resource_block) {
    fuzz::Bytes pictures(0xB000);
    // The pattern shifts against 256-byte steps: byte 256 holds 5, not 0.
    for (std::size_t i = 0; i < pictures.size(); ++i) pictures[i] = std::uint8_t(i % 251);
    sink.add("whole", pictures);
    pictures.resize(1000);
    sink.add("cut-short", pictures);
    sink.add("empty", fuzz::Bytes{});
}
