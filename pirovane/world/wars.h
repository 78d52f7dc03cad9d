// The historic wars: armies that form at a set turn in one city and march
// on another, hunting players' groups and assaulting cities on the way;
// the sacks of Venice and Rome; and where an army can take the field.
#pragma once
#include <cstdint>

#include "pc/record_codec.h"
#include "pirovane/world/binio.h"

namespace pirovane {

struct SavedGame;

struct CityRecord;
struct GroupRecord;

// Flag bits of a war.
constexpr std::uint8_t war_hunts = 1;           // falls on players' groups on the way
constexpr std::uint8_t war_assaults_venetians = 2;  // takes Venetian cities on the way
constexpr std::uint8_t war_for_venice = 4;      // fights the others' cities and hands them to Venice

struct WarRecord {
    std::int16_t start_turn;  // forms in the first step at or after it; 200 once formed
    std::int16_t origin;      // city indexes
    std::int16_t target;
    char name[13];
    std::uint8_t flags;
    std::uint8_t unit_count;
    std::uint8_t units[15];   // military types 7 to 14, 0 after the last
    GroupRecord* army;
    WarRecord* next;
};

// A war as a saved game holds it: 44 bytes, the army and the next war as
// words of which only "not zero" means anything.
struct StoredWar {
    std::int16_t start_turn;
    std::int16_t origin;
    std::int16_t target;
    char name[13];
    std::uint8_t flags;
    std::uint8_t unit_count;
    std::uint8_t units[15];
    std::uint32_t army;
    std::uint32_t next;

    bool operator==(const StoredWar&) const = default;
};
const pc::RecordCodec<StoredWar>& war_codec();
constexpr int war_record_size = 44;

// Reads every War*.DAT of the current directory; non-zero when a war was
// kept.
int wars_load();
void wars_free_all();
int wars_write(const SavedGame& saved, File* f);
int wars_read(SavedGame saved, File* f);
void wars_turn_step();
int war_army_march(WarRecord* war, int x, int y, int direct);
int war_army_hunt(WarRecord* war);
int war_army_assault_en_route(WarRecord* war);
// A new target after the city before it proved out of reach: 1 with the
// new target's cell as the army's way point, 0 when the army turned home
// or has nowhere else to go.
int war_retarget(WarRecord* war);
GroupRecord* city_defender_find(CityRecord* city);
int war_of_group(GroupRecord* group);
void war_group_forget(GroupRecord* group);
void wars_protestants_start(int city_index);
void war_city_sack(CityRecord* city);

// Searched from the given city, then the next cities of its culture, then
// any; none when no city will do.
CityRecord* army_origin_city_find(const std::uint8_t* unit_types, int count, CityRecord* city);
// 1 when any of the eight neighbours of the group's cell can be entered.
int group_can_step_anywhere(const GroupRecord* group);

}  // namespace pirovane
