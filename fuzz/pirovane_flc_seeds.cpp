/*
 * Makes the same four-frame animation as FLC and as FLI, and adds each both plain and as a packed
 * stream.
 */
#include "fuzz/support/seeds.h"
#include "sampledata/pirovane/flc_writer.h"

FUZZ_SEEDS(pirovane_flc) {
    // Small frames of every chunk kind the writer makes.
    for (bool fli : {false, true}) {
        pvdata::Animation a;
        a.width = 24;
        a.height = 16;
        a.fli = fli;
        for (int f = 0; f < 4; ++f) {
            pvdata::AnimationFrame fr;
            fr.pixels.assign(24 * 16, std::uint8_t(1 + f % 2));
            // The background alternates between 1 and 2, and the dots are 5 pixels apart in frame
            // 0 but 8 in frame 3, so each frame gives the delta coding changes to store.
            for (int i = 0; i < 24 * 16; i += 5 + f) fr.pixels[std::size_t(i)] = std::uint8_t(30 + f);
            if (f == 0 || f == 2) fr.palette.assign(768, std::uint8_t(10 + f));
            fr.delta = f % 2 ? pvdata::Delta::word : pvdata::Delta::byte;
            a.frames.push_back(fr);
        }
        auto file = pvdata::animation_file(a);
        sink.add(fli ? "fli" : "flc", file);
        sink.add(fli ? "fli-packed" : "flc-packed", pvdata::packed_stream(file, 100));
    }
}
