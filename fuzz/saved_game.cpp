// A trading game's saved game, loaded by name as the title's "Load Old"
// and the modem load it; a game that loads must save and load again.
#include <cstdlib>

#include "fuzz/pirovane_state.h"
#include "fuzz/support/fuzz_machine.h"
#include "pirovane/world/savegame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pirovane;
    fuzz::machine();
    fuzz::begin_input();
    fuzz::pirovane_first_state();
    if (fuzz::update_file("C:\\SAVE.GAM", {data, size})) {
        try {
            if (savegame_load_file(nullptr, "C:\\SAVE.GAM") == 0) {
                if (savegame_write(nullptr, "C:\\AGAIN.GAM") != 0) std::abort();
                if (savegame_load_file(nullptr, "C:\\AGAIN.GAM") != 0) std::abort();
            }
        } catch (const pc::ProgramExit&) {
        }
    }
    fuzz::pirovane_fresh_state();
    return 0;
}
