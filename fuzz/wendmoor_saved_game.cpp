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

// The edits' loop walks the input once; its compares tell the fuzzer
// nothing the loader's own do not, and traced, a long list of edits cost
// more than the load.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
void apply_edits(const std::uint8_t* data, std::size_t size, std::uint8_t* file, std::size_t length, std::size_t* edited) {
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        const std::size_t at = (data[i] | std::size_t(data[i + 1]) << 8 | std::size_t(data[i + 2]) << 16) % length;
        file[at] ^= data[i + 3];
        edited[i / 4] = at;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
    static std::vector<std::uint8_t> file(wendmoor::savegame_size);
    static std::vector<std::uint8_t> again(wendmoor::savegame_size);
    // The last input's edits are undone where they were made: a copy of
    // the whole fresh file for every input cost as much as the load.
    static std::vector<std::size_t> edited;
    static bool whole = true;
    if (whole) std::memcpy(file.data(), base.data(), base.size());
    for (std::size_t at : edited) file[at] = base[at];
    edited.clear();
    std::size_t length = wendmoor::savegame_size;
    whole = size == wendmoor::savegame_size;
    if (whole) {
        std::memcpy(file.data(), data, size);
    } else {
        edited.resize(size / 4);
        apply_edits(data, size, file.data(), length, edited.data());
        if (size % 4 == 1) --length;  // and a file one byte short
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
