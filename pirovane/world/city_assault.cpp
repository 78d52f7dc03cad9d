/*
 * Resolves an attack on a city in one pass. The city's unspent hire entries become a temporary
 * defence group, and the result bits of the battle (1 for the attacker gone, 2 for the defence
 * gone) decide everything after it. If the defence stands, its survivors are matched back to the
 * hire list; if not, the holder and the open_to flags change. A city kept by a computer player or
 * a non-player attacker then goes to warehouses_loot, which reads those fresh flags to pick its
 * victims, so they must be set first.
 */
#include "pirovane/world/city_assault.h"

#include <cstdio>
#include <cstring>

#include "pc/program.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/timer.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/combat.h"
#include "pirovane/world/economy.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/plague.h"
#include "pirovane/world/relics.h"
#include "pirovane/world/wars.h"

namespace pirovane {

namespace {

constexpr int msg_city_to_venice = 37;
constexpr int msg_warehouses_looted = 41;
// Bytes 0-31 hold the text, 32-63 the goods slots, 64-67 the total with its low byte first, 68 the
// city index, 69 the slot count and 70 the robbed family.
constexpr int loot_record_size = 71;
// An entry's low seven bits are the unit type and the top bit marks it spent: 7 is ready, 0x87 is
// the same type spent. 255 already has the top bit, so marking the whole list leaves the end mark
// intact.
constexpr std::uint8_t hire_end = 255, hire_spent = 0x80;

bool is_player(int owner) { return owner >= 0 && owner <= 3; }

// Pointer subtraction gives a proper index only for a record inside the list's own array, not for
// a copy.
int city_index(const CityRecord* city) {
    const CityList* list = game.city_list;
    return list ? int(city - list->cities) : 0;
}

void city_to_venice(CityRecord* city, int a) {
    city->holder = owner_allies;
    for (auto& open : city->open_to) open = 1;
    msg_post(0x0F, a, msg_city_to_venice, city->name, -1, -1);
}

}  // namespace

int city_assault(GroupRecord* attacker, CityRecord* city, int ax, int ay, int dx, int dy, int hand_to_venice) {
    // What the victory needs of the attacker, kept before the battle.
    const int a = attacker->owner;
    char attacker_name[sizeof attacker->name];
    std::memcpy(attacker_name, attacker->name, sizeof attacker_name);

    // This allocation comes before the first change to the city, so failing here leaves the hire
    // list and holder as they were.
    void* memory = group_alloc();
    if (!memory) return 1;
    GroupRecord* defence = group_create(memory, nullptr, city->x, city->y);
    for (int i = 0; i < 15 && city->hire[i] != hire_end; ++i) {
        if (city->hire[i] & hire_spent) continue;
        void* u = unit_alloc();
        if (!u) break;
        group_unit_add(defence, unit_init(u, city->hire[i], city->holder));
    }
    std::snprintf(defence->name, sizeof defence->name, "City Defense");
    for (auto& entry : city->hire) entry |= hire_spent;

    const bool human = player_is_human(game.current_player);
    int r;
    if (defence->unit_count > 0) {
        r = group_attack(attacker, defence, ax, ay, dx, dy);
        if (human) timer_wait_ticks(25);
    } else {
        // With nobody to fight, the result is set to 2, the same as a battle the attacker won and
        // survived, so one path handles both.
        group_destroy(defence);
        mem_delete(defence);
        defence = nullptr;
        r = 2;
    }

    // A negative result means no battle. It has to be tested before the bits, because -1 has every
    // bit set and would read as both sides gone.
    if (r >= 0) {
        if (r & 1) {
            // The attacker is lost at this point; its address is only compared, never followed.
            if (game.selected_group == attacker) game.selected_group = nullptr;
            group_popup_forget(attacker);
        } else {
            city->damage = 4;
        }
    }
    const bool attacker_stands = r < 0 || !(r & 1);
    // The attacker is not used after this: the plague may end it.
    if (attacker_stands && city->plague < 3) group_plague_strike(game.city_list, attacker);

    if (r < 0 || !(r & 2)) {
        // The defenders who stand are back on the city's list.
        const UnitRecord* u = defence ? defence->units : nullptr;
        // Both lists are walked once, in step, comparing types. With entries 7, 7, 14 and
        // survivors 7, 14, the first 7 and the 14 become ready again and the second 7 stays spent.
        for (int i = 0; i < 15 && city->hire[i] != hire_end && u; ++i) {
            if ((city->hire[i] & ~hire_spent) == u->type) {
                city->hire[i] &= std::uint8_t(~hire_spent);
                u = u->next;
            }
        }
        if (defence) {
            group_destroy(defence);
            mem_delete(defence);
        }
        return r < 0 ? -1 : 0;
    }

    if (is_player(a)) {
        city->open_to[a] = 1;
        relic_find(city, a, player_is_human(a) ? 0 : 1);
    }
    city->damage = 0;

    if (is_player(a) && player_is_human(a)) {
        if (city->holder == owner_allies) {
            msgbox_show(nullptr, msgbox_ok, "Victory!");
        } else if (msgbox_show(nullptr, msgbox_yes_no, "Do you wish grant\ncontrol to Venice?") == 1) {
            if (int gained = player_popularity_change(a, 15); gained > 0) {
                char text[40];
                std::snprintf(text, sizeof text, "%d Popularity gained!", gained);
                msgbox_show(nullptr, msgbox_ok, text);
            }
            city_to_venice(city, a);
        } else {
            city->holder = std::uint8_t(a);
            city->open_to[a] = 1;
        }
        return 1;
    }

    // A human attacker has returned already, so this argument counts only for the others; the
    // human's own answer replaces it.
    if (hand_to_venice) {
        if (is_player(a)) player_popularity_change(a, 15);
        city_to_venice(city, a);
        return 1;
    }
    city->holder = std::uint8_t(a);
    // Closing the city to the other families is what exposes their stores to the looting below.
    // For an attacker outside 0-3 no index matches, so it closes to every family.
    for (int p = 0; p < player_count; ++p) city->open_to[p] = p == a;
    const int P = game.current_player;
    const char* looter = !is_player(a) ? attacker_name : is_player(P) ? game.families[P].name : "";
    warehouses_loot(city, a, 0, looter);
    if (!is_player(a)) war_city_sack(city);
    return 1;
}

void warehouses_loot(CityRecord* city, int a, int show, const char* looter) {
    for (int i = 0; i < player_count; ++i) {
        if (i == a || city->open_to[i] || city->warehouse_slots[i] == 0) continue;
        // The record has room for 32 goods bytes, so the count is capped before the copy.
        const int slots = city->warehouse_slots[i] < 32 ? city->warehouse_slots[i] : 32;
        std::uint8_t record[loot_record_size] = {};
        std::snprintf(reinterpret_cast<char*>(record), 32, "by %s!", looter ? looter : "");
        // The goods are copied before the loop clears them, so the message still shows what was
        // stored, sale marks included.
        std::memcpy(record + 32, city->warehouse_goods[i], std::size_t(slots));
        std::uint32_t total = 0;
        std::int32_t gain = 0;
        for (int s = 0; s < slots; ++s) {
            std::uint8_t& slot = city->warehouse_goods[i][s];
            // A slot holds the good's number plus one in its low six bits: 4 means good 3, and 0
            // means empty, which gives -1 here. A slot with the top bit set is neither counted nor
            // sold, but is emptied like the rest.
            const int good = (slot & 0x3F) - 1;
            if (good >= 0 && !(slot & 0x80)) {
                total += city->warehouse_quantity[i][s];
                if (is_player(a)) {
                    std::int32_t paid = 0;
                    // One sale is made for each slot, whatever quantity it holds. The result is
                    // one more than the price: 26 means 25, of which 25 - 12 = 13 is kept.
                    if (int sold = city_item_sell(city, good, &paid); sold > 0) {
                        // The looter keeps the price less its integer
                        // half.
                        const int p = sold - 1;
                        gain += p - p / 2;
                    }
                }
            }
            slot = 0;
            city->warehouse_quantity[i][s] = 0;
        }
        if (is_player(a)) game.families[a].money += gain;
        for (int b = 0; b < 4; ++b) record[64 + b] = std::uint8_t(total >> (8 * b));
        record[68] = std::uint8_t(city_index(city));
        record[69] = std::uint8_t(slots);
        record[70] = std::uint8_t(i);
        city->warehouse_slots[i] = 0;
        // The length is passed explicitly because the record holds zero bytes after its text.
        msg_post(0x0F, a, msg_warehouses_looted, reinterpret_cast<const char*>(record), loot_record_size, 0);
        if (show) {
            char text[80];
            std::snprintf(text, sizeof text, "Looted warehouses of %s for %ld", game.families[i].name, long(gain));
            msgbox_show(nullptr, msgbox_ok, text);
        }
    }
}

}  // namespace pirovane
