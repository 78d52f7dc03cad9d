/*
 * Loads and frees data blocks through entries that point at the caller's own pointer variables.
 * The start variable doubles as the entry's state: non-null means a block is held, which is freed
 * before a new load. The list functions walk until an entry whose start is null, so a list needs
 * that end entry.
 */
#include "wendmoor/platform/load_list.h"

#include <cstring>

#include "pc/program.h"
#include "wendmoor/platform/packed_file.h"
#include "wendmoor/platform/pool.h"

namespace wendmoor {

namespace {

// Keeps at most 27 characters, as the last of the 28 bytes is the NUL; a longer name is cut.
void name_set(LoadListEntry& e, const char* name) {
    std::strncpy(e.name.data(), name, e.name.size() - 1);
    e.name.back() = 0;
}

const char* name_of(LoadListEntry& e) {
    e.name.back() = 0;
    return e.name.data();
}

}  // namespace

LoadListEntry load_file(const char* name, std::uint8_t** start, std::uint8_t** end) {
    LoadListEntry e;
    name_set(e, name);
    e.start = start;
    e.end = end;
    return e;
}

LoadListEntry load_block(const char* name, std::uint32_t size, std::uint8_t** start, std::uint8_t** end,
                         std::uint32_t flags) {
    LoadListEntry e = load_file(name, start, end);
    e.size = size;
    e.flags = flags;
    return e;
}

// Nulling the variable makes a second free do nothing; the end variable and the size keep their
// old values.
void loadlist_entry_free(LoadListEntry& entry) {
    if (!entry.start || !*entry.start) return;
    pool_free(*entry.start);
    *entry.start = nullptr;
}

int loadlist_load_entry(LoadListEntry& entry) {
    if (!entry.start) return 0;
    pool_init();
    auto allocate = [&](std::size_t n) {
        return static_cast<std::uint8_t*>((entry.flags & load_dos_memory) ? pool_alloc_dos(n) : pool_alloc(n));
    };
    loadlist_entry_free(entry);
    const char* name = name_of(entry);
    if (name[0] == '*') {
        *entry.start = allocate(entry.size);
        if (!*entry.start) return -1;
    } else {
        PackedFileInfo info;
        const int known = packed_file_info(name, info);
        // An unknown or empty file gets size 0 and returns 0, with the old block already freed.
        entry.size = known > 0 && info.memory_length > 0 ? std::uint32_t(info.memory_length) : 0;
        if (entry.size == 0) return 0;
        *entry.start = allocate(info.buffer_size);
        if (!*entry.start) {
            entry.size = 0;
            return -1;
        }
        const long got = packed_file_load(name, *entry.start, info.buffer_size);
        // A load of the wrong length must not leave a partly filled block behind, so it is undone
        // and both variables end up null.
        if (got != long(entry.size)) {
            pool_free(*entry.start);
            *entry.start = nullptr;
            if (entry.end) *entry.end = nullptr;
            entry.size = 0;
            return 0;
        }
    }
    // For a file the end follows the data's length, not buffer_size, which sized the allocation.
    if (entry.end) *entry.end = *entry.start + entry.size;
    return 1;
}

int loadlist_load_all(LoadListEntry* list) {
    pool_init();
    // Old blocks all go back first, so their memory is free before the first new allocation.
    for (LoadListEntry* e = list; e->start; ++e) loadlist_entry_free(*e);
    int failures = 0;
    for (LoadListEntry* e = list; e->start; ++e) {
        const int r = loadlist_load_entry(*e);
        if (r == 1) continue;
        pc::crt::printf(r < 0 ? "ERROR: Allocation %s.\n" : "ERROR: File %s.\n", name_of(*e));
        pc::crt::printf("Press return to continue\n");
        char line[80];
        pc::crt::gets_line(line, sizeof line);
        ++failures;
    }
    return failures;
}

void loadlist_free_all(LoadListEntry* list) {
    for (LoadListEntry* e = list; e->start; ++e) loadlist_entry_free(*e);
}

void data_startup_hook() {}
void data_shutdown_hook() {}

}  // namespace wendmoor
