// The trading game's effect files: any bytes as a WAVE file, opened and
// converted by each of its three loaders in every output mode.
#include "fuzz/support/fuzz_machine.h"
#include "pc/program.h"
#include "pirovane/platform/memory.h"
#include "pirovane/sound/sample.h"
#include "pirovane/sound/sound_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    using namespace pirovane;
    if (!fuzz::put_file("C:\\FX.WAV", {data, size})) return 0;
    const std::uint8_t modes[][2] = {{0, 0}, {0, 1}, {1, 2}};
    for (const auto& mode : modes) {
        snd = SoundLibrary{};
        snd.settings.digital_16bit = mode[0];
        snd.settings.digital_channels = mode[1];
        SampleDesc s;
        if (snd_sample_load("C:\\FX.WAV", &s)) mem_delete(s.data);
        std::uint8_t* block = nullptr;
        std::uint32_t length = 0;
        std::uint16_t rate = 0;
        std::uint8_t channels = 0, bits = 0;
        if (wave_list_sample_load("C:\\FX.WAV", &block, &length, &rate, &channels, &bits)) pc::crt::free(block);
    }
    snd = SoundLibrary{};
    return 0;
}
