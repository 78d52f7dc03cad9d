// The trading game's sound configuration: any bytes as zqsound.cfg, read
// into the settings (no card is fitted, so nothing starts), then its tune
// line rewritten.
#include "fuzz/support/fuzz_machine.h"
#include "pirovane/sound/config.h"
#include "pirovane/sound/sound_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine("sound=none");
    fuzz::begin_input();
    using namespace pirovane;
    snd = SoundLibrary{};
    if (!fuzz::put_file("C:\\ZQSOUND.CFG", {data, size})) return 0;
    snd_config_read("C:\\ZQSOUND.CFG", "C:\\DUMMY.EXE");
    snd.settings.snd_tune = std::int16_t(size % 7 - 3);
    snd_config_tune_write("C:\\ZQSOUND.CFG");
    snd = SoundLibrary{};
    return 0;
}
