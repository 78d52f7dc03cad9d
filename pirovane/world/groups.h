// Groups and units: everything that moves on the map is a group at one cell
// holding a list of units (caravan animals, ships, soldiers). All groups of
// every owner live in one list, in creation order.
#pragma once
#include <cstdint>

#include "pirovane/world/binio.h"

namespace pirovane {

struct SavedGame;
struct WorldGrid;

// Owner codes of groups, units and city holders.
constexpr int owner_neutral = 4;
constexpr int owner_pirates = 5;
constexpr int owner_allies = 6;
constexpr int owner_none = 255;  // a group created without a unit

constexpr int unit_type_count = 15;
constexpr int unit_econ = 6;  // the pseudo unit route costs between cities are measured with
constexpr int good_heavy_guards = 18;
constexpr int good_light_guards = 19;

struct UnitType {
    const char* name;
    std::uint8_t speed;
    std::uint8_t holds;
    std::int32_t price;  // Florins
    std::uint8_t attack;
    std::uint8_t defence;
    std::uint8_t cost[3][16];  // movement points by mode and terrain kind; 255 cannot enter
};

// Fifteen unit types; entry 15 is "LastUnitType" with speed 255.
extern const UnitType UnitTypeTable[16];

struct Commodity {
    const char* name;
    std::uint16_t base_price;      // tenths of a Florin
    std::uint8_t ceiling;          // stock ceiling where not traded
    std::uint8_t distance_divisor;
};

extern const Commodity CommodityTable[20];

struct UnitRecord {
    std::uint8_t holds[8];          // good + 1, 0 empty
    std::uint16_t hold_prices[8];   // Florins paid for each hold's load
    std::uint8_t trade_orders[4][8];
    std::uint8_t stop_flags[4];
    std::uint8_t type;
    std::uint8_t move_points;
    std::uint8_t owner;
    std::uint8_t seen_by;
    std::uint8_t reserved;
    UnitRecord* next;

    bool operator==(const UnitRecord&) const = default;
};

struct GroupRecord {
    std::uint8_t x;
    std::uint8_t y;
    UnitRecord* units;               // by ascending type, joining order within a type
    std::uint8_t city_stops[4];      // indices of way points on city cells, 255 empty
    char name[13];
    std::uint8_t waypoint_x[6];
    std::uint8_t waypoint_y[6];
    std::uint8_t waypoint_count;
    std::uint8_t waypoint_current;   // 255 right after creation
    std::uint16_t type_mask;
    std::uint8_t owner;
    std::uint8_t speed;              // lowest speed of its units, 255 when none
    std::uint8_t move_state;         // points in bits 0-5, bit 6 stop order, bit 7 stopped for lack of points
    std::uint8_t mode;               // movement cost row 0..2
    std::uint8_t seen_by;            // bit p: owner p sees it; bit 7 highlight
    std::uint16_t unit_count;
    std::int16_t turn_flags;
    GroupRecord* next;

    bool operator==(const GroupRecord&) const = default;
};

constexpr std::uint8_t move_points_bits = 63;
constexpr std::uint8_t move_stop_order = 0x40;
constexpr std::uint8_t move_out_of_points = 0x80;

// The stored forms: a 65-byte unit, a 42-byte group before its units.
const pc::RecordCodec<UnitRecord>& unit_codec();
const pc::RecordCodec<GroupRecord>& group_codec();

// Memory for one record from the program's heap, or none.
void* unit_alloc();
void* group_alloc();

GroupRecord* group_create(void* memory, UnitRecord* unit, int x, int y);
void group_destroy(GroupRecord* group);
void group_unit_add(GroupRecord* group, UnitRecord* unit);
int group_unit_remove(GroupRecord* group, UnitRecord* unit);
int group_last_unit_delete(GroupRecord* group);
UnitRecord* group_last_unit(GroupRecord* group);
void group_move_points_set(GroupRecord* group, int value);
void group_owner_set(GroupRecord* group, int owner);
int group_attack_total(const GroupRecord* group);
int group_defense_total(const GroupRecord* group);
int group_cargo_capacity(const GroupRecord* group);
int group_class(const GroupRecord* group);
int group_terrain_cost(const GroupRecord* group, int kind, int by_mode);
// The same for an explicit row of the movement cost table.
int group_terrain_cost_row(const GroupRecord* group, int kind, int mode);
GroupRecord* group_find_at(GroupRecord* after, int x, int y, int own_only);
GroupRecord* group_next_of_player(int only_movable, GroupRecord* after);
void group_mode_cycle(GroupRecord* group, int x, int y);
// Ends a group that lost its last unit, in the one order every rule uses.
void group_remove(GroupRecord* group);

// A company's or a war's army: a saved game carries it in the company's or
// the war's block, not among the groups.
bool group_travels_alone(const SavedGame& saved, const GroupRecord* group);
// The group block of a saved game: the count, then every group that does
// not travel alone, in list order.
int groups_write(const SavedGame& saved, File* f);
// Reads the group block onto the end of the saved game's group list.
int groups_read(SavedGame saved, File* f);
// A group record as group_create makes one without a unit, in no list.
GroupRecord* group_blank(void* memory);
// Puts a group at the end of a list.
void group_list_append(GroupRecord*& list, GroupRecord* group);
void groups_free_all();
// Every group of a list and its units freed; the list left empty.
void groups_list_free(GroupRecord*& list);
int group_write(const GroupRecord* group, File* f);
// Reads a group record and its units over a group, checked against the map
// the group must lie on.
int group_read(GroupRecord* group, const WorldGrid& map, File* f);

UnitRecord* unit_init(void* memory, int type, int owner);
int unit_attack_value(const UnitRecord* unit);
int unit_defense_value(const UnitRecord* unit);
int unit_write(const UnitRecord* unit, File* f);
int unit_read(UnitRecord* unit, File* f);
int mask_bit_index(std::uint32_t value);

// True for a group of a player who sits in front of the screen.
bool group_is_human(const GroupRecord* group);
// Whether the group holds trade units (types 0 to 5).
bool group_has_trade_units(const GroupRecord* group);

}  // namespace pirovane
