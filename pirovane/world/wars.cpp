/*
 * Keeps the wars: it reads them from files, raises each one's army when its turn comes, and
 * marches that army to a target city until it attacks or is disbanded. wars_load fills
 * game.war_list, and wars_turn_step walks that list with owner_pirates as the current player. An
 * ordinary march first tries a hunt or an assault on the way, and both of these call back into
 * war_army_march with direct set, which stops the recursion there. The link to an army is
 * WarRecord::army, which can become null during a step, so it is read again after moving. The sack
 * of Venice or Rome and the saved form of the wars are also handled here.
 */
#include "pirovane/world/wars.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pc/program.h"
#include "pirovane/pending.h"
#include "pirovane/world/city_assault.h"
#include "pirovane/world/church.h"
#include "pirovane/world/politics.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/memory.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/movement.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/combat.h"
#include "pirovane/world/route.h"
#include "pirovane/world/saved_game.h"

namespace pirovane {

using pc::field;


// The stored layout has fixed offsets: the name takes bytes 6 to 18 and the fifteen unit types
// bytes 21 to 35. The two four-byte fields at 36 and 40 hold flags in place of pointers.
const pc::RecordCodec<StoredWar>& war_codec() {
    using W = StoredWar;
    static const auto codec = pc::record_table<StoredWar>("war", war_record_size, {
        field("start_turn", 0, 2, &W::start_turn),
        field("origin", 2, 2, &W::origin),
        field("target", 4, 2, &W::target),
        field("name", 6, 1, &W::name),
        field("flags", 19, 1, &W::flags),
        field("unit_count", 20, 1, &W::unit_count),
        field("units", 21, 1, &W::units),
        field("army", 36, 4, &W::army),
        field("next", 40, 4, &W::next),
    });
    return codec;
}

namespace {

constexpr int unit_horse_archer = 10, unit_marine = 11;
// The range of unit types an army may hold, applied both to war files and to stored wars.
constexpr int first_military = 7, last_military = 14;
constexpr int msg_rome_sacked = 33, msg_venice_sacked = 34, msg_army_spotted = 35;

int rnd() { return pc::crt::rand(); }

// Compares at most n characters, so text after the prefix does not matter: "yes, always" matches
// "YES" with n = 3, while "ye" fails on its terminator.
bool prefix_ignoring_case(const char* name, const char* prefix, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
        // The characters just compared equal, so both strings end here; stopping avoids reading
        // past them.
        if (!name[i]) return !prefix[i];
    }
    return true;
}

// An index outside the list, or a missing list, gives null, which the callers test for.
CityRecord* city_of(int index) {
    CityList* list = game.city_list;
    if (!list || index < 0 || index >= list->count) return nullptr;
    return &list->cities[index];
}

bool venetian(int holder) { return holder == owner_allies || (holder >= 0 && holder <= 3); }

int points_left(const GroupRecord* g) { return g->move_state & move_points_bits; }

// Compares addresses and does not read through g, so it also works for a group that may already be
// gone.
bool group_exists(const GroupRecord* g) {
    for (GroupRecord* h = game.group_list; h; h = h->next)
        if (h == g) return true;
    return false;
}

// The unit type a war's routes are measured for.
int probe_type_of(const GroupRecord* army) {
    // Marines win over horse archers when the army has both. An army without units falls back to
    // unit_econ.
    if (army->type_mask & (1u << unit_marine)) return unit_marine;
    if (army->type_mask & (1u << unit_horse_archer)) return unit_horse_archer;
    return army->units ? army->units->type : unit_econ;
}

// Replaces the whole route with one waypoint. The two order bits are cleared because a leftover
// move_out_of_points would end the loop in war_army_march before its first step; the points
// themselves stay as they are.
void waypoint_only(GroupRecord* g, int x, int y) {
    g->waypoint_count = 0;
    g->waypoint_current = 0;
    g->move_state &= std::uint8_t(~(move_stop_order | move_out_of_points));
    group_waypoint_add(g, x, y, 0);
}

// The army takes the city it stands on: its defender first, else the walls.
void city_attack(WarRecord* w, CityRecord* city) {
    if (GroupRecord* defender = city_defender_find(city)) group_attack(w->army, defender, 0, 0, 0, 0);
    else city_assault(w->army, city, 0, 0, 0, 0, (w->flags & war_for_venice) ? 1 : 0);
}

void append_to(WarRecord*& list, WarRecord* w) {
    // tail points at the link to be written, so an empty list needs no case of its own. Adding at
    // the end keeps the wars in the order they were read.
    WarRecord** tail = &list;
    while (*tail) tail = &(*tail)->next;
    *tail = w;
    w->next = nullptr;
}

void append(WarRecord* w) { append_to(game.war_list, w); }

// Returns null when the heap gives no block; war_read_file then ends the program, while wars_read
// reports a failure.
WarRecord* war_new() {
    auto* w = static_cast<WarRecord*>(heap_alloc_retry(sizeof(WarRecord)));
    if (!w) return nullptr;
    std::memset(w, 0, sizeof *w);
    return new (w) WarRecord{};
}

// One war file; none when the war is invalid or has no unit.
WarRecord* war_read_file(File* f) {
    // The lines come in a fixed order: name, start turn, origin, target, three yes-or-no answers,
    // then unit types. Reading goes on after a bad line, so a rejected war is freed in one place
    // at the end.
    WarRecord* w = war_new();
    if (!w) fatal_exit("Error: Memory.");
    char line[160];
    bool valid = true;
    if (text_line_read(line, sizeof line, f)) {
        // At most 12 characters are copied, which leaves the last byte of the 13-byte name as its
        // terminator.
        std::memcpy(w->name, line, std::min<std::size_t>(std::strlen(line), 12));
    }
    // A missing line, text without a leading number and a plain 0 all give 0, which makes the war
    // invalid.
    int start = text_line_read(line, sizeof line, f) ? std::atoi(line) : 0;
    if (start == 0) valid = false;
    CityRecord* origin = nullptr;
    CityRecord* target = nullptr;
    if (text_line_read(line, sizeof line, f) && game.city_list) origin = citylist_find_by_name(game.city_list, line);
    if (text_line_read(line, sizeof line, f) && game.city_list) target = citylist_find_by_name(game.city_list, line);
    if (!origin || !target) valid = false;
    // The order of the bits is the order of the lines in the file. A missing line or another
    // answer leaves the bit clear.
    for (std::uint8_t bit : {war_hunts, war_assaults_venetians, war_for_venice}) {
        if (text_line_read(line, sizeof line, f) && prefix_ignoring_case(line, "YES", 3)) w->flags |= bit;
    }
    while (w->unit_count < 15 && text_line_read(line, 21, f)) {
        int type = std::atoi(line);
        // Only military types make an army; anything else is passed over.
        if (type < first_military || type > last_military) continue;
        w->units[w->unit_count++] = std::uint8_t(type);
    }
    // Spreads the start over fifteen turns: 10 in the file becomes a turn from 10 to 24.
    w->start_turn = std::int16_t(start + rnd() % 15);
    if (valid && w->unit_count) {
        w->target = std::int16_t(target - game.city_list->cities);
        // The army may have to start from another city than the file names, if its units cannot
        // leave that one. With no usable city the war is dropped.
        CityRecord* from = army_origin_city_find(w->units, w->unit_count, origin);
        if (from) {
            w->origin = std::int16_t(from - game.city_list->cities);
            return w;
        }
    }
    mem_delete(w);
    return nullptr;
}

}  // namespace

// Tries the eight neighbouring tiles and stops at the first that can be entered. A step cost of
// 255 means the tile is closed to the group, and a negative wrapped coordinate is skipped as no
// tile.
int group_can_step_anywhere(const GroupRecord* group) {
    for (int d = 0; d < 8; ++d) {
        int x = map_wrap_x(group->x, direction_dx[d]), y = map_wrap_y(group->y, direction_dy[d]);
        if (x < 0 || y < 0) continue;
        if (group_step_cost(group, 0, x, y, 2) != 255) return 1;
    }
    return 0;
}

// Sets a temporary neutral group on one city after another and returns the first it can step away
// from. The first round takes cities of the given city's culture, the second takes any culture.
// With five cities and a start at 3, each round goes 3, 4, 0, 1, 2. Null means bad input or no
// such city.
CityRecord* army_origin_city_find(const std::uint8_t* unit_types, int count, CityRecord* city) {
    CityList* list = game.city_list;
    if (!list || !city || count <= 0 || list->count == 0) return nullptr;
    int probe_type = unit_types[0];
    // The last marine or horse archer in the list decides: types 7, 10, 11, 9 are probed as 11.
    for (int i = 1; i < count; ++i)
        if (unit_types[i] == unit_marine || unit_types[i] == unit_horse_archer) probe_type = unit_types[i];
    if (probe_type >= unit_type_count) return nullptr;
    void* unit_memory = unit_alloc();
    void* group_memory = group_alloc();
    if (!unit_memory || !group_memory) fatal_exit("Critical memory shortage!");

    // The current player is put back after the search; the loop leaves by break, not by return, so
    // that line is reached.
    const int saved_player = game.current_player;
    game.current_player = owner_neutral;  // nothing counts as unexplored
    const int start = int(city - list->cities);
    const int culture = city->culture;
    GroupRecord* probe = group_create(group_memory, unit_init(unit_memory, probe_type, owner_neutral), city->x, city->y);
    CityRecord* found = nullptr;
    int at = start, returns = 0;
    for (;;) {
        CityRecord& c = list->cities[at];
        // The probe is placed by writing its coordinates, so no movement rules apply and no points
        // are spent.
        probe->x = std::uint8_t(c.x);
        probe->y = std::uint8_t(c.y);
        bool fits = returns > 0 || c.culture == culture;
        if (fits && group_can_step_anywhere(probe)) {
            found = &c;
            break;
        }
        at = (at + 1) % list->count;
        if (at == start && ++returns == 2) break;
    }
    group_destroy(probe);
    mem_delete(probe);
    game.current_player = std::int16_t(saved_player);
    return found;
}

}  // namespace pirovane

namespace pirovane {

int wars_load() {
    pc::crt::find_t found{};
    if (pc::crt::_dos_findfirst("War*.DAT", 0, &found) == 0) {
        do {
            File* f = pc::crt::fopen(found.name, "r");
            // In a do loop, continue goes to the condition, so a file that cannot be opened is
            // passed over and the search moves on.
            if (!f) continue;
            WarRecord* w = war_read_file(f);
            pc::crt::fclose(f);
            if (w) append(w);
        } while (pc::crt::_dos_findnext(&found) == 0);
        pc::crt::_dos_findclose(&found);
    }
    // Tells whether the list holds a war at all, including any that were there before the call.
    return game.war_list != nullptr;
}

// The next link is read before its record is freed. The armies are left alone, as they are groups
// in the group list.
void wars_free_all() {
    while (game.war_list) {
        WarRecord* next = game.war_list->next;
        mem_delete(game.war_list);
        game.war_list = next;
    }
}

// Null is turned away first, because a war without an army holds a null pointer and would match
// it.
int war_of_group(GroupRecord* group) {
    if (!group) return 0;
    for (WarRecord* w = game.war_list; w; w = w->next)
        if (w->army == group) return 1;
    return 0;
}

// Clears the link to a group that is going away, so that the marching code, which tests w->army
// after each step, does not go on using it.
void war_group_forget(GroupRecord* group) {
    for (WarRecord* w = game.war_list; w; w = w->next)
        if (w->army == group) w->army = nullptr;
}

// A start turn of 0 has already passed, so the next wars_turn_step raises the army, in the given
// city, for each matching war that has none.
void wars_protestants_start(int city_index) {
    for (WarRecord* w = game.war_list; w; w = w->next) {
        if (!prefix_ignoring_case(w->name, "PROTESTANTS", 11)) continue;
        w->start_turn = 0;
        w->origin = std::int16_t(city_index);
    }
}

// Finds the first group without trade units on the city's tile that belongs to its holder. In a
// city of owner_allies, a player's group defends as well. Null makes city_attack assault the city
// itself.
GroupRecord* city_defender_find(CityRecord* city) {
    if (!city || city->holder == owner_pirates) return nullptr;
    for (GroupRecord* g = game.group_list; g; g = g->next) {
        if (group_has_trade_units(g) || g->x != city->x || g->y != city->y) continue;
        if (g->owner == city->holder || (city->holder == owner_allies && g->owner <= 3)) return g;
    }
    return nullptr;
}

// Looks further down the list for a reachable city of the target's culture. With such cities at 2,
// 4, 6 and 9 and the target at 4, it tries 6 and then 9, but not 2. On success the waypoint is
// already set for the new target, so the march can continue at once.
int war_retarget(WarRecord* w) {
    GroupRecord* a = w->army;
    CityList* list = game.city_list;
    CityRecord* current = city_of(w->target);
    if (!a || !list || !current) return 0;
    const int culture = current->culture;
    for (int i = w->target + 1; i < list->count; ++i) {
        if (i == w->origin || list->cities[i].culture != culture) continue;
        waypoint_only(a, list->cities[i].x, list->cities[i].y);
        int dx = 0, dy = 0;
        if (group_route_step(a, &dx, &dy, 250) != 255) {
            w->target = std::int16_t(i);
            return 1;
        }
    }
    w->target = w->origin;  // home again
    return 0;
}

// Marches until points, waypoint or route run out. A result of 1 does not mean arrival, so callers
// compare positions; 0 means that the army was lost, made no progress, or spent its turn on a hunt
// or assault.
int war_army_march(WarRecord* w, int x, int y, int direct) {
    if (!direct) {
        if ((w->flags & war_hunts) && w->army && war_army_hunt(w)) return 0;
        if ((w->flags & (war_assaults_venetians | war_for_venice)) && w->army && war_army_assault_en_route(w)) return 0;
    }
    GroupRecord* a = w->army;
    if (!a) return 0;
    waypoint_only(a, x, y);
    int result = 0;
    while (points_left(a) && !(a->move_state & move_out_of_points) && a->waypoint_count) {
        int dx = 0, dy = 0;
        if (group_route_step(a, &dx, &dy, 250) == 255) {
            // A direct march without a route still gives 1, so the hunt or assault that asked for
            // it can give up this goal and go on.
            if (direct) return 1;
            // Equal origin and target mean the army was already going home, so there is nothing
            // else to choose. A failed retarget makes the origin the target for the next turn.
            if (w->origin == w->target || !war_retarget(w)) return result;
            if (group_route_step(a, &dx, &dy, 250) == 255) return 0;
        }
        int ox = a->x, oy = a->y;
        if (group_step(a, dx, dy, nullptr) == -1) return 0;  // lost on the way
        // The step may have cost the war its army even without returning -1, and then a must not
        // be read any more.
        if (!w->army) return 0;
        // Without this check, a step that leaves the army in place could be repeated without end.
        if (a->x == ox && a->y == oy) break;
        result = 1;
    }
    return result;
}

// Chases the player group that is cheapest to reach, if it costs less than both the way to the
// target and the points left. A war that only hunts may go 5 further: with the target at 6 and 8
// points, the limit is 8, but with an assault flag it is 6. Returns 1 when the army's turn is used
// up, 0 to march on.
int war_army_hunt(WarRecord* w) {
    GroupRecord* a = w->army;
    CityRecord* target = city_of(w->target);
    if (!a || !target) return 0;
    const int probe = probe_type_of(a);
    int d = map_route_cost(a->x, a->y, target->x, target->y, probe);
    if (!(w->flags & (war_assaults_venetians | war_for_venice))) d += 5;
    const int reach = std::min(d, points_left(a));
    GroupRecord* quarry = nullptr;
    int best = reach;
    for (GroupRecord* g = game.group_list; g; g = g->next) {
        // The plain distance sorts out far groups before the route cost is worked out.
        if (g->owner > 3 || map_wrapped_distance(a->x, a->y, g->x, g->y) >= reach) continue;
        int c = map_route_cost(a->x, a->y, g->x, g->y, probe);
        // The comparison is strict, so of two equally near groups the earlier in the list is
        // chosen.
        if (c < best) {
            best = c;
            quarry = g;
        }
    }
    if (!quarry) return 0;
    if (quarry->x == a->x && quarry->y == a->y) {
        group_attack(a, quarry, 0, 0, 0, 0);
        return 1;
    }
    if (!war_army_march(w, quarry->x, quarry->y, 1)) return 1;
    a = w->army;
    // The quarry may have vanished during the march, so group_exists must come before its
    // coordinates are read.
    if (a && group_exists(quarry) && quarry->x == a->x && quarry->y == a->y) {
        group_attack(a, quarry, 0, 0, 0, 0);
        return 1;
    }
    return 0;
}

// Attacks the first suitable city in list order, not the nearest. It must be within this turn's
// points, and its own way to the target may cost at most 2 more than the army's: with 10 from the
// army, 12 passes and 13 does not.
int war_army_assault_en_route(WarRecord* w) {
    GroupRecord* a = w->army;
    CityRecord* target = city_of(w->target);
    CityList* list = game.city_list;
    if (!a || !target || !list) return 0;
    const int probe = probe_type_of(a);
    const int d = map_route_cost(a->x, a->y, target->x, target->y, probe);
    for (int i = 0; i < list->count && w->army; ++i) {
        CityRecord& c = list->cities[i];
        // Cities of the players and allies are wanted by war_assaults_venetians, the others by
        // war_for_venice.
        bool wanted = venetian(c.holder) ? (w->flags & war_assaults_venetians) != 0 : (w->flags & war_for_venice) != 0;
        if (!wanted) continue;
        // Read again for each city, since a march that stopped short may have spent points.
        int points = points_left(a);
        if (map_wrapped_distance(a->x, a->y, c.x, c.y) >= points) continue;
        if (map_route_cost(a->x, a->y, c.x, c.y, probe) >= points) continue;
        if (map_route_cost(c.x, c.y, target->x, target->y, probe) > d + 2) continue;
        if (!war_army_march(w, c.x, c.y, 1)) return 1;
        if (!w->army) return 1;
        if (w->army->x == c.x && w->army->y == c.y) {
            city_attack(w, &c);
            return 1;
        }
    }
    return 0;
}

// Moves each army in the field and raises those that are due. The current player is switched for
// the whole pass and restored at the end, so skipping a war must use continue, not return.
void wars_turn_step() {
    const int saved = game.current_player;
    game.current_player = owner_pirates;
    groups_begin_turn();
    for (WarRecord* w = game.war_list; w; w = w->next) {
        if (w->army) {
            CityRecord* target = city_of(w->target);
            if (!target) continue;
            if (w->army->x != target->x || w->army->y != target->y) {
                if (!war_army_march(w, target->x, target->y, 0)) continue;
                if (!w->army || w->army->x != target->x || w->army->y != target->y) continue;
            }
            // A war for Venice attacks a target the pirates hold, other wars one they do not hold.
            // Otherwise nothing is left to do there, and the army is disbanded.
            bool attack = (w->flags & war_for_venice) ? target->holder == owner_pirates : target->holder != owner_pirates;
            if (attack) {
                city_attack(w, target);
            } else {
                GroupRecord* army = w->army;
                // The link is cut before the group is removed, so the war does not point at a
                // freed army.
                w->army = nullptr;
                group_remove(army);
            }
            continue;
        }
        // A start turn equal to the current turn already counts as due.
        if (turn_number() < w->start_turn) continue;
        CityRecord* origin = city_of(w->origin);
        if (!origin) continue;
        GroupRecord* army = nullptr;
        for (int i = 0; i < w->unit_count; ++i) {
            void* memory = unit_alloc();
            if (!memory) continue;
            UnitRecord* u = unit_init(memory, w->units[i], owner_pirates);
            // The first unit creates the group and later ones join it. A unit without memory is
            // left out, so the army can be smaller than unit_count.
            if (army) {
                group_unit_add(army, u);
                continue;
            }
            void* gm = group_alloc();
            if (!gm) {
                mem_delete(u);
                break;
            }
            army = group_create(gm, u, origin->x, origin->y);
        }
        // The start turn has not been changed yet, so a war that got no army tries again on the
        // next call.
        if (!army) continue;
        std::snprintf(army->name, sizeof army->name, "%s", w->name);
        w->army = army;
        // Once this army is gone, the start turn of 200 keeps the war from raising another before
        // then, unless it is set anew.
        w->start_turn = 200;
        msg_post(0x0F, owner_pirates, msg_army_spotted, origin->name, -1, 0);
    }
    game.current_player = std::int16_t(saved);
}

// Applies the losses for Venice or Rome, known by the start of the name; other cities are left
// unchanged.
void war_city_sack(CityRecord* city) {
    if (!city) return;
    if (prefix_ignoring_case(city->name, "VENICE", 6)) {
        for (int p = 0; p < player_count; ++p) {
            FamilyRecord& f = game.families[p];
            // A family in debt has nothing in the banks to lose.
            if (f.money > 0) f.money -= f.money / 3;
            // Takes three levels from a villa of level 4 or more and caps the rest at 3: 4 becomes
            // 1, 6 becomes 3, and 8 also becomes 3.
            if (f.villa_level >= 4) f.villa_level = std::uint8_t(std::min(f.villa_level - 3, 3));
        }
        const int leaders[] = {game.politics.doge, politics_office_holder(office_general), politics_office_holder(office_admiral)};
        // A player who holds two of these offices is in the list twice and loses 25 for each.
        for (int holder : leaders)
            if (holder >= 0 && holder <= 3) player_popularity_change(holder, -25);
        for (int s = 0; s < senate_seat_count; ++s) {
            // About one seat in four keeps its holder; the others are emptied and get a loyalty
            // from 10 to 49.
            if (rnd() % 4 == 0) continue;
            SenateSeat& seat = game.politics.seats[s];
            seat.holder = politics_nobody;
            seat.loyalty = std::uint8_t(10 + rnd() % 40);
            seat.pay = 0;
            senate_faction_draw(s);
        }
        city->holder = owner_allies;
        for (auto& open : city->open_to) open = 1;
        game.politics.since_election = 100;
        game.politics.treasury = 0;
        msg_post(0x0F, owner_pirates, msg_venice_sacked, nullptr, 0, 0);
        return;
    }
    if (!prefix_ignoring_case(city->name, "ROME", 4)) return;
    std::int32_t kills = 0;
    int i = 0;
    while (i < game.church.house_size && i < church_seats_max) {
        ChurchSeat& seat = game.church.seats[i];
        if (rnd() % 4 == 0) {
            ++i;
            continue;
        }
        ++kills;
        int h = seat.holder;
        // The holder's number tells which count must drop: a player's cardinals, a power's, or the
        // vacant seats. Each count is tested before it is lowered, so it cannot pass below zero.
        if (h < church_power_first) {
            if (h >= 0 && h <= 3) {
                if (game.families[h].cardinals) --game.families[h].cardinals;
                ++game.church.deaths[h];
            }
        } else if (h < church_power_first + church_power_count) {
            if (game.church.powers[h - church_power_first]) --game.church.powers[h - church_power_first];
        } else if (h == church_vacant && game.church.vacant) {
            --game.church.vacant;
        }
        // Above the minimum size a death shrinks the house, and i stays put to look at the seat
        // moved in. If the dead seat was the last one, it is copied onto itself and the smaller
        // size ends the loop. At the minimum the seat stays and becomes vacant.
        if (game.church.house_size > church_seats_min) {
            // The last seat moves here and is looked at in its turn.
            seat = game.church.seats[game.church.house_size - 1];
            --game.church.house_size;
            continue;
        }
        seat = ChurchSeat{0, std::uint8_t(church_vacant)};
        ++game.church.vacant;
        ++i;
    }
    // The old pope must be copied before the office is emptied on the next line.
    game.church.marked_pope = game.church.pope;
    game.church.pope = church_vacant;
    char text[4];
    // Packs the number of dead with the low byte first: 300 becomes 44, 1, 0, 0. Such bytes are no
    // terminated string, so the message is posted with a length of 4.
    for (int b = 0; b < 4; ++b) text[b] = char(kills >> (8 * b));
    msg_post(0x0F, owner_pirates, msg_rome_sacked, text, 4, 0);
}

// Writes a count of 0, then the wars, and goes back to put in the real count. The last seek
// returns to the end, so that what is saved next does not overwrite the wars. Failures are added
// up and do not stop the writing.
int wars_write(const SavedGame& saved, File* f) {
    long at = pc::crt::ftell(f);
    int failures = bin_write_u16(0, f);
    int n = 0;
    for (WarRecord* w = saved.game.war_list; w; w = w->next) {
        StoredWar s{};
        s.start_turn = w->start_turn;
        s.origin = w->origin;
        s.target = w->target;
        std::memcpy(s.name, w->name, sizeof s.name);
        s.flags = w->flags;
        s.unit_count = w->unit_count;
        std::memcpy(s.units, w->units, sizeof s.units);
        // This flag tells wars_read that the army's group follows the record.
        s.army = w->army ? 1 : 0;
        s.next = w->next ? 1 : 0;
        failures += bin_write_record(war_codec(), s, f);
        if (w->army) failures += group_write(w->army, f);
        ++n;
    }
    long end = pc::crt::ftell(f);
    failures += pc::crt::fseek(f, at, 0) ? 1 : 0;
    failures += bin_write_u16(std::uint16_t(n), f);
    failures += pc::crt::fseek(f, end, 0) ? 1 : 0;
    return failures;
}

namespace {

// What a war must be for the rules to use it among the saved game's cities.
bool stored_war_sound(const StoredWar& s, const CityList* city_list) {
    // Without a city list the count is 0, so no origin or target passes.
    const int cities = city_list ? city_list->count : 0;
    // The name needs a terminator within its bytes, because it is later used as a string.
    if (!std::memchr(s.name, 0, sizeof s.name)) return false;
    if (s.origin < 0 || s.origin >= cities || s.target < 0 || s.target >= cities) return false;
    if (s.unit_count < 1 || s.unit_count > 15 || (s.flags & ~7)) return false;
    for (int i = 0; i < 15; ++i) {
        int t = s.units[i];
        // Used places need a military type and unused ones a 0: with a count of 2, the types 7,
        // 14, 0 pass, but 7, 14, 9 do not.
        if (i < s.unit_count ? (t < first_military || t > last_military) : t != 0) return false;
    }
    return true;
}

}  // namespace

// Reads what wars_write wrote and stops at the first failure. The saved game's cities must have
// been read before, as each war is checked against them.
int wars_read(SavedGame saved, File* f) {
    std::uint16_t n = 0;
    int failures = bin_read_u16(&n, f);
    if (failures) return failures;
    for (int i = 0; i < n; ++i) {
        StoredWar s{};
        int fails = bin_read_record(war_codec(), s, f);
        if (fails) return fails;
        if (!stored_war_sound(s, saved.game.city_list)) return 1;
        WarRecord* w = war_new();
        if (!w) return 1;
        w->start_turn = s.start_turn;
        w->origin = s.origin;
        w->target = s.target;
        std::memcpy(w->name, s.name, sizeof w->name);
        w->flags = s.flags;
        w->unit_count = s.unit_count;
        std::memcpy(w->units, s.units, sizeof w->units);
        // The war is linked in before its army is read, so an early return leaves it reachable
        // from the saved game's list; the same goes for the group below.
        append_to(saved.game.war_list, w);
        if (s.army) {
            void* memory = group_alloc();
            if (!memory) return 1;
            GroupRecord* g = group_blank(memory);
            group_list_append(saved.game.group_list, g);
            w->army = g;
            int group_fails = group_read(g, saved.world, f);
            // A result of 255 is turned into a plain 1; other failures are passed on as they are.
            if (group_fails) return group_fails == 255 ? 1 : group_fails;
            if (g->unit_count == 0) return 1;
        }
    }
    return 0;
}

}  // namespace pirovane
