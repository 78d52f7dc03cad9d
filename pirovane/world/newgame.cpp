// The new-game set-up: the world from its map file, the chart, the
// neighbouring rules' own set-ups, and each player's money, name and
// starting groups at Venice.
#include "pirovane/world/newgame.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "pc/program.h"
#include "pirovane/gui/filesel.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/world/church.h"
#include "pirovane/screens/new_game_setup.h"
#include "pirovane/world/politics.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/world/chart.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/economy.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/wars.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/threat.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapfile.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/worldgen.h"

namespace pirovane {

// Indexed by a family's start_option; new_game_world_setup takes row 1 for an index outside 0 to
// 2. Each unit that is not -1 becomes a group of its own, so row 1 gives two groups, of unit types
// 5 and 3, and 1500 in money.
const StartOption StartOptionTable[3] = {
    {"Easy Start", {5, 5, 3, 1}, 2000},
    {"Normal Play", {5, 3, -1, -1}, 1500},
    {"Challenge!", {5, -1, -1, -1}, 1000},
};

// The row is the seat and the column the crest. No name stands twice in the table, so a computer
// player's pick can clash only with a name that came from elsewhere, such as a human player's.
const char* const FamilyNameTable[4][4] = {
    {"Chierilati", "Caldogno", "Capodilista", "Loschi"},
    {"Da Porto", "Thiene", "Tiepolo", "Barbaro"},
    {"Trissino", "Badoer", "Contarini", "Asolane"},
    {"Corner", "Cornaro", "Pisani", "Morosini"},
};

namespace {

// Compares without regard to case; a name that is only the beginning of the other does not match.
// The casts keep characters above 127 from reaching toupper as negative numbers, which it does not
// allow.
bool same_name(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
        if (!*a) return true;
    }
}

// A computer player takes a family name of his seat that no lower seat
// already holds; its number is his crest.
void family_name_pick(int p) {
    FamilyRecord& f = game.families[p];
    int k;
    // Draws again until a name is free. This ends because at most three lower seats can block
    // three of the row's four names.
    for (;;) {
        k = pc::crt::rand() % 4;
        bool taken = false;
        for (int q = 0; q < p; ++q) taken |= same_name(game.families[q].name, FamilyNameTable[p][k]);
        if (!taken) break;
    }
    f.crest = std::uint8_t(k);
    std::snprintf(f.name, sizeof f.name, "%s", FamilyNameTable[p][k]);
}

// One group per unit, all at Venice, so venice_x and venice_y must be set before. A slot whose
// memory cannot be had is skipped and the others still go on.
void starting_groups_create(int p, const StartOption& option) {
    for (int slot = 0; slot < 4; ++slot) {
        int type = option.units[slot];
        if (type < 0) continue;
        void* unit_memory = unit_alloc();
        if (!unit_memory) continue;
        UnitRecord* unit = unit_init(unit_memory, type, p);
        void* group_memory = group_alloc();
        if (!group_memory) {
            // No group has taken the unit yet, so it has to be freed here.
            mem_delete(unit);
            continue;
        }
        GroupRecord* group = group_create(group_memory, unit, game.venice_x, game.venice_y);
        if (group && slot == 0 && !player_is_human(p)) std::snprintf(group->name, sizeof group->name, "Explorer");
    }
}

}  // namespace

void world_map_load(const char* path) {
    File* f = pc::crt::fopen(path, "rb");
    if (!f) fatal_exit("Error loading %s!", path);
    // The cities follow the map in the same file, so map_read must come first and leave the file
    // where citylist_read goes on.
    if (map_read(f, 0, 0)) {
        pc::crt::fclose(f);
        fatal_exit("Error loading %s!", path);
    }
    citylist_delete(game.city_list);
    game.city_list = citylist_new();
    citylist_read(game.city_list, f, 0);
    pc::crt::fclose(f);
    if (game.city_list->failures) fatal_exit("Error loading %s!", path);
}

bool new_game_setup() {
    if (!new_game_players_run()) return false;
    return new_game_world_load();
}

bool new_game_world_load() {
    // The pointer is hidden, or it would put back what it covered.
    mouse_hide();
    screen_clear();
    mouse_show();
    char path[144];
    int source = game.settings.map_source;
    if (source == 2) {
        if (!filesel_run(nullptr, "*.MAP", path, 0)) return false;
    } else {
        std::snprintf(path, sizeof path, "%s", path_in_exe_dir("WORLD.MAP"));
    }
    world_map_load(path);
    // Source 1 also starts from WORLD.MAP and only then asks for a generated world. On refusal the
    // list just loaded is dropped and the pointer cleared, because the next world_map_load hands
    // it to citylist_delete again.
    if (source == 1) {
        if (!world_generate_ask()) {
            citylist_delete(game.city_list);
            game.city_list = nullptr;
            return false;
        }
    } else {
        CityRecord* venice = citylist_find_by_name(game.city_list, "VENICE");
        if (!venice) fatal_exit("No Venetian city!");
        game.venice_x = venice->x;
        game.venice_y = venice->y;
    }
    new_game_world_setup();
    return true;
}

void new_game_world_setup() {
    path_chdir_exe();
    chart_build();
    politics_init();
    if (!mercs_load()) fatal_exit("No Mercenary files present!");
    if (!wars_load()) fatal_exit("No War Files present!");
    church_new_game_init();
    game.current_player = 0;
    map_explored_read(4, nullptr);
    world.viewer = 255;
    citylist_new_game_market(game.city_list);
    for (int p = 0; p < player_count; ++p) {
        // The reveal is told no player, so the view must be set first.
        map_explored_view_set(p);
        map_reveal_around(game.venice_x, game.venice_y, 0, 0);
        FamilyRecord& f = game.families[p];
        int option = f.start_option >= 0 && f.start_option <= 2 ? f.start_option : 1;
        f.money = StartOptionTable[option].money;
        // Seats go upwards, since the pick compares with the lower seats' names, which must be
        // final by then.
        if (f.type != player_human) family_name_pick(p);
        starting_groups_create(p, StartOptionTable[option]);
    }
    threat_map_init();
    game.selected_group = nullptr;
    // What an access code showed in the last game is not shown in this one.
    game.all_groups_visible_mask = 0;
    game.game_turn = 1;
    if (game.modem_game) modem_game_send();
}

}  // namespace pirovane
