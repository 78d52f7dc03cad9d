/*
 * Seeds the sample effect files as they are, then two waves coded here from a constant level.
 */
#include "fuzz/support/seeds.h"
#include "sampledata/pirovane/sound_writer.h"

FUZZ_SEEDS(pirovane_wave) {
    for (const pvdata::NamedFile& f : pvdata::effect_files()) {
        std::string name = f.name.substr(2);
        sink.add(name, f.bytes);
    }
    std::vector<double> s(300, 0.2);
    sink.add("adpcm-short-blocks", pvdata::wave_coded(s, 1, 11025, pvdata::WaveCoding::ima_adpcm, 20));
    auto cut = pvdata::wave_coded(s, 2, 44100, pvdata::WaveCoding::pcm16);
    // The RIFF header keeps its sizes, which now promise more than the file holds.
    cut.resize(cut.size() / 2);
    sink.add("cut-short", cut);
}
