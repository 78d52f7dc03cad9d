/*
 * Keeps the mercenary companies as one linked list whose first two entries are the home army and
 * the home fleet, and carries each company from its file through hire, release, loss and saving. A
 * company without a group exists only as a roster and a home cell. Hiring builds a group from that
 * roster or takes over the neutral one still on the map, and release makes the group neutral
 * again. mercs_turn_march then walks neutral groups home and disbands them at full strength.
 * Company and group are linked only by the company's group pointer, so every removal has to clear
 * it.
 */
#include "pirovane/world/mercs.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pc/program.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/memory.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/movement.h"
#include "pirovane/world/route.h"
#include "pirovane/world/saved_game.h"
#include "pirovane/world/wars.h"

namespace pirovane {

using pc::field;


const pc::RecordCodec<StoredMerc>& merc_codec() {
    using M = StoredMerc;
    // The offsets leave 13 bytes for the name and 15 for the unit types. The group and next places
    // hold only 1 or 0 when mercs_write fills them, never an address.
    static const auto codec = pc::record_table<StoredMerc>("mercenary company", merc_record_size, {
        field("available_turn", 0, 2, &M::available_turn),
        field("upkeep", 2, 2, &M::upkeep),
        field("home_x", 4, 1, &M::home_x),
        field("home_y", 5, 1, &M::home_y),
        field("portrait", 6, 1, &M::portrait),
        field("reserved", 7, 1, &M::reserved),
        field("name", 8, 1, &M::name),
        field("unit_count", 21, 1, &M::unit_count),
        field("units", 22, 1, &M::units),
        field("first_seat", 37, 1, &M::first_seat),
        field("group", 38, 4, &M::group),
        field("next", 42, 4, &M::next),
    });
    return codec;
}

namespace {

// Both ends are included: a roster may hold types 7 to 14, and company_read and stored_merc_sound
// both hold to this.
constexpr int first_military = 7, last_military = 14;

int rnd() { return pc::crt::rand(); }

bool is_home(const MercCompany* c) { return c == game.merc_home_army || c == game.merc_home_fleet; }

// The whole of text must match the start of name. A name shorter than text fails at its own end
// mark, so nothing past it is read, and an empty text matches every name.
bool starts_with_ignoring_case(const char* name, const char* text) {
    for (; *text; ++name, ++text)
        if (std::toupper(static_cast<unsigned char>(*name)) != std::toupper(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

// A type outside the table costs 0 instead of reading past its end.
int unit_price(int type) { return type >= 0 && type < unit_type_count ? UnitTypeTable[type].price : 0; }

// The first two companies of a list are the home army and the home fleet.
void append_to(MercCompany*& list, MercCompany*& home_army, MercCompany*& home_fleet, MercCompany* c) {
    // Following the address of each link lets an empty list and a long one be extended by the same
    // assignment.
    MercCompany** tail = &list;
    while (*tail) tail = &(*tail)->next;
    *tail = c;
    c->next = nullptr;
    // Position alone decides the role: the first company appended becomes the home army, the
    // second the home fleet, and later ones neither. Both loading and reading a saved game rely on
    // this order.
    if (!home_army) home_army = c;
    else if (!home_fleet) home_fleet = c;
}

void append(MercCompany* c) { append_to(game.merc_list, game.merc_home_army, game.merc_home_fleet, c); }

// One company file; the company, or none when it has no military unit,
// its home city is unknown or no city can send its army out.
MercCompany* company_read(File* f) {
    auto* c = static_cast<MercCompany*>(heap_alloc_retry(sizeof(MercCompany)));
    if (!c) fatal_exit("Error: Memory.");
    std::memset(c, 0, sizeof *c);
    c = new (c) MercCompany{};
    char line[24];
    // A size of 13 lets through at most 12 characters and the end mark, so the copies here and
    // into home stay within their arrays.
    if (text_line_read(line, 13, f)) std::memcpy(c->name, line, std::strlen(line) + 1);
    if (text_line_read(line, 20, f)) c->available_turn = std::int16_t(std::atoi(line));
    char home[16] = "";
    if (text_line_read(line, 13, f)) std::memcpy(home, line, std::strlen(line) + 1);
    // Draws a seat from 0 to 3; in the turn the company becomes available, lower seats still have
    // to wait.
    c->first_seat = std::uint8_t(rnd() % 4);
    while (c->unit_count < 15 && text_line_read(line, 21, f)) {
        // Text that is not a number gives 0 here, so a blank or wordy line is passed over like a
        // type that is not military.
        int type = std::atoi(line);
        // Only military types make an army; anything else is passed over.
        if (type < first_military || type > last_military) continue;
        c->units[c->unit_count++] = std::uint8_t(type);
    }
    // The home cell comes from the city army_origin_city_find returns for this roster, which need
    // not be the city named in the file.
    CityRecord* origin = nullptr;
    if (c->unit_count && game.city_list && home[0]) {
        if (CityRecord* city = citylist_find_by_name(game.city_list, home))
            origin = army_origin_city_find(c->units, c->unit_count, city);
    }
    if (!origin) {
        mem_delete(c);
        return nullptr;
    }
    c->home_x = std::uint8_t(origin->x);
    c->home_y = std::uint8_t(origin->y);
    c->portrait = origin->culture;
    return c;
}

// A new group of the company's first unit type, or all its types, at its
// home cell.
GroupRecord* company_group_build(MercCompany* c, int owner, int units) {
    // The first unit that can be allocated founds the group and the others join it. A failed unit
    // allocation only leaves that unit out, so the group may be smaller than asked, or none at
    // all.
    GroupRecord* g = nullptr;
    for (int i = 0; i < units && i < c->unit_count; ++i) {
        void* memory = unit_alloc();
        if (!memory) continue;
        UnitRecord* u = unit_init(memory, c->units[i], owner);
        if (g) {
            group_unit_add(g, u);
            continue;
        }
        void* gm = group_alloc();
        if (!gm) {
            // No group took this unit over, so it is deleted here.
            mem_delete(u);
            return nullptr;
        }
        g = group_create(gm, u, c->home_x, c->home_y);
    }
    if (g) std::snprintf(g->name, sizeof g->name, "%s", c->name);
    return g;
}

// Matches by address, so it works only while the company still points to the group; once that
// pointer is cleared the group belongs to no company.
MercCompany* company_of(const GroupRecord* g) {
    if (!g) return nullptr;
    for (MercCompany* c = game.merc_list; c; c = c->next)
        if (c->group == g) return c;
    return nullptr;
}

// With available_turn 12 and first_seat 2, players 2 and 3 may hire in turn 12, players 0 and 1
// from turn 13 on.
bool available(const MercCompany* c, int player) {
    int t = turn_number();
    return c->available_turn < t || (c->available_turn == t && player >= c->first_seat);
}

bool group_seen_by(const GroupRecord* g, int player) {
    // A player outside 0 to 7 gets an empty mask and so sees nothing; the test also keeps the
    // shift in range.
    std::uint32_t bit = player >= 0 && player < 8 ? 1u << player : 0;
    return (g->seen_by & bit) || (game.all_groups_visible_mask & bit);
}

// Disbands a company's army through the one removal every rule uses, the
// company forgetting it first so that it does not count as lost.
void disband(MercCompany* c) {
    GroupRecord* g = c->group;
    c->group = nullptr;
    group_remove(g);
}

}  // namespace

// Reads at most size - 1 characters and cuts at the first carriage return or line feed, so files
// with either line ending give the same text. None means nothing was left to read.
char* text_line_read(char* buffer, int size, File* f) {
    if (!pc::crt::fgets(buffer, size, f)) return nullptr;
    buffer[std::strcspn(buffer, "\r\n")] = '\0';
    return buffer;
}

// Returns 0 at once when no company file matches, before the home files are tried. Otherwise the
// two home files are read first, so that they take the first two places in the list.
int mercs_load() {
    pc::crt::find_t found{};
    if (pc::crt::_dos_findfirst("Merc*.STS", 0, &found) != 0) return 0;
    for (;;) {
        const char* name;
        bool home = true;
        if (!game.merc_home_army) name = "HOMEA.STS";
        else if (!game.merc_home_fleet) name = "HOMEF.STS";
        else {
            name = found.name;
            home = false;
        }
        File* f = pc::crt::fopen(name, "r");
        if (!f && home) fatal_exit("Missing Files!");
        if (f) {
            MercCompany* c = company_read(f);
            pc::crt::fclose(f);
            if (c) append(c);
            // A home file without a usable company would be read for ever.
            else if (home) fatal_exit("Missing Files!");
        }
        // The search result is not used up while home files are read; the first file found is
        // still waiting in found when both homes are in place.
        if (home) continue;
        if (pc::crt::_dos_findnext(&found) != 0) break;
    }
    pc::crt::_dos_findclose(&found);
    return game.merc_list != nullptr;
}

// Frees the companies only, not their groups. The home pointers point into this list and must be
// cleared with it.
void mercs_free_all() {
    while (game.merc_list) {
        MercCompany* next = game.merc_list->next;
        mem_delete(game.merc_list);
        game.merc_list = next;
    }
    game.merc_home_army = game.merc_home_fleet = nullptr;
}

MercCompany* merc_find_by_name(const char* name) {
    for (MercCompany* c = game.merc_list; c; c = c->next)
        if (starts_with_ignoring_case(c->name, name)) return c;
    return nullptr;
}

// A company in the field costs what its present units cost, so losses lower the sum; one without a
// group is priced by its full roster. The sum is also stored in the company.
int merc_upkeep(MercCompany* c) {
    int total = 0;
    if (c->group) {
        for (const UnitRecord* u = c->group->units; u; u = u->next) total += unit_price(u->type);
    } else {
        for (int i = 0; i < c->unit_count && i < 15; ++i) total += unit_price(c->units[i]);
    }
    c->upkeep = std::int16_t(total);
    return total;
}

// Does not ask whether the company is available, seen or neutral; merc_hireable answers that. None
// is returned for an unknown name, a city closed to the player, or when no group could be built.
GroupRecord* merc_hire(const char* name, int player) {
    MercCompany* c = merc_find_by_name(name);
    if (!c) return nullptr;
    // The city that matters is the one where the company stands now, or its home when it has no
    // group.
    int x = c->group ? c->group->x : c->home_x, y = c->group ? c->group->y : c->home_y;
    int at = game.city_list ? citylist_index_at(game.city_list, x, y) : -1;
    if (at >= 0 && player >= 0 && player <= 3 && !game.city_list->cities[at].open_to[player]) {
        if (player_is_human(player)) msgbox_show(nullptr, 1, "Can't be hired from\nan unfriendly city.");
        return nullptr;
    }
    GroupRecord* g = c->group;
    if (g) {
        group_owner_set(g, player);
        // A group taken over on the map gets no move points for the turn in which it is hired.
        group_move_points_set(g, 0);
    } else {
        // 15 is the longest roster, so the whole company is raised.
        g = company_group_build(c, player, 15);
        if (!g) return nullptr;
        c->group = g;
    }
    group_visibility_update(g, nullptr);
    return g;
}

int merc_release(MercCompany* c) {
    if (!c || is_home(c) || !c->group) return 0;
    GroupRecord* g = c->group;
    group_owner_set(g, owner_neutral);
    // Only a complete company standing on its home cell vanishes at once. Any other stays on the
    // map as a neutral group for mercs_turn_march to bring home and refill.
    if (g->x == c->home_x && g->y == c->home_y && g->unit_count == c->unit_count) disband(c);
    return 1;
}

bool merc_hireable(const MercCompany* c, int player) {
    if (is_home(c) || !available(c, player)) return false;
    if (c->group)
        return group_seen_by(c->group, player) && c->group->owner == owner_neutral &&
               map_explored_by(player, c->group->x, c->group->y);
    return map_explored_by(player, c->home_x, c->home_y);
}

// Steps through the hireable companies at one cell, starting after the named one and going round
// the list. With companies A, B, C and the name B, it tests C, then A, and gives none if neither
// fits.
MercCompany* merc_next_at(int x, int y, const char* name) {
    const int p = game.current_player;
    if (!map_explored_by(p, x, y) || !game.merc_home_fleet) return nullptr;
    // The home army and fleet come first in the list, so starting behind the fleet keeps both out
    // of the offer.
    MercCompany* first = game.merc_home_fleet->next;
    int n = 0;
    for (MercCompany* c = first; c; c = c->next) ++n;
    if (n == 0) return nullptr;
    MercCompany* start = nullptr;
    if (name) {
        for (MercCompany* c = first; c && !start; c = c->next)
            if (starts_with_ignoring_case(c->name, name)) start = c;
        if (!start) start = first;
    }
    MercCompany* c = start ? start : first;
    // One pass more than there are companies: with a start, the first pass only steps off it and
    // the rest go once round.
    for (int k = 0; k < n + 1; ++k) {
        if (k > 0 || !start) {
            if (c != start && available(c, p)) {
                bool here = c->group ? c->group->x == x && c->group->y == y && group_seen_by(c->group, p) &&
                                           c->group->owner == owner_neutral
                                     : c->home_x == x && c->home_y == y;
                if (here) return c;
            }
        }
        c = c->next ? c->next : first;
    }
    return nullptr;
}

int merc_group_check(GroupRecord* group) { return company_of(group) ? 1 : 0; }

// The group must still be readable here, since its owner is needed for the message and for the new
// group. A group of no company is ignored.
void merc_group_lost(GroupRecord* group) {
    MercCompany* c = company_of(group);
    if (!c) return;
    c->group = nullptr;
    if (!is_home(c)) {
        // The draw adds 0 to 10, so a company lost in turn 20 returns between turns 25 and 35.
        c->available_turn = std::int16_t(turn_number() + 5 + rnd() % 11);
        c->first_seat = std::uint8_t(rnd() % 4);
        return;
    }
    int owner = group->owner;
    if (owner == game.current_player && player_is_human(owner))
        msgbox_show(nullptr, 1,
                    c == game.merc_home_army ? "Army defeated!\nA new army will be available\nin Venice next year."
                                        : "Fleet defeated!\nNew ships will be available\nin Venice next year.");
    // A home company is replaced at once by its first unit type alone; the regrowth in
    // mercs_turn_march adds the rest.
    c->group = company_group_build(c, owner, 1);
}

// Runs as the neutral player and puts the current player back at the end, so an early return added
// here would leave the wrong player in turn.
void mercs_turn_march() {
    const int saved = game.current_player;
    game.current_player = owner_neutral;
    groups_begin_turn();
    for (MercCompany* c = game.merc_list; c; c = c->next) {
        GroupRecord* g = c->group;
        if (!g) continue;
        // Regrowth: one unit a turn in a friendly city without war damage.
        int at = game.city_list ? citylist_index_at(game.city_list, g->x, g->y) : -1;
        if (at >= 0 && g->unit_count < c->unit_count) {
            const CityRecord& city = game.city_list->cities[at];
            bool friendly = g->owner == owner_neutral || (g->owner <= 3 && city.open_to[g->owner]);
            if (friendly && city.damage == 0) {
                // Finds the first roster place the group does not match and adds that type. With
                // roster 7, 7, 9 and units 7, 9, the walk stops at the second place and a 7 is
                // added.
                int i = 0;
                const UnitRecord* u = g->units;
                while (u && i < 15 && i < c->unit_count && u->type == c->units[i]) {
                    u = u->next;
                    ++i;
                }
                if (i < c->unit_count) {
                    if (void* memory = unit_alloc()) group_unit_add(g, unit_init(memory, c->units[i], g->owner));
                    else memory_error_notice();
                }
            }
        }
        if (g->owner != owner_neutral) continue;
        bool home = g->x == c->home_x && g->y == c->home_y;
        if (!home) {
            // Drops any old path and stop order, leaving home as the only waypoint.
            g->waypoint_count = 0;
            g->waypoint_current = 0;
            g->move_state &= std::uint8_t(~(move_stop_order | move_out_of_points));
            group_waypoint_add(g, c->home_x, c->home_y, 0);
            while (g->waypoint_count && !(g->move_state & move_out_of_points) && (g->move_state & move_points_bits)) {
                int dx = 0, dy = 0;
                if (group_route_step(g, &dx, &dy, 250) == 255 || (dx == 0 && dy == 0)) break;
                int x = g->x, y = g->y;
                // The group may no longer exist after this result, so nothing below touches g
                // again.
                if (group_step(g, dx, dy, nullptr) == -1) break;  // lost on the way
                // A step that leaves the group where it was would be repeated without end.
                if (g->x == x && g->y == y) break;
            }
            continue;
        }
        group_move_points_set(g, 0);
        // An incomplete group waits at home and gains a unit per turn. The count is read after
        // this turn's regrowth, so the last missing unit lets it disband at once.
        if (g->unit_count >= c->unit_count) disband(c);
    }
    game.current_player = std::int16_t(saved);
}

// Writes the count, then each company's record, followed directly by its group if it has one. The
// result is the number of failures, 0 when all went well.
int mercs_write(const SavedGame& saved, File* f) {
    int n = 0;
    for (MercCompany* c = saved.game.merc_list; c; c = c->next) ++n;
    int failures = bin_write_u16(std::uint16_t(n), f);
    for (MercCompany* c = saved.game.merc_list; c; c = c->next) {
        StoredMerc s{};
        s.available_turn = c->available_turn;
        s.upkeep = c->upkeep;
        s.home_x = c->home_x;
        s.home_y = c->home_y;
        s.portrait = c->portrait;
        s.reserved = c->reserved;
        std::memcpy(s.name, c->name, sizeof s.name);
        s.unit_count = c->unit_count;
        std::memcpy(s.units, c->units, sizeof s.units);
        s.first_seat = c->first_seat;
        s.group = c->group ? 1 : 0;
        s.next = c->next ? 1 : 0;
        failures += bin_write_record(merc_codec(), s, f);
        if (c->group) failures += group_write(c->group, f);
    }
    return failures;
}

namespace {

// What a company must be for the rules to use it on the saved game's map.
bool stored_merc_sound(const StoredMerc& s, const WorldGrid& world) {
    // The name is later used as a text, so its end mark must lie inside the field.
    if (!std::memchr(s.name, 0, sizeof s.name)) return false;
    if (s.unit_count < 1 || s.unit_count > 15 || s.first_seat > 3 || s.portrait > 3) return false;
    if (s.home_x >= world.width || s.home_y >= world.height) return false;
    for (int i = 0; i < 15; ++i) {
        int t = s.units[i];
        // Used places must hold military types and the places behind them must be 0.
        if (i < s.unit_count ? (t < first_military || t > last_military) : t != 0) return false;
    }
    return true;
}

}  // namespace

// Stops at the first failure and returns non-zero; companies read before it stay in the list. The
// order in the file restores the home army and fleet, and the stored next flag is not used.
int mercs_read(SavedGame saved, File* f) {
    std::uint16_t n = 0;
    int failures = bin_read_u16(&n, f);
    if (failures) return failures;
    for (int i = 0; i < n; ++i) {
        StoredMerc s{};
        int fails = bin_read_record(merc_codec(), s, f);
        if (fails) return failures + fails;
        if (!stored_merc_sound(s, saved.world)) return failures + 1;
        auto* c = static_cast<MercCompany*>(heap_alloc_retry(sizeof(MercCompany)));
        if (!c) return 1;
        std::memset(c, 0, sizeof *c);
        c = new (c) MercCompany{};
        c->available_turn = s.available_turn;
        c->upkeep = s.upkeep;
        c->home_x = s.home_x;
        c->home_y = s.home_y;
        c->portrait = s.portrait;
        c->reserved = s.reserved;
        std::memcpy(c->name, s.name, sizeof c->name);
        c->unit_count = s.unit_count;
        std::memcpy(c->units, s.units, sizeof c->units);
        c->first_seat = s.first_seat;
        // Appended before the group is read, so a failure further down leaves the company in the
        // list instead of unreachable. The group is put into its own list early in the same way.
        append_to(saved.game.merc_list, saved.game.merc_home_army, saved.game.merc_home_fleet, c);
        if (s.group) {
            void* memory = group_alloc();
            if (!memory) return 1;
            GroupRecord* g = group_blank(memory);
            group_list_append(saved.game.group_list, g);
            c->group = g;
            int group_fails = group_read(g, saved.world, f);
            if (group_fails == 255) return 1;
            if (group_fails) return failures + group_fails;
            // A company's group without units is refused.
            if (g->unit_count == 0) return failures + 1;
        }
    }
    return failures;
}

}  // namespace pirovane
