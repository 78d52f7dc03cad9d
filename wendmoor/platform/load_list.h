// Load lists: tables of data files (loaded whole, unpacked when packed) and
// plain memory blocks (names beginning with '*'), each naming the program
// variables that receive the start and the end of what was loaded. A list
// ends at an entry without a start variable, and is loaded or freed in one
// call.
#pragma once
#include <array>
#include <cstdint>

namespace wendmoor {

constexpr std::uint32_t load_dos_memory = 1;  // the block must lie in DOS memory

struct LoadListEntry {
    std::array<char, 28> name{};     // NUL-terminated
    std::uint8_t** start = nullptr;  // receives the data's address; null ends a list
    std::uint8_t** end = nullptr;    // receives start + size; may be null
    std::uint32_t size = 0;          // given for a block; the in-memory length of a loaded file
    std::uint32_t flags = 0;
};

// A file entry, a memory block and the end of a list.
LoadListEntry load_file(const char* name, std::uint8_t** start, std::uint8_t** end = nullptr);
LoadListEntry load_block(const char* name, std::uint32_t size, std::uint8_t** start, std::uint8_t** end = nullptr,
                         std::uint32_t flags = 0);
inline LoadListEntry load_list_end() { return LoadListEntry{}; }

// Gives the entry's block back and clears its start variable.
void loadlist_entry_free(LoadListEntry& entry);
// 1 loaded, 0 when a file cannot be read, sized or unpacked, -1 when the
// memory cannot be had.
int loadlist_load_entry(LoadListEntry& entry);
// Loads every entry, saying so on the console for each that fails and
// waiting for Return; the number of failures.
int loadlist_load_all(LoadListEntry* list);
void loadlist_free_all(LoadListEntry* list);

// Called during the park's start-up (after the screens and the thing table)
// and its shut-down; nothing to do in this program.
void data_startup_hook();
void data_shutdown_hook();

}  // namespace wendmoor
