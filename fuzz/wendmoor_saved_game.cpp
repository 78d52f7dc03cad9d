// The park game's saved games, loaded as the program loads slot 0. An
// input of a saved game's exact size is the file; any other input is a
// list of edits (three bytes of offset, one byte to mix in) to a fresh
// game's file, so that the checks behind the size are reached too. A game
// that was taken must save and load again.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/fuzz_machine.h"
#include "fuzz/wendmoor_state.h"
#include "pc/crt/crt.h"
#include "wendmoor/sim/savegame.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/view/presentation.h"

namespace {

void fresh_game() {
    fuzz::wendmoor::fresh_sim();
    wendmoor::presentation_reset();
    auto& field = wendmoor::current_player_record().save_name;
    field.fill(0);
    std::memcpy(field.data(), "PARK", 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    fresh_game();
    static const std::vector<std::uint8_t> base = wendmoor::savegame_encode();
    std::vector<std::uint8_t> file;
    if (size == wendmoor::savegame_size) {
        file.assign(data, data + size);
    } else {
        file = base;
        for (std::size_t i = 0; i + 4 <= size; i += 4) {
            const std::size_t at = (data[i] | std::size_t(data[i + 1]) << 8 | std::size_t(data[i + 2]) << 16) % file.size();
            file[at] ^= data[i + 3];
        }
        if (size % 4 == 1) file.pop_back();  // and a file one byte short
    }
    pc::crt::mkdir("C:\\SAVE");
    if (!fuzz::put_file("C:\\SAVE\\PARK.G0", file)) return 0;
    if (wendmoor::savegame_load(0) == 1) {
        const std::vector<std::uint8_t> again = wendmoor::savegame_encode();
        if (!wendmoor::savegame_decode(again)) std::abort();
    }
    fuzz::check_confined();
    // The next input starts from a fresh game: one reset an input is enough.
    return 0;
}
