/*
 * Decides after a step whether a group runs into a storm or a robber band, and carries out what
 * follows. movement_calamity_check rolls for the storm first, and a step that brings one never
 * rolls for a band. The storm's victim is handed over in game.calamity_group, which has to be set
 * before terrain_calamity_losses runs. Otherwise the threat of the zone sets both the chance of a
 * band and the size pirate_group_spawn gives it, and a fight or an escape settles the meeting. All
 * rolls come from the one run-time generator, so changing their order changes every later result
 * of a seeded run.
 */
#include "pirovane/world/calamity.h"

#include <cstdio>
#include <cstring>

#include "pc/program.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/gui/normal.h"
#include "pirovane/pending.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/screens/calamity_dialogs.h"
#include "pirovane/platform/draw_target.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/pcx.h"
#include "pirovane/platform/timer.h"
#include "pirovane/world/combat.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/threat.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {


namespace {

constexpr int unit_camel = 0, unit_donkey = 1, unit_marine = 11, unit_arquebusiers = 12, unit_archers = 13,
              unit_footmen = 14;

int rnd() { return pc::crt::rand(); }

// The chance per thousand a storm strikes a step on this kind of cell.
int storm_chance(int kind, int x, int y, int storms) {
    switch (kind) {
        case kind_sea: {
            // Bits 7 to 11 of the cell are zero on open sea.
            bool coastal = (map_cell_get(x, y) & 0xF80u) != 0;
            if (coastal) return storms == 2 ? 3 : 0;
            // 10, 40 and 90 in a thousand for the settings 0, 1 and 2.
            return 10 * (storms + 1) * (storms + 1);
        }
        case kind_desert: return 20 * storms;
        case kind_mountain: return 5 * storms;
        default: return 0;
    }
}

// The chance per thousand that a struck group loses this one unit. Camels and donkeys trade places
// between desert and mountains, and on other ground a speed of 10 or less halves the risk.
int loss_chance(int kind, const UnitRecord* u) {
    switch (kind) {
        case kind_desert: return u->type == unit_camel ? 62 : u->type == unit_donkey ? 500 : 250;
        case kind_mountain: return u->type == unit_donkey ? 62 : u->type == unit_camel ? 500 : 250;
        default: return unit_speed(u) <= 10 ? 250 : 500;
    }
}

// Adds a new pirate unit to the band, or founds a group at (x, y) when band is null. Without
// memory for the unit an existing band comes back unchanged, so null can only mean that no band
// was founded.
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
        // No group holds the unit yet, so it has to be freed here.
        mem_delete(u);
        return nullptr;
    }
    return group_create(g, u, x, y);
}

constexpr int colour_grid_back = 252;
constexpr int grid_x = 160, grid_y = 320, grid_width = 160, grid_height = 96;

// The survivors' unit grid on its plain background, drawn at (x, y) into
// whatever is drawn on, inside x1..x2, y1..y2 of it.
void survivors_draw(GroupRecord* g, int x, int y, int x1, int y1, int x2, int y2) {
    // Frames with nothing cleared yet arrive as an empty area: a width of 0 makes x2 -1.
    if (x2 < x1 || y2 < y1) return;
    ClipState saved;
    clip_save(&saved);
    clip_set(x1, y1, x2, y2);
    rect_fill(x1, y1, x2, y2, colour_grid_back);
    if (g->unit_count > 0) group_units_grid_draw(g, x, y, nullptr, nullptr);
    clip_restore(&saved);
}

// The storm sweeping over the group's grid in five frames: each frame
// over what the one before left, after the part the storm has passed is
// cleared back to the survivors. Without memory for the picture only the
// survivors are shown.
void terrain_calamity_animate(GroupRecord* g, int kind) {
    const char* set = kind == kind_desert ? "SND" : kind == kind_mountain ? "STN" : "SEA";
    // How far the cleared part reaches before each frame.
    static const int storm[5] = {0, 0, 60, 100, 159}, sand[5] = {0, 0, 36, 100, 159},
                     rock[5] = {0, 0, 20, 50, 90};
    if (platform.screen_width <= 0) return;  // nothing shows the group
    auto* pixels = static_cast<std::uint8_t*>(heap_alloc_retry(grid_width * grid_height));
    if (pixels) {
        std::memset(pixels, colour_grid_back, grid_width * grid_height);
        // The pointer is hidden so that it isn't copied into the picture.
        mouse_hide();
        video_driver_get_image(grid_x, grid_y, pixels, grid_width, grid_height);
        mouse_show();
        OffscreenTarget target;
        target.buffer = pixels;
        target.width = grid_width;
        target.height = grid_height;
        for (int n = 1; n <= 5; ++n) {
            timer_wait_ticks(10);
            draw_target_push(&target);
            // The cleared part grows from the left at sea, from the right in the desert and from
            // the top in the mountains. On the third frame it covers columns 0 to 59, columns 124
            // to 159 or rows 0 to 19.
            const int w = kind == kind_desert ? sand[n - 1] : storm[n - 1];
            if (kind == kind_mountain) survivors_draw(g, 0, 0, 0, 0, grid_width - 1, rock[n - 1] - 1);
            else if (kind == kind_desert) survivors_draw(g, 0, 0, grid_width - w, 0, grid_width - 1, grid_height - 1);
            else survivors_draw(g, 0, 0, 0, 0, w - 1, grid_height - 1);
            char frame[16];
            std::snprintf(frame, sizeof frame, "ANI%s%d.PCX", set, n);
            pcx_draw(frame, 0, 0, grid_width - 1, grid_height - 1, 0, 0, 0, 1);
            // Popped before image_put, so that the finished frame goes to the screen and not back
            // into pixels.
            draw_target_pop(&target);
            mouse_hide();
            image_put(pixels, grid_x, grid_y, grid_width, grid_height);
            mouse_show();
        }
        mem_delete(pixels);
    }
    mouse_hide();
    survivors_draw(g, grid_x, grid_y, grid_x, grid_y, grid_x + grid_width - 1, grid_y + grid_height - 1);
    mouse_show();
    timer_wait_ticks(9);
}

}  // namespace

// A type past the table counts as 255, which loss_chance treats as fast.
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
        // Each unit gained lowers d by the roll and 20 more, so growth soon stops. From a threat
        // of 90 a roll of 30 adds a unit and leaves 40, and the next roll must be below 40.
        int e = rnd() % 100;
        if (e >= d) break;
        int type = unit_marine;
        if (!sea) {
            // Three rolls in six bring footmen, two archers and one arquebusiers.
            int r = rnd() % 6;
            type = r <= 2 ? unit_footmen : r <= 4 ? unit_archers : unit_arquebusiers;
        }
        band_join(band, type, x, y);
        ++n;
        // n counts the first unit, so a band ends at 11. Against a computer player of type 4 or
        // more it ends once n passes the setting: at 2 units for settings 0 and 1, at 3 for
        // setting 2.
        if (n > 10 || (n > q && strong_computer)) break;
        d = d - e - 20;
    }
    std::snprintf(band->name, sizeof band->name, "%s", sea ? "Pirates" : "Brigands");
    return band;
}

int terrain_calamity_losses() {
    GroupRecord* g = game.calamity_group;
    if (!g) return 0;
    const int kind = map_cell_kind(g->x, g->y);
    UnitRecord* u = g->units;
    for (int i = 0; i < 15 && u; ++i) {
        // Read before the unit may be freed.
        UnitRecord* next = u->next;
        if (rnd() % 1000 < loss_chance(kind, u)) {
            group_unit_remove(g, u);
            mem_delete(u);
        }
        u = next;
    }
    // Shown after the losses, so that the grid holds the survivors, and before an empty group is
    // removed, because the drawing still reads it.
    if (player_is_human(game.current_player)) {
        timer_wait_ticks(6);
        terrain_calamity_animate(g, kind);
    }
    if (g->unit_count == 0) {
        group_remove(g);
        // Cleared so that it doesn't point at the removed group; a group that survives stays in
        // it.
        game.calamity_group = nullptr;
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
    // A player outside 0 to 3 has no family entry and counts as type 0, which storms can strike.
    const int type = P >= 0 && P <= 3 ? game.families[P].type : 0;
    const int t = turn_number();
    const int s = game.settings.storms, q = game.settings.pirates;

    // Storms begin on turn 12, 8 or 4 for the settings 0, 1 and 2; the pirates below follow the
    // same rule with their own setting.
    if (t >= 12 - 4 * s && type < 4) {
        if (rnd() % 1000 < storm_chance(kind, x, y, s)) {
            game.calamity_group = group;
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
    // The roll must fall below the threat less 20: a threat of 255 gives 235 chances in 1024, and
    // one of 20 or less gives none.
    if (rnd() % 1024 + 20 >= threat) return 0;
    GroupRecord* band = pirate_group_spawn(threat, sea, x, y);
    if (!band) return 0;

    if (group->speed > 10) {
        bool tries = human ? msgbox_show(nullptr, 3,
                                         sea ? "Pirates sighted!\nAttempt to out run them?"
                                             : "Brigands sighted!\nAttempt to escape?") == 1
                           : group_has_trade_units(group);
        // Size and threat both hinder flight: four units at a threat of 200 get away on rolls
        // below 600 of 1000. The band is not removed when they do.
        if (tries && rnd() % 1000 + threat < 1000 - 50 * group->unit_count) return 0;
    }

    int result;
    if (human) {
        result = pirate_attack_dialog_run(group, band);
    } else {
        result = group_attack(band, group, 0, 0, 0, 0);
        // A negative number would have high bits set and mislead the bit tests below.
        if (result < 0) result = 0;
    }
    // The band is read only when bit 0 of the result is clear, so that test stands first.
    if (!(result & 1) && !human && P >= 0 && P <= 3 && ai_config && ai_config->values[9] < band->unit_count)
        ai_threat_sighting_note(x, y, band->units && band->units->type != unit_marine ? 1 : 0);
    // The screen under the attack dialog comes back.
    if (human) gui_redraw_area(nullptr);
    // Only bit 1 of the result tells the caller that the group is lost.
    return (result & 2) ? 1 : 0;
}

}  // namespace pirovane
