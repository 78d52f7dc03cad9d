/*
 * Builds the current player's saved-game paths and records which of the ten slots have a file that
 * opens. An empty path means refusal, and callers must test for it before opening anything. The
 * flags are shared static state, all zero until the first scan and stale after files or the
 * player's name change.
 */
#include "wendmoor/sim/saves/save_slots.h"

#include "pc/program.h"
#include "wendmoor/sim/saves/dosfile.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

namespace {

bool base_name_ok(const std::string& name) {
    if (name.empty() || name.size() > 8 || pc::crt::is_device_name(name)) return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::string savegame_file_name(int slot) {
    if (slot >= save_slot_count) return {};
    const auto& field = current_player_record().save_name;
    std::string name;
    // A name may fill the field without a closing zero, so the field's end also stops the loop.
    for (char c : field) {
        if (c == '\0') break;
        name += c;
    }
    if (!base_name_ok(name)) return {};
    return "save/" + name + (slot < 0 ? std::string(".gy") : ".g" + std::to_string(slot));
}

std::array<std::uint8_t, save_slot_count>& save_slot_flags() {
    static std::array<std::uint8_t, save_slot_count> flags{};
    return flags;
}

void savegame_slots_scan() {
    auto& flags = save_slot_flags();
    for (int slot = 0; slot < save_slot_count; ++slot) {
        const std::string path = savegame_file_name(slot);
        // Cleared before the path test, so a refused name leaves no flag from an earlier scan.
        flags[slot] = 0;
        if (path.empty()) continue;
        // A slot whose file can be read is full, written or not.
        const int h = dosfile_open(path.c_str(), dosfile_read_only);
        if (h >= 0) {
            flags[slot] = 1;
            dosfile_close(h);
        }
    }
}

}  // namespace wendmoor
