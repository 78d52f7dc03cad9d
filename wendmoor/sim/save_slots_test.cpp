// The saved-game file names of the current player and the slot scan.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "pc/machine.h"
#include "wendmoor/sim/save_slots.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {
namespace {

// The field is zeroed first because a name is read up to its first zero byte: "PARK" laid over
// "my_park1" without that would read "PARKark1", which is still a valid name. The copy is cut to
// the field's size, so a name that fills it has no closing zero.
void save_name(const char* name) {
    auto& field = current_player_record().save_name;
    field.fill(0);
    std::memcpy(field.data(), name, std::min(std::strlen(name), field.size()));
}

TEST(SaveSlots, FileNamesOnlyFromPlainBaseNames) {
    sim_reset();
    struct Case {
        const char* name;
        int slot;
        const char* path;
    };
    // Slot 10 is one past the last, while -1 selects the .gy ending. The refused names are empty,
    // hold a character outside the plain set, or run to nine characters.
    const Case cases[] = {
        {"PARK", 3, "save/PARK.g3"},  {"my_park1", 0, "save/my_park1.g0"}, {"PARK", -1, "save/PARK.gy"},
        {"PARK", 10, ""},             {"", 0, ""},                        {"..\\..\\X", 1, ""},
        {"A/B", 1, ""},               {"C:PARK", 1, ""},                  {"NINECHARS", 1, ""},
        {"PARK.G1", 1, ""},           {"PA RK", 1, ""},
    };
    for (const Case& c : cases) {
        save_name(c.name);
        EXPECT_EQ(savegame_file_name(c.slot), c.path) << c.name << " " << c.slot;
    }
}

TEST(SaveSlots, TheScanMarksTheSlotsWhoseFilesExist) {
    char tmpl[] = "/tmp/wendmoor-slots-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(tmpl);
    std::filesystem::create_directories(dir / "save");
    pc::Profile p;
    p.drives['C'] = dir.string();
    pc::boot(p);
    sim_reset();
    save_name("PARK");
    std::ofstream(dir / "save" / "PARK.g3") << "x";
    savegame_slots_scan();
    // EXPECT carries on after a mismatch, so the clean-up at the end still runs.
    for (int slot = 0; slot < save_slot_count; ++slot) EXPECT_EQ(save_slot_flags()[slot], slot == 3 ? 1 : 0) << slot;
    std::filesystem::remove(dir / "save" / "PARK.g3");
    // The flags keep the last scan's answer, so the removal shows only after another scan.
    savegame_slots_scan();
    EXPECT_EQ(save_slot_flags()[3], 0);
    pc::shutdown();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wendmoor
