/*
 * Keeps a threat level from 0 to 255 for the land and the sea of each map zone in game.threat_map.
 * threat_map_init fills it from the pirates setting; every later change here goes through
 * threat_zone_adjust, which finds the byte with zone_byte and holds it in range. The end-of-turn
 * step first removes the pirate groups that are in no war, then drifts all zones.
 */
#include "pirovane/world/threat.h"

#include <algorithm>

#include "pc/program.h"
#include "pirovane/pending.h"
#include "pirovane/platform/memory.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/wars.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"

namespace pirovane {


namespace {

int rnd() { return pc::crt::rand(); }

std::uint8_t* zone_byte(int x, int y, bool sea) {
    // Tested before dividing, since -1 / 4 is 0 and would land in the first zone.
    if (x < 0 || y < 0) return nullptr;
    int zx = x / 4, zy = y / 4;
    if (zx >= threat_zone_columns || zy >= threat_zone_rows) return nullptr;
    return &game.threat_map[zx * threat_zone_rows * 2 + zy * 2 + (sea ? 1 : 0)];
}

}  // namespace

bool terrain_is_sea(int kind) { return kind == kind_sea || kind == kind_large_river || kind == kind_mouth; }

void threat_map_init() {
    int q = std::clamp<int>(game.settings.pirates, 0, 2) + 1;
    for (int i = 0; i < threat_map_size; i += 2) {
        game.threat_map[i] = std::uint8_t(3 * q * q);
        game.threat_map[i + 1] = std::uint8_t(4 * q * q);
    }
}

std::uint8_t* threat_zone_adjust(int x, int y, int delta, int sea) {
    bool on_sea = sea < 0 ? terrain_is_sea(map_cell_kind(x, y)) : sea != 0;
    std::uint8_t* b = zone_byte(x, y, on_sea);
    if (!b) return nullptr;
    *b = std::uint8_t(std::clamp(int(*b) + delta, 0, 255));
    return b;
}

void threat_zone_cargo_lost(int x, int y, const UnitRecord* unit) {
    if (!unit) return;
    // Each hold counts alone and the division drops the rest: a base price of 200 adds 3, one
    // below 64 nothing.
    for (std::uint8_t hold : unit->holds)
        if (hold > 0 && hold <= goods_count) threat_zone_adjust(x, y, CommodityTable[hold - 1].base_price / 64, -1);
}

void threat_zone_pirates_beaten(int x, int y) { threat_zone_adjust(x, y, -50, -1); }

void pirates_turn_step() {
    for (GroupRecord* g = game.group_list; g;) {
        GroupRecord* next = g->next;
        if (g->owner == owner_pirates && !war_of_group(g)) {
            // The selection must not outlive the group deleted below.
            if (game.selected_group == g) game.selected_group = nullptr;
            group_destroy(g);
            mem_delete(g);
        }
        g = next;
    }
    int q = game.settings.pirates;
    for (int y = 0; y <= 56; y += 4) {
        for (int x = 0; x <= 88; x += 4) {
            for (int sea = 1; sea >= 0; --sea) {
                // Setting 0 drifts by -2 to 1, setting 1 by -2 to 2 and setting 2 by -1 to 2: on
                // average half a point down, level, and half a point up.
                int delta = q <= 0 ? rnd() % 4 - 2 : q == 1 ? rnd() % 5 - 2 : rnd() % 4 - 1;
                threat_zone_adjust(x, y, delta, sea);
            }
        }
    }
}

}  // namespace pirovane
