/*
 * Runs the plague on one byte per city: 0 to 2 is raging, 3 and up counts on while the city is
 * clear, and 255 marks a city just struck, which the next count wraps to 0. The turn step starts
 * outbreaks, spreads them and ages the byte, with the list's plague_timer holding the turns since
 * the last outbreak. A struck group is handed over in game.calamity_group, where the deaths find
 * it.
 */
#include "pirovane/world/plague.h"

#include <vector>

#include "pc/program.h"
#include "pirovane/pending.h"
#include "pirovane/screens/calamity_dialogs.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/timer.h"
#include "pirovane/world/calamity.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/combat.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/msgqueue.h"

namespace pirovane {

namespace {

constexpr int msg_plague = 18;

int rnd() { return pc::crt::rand(); }

void plague_news(const CityRecord& city) { msg_post(0x0F, owner_pirates, msg_plague, city.name, -1, 0); }

}  // namespace

void citylist_plague_step(CityList* list) {
    if (!list) return;
    ++list->plague_timer;
    // The draw is 30 to 49, made anew each turn: a timer of 31 can bring an outbreak, and 50 does
    // if some city is above 20.
    if (rnd() % 20 + 30 < list->plague_timer) {
        int highest = -1;
        std::vector<int> tied;
        for (int i = 0; i < list->count; ++i) {
            int b = list->cities[i].plague;
            if (b <= 20) continue;
            if (b > highest) {
                highest = b;
                tied.clear();
            }
            if (b == highest) tied.push_back(i);
        }
        if (!tied.empty()) {
            int pick = rnd() % int(tied.size()) + 1;
            CityRecord& c = list->cities[tied[std::size_t(pick - 1)]];
            list->plague_timer = 0;
            c.plague = 255;
            plague_news(c);
        }
    }
    bool active = false;
    for (int i = 0; i < list->count; ++i) {
        CityRecord& c = list->cities[i];
        if (c.damage == 0) {
            for (auto& h : c.hire) {
                // The end mark 255 also has the high bit, so it is tested first. Only one entry is
                // cleared per turn: 8, 0x8C, 0x8E becomes 8, 12, 0x8E.
                if (h == 255) break;
                if (h & 0x80) {
                    h &= 0x7F;
                    break;
                }
            }
        }
        c.plague = std::uint8_t(c.plague + 1);
        if (c.plague >= 3) continue;
        active = true;
        if (c.plague == 0 || list->plague_timer > 10) continue;
        for (int j = 0; j < list->count; ++j) {
            CityRecord& other = list->cities[j];
            if (other.plague < 20 || other.plague == 255) continue;
            int d = city_distance(&c, other.x, other.y, 0);
            int reach = rnd() % 12 + 2;
            if (d > 15 || d > reach) continue;
            // A later city still has its own count to come, which turns 255 into 0; an earlier one
            // has had it and gets 0 at once.
            other.plague = j > i ? 255 : 0;
            plague_news(other);
        }
    }
    if (!active) return;
    // An active plague sets the recently clear cities back, so from 3 they need 17 more counts
    // before it can spread to them.
    for (int i = 0; i < list->count; ++i) {
        CityRecord& c = list->cities[i];
        if (c.plague >= 4 && c.plague <= 19) c.plague = 3;
    }
}

int plague_deaths() {
    GroupRecord* g = game.calamity_group;
    if (!g) return 0;
    const bool human = player_is_human(game.current_player);
    std::uint8_t* frames = nullptr;
    if (human) {
        timer_wait_ticks(6);
        frames = hit_frames_load();
        snd_wave_play("S\\SICK.WAV", 0x800, 0, 64);
    }
    UnitRecord* u = g->units;
    for (int i = 0; i < 15 && u; ++i) {
        // Taken now, as the unit may be deleted below.
        UnitRecord* next = u->next;
        if (rnd() % 100 < 35) {
            unit_hit_animate(frames, 160, 320, i, nullptr);
            group_unit_remove(g, u);
            mem_delete(u);
        }
        u = next;
    }
    mem_delete(frames);
    if (human) timer_wait_ticks(9);
    if (g->unit_count == 0) {
        group_remove(g);
        game.calamity_group = nullptr;
        return 1;
    }
    return 0;
}

int group_plague_strike(CityList*, GroupRecord* group) {
    game.calamity_group = group;
    if (!player_is_human(game.current_player)) return plague_deaths();
    return plague_dialog_run(group);
}

}  // namespace pirovane
