// The park game's save name (from the player record of a saved game or a
// peer) made into the slots' file names, and the slot scan that opens them.
#include <algorithm>
#include <cstring>

#include "fuzz/support/fuzz_machine.h"
#include "fuzz/wendmoor_state.h"
#include "pc/crt/crt.h"
#include "wendmoor/sim/saves/save_slots.h"
#include "wendmoor/sim/sim_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    fuzz::wendmoor::fresh_sim();
    pc::crt::mkdir("C:\\SAVE");
    auto& field = wendmoor::current_player_record().save_name;
    field.fill(0);
    std::memcpy(field.data(), data, std::min(size, field.size()));
    for (int slot = -1; slot <= wendmoor::save_slot_count; ++slot) {
        std::string name = wendmoor::savegame_file_name(slot);
        // A name the check let through must be an ordinary file in SAVE.
        if (!name.empty() && slot == 0) {
            pc::crt::FILE* f = pc::crt::fopen(name.c_str(), "wb");
            if (!f) std::abort();
            pc::crt::fclose(f);
        }
    }
    wendmoor::savegame_slots_scan();
    for (int slot = 1; slot < wendmoor::save_slot_count; ++slot)
        if (wendmoor::save_slot_flags()[std::size_t(slot)]) std::abort();  // only slot 0 was written
    fuzz::check_confined();
    fuzz::wendmoor::fresh_sim();
    return 0;
}
