#include "fuzz/support/seeds.h"
#include "sampledata/zr/zr_art.h"

FUZZ_SEEDS(zr_level) {
    // Each of the level's files of the data set, then one cut short; the
    // second byte is the level played.
    using Make = fuzz::Bytes (*)();
    const Make files[] = {zrdata::palette_file, zrdata::brick_file, zrdata::fill_file,  zrdata::font_file,
                          zrdata::level_file,   zrdata::spell_file, zrdata::enemy_file, zrdata::rack_file,
                          zrdata::digit_file,   zrdata::effect_sounds, zrdata::level_tune};
    std::uint8_t which = 0;
    for (Make make : files) {
        fuzz::Bytes input = {which, std::uint8_t(which * 7 % 60)};
        fuzz::Bytes payload = make();
        input.insert(input.end(), payload.begin(), payload.end());
        sink.add("file-" + std::to_string(which), input);
        input.resize(2 + payload.size() / 3);
        sink.add("file-" + std::to_string(which) + "-cut", input);
        ++which;
    }
}
