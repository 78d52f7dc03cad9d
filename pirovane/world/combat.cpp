/*
 * Fights out a battle between two groups and settles what follows from it. group_attack first
 * turns away attacks that cannot take place, then runs bouts in which the defender's units strike
 * first and the attacker's surviving units answer, with units lost from the end of the other
 * group's list. Some beaten units can pass into a spoils group. Reparations, the report and the
 * fate of the spoils come after the last bout. Sound, animation and messages depend on whether the
 * current player is human.
 */
#include "pirovane/world/combat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/program.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/video.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/route.h"
#include "pirovane/world/threat.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {

using pc::field;

// Each loss list holds 15 two-byte types, so its count follows 30 bytes after its start. The names
// take 13 bytes apiece: 76 + 13 = 89 and 89 + 13 = 102, which is battle_report_size.
const pc::RecordCodec<BattleReport>& battle_report_codec() {
    using B = BattleReport;
    static const auto codec = pc::record_table<BattleReport>("battle report", battle_report_size, {
        field("attacker_lost", 0, 2, &B::attacker_lost),
        field("attacker_count", 30, 2, &B::attacker_count),
        field("defender_lost", 32, 2, &B::defender_lost),
        field("defender_count", 62, 2, &B::defender_count),
        field("x", 64, 2, &B::x),
        field("y", 66, 2, &B::y),
        field("light_guards", 68, 1, &B::light_guards),
        field("heavy_guards", 69, 1, &B::heavy_guards),
        field("reparations", 70, 4, &B::reparations),
        field("attacker_owner", 74, 2, &B::attacker_owner),
        field("attacker_name", 76, 1, &B::attacker_name),
        field("defender_name", 89, 1, &B::defender_name),
    });
    return codec;
}

namespace {

constexpr int unit_siege_train = 8;
constexpr int unit_horse_archer = 10;
constexpr int unit_arquebusiers = 12;
constexpr int unit_archers = 13;
constexpr int colour_grid_back = 252;

int rnd() { return pc::crt::rand(); }

bool is_player(int owner) { return owner >= 0 && owner <= 3; }

bool human_now() { return player_is_human(game.current_player); }

// The count goes on past the 15 listed types: a 17th loss leaves the list as it is and makes the
// count 17, so the report still tells the full number.
void loss_note(std::uint16_t* list, std::uint16_t& count, int type) {
    if (count < 15) list[count] = std::uint16_t(type);
    ++count;
}

int holds_of(int type) { return type >= 0 && type < unit_type_count ? UnitTypeTable[type].holds : 0; }

void grids_redraw(GroupRecord* a, int ax, int ay, GroupRecord* d, int dx, int dy) {
    mouse_hide();
    rect_fill(ax, ay, ax + 159, ay + 95, colour_grid_back);
    rect_fill(dx, dy, dx + 159, dy + 95, colour_grid_back);
    if (a) group_units_grid_draw(a, ax, ay, nullptr, nullptr);
    if (d) group_units_grid_draw(d, dx, dy, nullptr, nullptr);
    mouse_show();
}

// The unit of a trade group whose guard loads take a blow: back from the
// last unit over the units of defence 1, the first of another defence,
// when it is guarded; its index in the group, or -1.
int guarded_unit(GroupRecord* d, UnitRecord** found, int* hold) {
    if (!group_has_trade_units(d) || group_defense_total(d) <= d->unit_count) return -1;
    std::vector<UnitRecord*> units;
    for (UnitRecord* u = d->units; u; u = u->next) units.push_back(u);
    int i = int(units.size()) - 1;
    while (i >= 0 && unit_defense_value(units[std::size_t(i)]) == 1) --i;
    if (i < 0) return -1;
    UnitRecord* u = units[std::size_t(i)];
    int defence = unit_defense_value(u);
    // The kind of load is inferred from the defence value. With a value other than 2 or 3, or with
    // no such load in the unit, the result is -1 and the blow falls on the last unit instead.
    int good = defence == 3 ? good_heavy_guards : defence == 2 ? good_light_guards : -1;
    if (good < 0) return -1;
    int last = -1;
    // Holds store the good plus 1, leaving 0 for an empty hold. The loop does not stop at a match,
    // so the last matching load is the one given up.
    for (int h = 0; h < holds_of(u->type) && h < 8; ++h)
        if (u->holds[h] == good + 1) last = h;
    if (last < 0) return -1;
    *found = u;
    *hold = last;
    return i;
}

}  // namespace

std::uint8_t* hit_frames_load() {
    auto* frames = static_cast<std::uint8_t*>(heap_alloc_retry(4096));
    if (!frames) return nullptr;
    if (!file_read_exact("Blurgs.bin", frames, 4096)) {
        mem_delete(frames);
        return nullptr;
    }
    return frames;
}

void weapon_sound_play(int unit_type) {
    if (!human_now()) return;
    const char* name;
    switch (unit_type) {
        case unit_siege_train: name = "s\\cannon.wav"; break;
        case unit_horse_archer:
        case unit_archers: name = "s\\archer.wav"; break;
        case unit_arquebusiers: name = "s\\musket.wav"; break;
        default: name = rnd() % 2 ? "s\\swdhit2.wav" : "s\\swdhit1.wav"; break;
    }
    snd_cache_play(name, 0, 0, 64);
}

void unit_hit_animate(const std::uint8_t* frames, int x, int y, int index, const UnitRecord* unit) {
    if (!human_now()) return;
    int c = 2 * platform.char_height;
    int px = x + (index % 5) * c, py = y + (index / 5) * c;
    timer_wait_ticks(10);
    if (frames) {
        // The frames are 32 pixels square; a smaller cell shows their
        // top-left part.
        int n = std::min(c, 32);
        std::vector<std::uint8_t> cell(std::size_t(n) * std::size_t(n));
        for (int f = 0; f < 4; ++f) {
            for (int row = 0; row < n; ++row)
                std::memcpy(&cell[std::size_t(row * n)], frames + f * 1024 + row * 32, std::size_t(n));
            mouse_hide();
            image_put_masked(cell.data(), px, py, n, n);
            mouse_show();
            timer_wait_ticks(10);
        }
    }
    if (unit) {
        timer_wait_ticks(20);
        mouse_hide();
        rect_fill(px, py, px + 31, py + 31, colour_grid_back);
        unit_icon_draw(unit, px, py, 2);
        mouse_show();
    }
}

// The refusals come before any change to either group. Once the bouts begin either group may cease
// to exist, so a_gone and d_gone must be checked before A or D is used again.
int group_attack(GroupRecord* A, GroupRecord* D, int ax, int ay, int dx, int dy) {
    const int P = game.current_player;
    const bool human = human_now();
    const int a = A->owner, d = D->owner;
    if (a == d && a != owner_pirates) {
        if (human) msgbox_show(nullptr, 1, "Isn't that your group?");
        return -1;
    }
    // Tracked battles need a human's consent and add up reparations. The flag reported below looks
    // at the defender alone, so a pirate attack on a player is reported but not tracked.
    const bool tracked = is_player(a) && (is_player(d) || d == owner_allies);
    if (tracked && human) {
        char question[80];
        std::snprintf(question, sizeof question, "Are you sure you\nwant to attack\n%s",
                      d == owner_allies ? "Venetain Allies?" : "fellow Venetians?");
        if (msgbox_show(nullptr, 3, question) != 1) return -1;
    }
    bool armed = false;
    // One unit with a nonzero attack value is enough. Without any, a fight against units that
    // cannot strike either would stay even and not end.
    for (const UnitRecord* u = A->units; u && !armed; u = u->next) armed = unit_attack_value(u) != 0;
    if (!armed) {
        if (human) msgbox_show(nullptr, 1, "You need military\nunits to attack...");
        return -1;
    }

    GroupRecord* spoils = nullptr;
    if (is_player(a) && group_has_trade_units(D)) {
        if (void* memory = group_alloc()) {
            spoils = group_create(memory, nullptr, A->x, A->y);
            // Six letters without a terminator overwrite only the start of the name, so the rest
            // survives: "Group 7" becomes "Spoils7".
            std::memcpy(spoils->name, "Spoils", 6);
        }
    }
    std::uint8_t* frames = nullptr;
    if (human) {
        timer_wait_ticks(6);
        frames = hit_frames_load();
    }

    const bool a_merc = merc_group_check(A) != 0, d_merc = merc_group_check(D) != 0;
    int bouts = 3 - a_merc - d_merc;
    int divisor = 10;
    // An attack value of 5 lands with chance 5/10 in the open, 5/20 against a defender in a city
    // and 5/15 there with a siege train. The divisor is fixed before the first bout, so losing the
    // siege train later does not change it.
    if (map_cell_kind(D->x, D->y) == kind_city) divisor = (A->type_mask & (1u << unit_siege_train)) ? 15 : 20;
    // Done only after the last refusal, so an attack that does not happen costs no movement.
    group_move_points_set(A, 0);

    const bool reported = is_player(d) || d == owner_allies;
    BattleReport report{};
    report.x = D->x;
    report.y = D->y;
    report.attacker_owner = std::uint16_t(a);
    std::memcpy(report.attacker_name, A->name, sizeof report.attacker_name);
    std::memcpy(report.defender_name, D->name, sizeof report.defender_name);
    report.attacker_name[12] = report.defender_name[12] = '\0';
    const int dcx = D->x, dcy = D->y;

    std::int32_t reparations = 0;
    int attacker_blows_lost = 0, defender_blows_lost = 0;
    bool a_gone = false, d_gone = false;
    int result = 0;
    while (bouts != 0) {
        bool hit = false;
        // The defender's list can be walked while blows land because they remove units from A
        // alone. A unit lost here has no chance to strike back in this bout.
        for (UnitRecord* u = D->units; u && !a_gone; u = u->next) {
            if (rnd() % 10 >= unit_defense_value(u)) continue;
            hit = true;
            weapon_sound_play(u->type);
            unit_hit_animate(frames, ax, ay, A->unit_count - 1, nullptr);
            int lost_type = group_last_unit(A)->type;
            group_last_unit_delete(A);
            ++attacker_blows_lost;
            if (reported) loss_note(report.attacker_lost, report.attacker_count, lost_type);
            if (a == owner_pirates && is_player(P)) {
                threat_zone_pirates_beaten(dcx, dcy);
                player_popularity_change(P, 5);
            }
            if (A->unit_count == 0) {
                group_remove(A);
                a_gone = true;
            }
        }
        if (!hit && human) snd_cache_play("s\\swdwsh.wav", 0, 0, 64);

        if (!a_gone) {
            hit = false;
            for (UnitRecord* v = A->units; v && !d_gone; v = v->next) {
                if (rnd() % divisor >= unit_attack_value(v)) continue;
                hit = true;
                weapon_sound_play(v->type);
                UnitRecord* guarded = nullptr;
                int hold = -1;
                int index = guarded_unit(D, &guarded, &hold);
                // A guard load is lost in place of the unit: the hold is emptied and the unit
                // fights on. It still counts as a blow lost when the losses are compared, and
                // costs a tenth of the good's base price in reparations.
                if (index >= 0) {
                    int good = guarded->holds[hold] - 1;
                    guarded->holds[hold] = 0;
                    guarded->hold_prices[hold] = 0;
                    if (good == good_light_guards) ++report.light_guards;
                    else ++report.heavy_guards;
                    if (tracked) reparations += CommodityTable[good].base_price / 10;
                    ++defender_blows_lost;
                    unit_hit_animate(frames, dx, dy, index, guarded);
                    continue;
                }
                unit_hit_animate(frames, dx, dy, D->unit_count - 1, nullptr);
                UnitRecord* victim = group_last_unit(D);
                if (a == owner_pirates && is_player(P)) threat_zone_cargo_lost(dcx, dcy, victim);
                if (d == owner_pirates && is_player(P)) {
                    threat_zone_pirates_beaten(dcx, dcy);
                    player_popularity_change(P, 5);
                } else if (reported) {
                    loss_note(report.defender_lost, report.defender_count, victim->type);
                }
                // A unit with 4 holds and a price of 300 adds 250 * 4 + 300 = 1300, whatever it
                // carried.
                if (tracked && victim->type < unit_type_count)
                    reparations += 250 * holds_of(victim->type) + UnitTypeTable[victim->type].price;
                ++defender_blows_lost;
                // One beaten unit in three is captured. It leaves D before it changes owner and
                // joins spoils, so it is not linked in two groups, and a hold keeps its load with
                // a chance of one in three.
                if (spoils && rnd() % 3 == 0) {
                    group_unit_remove(D, victim);
                    for (int h = 0; h < holds_of(victim->type) && h < 8; ++h) {
                        if (rnd() % 3 != 0) {
                            victim->holds[h] = 0;
                            victim->hold_prices[h] = 0;
                        }
                    }
                    victim->owner = std::uint8_t(a);
                    group_unit_add(spoils, victim);
                } else {
                    group_last_unit_delete(D);
                }
                if (D->unit_count == 0) {
                    group_remove(D);
                    d_gone = true;
                }
            }
            if (!hit && human) snd_cache_play("s\\swdwsh.wav", 0, 0, 64);
        }
        if (human) grids_redraw(a_gone ? nullptr : A, ax, ay, d_gone ? nullptr : D, dx, dy);
        if (a_gone || d_gone) {
            result = a_gone ? 1 : 2;
            break;
        }
        // With no mercenaries, a battle that stands even, 0 to 0 included, gets one more bout at a
        // time until one side has lost more. A mercenary group on either side ends the fight on
        // schedule.
        if (--bouts == 0 && !a_merc && !d_merc && attacker_blows_lost == defender_blows_lost) bouts = 1;
    }
    if (human) timer_wait_ticks(18);

    if (tracked && !(a_gone && d_gone) && is_player(P)) {
        GroupRecord* G = a_gone ? D : A;
        // Rolls run from 0 to 99, so the 150 on Venice's cell is certain even after the 15 taken
        // off when the defender is gone. Elsewhere a route cost of 20 gives 100 - 60 = 40, or 25
        // with the defender gone.
        int chance = G->x == game.venice_x && G->y == game.venice_y
                         ? 150
                         : 100 - 3 * map_route_cost(G->x, G->y, game.venice_x, game.venice_y, unit_econ);
        if (d_gone) chance -= 15;
        if (rnd() % 100 < chance) {
            // A family in debt has nothing to pay with; it never pays more
            // than it holds.
            FamilyRecord& f = game.families[P];
            std::int32_t paid = std::clamp<std::int32_t>(reparations, 0, std::max<std::int32_t>(f.money, 0));
            report.reparations = paid;
            int lost = player_popularity_change(P, -chance);
            f.money -= paid;
            if (is_player(d)) game.families[d].money += paid;
            if (human) {
                char text[160];
                int n = std::snprintf(text, sizeof text, "Caught attacking Venetians!");
                if (paid) n += std::snprintf(text + n, sizeof text - std::size_t(n), "\nPay %d in reparations!", int(paid));
                if (lost) std::snprintf(text + n, sizeof text - std::size_t(n), "\nLose %d in Popularity!", -lost);
                msgbox_show(nullptr, 0x31, text);
            }
        }
    }
    mem_delete(frames);

    if (reported) {
        std::uint8_t bytes[battle_report_size];
        if (d == owner_allies) report.defender_count |= 0x80;
        pc::record_write(battle_report_codec(), report, bytes);
        const char* text = reinterpret_cast<const char*>(bytes);
        // The low four bits name the families that receive the report and the high four mark it as
        // read. The current player has seen the battle: with P = 1 a report to all becomes 0x0F |
        // 0x20 = 0x2F.
        int read_by_p = is_player(P) ? 1 << (4 + P) : 0;
        if (is_player(d)) msg_post((1 << d) | (d == P ? read_by_p : 0), P, 7, text, battle_report_size, 0);
        else msg_post(0x0F | read_by_p, P, 7, text, battle_report_size, 0);
    }

    if (spoils) {
        // Prisoners stay in the world as a group of their own, unable to move at first. An empty
        // spoils group must be destroyed, or it would be left on the map without units.
        if (spoils->unit_count) {
            group_move_points_set(spoils, 0);
            if (human) msgbox_show(nullptr, 0x31, "Some enemy units were\nCAPTURED!!!");
        } else {
            group_destroy(spoils);
            mem_delete(spoils);
        }
    }
    return result;
}

}  // namespace pirovane
