/*
 * Gives a striped picture with a palette, the same cut short without one, and a tiny one in a
 * single colour.
 */
#include "fuzz/support/seeds.h"
#include "sampledata/pirovane/picture_writer.h"

FUZZ_SEEDS(pirovane_pcx) {
    std::vector<std::uint8_t> pixels(40 * 30);
    // Neighbours differ by 7, so a row has no runs, and values from C0h up need a count byte even
    // when single.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 7 % 256);
    auto palette = pvdata::pirovane_palette();
    sink.add("striped", pvdata::pcx_file(pixels.data(), 40, 30, palette.data()));
    auto cut = pvdata::pcx_file(pixels.data(), 40, 30, nullptr);
    cut.resize(400);
    sink.add("cut-short", cut);
    std::vector<std::uint8_t> flat(3 * 3, 5);
    sink.add("tiny", pvdata::pcx_file(flat.data(), 3, 3, nullptr));
}
