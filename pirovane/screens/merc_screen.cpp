/*
 * Runs the dialog in which the player looks through mercenary companies and hires one, or, in its
 * other mode, releases companies already owned. merc_screen_run builds the controls as locals,
 * fills the list, publishes pointers to them in one shared state record and enters the dialog
 * loop, which calls merc_screen_proc back with messages. The list's selection drives the rest: the
 * card, the map position and the Hire caption are looked up again from the selected name. The
 * pointers in the shared record are meaningful only while merc_screen_run is active.
 */
#include "pirovane/screens/merc_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/program.h"
#include "pirovane/gui/button.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/gui/listbox.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/screens/movement_screen.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/pcx.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/video.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/money_format.h"
#include "pirovane/world/hub_codes.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {

namespace {

// These numbers come back in the first argument of msg_changed and msg_command, which is how
// merc_screen_proc tells the controls apart.
constexpr int id_cancel = 22, id_hire = 2003, id_list = 2004, id_remove = 2005, id_map = 2001, id_overview = 2002;
constexpr int colour_text = 145, colour_hotkey = 134;
constexpr int unit_marine = 11, unit_horse_archer = 10;
// Where the card stands: the portrait, the units below it, the figures
// beside it.
constexpr int portrait_x = 16, portrait_y = 16, card_units_x = 16, card_units_y = 168;

// The record owns nothing: the list and button are locals of merc_screen_run, which also creates
// and destroys the views. Except for the list, a pointer stays null when its control is not on the
// screen, so users test before sending to it.
struct MercScreenState {
    // Zero is hiring, any other value is removal. It can differ from the mode the caller asked
    // for, because a player without companies may be sent on to hiring.
    int mode = 0;
    LISTBOX* list = nullptr;
    BUTTON* hire = nullptr;
    MapView* map = nullptr;       // where the companies stand
    MapView* overview = nullptr;  // the whole world, the map's area outlined
};
MercScreenState screen;

void small_text(int x, int y, const char* text, int flags) {
    text_draw_ex(x, y, text, int(std::strlen(text)), colour_text, -1, colour_hotkey, toolkit.gui_button_font, flags);
}

// A line of the card: centred in a box 160 pixels wide (80 with the small
// characters), colour 145 on 0.
void card_line(int x, int y, const char* text, const BitmapFont* font) {
    // The box width goes where small_text passes the string length, and x moves to the middle of
    // the box for the centring: x = 200 with a 160 pixel box centres the text on 280.
    const int box = platform.char_height == 16 ? 160 : 80;
    text_draw_ex(x + box / 2, y, text, box, colour_text, 0, colour_hotkey, font, text_box_width | text_centre_x);
}

bool is_home(const MercCompany* c) { return c == game.merc_home_army || c == game.merc_home_fleet; }

// The selected entry's text, or none.
bool selected_name(char* name, std::size_t size) {
    // False covers a missing list, a negative index for no selection, and an item the list cannot
    // deliver. Callers must not read the buffer after false.
    if (!screen.list) return false;
    int index = int(gui_send(screen.list, msg_get_value, 0, 0));
    if (index < 0) return false;
    ListItemCopy copy{name, size};
    return gui_send(screen.list, msg_list_item, index, gui_arg(&copy)) != 0;
}

// The player's groups that are companies' groups.
int own_companies_fill(LISTBOX* list) {
    int n = 0;
    for (GroupRecord* g = game.group_list; g; g = g->next) {
        if (g->owner != game.current_player || !merc_group_check(g)) continue;
        // The entry is the group's name, yet the card, the map and the removal look up a company
        // by this text, so they depend on the two names agreeing.
        gui_send(list, msg_list_add, 0, gui_arg(g->name));
        ++n;
    }
    return n;
}

// Ten by six characters is exactly the grid of 15 units that merc_card_draw lays out: five columns
// and three rows of icons, each two characters wide and high. The -1 is there because the
// rectangle includes its last pixel.
void card_area_clear(int x, int y) {
    rect_fill(x, y, x + 10 * platform.char_width - 1, y + 6 * platform.char_height - 1, 0);
}

void card_bevels() {
    const int x = portrait_x + 12 * platform.char_width, box = platform.char_height == 16 ? 160 : 80;
    // Top and bottom of each frame, measured from the portrait's top. The tops match the text
    // offsets 0, 24, 62 and 86 in merc_card_draw, and halving gives its small-character offsets 0,
    // 12, 31 and 43, so change both places together.
    const int lines[][2] = {{0, 16}, {24, 52}, {62, 72}, {86, 96}};
    const int scale = platform.char_height == 16 ? 1 : 2;
    for (const auto& l : lines)
        gui_draw_bevel(x, portrait_y + l[0] / scale, x + box, portrait_y + l[1] / scale, 146, 149, 148, 2);
}

void wealth_draw() {
    char money[money_text_size];
    const int p = game.current_player;
    // The range test guards the index into the families; with no valid current player the amount
    // shown is 0.
    money_format(p >= 0 && p < player_count ? game.families[p].money : 0, money);
    rect_fill(192, 240, 320, 264, 0);
    gui_draw_bevel(192, 240, 320, 264, 146, 149, 148, 1);
    small_text(256, 241, "Wealth", text_centre_x);
    small_text(256, 254, money, text_centre_x);
}

void legend_draw() {
    small_text(16, 312, "Unit Icons: Atk/Def/Movement", 0);
    for (int type = 7; type <= 14; ++type) {
        // Eight types fill two columns of four. Type 12 is past 10, so it goes to x = 152, and (12
        // - 7) % 4 = 1 puts it in the second row, at y = 360.
        const int x = type <= 10 ? 16 : 152, y = 328 + 32 * ((type - 7) % 4);
        // The icon routine takes a unit record, so a zeroed temporary one with a neutral owner
        // stands in for a real unit.
        UnitRecord u{};
        u.type = std::uint8_t(type);
        u.owner = std::uint8_t(owner_neutral);
        rect_fill(x, y, x + 31, y + 31, 0);
        // Each type's own picture (as a unit grid shows it): the plain
        // style shows every army alike.
        unit_icon_draw(&u, x, y, unit_icon_in_grid);
        const UnitType& t = UnitTypeTable[type];
        char stats[24];
        std::snprintf(stats, sizeof stats, "%d / %d / %2d", t.attack, t.defence, t.speed);
        small_text(x + 36, y + 4, t.name, 0);
        small_text(x + 36, y + 18, stats, 0);
    }
}

void selected_card_draw() {
    char name[40];
    mouse_hide();
    // merc_card_draw clears the units area itself before drawing, so the clearing here is for the
    // cases where it drew nothing: no selection, or a name that matches no company.
    if (!selected_name(name, sizeof name) || !merc_card_draw(name, portrait_x, portrait_y, card_units_x, card_units_y)) {
        card_area_clear(card_units_x, card_units_y);
    }
    mouse_show();
}

// A null view contains no point, which spares the callers a separate test. The right and bottom
// edges are outside: a view at x = 100 with width 50 ends at 149.
bool inside(const MapView* v, int x, int y) {
    return v && x >= v->x && x < v->x + v->width && y >= v->y && y < v->y + v->height;
}

// The map shows where the selected company stands, its cell under the
// cursor.
void map_to_selected() {
    char name[40];
    if (!screen.map || !selected_name(name, sizeof name)) return;
    const MercCompany* c = merc_find_by_name(name);
    if (!c) return;
    // A company with a group stands where the group stands; one without a group is placed at its
    // home cell.
    const int x = c->group ? c->group->x : c->home_x, y = c->group ? c->group->y : c->home_y;
    map_view_centre_on(screen.map, x, y);
    map_view_cursor_set(screen.map, x, y);
}

// A click on the map selects the next company standing on that cell after
// the selected one.
void map_clicked(int x, int y) {
    int cx, cy;
    if (map_view_rect_to_cells(screen.map, x, y, &cx, &cy, 1) != 0) return;
    char name[40];
    const bool named = selected_name(name, sizeof name);
    // Passing the selected name makes repeated clicks on one cell step through the companies that
    // share it; null is passed when nothing is selected.
    const MercCompany* c = merc_next_at(cx, cy, named ? name : nullptr);
    if (c) gui_send(screen.list, msg_list_find, 0, gui_arg(c->name));
}

void left_pressed(int x, int y) {
    if (inside(screen.map, x, y)) {
        map_clicked(x, y);
    } else if (inside(screen.overview, x, y)) {
        int cx, cy;
        // The overview is created only when the main map exists, so screen.map cannot be null in
        // this branch.
        if (map_view_rect_to_cells(screen.overview, x, y, &cx, &cy, 1) == 0) map_view_centre_on(screen.map, cx, cy);
    }
}

// After a selection: the Hire button tells whether the city the company
// stands in lets the player hire there.
void hire_caption_update() {
    char name[40];
    if (screen.mode != 0 || !screen.hire || !selected_name(name, sizeof name)) return;
    MercCompany* c = merc_find_by_name(name);
    if (!c) return;
    const int x = c->group ? c->group->x : c->home_x, y = c->group ? c->group->y : c->home_y;
    const CityRecord* city = city_at(x, y);
    if (!city) return;
    const int p = game.current_player;
    // The player number is checked before it indexes open_to; an invalid player counts as not
    // admitted.
    const bool open = p >= 0 && p < player_count && city->open_to[p];
    // The message carries the caption text itself. hire_pressed does not consult it: whether a
    // hire succeeds rests on what merc_hire returns.
    gui_send(screen.hire, msg_enable, 0, gui_arg(open ? "~Hire" : "----"));
}

std::int32_t hire_pressed(DIALOG* d) {
    char name[40];
    if (!selected_name(name, sizeof name)) return 1;
    GroupRecord* g = merc_hire(name, game.current_player);
    // A null group means the hire did not happen; the dialog stays open with the selection as it
    // was.
    if (!g) return 1;
    snd_wave_play("S\\SWDOUT.WAV", 0x800, 0, 64);
    // A name takes at most 39 characters of its 40 bytes; with the 7 of the suffix and the
    // terminator that makes 47, so 48 is enough.
    char text[48];
    std::snprintf(text, sizeof text, "%s hired!", name);
    msgbox_show(nullptr, msgbox_ok | msgbox_keep_on_yes, text);
    dialog_end(d, hub_back);
    return 1;
}

std::int32_t remove_pressed(DIALOG* d) {
    char name[40];
    if (!selected_name(name, sizeof name)) {
        msgbox_show(nullptr, msgbox_ok, "Must select something\nfrom the list to remove.");
        return 1;
    }
    MercCompany* c = merc_find_by_name(name);
    // The home army and fleet are companies like the others in the list, so they have to be turned
    // away before merc_release is reached.
    if (c && is_home(c)) {
        msgbox_show(nullptr, msgbox_ok, "May not remove\nHome Army or Fleet!");
        return 1;
    }
    if (c) merc_release(c);
    snd_wave_play("S\\SWDIN.WAV", 0x800, 0, 64);
    // The list is rebuilt from the groups instead of dropping one entry, so the release has to
    // come first for the company to be gone from it.
    gui_send(screen.list, msg_list_clear, 0, 0);
    if (own_companies_fill(screen.list) == 0) {
        // Nothing is left to remove, so the dialog closes with 0, where Cancel and a successful
        // hire give hub_back.
        dialog_end(d, 0);
        return 1;
    }
    gui_send(screen.list, msg_init, 0, 0);
    // The rebuilt list starts again at its first entry, and the card is then redrawn to match it.
    gui_send(screen.list, msg_set_value, 0, 0);
    gui_send(screen.list, msg_paint, 0, 0);
    selected_card_draw();
    return 1;
}

}  // namespace

int merc_list_fill(LISTBOX* list) {
    int n = 0;
    if (!game.merc_home_fleet) return 0;
    // The walk begins behind the home fleet, so the fleet and whatever precedes it in the chain
    // are not offered. Without a home fleet there is no starting point and the count is 0.
    for (MercCompany* c = game.merc_home_fleet->next; c; c = c->next) {
        if (!merc_hireable(c, game.current_player)) continue;
        gui_send(list, msg_list_add, 0, gui_arg(c->name));
        ++n;
    }
    return n;
}

// Returns the company drawn, or null with nothing painted when the name matches none. The portrait
// and figures are placed from x and y, the units from card_x and card_y, so a caller can move the
// two parts independently.
MercCompany* merc_card_draw(const char* name, int x, int y, int card_x, int card_y) {
    MercCompany* c = nullptr;
    // The comparison covers only the length of the given name, so the first company beginning with
    // it wins: "Iron" would find "Iron Guard". An empty name is refused because it would match the
    // first company whatever it was called.
    for (MercCompany* m = game.merc_list; m && !c; m = m->next)
        if (name && name[0] && std::strncmp(m->name, name, std::strlen(name)) == 0) c = m;
    if (!c) return nullptr;
    char file[16];
    // Portrait 7 gives MERC07S.PCX on a screen wider than 500 pixels and MERC07.PCX otherwise.
    std::snprintf(file, sizeof file, "MERC%.2d%s.PCX", int(c->portrait), platform.screen_width > 500 ? "S" : "");
    pcx_draw_at(file, x, y);
    card_area_clear(card_x, card_y);

    // 255 is the starting point for finding the slowest unit and also marks that no unit set a
    // speed.
    int attack = 0, defence = 0, speed = 255, kind = 0;
    if (c->group) {
        GroupRecord* g = c->group;
        group_units_grid_draw(g, card_x, card_y, nullptr, nullptr);
        attack = group_attack_total(g);
        defence = group_defense_total(g);
        speed = g->speed;
        kind = g->units ? g->units->type : 0;
        // Starting from whether there is a unit at all keeps an empty group from passing as all
        // horse archers or all marines. One unit of another type turns the flag off for good.
        bool only_horse = g->units != nullptr, only_marines = g->units != nullptr;
        for (const UnitRecord* u = g->units; u; u = u->next) {
            only_horse = only_horse && u->type == unit_horse_archer;
            only_marines = only_marines && u->type == unit_marine;
        }
        if (only_horse) kind = unit_horse_archer;
        if (only_marines) kind = unit_marine;
    } else {
        // Without a group the figures are worked out from the company's list of unit types, capped
        // at the 15 the grid holds. Unit 7 lands in column 2, row 1, which is four character
        // widths right and two character heights down.
        for (int i = 0; i < c->unit_count && i < 15; ++i) {
            const int type = c->units[i];
            UnitRecord u{};
            u.type = std::uint8_t(type);
            u.owner = std::uint8_t(owner_neutral);
            // As the company's group shows them once hired: each type's own
            // picture.
            unit_icon_draw(&u, card_x + (i % 5) * 2 * platform.char_width, card_y + (i / 5) * 2 * platform.char_height,
                           unit_icon_in_grid);
            attack += unit_attack_value(&u);
            defence += unit_defense_value(&u);
            // The slowest unit sets the pace: speeds 6, 4 and 9 give 4.
            if (UnitTypeTable[type].speed < speed) speed = UnitTypeTable[type].speed;
            if (type == unit_horse_archer || type == unit_marine) kind = type;
        }
    }
    // No unit lowered the value, so a company without units shows 0 instead of the marker.
    if (speed == 255) speed = 0;

    const bool big = platform.char_height == 16;
    // card_bevels and the map's left edge in merc_screen_run use the same 12 character widths;
    // moving the text means moving those too.
    const int tx = x + 12 * platform.char_width;
    char line[40];
    card_line(tx, y, c->name, nullptr);
    card_line(tx, y + (big ? 24 : 12), "Atk.    Def.    Mov.", toolkit.gui_button_font);
    std::snprintf(line, sizeof line, "%d     %d     %2d", attack, defence, speed);
    card_line(tx, y + (big ? 38 : 19), line, toolkit.gui_button_font);
    std::snprintf(line, sizeof line, "Cost per turn: %4d", merc_upkeep(c));
    card_line(tx, y + (big ? 62 : 31), line, toolkit.gui_button_font);
    card_line(tx, y + (big ? 86 : 43),
              kind == unit_horse_archer ? "Land Only!" : kind == unit_marine ? "Water Only!" : "Moves anywhere.",
              toolkit.gui_button_font);
    return c;
}

// For mouse messages a and b are the position; for msg_changed and msg_command a is the control's
// number.
std::int32_t merc_screen_proc(DIALOG* d, int message, GuiArg a, GuiArg b) {
    switch (message) {
        case msg_init:
            // The first entry has to be selected before the map is positioned, since
            // map_to_selected reads the selection back from the list.
            gui_send(screen.list, msg_set_value, 0, 0);
            map_to_selected();
            return 0;
        case msg_mouse_position:
            if (screen.map) movement_scroll_step(screen.map, int(a), int(b), 0);
            return 0;
        case msg_right_down:
        case msg_right_double:
            // On the map a right click opens the group popup for the cell. Elsewhere it acts like
            // a left click, so it can still move the map through the overview.
            if (inside(screen.map, int(a), int(b))) {
                int cx, cy;
                if (map_view_rect_to_cells(screen.map, int(a), int(b), &cx, &cy, 1) == 0) group_popup_run(cx, cy, 0);
                return 1;
            }
            left_pressed(int(a), int(b));
            return 0;
        case msg_left_down:
        case msg_left_double:
            left_pressed(int(a), int(b));
            return 0;
        case msg_paint:
            mouse_hide();
            card_bevels();
            wealth_draw();
            legend_draw();
            // selected_card_draw hides and shows the mouse by itself, so it stays outside this
            // pair.
            mouse_show();
            selected_card_draw();
            return 0;
        case msg_changed:
            if (a == id_list) {
                selected_card_draw();
                map_to_selected();
                hire_caption_update();
            }
            return 0;
        case msg_command:
            switch (a) {
                case id_hire: return hire_pressed(d);
                case id_remove: return remove_pressed(d);
                case id_cancel: dialog_end(d, hub_back); return 1;
                default: return 0;
            }
        default:
            return 0;
    }
}

int merc_screen_run(int mode) {
    movement_scroll_reset();
    DIALOG d(nullptr, 1, 20000, 20000, 20040, 20030, 0, 15, 204);
    LISTBOX list(&d, id_list, 288, 328, 20010, 20008, 0, colour_text, 0, nullptr);
    BUTTON cancel(&d, id_cancel, 192, 176, 20008, 20001, 0, colour_text, 130, "~Cancel");
    // Hire and Remove occupy the same spot; at most one of them is added to the dialog below.
    BUTTON hire(&d, id_hire, 192, 208, 20008, 20001, 0, colour_text, 130, "~Hire");
    BUTTON remove(&d, id_remove, 192, 208, 20008, 20001, 0, colour_text, 130, "~Remove");
    screen = MercScreenState{};
    screen.list = &list;
    if (mode != 0) {
        // A count of 0 also means the list is still empty, so the hiring entries can be filled
        // into the same list when the player agrees to switch.
        if (own_companies_fill(&list) == 0) {
            if (msgbox_show(nullptr, msgbox_yes_no, "You have no mercs.\nGo to Hire Screen?") != 1) return hub_back;
            mode = 0;
        }
    }
    screen.mode = mode;
    int hireable = 0;
    if (mode == 0) {
        hireable = merc_list_fill(&list);
        // Agreeing goes on with an empty list and without the Hire button, since that is added
        // only when something can be hired.
        if (hireable == 0 &&
            msgbox_show(nullptr, msgbox_ok_cancel, "No merc's available\nat this time.\nView stats anyway?") != 1)
            return hub_back;
    }
    dialog_add(&d, &list);
    dialog_add(&d, &cancel);
    if (mode == 0 && hireable > 0) {
        dialog_add(&d, &hire);
        screen.hire = &hire;
    }
    if (mode != 0) dialog_add(&d, &remove);
    // No memory for a view leaves it out. The map starts where the card's
    // text boxes end (x + 12 character widths + their width), so neither
    // paints over the other.
    const int map_x = portrait_x + 12 * platform.char_width + (platform.char_height == 16 ? 160 : 80);
    // With 16 pixel characters the map starts at 16 + 192 + 160 = 368. On a 640 pixel wide screen
    // the wanted 288 is then cut to 256, which keeps a 16 pixel margin on the right.
    const int map_width = std::min(18 * platform.char_width, platform.screen_width - 16 - map_x);
    screen.map = map_view_create(nullptr, &d, id_map, map_x, 16, map_width, 20018,
                                 hireable > 0 ? 0x1008u : 0x1000u, platform.char_height == 16 ? 32 : 16, nullptr);
    screen.overview =
        screen.map ? map_view_create(nullptr, &d, id_overview, 464, 328, 10080, 10060, 0x1002u, 2, screen.map) : nullptr;
    if (screen.map) dialog_add(&d, screen.map);
    if (screen.overview) dialog_add(&d, screen.overview);
    // The global view is borrowed for the length of the dialog and must be put back before the
    // views are destroyed, or it would keep pointing at a destroyed map.
    MapView* const before = game.current_map_view;
    if (screen.map) game.current_map_view = screen.map;
    // A message song that is still playing is left to finish; otherwise its flag is cleared and
    // this screen's own music starts.
    if (!(game.message_song_playing && snd_song_is_playing())) {
        game.message_song_playing = 0;
        snd_song_play("MILITAMT.MID");
    }
    int result = dialog_run(&d, merc_screen_proc);
    game.current_map_view = before;
    // The overview was created with a pointer to the map, so it goes first.
    if (screen.overview) map_view_destroy(screen.overview, 2);
    if (screen.map) map_view_destroy(screen.map, 2);
    // The list and button objects end with this function, so the shared pointers to them are
    // dropped here.
    screen = MercScreenState{};
    return result;
}

}  // namespace pirovane
