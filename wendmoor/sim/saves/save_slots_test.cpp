// The saved-game file names of the current player and the slot scan.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "pc/machine.h"
#include "pc/test_drive.h"
#include "wendmoor/sim/saves/save_slots.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {
namespace {

// Without the zero fill, letters of the previous case would survive: "NUL" written over "PA RK"
// would read "NULRK", an acceptable name, and the device case would no longer test a device.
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
    // Device names are refused in either letter case, but only as whole names: "NULL" and
    // "CONSOLE" pass although they begin like devices. "COM5" and "LPT4" pin the upper end of the
    // refused numbers, so both must give a path.
    const Case cases[] = {
        {"PARK", 3, "save/PARK.g3"},  {"my_park1", 0, "save/my_park1.g0"}, {"PARK", -1, "save/PARK.gy"},
        {"PARK", 10, ""},             {"", 0, ""},                        {"..\\..\\X", 1, ""},
        {"A/B", 1, ""},               {"C:PARK", 1, ""},                  {"NINECHARS", 1, ""},
        {"PARK.G1", 1, ""},           {"PA RK", 1, ""},
        // Devices: every slot would show as taken, and a save would be lost.
        {"NUL", 0, ""},  {"con", 1, ""},  {"PRN", 2, ""},  {"Aux", 3, ""},  {"COM1", 4, ""},
        {"com4", 5, ""}, {"LPT1", 6, ""}, {"lpt3", 7, ""}, {"NULL", 8, "save/NULL.g8"},
        {"COM5", 9, "save/COM5.g9"}, {"LPT4", 0, "save/LPT4.g0"}, {"CONSOLE", 1, "save/CONSOLE.g1"},
    };
    for (const Case& c : cases) {
        save_name(c.name);
        EXPECT_EQ(savegame_file_name(c.slot), c.path) << c.name << " " << c.slot;
    }
}

// A suite of its own, since GoogleTest does not let TEST and TEST_F share one suite name.
struct SaveSlotScan : pc::test::FreshDriveTest {};

// The file is put under the fixture's directory c, where the relative path "save/PARK.g3" must
// lead. Checking all ten flags also catches a scan that marks a neighbouring slot.
TEST_F(SaveSlotScan, MarksTheSlotsWhoseFilesExist) {
    std::filesystem::create_directories(c / "save");
    sim_reset();
    save_name("PARK");
    put(c / "save" / "PARK.g3", "x");
    savegame_slots_scan();
    for (int slot = 0; slot < save_slot_count; ++slot) EXPECT_EQ(save_slot_flags()[slot], slot == 3 ? 1 : 0) << slot;
    std::filesystem::remove(c / "save" / "PARK.g3");
    // A second scan must take the mark back, not just add new ones.
    savegame_slots_scan();
    EXPECT_EQ(save_slot_flags()[3], 0);
}

}  // namespace
}  // namespace wendmoor
