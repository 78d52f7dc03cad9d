#include "pirovane/world/calamity.h"

#include <cstdio>

#include "pc/program.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/timer.h"
#include "pirovane/world/combat.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/threat.h"

namespace pirovane {

GroupRecord* calamity_group = nullptr;

namespace {

constexpr int unit_camel = 0, unit_donkey = 1, unit_marine = 11, unit_arquebusiers = 12, unit_archers = 13,
              unit_footmen = 14;

int rnd() { return pc::crt::rand(); }

// The chance per thousand a storm strikes a step on this kind of cell.
int storm_chance(int kind, int x, int y, int storms) {
    switch (kind) {
        case kind_sea: {
            bool coastal = (map_cell_get(x, y) & 0xF80u) != 0;
            if (coastal) return storms == 2 ? 3 : 0;
            return 10 * (storms + 1) * (storms + 1);
        }
        case kind_desert: return 20 * storms;
        case kind_mountain: return 5 * storms;
        default: return 0;
    }
}

int loss_chance(int kind, const UnitRecord* u) {
    switch (kind) {
        case kind_desert: return u->type == unit_camel ? 62 : u->type == unit_donkey ? 500 : 250;
        case kind_mountain: return u->type == unit_donkey ? 62 : u->type == unit_camel ? 500 : 250;
        default: return unit_speed(u) <= 10 ? 250 : 500;
    }
}

GroupRecord* band_join(GroupRecord* band, int type, int x, int y) {
    void* memory = unit_alloc();
    if (!memory) return band;
    UnitRecord* u = unit_init(memory, type, owner_pirates);
    if (band) {
        group_unit_add(band, u);
        return band;
    }
    void* g = group_alloc();
    if (!g) {
        mem_delete(u);
        return nullptr;
    }
    return group_create(g, u, x, y);
}

}  // namespace

int unit_speed(const UnitRecord* unit) { return unit->type < unit_type_count ? UnitTypeTable[unit->type].speed : 255; }

GroupRecord* pirate_group_spawn(int threat, int sea, int x, int y) {
    const int P = game.current_player;
    if (player_is_human(P)) snd_wave_play("S\\SWDOUT.WAV", 0x800, 0, 64);
    GroupRecord* band = band_join(nullptr, sea ? unit_marine : unit_footmen, x, y);
    if (!band) return nullptr;
    const int q = game.settings.pirates;
    const bool strong_computer = P >= 0 && P <= 3 && game.families[P].type > 3;
    int d = threat, n = 1;
    for (;;) {
        int e = rnd() % 100;
        if (e >= d) break;
        int type = unit_marine;
        if (!sea) {
            int r = rnd() % 6;
            type = r <= 2 ? unit_footmen : r <= 4 ? unit_archers : unit_arquebusiers;
        }
        band_join(band, type, x, y);
        ++n;
        if (n > 10 || (n > q && strong_computer)) break;
        d = d - e - 20;
    }
    std::snprintf(band->name, sizeof band->name, "%s", sea ? "Pirates" : "Brigands");
    return band;
}

int terrain_calamity_losses() {
    GroupRecord* g = calamity_group;
    if (!g) return 0;
    const int kind = map_cell_kind(g->x, g->y);
    UnitRecord* u = g->units;
    for (int i = 0; i < 15 && u; ++i) {
        UnitRecord* next = u->next;
        if (rnd() % 1000 < loss_chance(kind, u)) {
            group_unit_remove(g, u);
            mem_delete(u);
        }
        u = next;
    }
    if (player_is_human(game.current_player)) timer_wait_ticks(6);
    if (g->unit_count == 0) {
        group_remove(g);
        calamity_group = nullptr;
        return 1;
    }
    return 0;
}

int movement_calamity_check(GroupRecord* group) {
    if (group->owner >= owner_neutral && group->owner <= owner_allies) return 0;
    const int x = group->x, y = group->y;
    const int kind = map_cell_kind(x, y);
    if (kind == kind_city) return 0;
    const int P = game.current_player;
    const bool human = player_is_human(P);
    const int type = P >= 0 && P <= 3 ? game.families[P].type : 0;
    const int t = turn_number();
    const int s = game.settings.storms, q = game.settings.pirates;

    if (t >= 12 - 4 * s && type < 4) {
        if (rnd() % 1000 < storm_chance(kind, x, y, s)) {
            calamity_group = group;
            if (!human) return terrain_calamity_losses();
            snd_wave_play(kind == kind_desert ? "S\\SAND.WAV" : kind == kind_mountain ? "S\\ROCK.WAV" : "S\\STORM.WAV",
                          0x800, 0, 64);
            return terrain_calamity_dialog_run(group);
        }
    }

    if (t < 12 - 4 * q) return 0;
    const bool sea = terrain_is_sea(kind);
    const std::uint8_t* zone = threat_zone_adjust(x, y, 0, sea ? 1 : 0);
    const int threat = zone ? *zone : 0;
    if (rnd() % 1024 + 20 >= threat) return 0;
    GroupRecord* band = pirate_group_spawn(threat, sea, x, y);
    if (!band) return 0;

    if (group->speed > 10) {
        bool tries = human ? msgbox_show(nullptr, 3,
                                         sea ? "Pirates sighted!\nAttempt to out run them?"
                                             : "Brigands sighted!\nAttempt to escape?") == 1
                           : group_has_trade_units(group);
        if (tries && rnd() % 1000 + threat < 1000 - 50 * group->unit_count) return 0;
    }

    int result;
    if (human) {
        result = pirate_attack_dialog_run(group, band);
    } else {
        result = group_attack(band, group, 0, 0, 0, 0);
        if (result < 0) result = 0;
    }
    if (!(result & 1) && !human && P >= 0 && P <= 3 && ai_config && ai_config->values[9] < band->unit_count)
        ai_threat_sighting_note(x, y, band->units && band->units->type != unit_marine ? 1 : 0);
    return (result & 2) ? 1 : 0;
}

}  // namespace pirovane
