/*
 * Keeps the groups that move on the map, each a linked list of units with a mask, count, speed and
 * points worked out from them. A unit built by unit_init passes to group_create or group_unit_add,
 * and the group then owns it until group_unit_remove hands it back or the group is freed. The
 * groups themselves hang in game.group_list. The units' order, the type mask and the cost lookups
 * all rest on the unit type's number. Saving writes each group followed by its units, and loading
 * checks values before rules use them as indices.
 */
#include "pirovane/world/groups.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "pc/int_math.h"
#include "pirovane/pending.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/screens/market_screen.h"
#include "pirovane/world/church.h"
#include "pirovane/world/politics.h"
#include "pirovane/platform/memory.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/wars.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/movement.h"
#include "pirovane/world/saved_game.h"

namespace pirovane {

using pc::field;

namespace {

constexpr std::uint8_t X = 255;  // cannot enter
using Row = std::array<std::uint8_t, 16>;

// Modes 1 and 2 differ from mode 0 only in the desert and on the open sea.
constexpr UnitType unit_type(const char* name, int speed, int holds, int price, int attack, int defence, Row row,
                             int desert1, int desert2) {
    UnitType t{name, std::uint8_t(speed), std::uint8_t(holds), price, std::uint8_t(attack), std::uint8_t(defence), {}};
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < 16; ++k) t.cost[m][k] = row[std::size_t(k)];
    // A type barred from the desert stays barred in all three modes, so the 0, 0 given for ships
    // is not used. A donkey pays 3, 6 and 9 in modes 0, 1 and 2.
    if (row[3] != X) {
        t.cost[1][3] = std::uint8_t(desert1);
        t.cost[2][3] = std::uint8_t(desert2);
    }
    // The cost of the open sea in mode 0 comes from the row, which makes it 1, 3 and 5 over the
    // three modes.
    if (row[15] != X) {
        t.cost[1][15] = 3;
        t.cost[2][15] = 5;
    }
    return t;
}

//                         k0 k1 k2 k3 k4 k5 k6 k7 k8 k9 k10 k11 k12 k13 k14 k15
constexpr Row camel     = {2, X, 3, 2, 2, 5, X, 4, X, X, X,  X,  2,  1,  X,  X};
constexpr Row donkey    = {2, X, 3, 3, 2, 3, X, 4, X, X, X,  X,  2,  1,  X,  X};
constexpr Row cog       = {X, 1, X, X, X, X, 1, X, X, X, 1,  X,  3,  X,  X,  1};
constexpr Row galley    = {X, 1, X, X, X, X, 1, 1, X, X, 1,  X,  3,  X,  X,  1};
constexpr Row econ      = {2, 1, 3, 3, 2, 4, 1, 4, X, X, 1,  X,  3,  1,  X,  1};
constexpr Row knights   = {2, 1, 3, 3, 2, 6, 1, 4, X, X, 1,  X,  3,  1,  X,  1};
constexpr Row cavalry   = {2, 1, 3, 3, 2, 5, 1, 4, X, X, 1,  X,  3,  1,  X,  1};
constexpr Row archer_h  = {2, X, 3, 3, 2, 5, X, 4, X, X, X,  X,  2,  1,  X,  X};
constexpr Row foot      = {2, 1, 3, 3, 2, 4, 1, 4, X, X, 1,  X,  2,  1,  X,  1};
// Barred everywhere, so the closing entry of the table can enter no kind of ground.
constexpr Row nothing   = {X, X, X, X, X, X, X, X, X, X, X,  X,  X,  X,  X,  X};

}  // namespace

// A type's place here is also its stored byte, its bit in type_mask and its rank in a group's unit
// list. Moving an entry would change the meaning of saved games and of the masks in group_class
// and group_has_trade_units.
const UnitType UnitTypeTable[16] = {
    unit_type("Camel", 8, 8, 500, 1, 1, camel, 3, 4),
    unit_type("Donkey", 8, 8, 500, 1, 1, donkey, 6, 9),
    unit_type("Large Cog", 9, 8, 1000, 1, 1, cog, 0, 0),
    unit_type("Small Cog", 9, 6, 800, 1, 1, cog, 0, 0),
    unit_type("Lg Galley", 15, 4, 700, 1, 1, galley, 0, 0),
    unit_type("Sm Galley", 15, 2, 400, 1, 1, galley, 0, 0),
    unit_type("ECON", 8, 0, 0, 0, 0, econ, 5, 7),
    unit_type("Knights", 8, 0, 170, 5, 3, knights, 5, 7),
    unit_type("Siege Train", 8, 0, 150, 5, 2, knights, 5, 7),
    unit_type("Cavalry", 14, 0, 130, 3, 3, cavalry, 5, 7),
    unit_type("Horse Archer", 14, 0, 110, 3, 2, archer_h, 5, 7),
    unit_type("Marine", 15, 0, 90, 3, 3, galley, 0, 0),
    unit_type("Arquebusiers", 10, 0, 90, 4, 2, foot, 5, 7),
    unit_type("Archers", 10, 0, 70, 3, 2, foot, 5, 7),
    unit_type("Footmen", 10, 0, 60, 2, 3, foot, 5, 7),
    unit_type("LastUnitType", 255, 0, 0, 0, 0, nothing, 0, 0),
};

const Commodity CommodityTable[20] = {
    {"Silver", 1500, 12, 40},      {"Gold", 2000, 8, 42},     {"Gems", 3000, 4, 46},
    {"Relics", 2500, 2, 44},       {"Silk", 800, 15, 32},     {"Pearl", 1000, 15, 32},
    {"Ivory", 1200, 15, 32},       {"Furs", 1100, 20, 32},    {"Cloves", 650, 25, 28},
    {"Nutmeg", 700, 25, 28},       {"Cinnamon", 750, 25, 28}, {"Grog!", 600, 32, 32},
    {"Wool", 450, 40, 32},         {"Cloth", 800, 40, 32},    {"Glass", 700, 32, 28},
    {"Iron", 400, 32, 22},         {"Wheat", 300, 40, 24},    {"Fish", 350, 40, 24},
    {"Heavy Guards", 750, 0, 32},  {"Light Guards", 500, 0, 32},
};

const pc::RecordCodec<UnitRecord>& unit_codec() {
    using U = UnitRecord;
    // The link to the next unit has no entry, because a pointer means nothing in a file;
    // group_read rebuilds the chain from the order of the records.
    static const auto codec = pc::record_table<UnitRecord>("unit", 65, {
        field("type", 0, 1, &U::type),
        field("move_points", 1, 1, &U::move_points),
        field("owner", 2, 1, &U::owner),
        field("seen_by", 3, 1, &U::seen_by),
        field("reserved", 4, 1, &U::reserved),
        field("holds", 5, 1, &U::holds),
        field("hold_prices", 13, 2, &U::hold_prices),
        field("trade_orders", 29, 1, &U::trade_orders),
        field("stop_flags", 61, 1, &U::stop_flags),
    });
    return codec;
}

const pc::RecordCodec<GroupRecord>& group_codec() {
    using G = GroupRecord;
    // The unit list, the next link and turn_flags are not stored. group_read supplies all three
    // itself.
    static const auto codec = pc::record_table<GroupRecord>("group", 42, {
        field("x", 0, 1, &G::x),
        field("y", 1, 1, &G::y),
        field("waypoint_count", 2, 1, &G::waypoint_count),
        field("waypoint_current", 3, 1, &G::waypoint_current),
        field("type_mask", 4, 2, &G::type_mask),
        field("owner", 6, 1, &G::owner),
        field("speed", 7, 1, &G::speed),
        field("move_state", 8, 1, &G::move_state),
        field("mode", 9, 1, &G::mode),
        field("seen_by", 10, 1, &G::seen_by),
        field("unit_count", 11, 2, &G::unit_count),
        field("name", 13, 1, &G::name),
        field("waypoint_x", 26, 1, &G::waypoint_x),
        field("waypoint_y", 32, 1, &G::waypoint_y),
        field("city_stops", 38, 1, &G::city_stops),
    });
    return codec;
}

// Gives raw memory or null. The caller tests it and has unit_init build the record before any use.
void* unit_alloc() { return heap_alloc_retry(sizeof(UnitRecord)); }
void* group_alloc() { return heap_alloc_retry(sizeof(GroupRecord)); }

namespace {

// An owner outside 0 to 7 gets no bit, which also keeps the shift within the byte.
std::uint8_t owner_bit(int owner) { return owner >= 0 && owner < 8 ? std::uint8_t(1u << owner) : 0; }

// An unknown type answers 255, which cannot slow a group down when the lowest speed is taken.
int type_speed(int type) { return type >= 0 && type < unit_type_count ? UnitTypeTable[type].speed : 255; }

// A name shorter than the text fails at its closing zero, so nothing past its end is read. "Group
// 12" does begin with "Group 1" and so blocks that number too.
bool starts_with_ignoring_case(const char* name, const char* text) {
    for (; *text; ++name, ++text)
        if (std::toupper(static_cast<unsigned char>(*name)) != std::toupper(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

// "Group n" with the lowest n from the group's place in the list that no
// other group's name begins with.
void group_name(GroupRecord* group) {
    // With two groups ahead of it the search starts at "Group 3". If another group is called
    // "Group 30", 3 counts as taken and "Group 4" is tried.
    int place = 1;
    for (GroupRecord* g = game.group_list; g && g != group; g = g->next) ++place;
    // No name of 12 letters can begin with a candidate of 8 digits, so the
    // search ends there at the latest.
    char candidate[24];
    for (int n = place; n < 100000000; ++n) {
        std::snprintf(candidate, sizeof candidate, "Group %d", n);
        bool taken = false;
        for (GroupRecord* g = game.group_list; g && !taken; g = g->next)
            taken = g != group && starts_with_ignoring_case(g->name, candidate);
        if (!taken) break;
    }
    std::size_t n = std::min(std::strlen(candidate), sizeof group->name - 1);
    std::memcpy(group->name, candidate, n);
    group->name[n] = '\0';
}

// Type mask, count, speed and points from the units that remain.
void group_recount(GroupRecord* group, std::uint8_t flags) {
    group->type_mask = 0;
    group->unit_count = 0;
    // Both start at 255 so that any unit can lower them. A group left without units keeps 255 in
    // speed and move_state until group_unit_add sees the count of 0 and copies the newcomer's
    // values.
    int speed = 255, points = 255;
    for (UnitRecord* u = group->units; u; u = u->next) {
        group->type_mask |= pc::u16(1u << (u->type & 15));
        ++group->unit_count;
        speed = std::min(speed, type_speed(u->type));
        points = std::min<int>(points, u->move_points);
    }
    group->speed = std::uint8_t(speed);
    group->move_state = std::uint8_t(points | flags);
}

void units_free(UnitRecord* u) {
    while (u) {
        // The link is read before the delete, since the record is gone afterwards.
        UnitRecord* next = u->next;
        mem_delete(u);
        u = next;
    }
}

// Values of a stored group or unit that rules use as indices or counts; a
// bad one counts a failure and is made harmless until the load is given up.
int unit_check(UnitRecord& u) {
    int failures = 0;
    if (u.type >= unit_type_count) {
        ++failures;
        u.type = 0;
    }
    if (u.owner > owner_allies) {
        ++failures;
        u.owner = owner_neutral;
    }
    for (auto& h : u.holds) {
        // A hold stores the good's number plus one and 0 when empty, so goods_count itself is
        // still a valid value.
        if (h > goods_count) {
            ++failures;
            h = 0;
        }
    }
    return failures;
}

int group_check(GroupRecord& g, const WorldGrid& map) {
    int failures = 0;
    // The coordinates are unsigned bytes, so only the upper edges need a test.
    auto on_map = [&map](int x, int y) { return x < map.width && y < map.height; };
    if (!on_map(g.x, g.y)) {
        ++failures;
        g.x = g.y = 0;
    }
    if (g.waypoint_count > 6) {
        ++failures;
        g.waypoint_count = 0;
    }
    for (int i = 0; i < g.waypoint_count; ++i) {
        if (!on_map(g.waypoint_x[i], g.waypoint_y[i])) {
            ++failures;
            // Clearing the count also ends the loop, so at most one bad waypoint is counted and
            // none of the route is kept.
            g.waypoint_count = 0;
        }
    }
    // 255 means no current waypoint. The test uses the count as corrected above, so a route just
    // cleared makes a current waypoint of 2 a second failure.
    bool current_ok = g.waypoint_current == 255 || g.waypoint_current < g.waypoint_count ||
                      (g.waypoint_count == 0 && g.waypoint_current == 0);
    if (!current_ok) {
        ++failures;
        g.waypoint_current = 0;
    }
    for (auto& stop : g.city_stops) {
        if (stop != 255 && stop >= 6) {
            ++failures;
            stop = 255;
        }
    }
    if (g.owner > owner_allies && g.owner != owner_none) {
        ++failures;
        g.owner = owner_neutral;
    }
    if (g.mode > 2) {
        ++failures;
        g.mode = 2;
    }
    // The name is closed by force, without counting a failure, so that string calls on it stop
    // inside the field.
    g.name[sizeof g.name - 1] = '\0';
    return failures;
}

}  // namespace

UnitRecord* unit_init(void* memory, int type, int owner) {
    // Clears the padding as well, before the record is constructed in the same memory. The caller
    // keeps ownership until the unit is put in a group.
    std::memset(memory, 0, sizeof(UnitRecord));
    auto* u = new (memory) UnitRecord{};
    u->type = std::uint8_t(type);
    u->owner = std::uint8_t(owner);
    u->seen_by = owner_bit(owner);
    u->next = nullptr;
    return u;
}

GroupRecord* group_blank(void* memory) {
    std::memset(memory, 0, sizeof(GroupRecord));
    auto* g = new (memory) GroupRecord{};
    // 0 is a real waypoint number and a real stop, so 255 has to be set to mean none. The blank
    // group is in no list yet.
    g->waypoint_current = 255;
    std::memset(g->city_stops, 255, sizeof g->city_stops);
    g->mode = 2;
    g->owner = owner_none;
    return g;
}

void group_list_append(GroupRecord*& list, GroupRecord* group) {
    // Walking the links instead of the records lets an empty list work without a special case. The
    // group's own next must already be null, as group_blank leaves it, or its old followers would
    // come along.
    GroupRecord** tail = &list;
    while (*tail) tail = &(*tail)->next;
    *tail = group;
}

GroupRecord* group_create(void* memory, UnitRecord* unit, int x, int y) {
    GroupRecord* g = group_blank(memory);
    g->x = std::uint8_t(x);
    g->y = std::uint8_t(y);
    // Without a unit the group stays ownerless and empty, and the first group_unit_add fills in
    // the owner, speed and points.
    if (unit) {
        g->units = unit;
        // Only this one unit joins; a chain hanging from it would not be counted in the mask or
        // unit_count.
        unit->next = nullptr;
        g->type_mask = pc::u16(1u << (unit->type & 15));
        g->owner = unit->owner;
        g->seen_by = unit->seen_by;
        g->speed = std::uint8_t(type_speed(unit->type));
        g->move_state = unit->move_points;
        g->unit_count = 1;
    }
    group_list_append(game.group_list, g);
    group_name(g);
    group_visibility_update(g, nullptr);
    return g;
}

void group_destroy(GroupRecord* group) {
    // A group that is not in the list passes through unharmed and still loses its units. The
    // record itself is not freed here, which is left to the caller.
    for (GroupRecord** link = &game.group_list; *link; link = &(*link)->next) {
        if (*link == group) {
            *link = group->next;
            break;
        }
    }
    group->next = nullptr;
    units_free(group->units);
    group->units = nullptr;
}

void group_remove(GroupRecord* group) {
    // Whatever may still point to the group is dealt with first, while the record and its units
    // are whole. After mem_delete such a pointer would lead to freed memory.
    if (game.selected_group == group) game.selected_group = nullptr;
    group_popup_forget(group);
    merc_group_lost(group);
    church_crusade_group_forget(group);
    war_group_forget(group);
    group_destroy(group);
    mem_delete(group);
}

void group_unit_add(GroupRecord* group, UnitRecord* unit) {
    // The list is kept in order of type, and a newcomer goes behind its equals: a 7 added to 2, 7,
    // 7, 9 lands just before the 9.
    UnitRecord** link = &group->units;
    while (*link && (*link)->type <= unit->type) link = &(*link)->next;
    unit->next = *link;
    *link = unit;
    // Taken before the count goes up, because an empty group's speed and points are leftovers that
    // must be replaced, not compared.
    bool was_empty = group->unit_count == 0;
    group->type_mask |= pc::u16(1u << (unit->type & 15));
    ++group->unit_count;
    group->seen_by |= unit->seen_by;
    if (was_empty) {
        group->owner = unit->owner;
        group->speed = std::uint8_t(type_speed(unit->type));
        group->move_state = unit->move_points;
        return;
    }
    // From here on the group moves at the pace of its slowest unit. The owner is not compared or
    // changed, so the caller must bring a unit of the same side.
    group->speed = std::uint8_t(std::min(int(group->speed), type_speed(unit->type)));
    // The two top bits of move_state belong to the group and survive. A group with bit 0x40 and 8
    // points, joined by a unit with 5, keeps the bit and has 5 points.
    if ((unit->move_points & move_points_bits) < (group->move_state & move_points_bits))
        group->move_state = std::uint8_t((group->move_state & 0xC0) | (unit->move_points & move_points_bits));
}

int group_unit_remove(GroupRecord* group, UnitRecord* unit) {
    // The unit is handed back to the caller, not freed, and a unit that is not in this group
    // changes nothing. A return of 0 means the group is empty but still in its list.
    for (UnitRecord** link = &group->units; *link; link = &(*link)->next) {
        if (*link != unit) continue;
        *link = unit->next;
        unit->next = nullptr;
        group_recount(group, group->move_state & 0xC0);
        // Whoever saw the group still sees the unit, and group_unit_add passes these bits on to
        // its next group.
        unit->seen_by = group->seen_by;
        break;
    }
    return group->unit_count;
}

UnitRecord* group_last_unit(GroupRecord* group) {
    UnitRecord* u = group->units;
    while (u && u->next) u = u->next;
    return u;
}

int group_last_unit_delete(GroupRecord* group) {
    UnitRecord* last = group_last_unit(group);
    if (!last) return group->unit_count;
    // The unit is unlinked before it is freed, since group_unit_remove still writes to it. An
    // emptied group is left for the caller to remove.
    int n = group_unit_remove(group, last);
    mem_delete(last);
    return n;
}

void group_move_points_set(GroupRecord* group, int value) {
    for (UnitRecord* u = group->units; u; u = u->next) u->move_points = std::uint8_t(value);
    // The whole byte is replaced, so the two top bits become those of value.
    group->move_state = std::uint8_t(value);
}

void group_owner_set(GroupRecord* group, int owner) {
    // The owner is held in each unit and in the group, and both must agree. seen_by stays as it
    // was.
    for (UnitRecord* u = group->units; u; u = u->next) u->owner = std::uint8_t(owner);
    group->owner = std::uint8_t(owner);
}

int group_attack_total(const GroupRecord* group) {
    int total = 0;
    for (const UnitRecord* u = group->units; u; u = u->next) total += unit_attack_value(u);
    return total;
}

int group_defense_total(const GroupRecord* group) {
    int total = 0;
    for (const UnitRecord* u = group->units; u; u = u->next) total += unit_defense_value(u);
    return total;
}

int group_cargo_capacity(const GroupRecord* group) {
    int total = 0;
    for (const UnitRecord* u = group->units; u; u = u->next)
        if (u->type < unit_type_count) total += UnitTypeTable[u->type].holds;
    return total;
}

int group_class(const GroupRecord* group) {
    // The first match decides, so the order matters. A camel with knights has mask 0x81 and is
    // class 1, not 4. Class 5 is left for a mask of 0, a group without units.
    int mask = group->type_mask;
    if (mask & 0x03) return 1;
    if (mask & 0x3C) return 2;
    if (mask & 0x40) return 3;
    if (mask < 128) return 5;
    return 4;
}

int group_terrain_cost_row(const GroupRecord* group, int kind, int mode) {
    if (kind < 0 || kind > 15) return 255;
    if (mode < 0 || mode > 2) mode = 2;
    // The dearest type sets the price, and as 255 is the highest value, one type that cannot enter
    // stops the whole group. Camels with footmen in mode 0 pay 5 on kind 5, the higher of 5 and 4,
    // and cannot enter kind 1.
    int highest = 0;
    for (int t = 0; t < unit_type_count; ++t)
        if (group->type_mask & (1u << t)) highest = std::max<int>(highest, UnitTypeTable[t].cost[mode][kind]);
    // No table cost is 0, so 0 means the group has no units, and such a group can enter nothing.
    return highest == 0 ? 255 : highest;
}

int group_terrain_cost(const GroupRecord* group, int kind, int by_mode) {
    // With by_mode at 0 the answer is the mode 0 cost, whatever mode the group is in.
    return group_terrain_cost_row(group, kind, by_mode ? group->mode : 0);
}

GroupRecord* group_find_at(GroupRecord* after, int x, int y, int own_only) {
    int cp = game.current_player;
    // Passing the last result back as after walks through the groups that share a square. A
    // foreign group is found only if the current player has seen it and own_only is 0.
    for (GroupRecord* g = after ? after->next : game.group_list; g; g = g->next) {
        if (g->x != x || g->y != y) continue;
        if (g->owner == cp || (!own_only && (g->seen_by & owner_bit(cp)))) return g;
    }
    return nullptr;
}

GroupRecord* group_next_of_player(int only_movable, GroupRecord* after) {
    int n = 0;
    // The count limits the search to one round of the list. With groups A, B and C and after at B,
    // the order is C, A, B, so the starting group is tried last and can be returned again.
    for (GroupRecord* g = game.group_list; g; g = g->next) ++n;
    GroupRecord* g = after && after->next ? after->next : game.group_list;
    for (int i = 0; i < n && g; ++i) {
        if (g->owner == game.current_player) {
            if (!only_movable) return g;
            // A group with this flag is judged by its trade orders alone. Any other needs points
            // left and both top bits of move_state clear.
            if (g->turn_flags & 8) {
                if (group_trade_orders_check(g)) return g;
            } else if (g->move_state && !(g->move_state & 0xC0)) {
                return g;
            }
        }
        g = g->next ? g->next : game.group_list;
    }
    return nullptr;
}

void group_mode_cycle(GroupRecord* group, int x, int y) {
    // The modes run 2, 1, 0 and back to 2. An x of -1 changes the mode without drawing.
    group->mode = group->mode == 2 ? 1 : group->mode == 1 ? 0 : 2;
    if (x != -1) group_mode_box_draw(group, x, y);
}

int unit_attack_value(const UnitRecord* unit) { return unit->type < unit_type_count ? UnitTypeTable[unit->type].attack : 0; }

int unit_defense_value(const UnitRecord* unit) {
    if (unit->type >= unit_type_count) return 0;
    int value = UnitTypeTable[unit->type].defence;
    // Guards ride in the holds, so a cog of defence 1 rises to 2 with light guards and to 3 with
    // heavy ones. Heavy guards return at once, so light guards in a later hold cannot lower the
    // result. Types without holds keep their table value.
    for (int i = 0; i < UnitTypeTable[unit->type].holds; ++i) {
        if (unit->holds[i] == good_light_guards + 1) value = 2;
        if (unit->holds[i] == good_heavy_guards + 1) return 3;
    }
    return value;
}

int unit_write(const UnitRecord* unit, File* f) { return bin_write_record(unit_codec(), *unit, f); }

int unit_read(UnitRecord* unit, File* f) {
    int failures = bin_read_record(unit_codec(), *unit, f);
    // The check runs even after a failed read, so the caller gets a unit whose type and holds are
    // fit to use as indices.
    return failures + unit_check(*unit);
}

int mask_bit_index(std::uint32_t value) {
    int n = 0;
    while (n < 31 && (std::uint32_t(1) << n) < value) ++n;
    return n;
}

bool group_is_human(const GroupRecord* group) { return player_is_human(group->owner); }

// These six bits are the types that have holds, camel to small galley.
bool group_has_trade_units(const GroupRecord* group) { return (group->type_mask & 0x3F) != 0; }

int group_write(const GroupRecord* group, File* f) {
    GroupRecord stored = *group;
    // The units are counted afresh in a copy, because group_read takes this number as the count of
    // unit records that follow.
    stored.unit_count = 0;
    for (const UnitRecord* u = group->units; u; u = u->next) ++stored.unit_count;
    int failures = bin_write_record(group_codec(), stored, f);
    for (const UnitRecord* u = group->units; u; u = u->next) failures += unit_write(u, f);
    return failures;
}

int group_read(GroupRecord* group, const WorldGrid& map, File* f) {
    // Read aside first: the group keeps its units unless every new one
    // could be had.
    GroupRecord stored = *group;
    int failures = bin_read_record(group_codec(), stored, f);
    // If the file ends inside the group's own record, the group is left untouched.
    if (failures && pc::crt::feof(f)) return failures;
    failures += group_check(stored, map);
    UnitRecord* first = nullptr;
    UnitRecord** tail = &first;
    std::uint16_t mask = 0;
    for (int i = 0; i < stored.unit_count; ++i) {
        void* memory = unit_alloc();
        if (!memory) {
            units_free(first);
            // 255 tells groups_read that memory ran out. The new units are freed and the group
            // still has its old ones.
            return 255;
        }
        UnitRecord* u = unit_init(memory, 0, stored.owner);
        int fails = unit_read(u, f);
        failures += fails;
        *tail = u;
        tail = &u->next;
        // unit_check has already brought the type into the table's range, so the shift is valid.
        mask |= pc::u16(1u << u->type);
        // The last unit is linked in before the loop stops, so it is owned by the group and freed
        // with it.
        if (fails && pc::crt::feof(f)) break;  // the file ended
    }
    if (mask != stored.type_mask) ++failures;  // the units do not match the group
    // Nothing can fail from here on, so the old units may go. The link is carried over to keep the
    // group's place in its list.
    units_free(group->units);
    GroupRecord* next = group->next;
    *group = stored;
    group->next = next;
    group->units = first;
    group->turn_flags = 0;
    return failures;
}

// True for a group that belongs to a mercenary company or serves as the army of a war.
// groups_write leaves these out of its own list and count.
bool group_travels_alone(const SavedGame& saved, const GroupRecord* group) {
    for (const MercCompany* c = saved.game.merc_list; c; c = c->next)
        if (c->group == group) return true;
    for (const WarRecord* w = saved.game.war_list; w; w = w->next)
        if (w->army == group) return true;
    return false;
}

int groups_write(const SavedGame& saved, File* f) {
    long at = pc::crt::ftell(f);
    // Holds the place of the count, which is known only after the loop has skipped the groups that
    // travel alone. With three groups, one of them a company's, the 0 becomes 2.
    int failures = bin_write_u16(0, f);
    int written = 0;
    for (GroupRecord* g = saved.game.group_list; g; g = g->next) {
        if (group_travels_alone(saved, g)) continue;
        failures += group_write(g, f);
        ++written;
    }
    long end = pc::crt::ftell(f);
    failures += pc::crt::fseek(f, at, 0) ? 1 : 0;
    failures += bin_write_u16(pc::u16(written), f);
    // Back to the end, or whatever is written next would overwrite the first group.
    failures += pc::crt::fseek(f, end, 0) ? 1 : 0;
    return failures;
}

int groups_read(SavedGame saved, File* f) {
    std::uint16_t count = 0;
    int failures = bin_read_u16(&count, f);
    if (failures) return failures;
    for (int i = 0; i < count; ++i) {
        void* memory = group_alloc();
        if (!memory) return 255;
        GroupRecord* g = group_blank(memory);
        // The group joins the list before it is read, so when a load is given up half way
        // groups_list_free still reaches it.
        group_list_append(saved.game.group_list, g);
        int fails = group_read(g, saved.world, f);
        if (fails == 255) return 255;
        failures += fails;
        if (fails && pc::crt::feof(f)) break;  // the file ended
    }
    return failures;
}

void groups_list_free(GroupRecord*& list) {
    while (list) {
        GroupRecord* g = list;
        // The head moves on before the record is freed, and the caller's list ends as null.
        list = g->next;
        units_free(g->units);
        mem_delete(g);
    }
}

void groups_free_all() {
    // Other holders of a group pointer are not told, unlike in group_remove. game_reset frees the
    // wars and the companies before it calls this.
    groups_list_free(game.group_list);
    game.selected_group = nullptr;
}

}  // namespace pirovane
