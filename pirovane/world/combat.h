// Every fight between two groups: bouts of single blows decided by the
// units' attack and defence values, prisoners, reparations for attacking
// Venetians, and the battle report.
#pragma once
#include <cstdint>

#include "pc/record_codec.h"

namespace pirovane {

struct GroupRecord;
struct UnitRecord;

// The report a defender's owner gets (message type 7).
struct BattleReport {
    std::uint16_t attacker_lost[15];  // unit types in order of loss; only the first 15 listed
    std::uint16_t attacker_count;
    std::uint16_t defender_lost[15];  // killed or captured
    std::uint16_t defender_count;     // bit 7: the defender was one of the Venetian allies
    std::uint16_t x, y;               // the defender's cell
    std::uint8_t light_guards;        // guard loads the defender lost
    std::uint8_t heavy_guards;
    std::int32_t reparations;
    std::uint16_t attacker_owner;
    char attacker_name[13];
    char defender_name[13];

    bool operator==(const BattleReport&) const = default;
};

// Its 102-byte stored form.
const pc::RecordCodec<BattleReport>& battle_report_codec();

constexpr int battle_report_size = 102;

// The battle; the grid positions are where the two groups' unit grids
// stand on a human player's screen. -1 when no attack happened, else 0
// both survive, 1 the attacker was destroyed, 2 the defender was. A
// destroyed group no longer exists on return.
int group_attack(GroupRecord* attacker, GroupRecord* defender, int attacker_x, int attacker_y, int defender_x,
                 int defender_y);
void weapon_sound_play(int unit_type);
// The four frames of a blow over cell index of a five-column unit grid at
// (x, y), then the unit redrawn there when one is given. Frames may be
// none (no memory for them): only the unit is drawn.
void unit_hit_animate(const std::uint8_t* frames, int x, int y, int index, const UnitRecord* unit);
// The hit frames "Blurgs.bin" (four 32 by 32 pictures) from the heap, or
// none when the file or memory is missing; freed with mem_delete.
std::uint8_t* hit_frames_load();

}  // namespace pirovane
