// Mercenary companies: armies any family can hire for a price each turn.
// Each is defined by a small text file, waits at its home city until its
// turn comes, fights as the hirer's group, and, released, marches home and
// disbands there. The home army and the home fleet of Venice come first
// and are rebuilt at once when lost.
#pragma once
#include <cstdint>

#include "pc/record_codec.h"
#include "pirovane/world/binio.h"

namespace pirovane {

struct SavedGame;

struct GroupRecord;

struct MercCompany {
    std::int16_t available_turn;  // hireable from this turn on; 0 from the start
    std::int16_t upkeep;          // Florins a turn
    std::uint8_t home_x, home_y;
    std::uint8_t portrait;        // the culture of its home city
    std::uint8_t reserved;
    char name[13];
    std::uint8_t unit_count;
    std::uint8_t units[15];       // military unit types 7 to 14, 0 after the last
    std::uint8_t first_seat;      // on its first turn only seats from this one on see it
    GroupRecord* group;           // hired, or neutral on its way home
    MercCompany* next;
};

// A company as a saved game holds it: 46 bytes, the group and the next
// company as words of which only "not zero" means anything.
struct StoredMerc {
    std::int16_t available_turn;
    std::int16_t upkeep;
    std::uint8_t home_x, home_y, portrait, reserved;
    char name[13];
    std::uint8_t unit_count;
    std::uint8_t units[15];
    std::uint8_t first_seat;
    std::uint32_t group;
    std::uint32_t next;

    bool operator==(const StoredMerc&) const = default;
};
const pc::RecordCodec<StoredMerc>& merc_codec();
constexpr int merc_record_size = 46;

// Reads HOMEA.STS, HOMEF.STS and every Merc*.STS of the current directory;
// non-zero when a company was kept.
int mercs_load();
void mercs_free_all();
MercCompany* merc_find_by_name(const char* name);
int merc_upkeep(MercCompany* company);
GroupRecord* merc_hire(const char* name, int player);
// The Remove of the mercenary screen: the company's group goes neutral,
// and disbands at once when it stands complete at home. 0 for the home
// companies, which cannot be released.
int merc_release(MercCompany* company);
// Whether the player may hire the company now (the entries of the hire
// list).
bool merc_hireable(const MercCompany* company, int player);
MercCompany* merc_next_at(int x, int y, const char* name);
int merc_group_check(GroupRecord* group);
void merc_group_lost(GroupRecord* group);
void mercs_turn_march();
int mercs_write(const SavedGame& saved, File* f);
int mercs_read(SavedGame saved, File* f);
// One line of at most size - 1 characters, the newline cut; none at the
// end of the file.
char* text_line_read(char* buffer, int size, File* f);

}  // namespace pirovane
