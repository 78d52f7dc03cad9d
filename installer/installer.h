// The park game's installer: asks for a drive, makes wmdemo there, copies
// the game's archive and the extender in, unpacks the archive in place and
// removes it.
#pragma once
#include <array>
#include <cstdint>

namespace installer {

// Characters of the park game's keyboard layout, by scan code (0: none).
constexpr int scan_table_size = 116;
extern const std::array<std::uint8_t, scan_table_size> scan_table;

// Modifier flags as the key read keeps them.
enum Modifier : std::uint8_t { mod_shift = 1, mod_ctrl = 2, mod_alt = 4 };

struct InstallerState {
    std::uint8_t scan_code = 0;   // of the last key read, 0 when none was waiting
    std::uint8_t modifiers = 0;   // read, never used
    char drive_letter = 0;
    int drive_number = 0;         // letter - 64: A = 1
    char path[16] = {};           // "C:\wmdemo"
    char command[48] = {};
};

// Reads a key if one is waiting (no wait): the table's character, or 0.
int installer_read_key();
// Makes the drive (1 = A:) the current DOS drive.
void installer_select_drive(int drive_number);
// The whole dialogue; returns the exit status (some paths leave through
// the run-time's exit instead).
int installer_main();

}  // namespace installer
