// The park game's saved games, loaded as the program loads slot 0. The
// input describes the file (wendmoor_saved_game_input.h): edits to a fresh
// game's file, so that the checks behind the size are reached too, or the
// file itself with its runs of zeros written short. A game that was taken
// must save and load again.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/fuzz_machine.h"
#include "fuzz/wendmoor_saved_game_input.h"
#include "fuzz/wendmoor_state.h"
#include "pc/crt/crt.h"
#include "wendmoor/sim/saves/savegame.h"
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
    namespace input = fuzz::wendmoor_saved_game;
    fuzz::machine();
    fuzz::begin_input();
    // A refused file changes nothing, so the game is made fresh again only
    // after one was taken: a taken file names the save and the player.
    static bool taken = true;
    if (taken) fresh_game();
    taken = false;
    static const std::vector<std::uint8_t> base = wendmoor::savegame_encode();
    // The file and the game saved again are built in buffers kept from
    // input to input: fresh ones of 381 KB each cost more than the load.
    static std::vector<std::uint8_t> file(wendmoor::savegame_size + 1);
    static std::vector<std::uint8_t> again(wendmoor::savegame_size);
    // The last input's edits are undone where they were made: a copy of
    // the whole fresh file for every input cost as much as the load.
    static std::vector<std::size_t> edited;
    static bool whole = true;
    if (whole) std::memcpy(file.data(), base.data(), base.size());
    for (std::size_t at : edited) file[at] = base[at];
    edited.clear();
    std::size_t length = wendmoor::savegame_size;
    whole = size > 0 && data[0] % 2 == 1;
    if (whole) {
        length = input::unpack(data + 1, size - 1, file.data(), file.size());
    } else if (size > 0) {
        edited.resize((size - 1) / 4);
        input::apply_edits(data + 1, size - 1, file.data(), length, edited.data());
        if ((size - 1) % 4 == 1) --length;  // and a file one byte short
    }
    // The file stays in C:\SAVE from input to input; only what differs
    // from the last input's is written again.
    const fuzz::Input bytes{file.data(), length};
    if (!fuzz::update_file("C:\\SAVE\\PARK.G0", bytes)) {
        pc::crt::mkdir("C:\\SAVE");
        if (!fuzz::update_file("C:\\SAVE\\PARK.G0", bytes)) return 0;
    }
    if (wendmoor::savegame_load(0) == 1) {
        taken = true;
        wendmoor::savegame_encode(std::span<std::uint8_t, wendmoor::savegame_size>(again.data(), again.size()));
        if (!wendmoor::savegame_decode(again)) std::abort();
    }
    fuzz::check_confined();
    return 0;
}
