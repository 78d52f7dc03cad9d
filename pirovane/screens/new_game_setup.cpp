/*
 * Runs the title menu and the new-game set-up window, both modal: dialog_run returns the number
 * handed to dialog_end. The set-up edits the global game record in place, so each click writes a
 * family or a setting at once and then redraws just the part that shows it. new_game_players_run
 * loads the portraits and resets the players before it builds the controls, because the portrait
 * buttons are made with pointers into that picture block. The shared setup record holds the block
 * and the button pointers while the window runs, and the drawing functions rely on it being
 * filled.
 */
#include "pirovane/screens/new_game_setup.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "pc/program.h"
#include "pirovane/gui/button.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/gui/normal.h"
#include "pirovane/gui/scroll.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/text.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/history.h"
#include "pirovane/world/hub_codes.h"
#include "pirovane/world/newgame.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {

// Entry 0 is also the fallback that type_draw uses for a type outside 0 to 5. A fresh game puts
// seat 0 on entry 0 and the other seats on entry 3.
const char* const player_type_names[6] = {"Human", "Novice", "Fair", "Average", "Good", "Expert"};
// Both settings start at the middle entry, 1, and a click steps to the next one, going from 2 back
// to 0.
const char* const frequency_names[3] = {"Rare", "Average", "Frequent"};

namespace {

// Twenty thousand and n: n character cells.
constexpr int cells(int n) { return 20000 + n; }

constexpr int text_colour = 145, hotkey_colour = 134;

// Handlers get the seat or choice back by subtraction, so the four ids from id_type and from
// id_option must stay free for the seats. The three map boxes must stay consecutive, since the map
// source is the id less id_historic, and id_pirates must follow id_storms, since frequency_draw
// takes the difference 0 or 1.
enum SetupId : int {
    id_type = 1000,         // + seat
    id_option = 1100,       // + seat
    id_historic = 1200,     // the map source's three boxes
    id_random = 1201,
    id_saved = 1202,
    id_storms = 1300,
    id_pirates = 1301,
    id_length = 1400,
    id_done = 2000,
};

// The screen's state while it runs.
struct Setup {
    // Six pictures end to end. new_game_players_run allocates and frees the block; outside its run
    // the pointer is null.
    std::uint8_t* portraits = nullptr;
    // Kept so that a change of type can swap the picture a button shows. The buttons belong to the
    // controls vector in new_game_players_run.
    BUTTON* types[4] = {};
    BUTTON* options[4] = {};
    char frequency_text[2][16] = {};
};
Setup setup;

// The top of a seat's portrait and option panel; seat 2 starts at 224. The name boxes lie 72
// pixels lower, at 96 + 100 * k.
int seat_y(int k) { return 24 + 100 * k; }

void text_at(int x, int y, const char* text) {
    text_draw(x, y, text, int(std::strlen(text)), text_colour, -1, hotkey_colour);
}

// On the background, as the numbers are drawn over their old values.
void text_on_black(int x, int y, const char* text) {
    text_draw(x, y, text, int(std::strlen(text)), text_colour, 0, hotkey_colour);
}

// Centred on x in a box of the given width filled with the background, in
// the small font that fits the boxes ten pixels high under the portraits.
void text_centred(int x, int y, const char* text, int width) {
    text_draw_ex(x, y, text, width, text_colour, 0, hotkey_colour, toolkit.gui_button_font, text_centre_x | text_box_width);
}

// A picture takes 48 * 64 = 3072 bytes, so type 5 starts at 15360 and ends at 18432, the block's
// size. A type outside 0 to 5 gets picture 0, which keeps the pointer inside the block.
const std::uint8_t* portrait_of(int type) {
    if (type < 0 || type > 5) type = 0;
    return setup.portraits + std::size_t(type) * portrait_width * portrait_height;
}

// Puts the picture straight on the screen as well as the name under it, so a click shows without a
// repaint of the window. The name's box, 60 wide around x 40, covers 10 to 70, the inside of the
// bevel setup_paint draws.
void type_draw(int k) {
    int type = game.families[k].type;
    mouse_hide();
    image_put(portrait_of(type), 16, seat_y(k), portrait_width, portrait_height);
    text_centred(40, 96 + 100 * k, player_type_names[type >= 0 && type <= 5 ? type : 0], 60);
    mouse_show();
}

// Shows what a start option brings: its name, up to four unit icons and the money. The panel is
// cleared before the icons and the money go in, or the clearing would wipe them out.
void option_panel_draw(int k) {
    int option = game.families[k].start_option;
    if (option < 0 || option > 2) option = 0;
    const StartOption& row = StartOptionTable[option];
    int w = platform.char_width;
    mouse_hide();
    text_centred(144, 96 + 100 * k, row.name, 96);
    rect_fill(96, seat_y(k), 223, 71 + 100 * k, 0);
    for (int i = 0; i < 4; ++i) {
        // A negative entry is an empty slot; its place stays black and the later icons don't move
        // up.
        if (row.units[i] < 0) continue;
        // A temporary unit, set up just to have its icon drawn; nothing is added to the game.
        UnitRecord unit{};
        unit_init(&unit, row.units[i], k);
        unit_icon_draw(&unit, 6 * w + 2 * i * w, seat_y(k), 0);
    }
    char money[16];
    // A four-digit sum fills eight characters, as in "  1000  ", and a shorter one is padded to
    // the same width, so it covers the sum drawn before.
    std::snprintf(money, sizeof money, "  %4d  ", int(row.money));
    text_on_black(96, 56 + 100 * k, money);
    text_on_black(96, 72 + 100 * k, "Florins ");
    mouse_show();
}

// Takes 0 for storms and 1 for pirates. The text is centred in a filled field ten characters wide,
// so "Rare" leaves no letters of "Frequent" behind.
void frequency_draw(int which) {
    const std::int16_t value = which == 0 ? game.settings.storms : game.settings.pirates;
    char* text = setup.frequency_text[which];
    std::snprintf(text, sizeof setup.frequency_text[which], "%s", frequency_names[value >= 0 && value <= 2 ? value : 0]);
    mouse_hide();
    text_draw_ex(384 + 5 * platform.char_width, which == 0 ? 180 : 244, text, 10 * platform.char_width, text_colour, 0, hotkey_colour,
                 nullptr, text_centre_x | text_box_width);
    mouse_show();
}

// Draws the number of turns and the last year. The first turn is the year 1301, so the last year
// is the length plus 1300: 192 turns end in 1492.
void length_draw() {
    char text[16];
    mouse_hide();
    gui_bevel_sunken(368, 338, 432, 354, 1);
    std::snprintf(text, sizeof text, "%4d", int(game.settings.game_length));
    text_on_black(368, 338, text);
    gui_bevel_sunken(528, 370, 592, 386, 1);
    std::snprintf(text, sizeof text, "%4d", int(game.settings.game_length) + 1300);
    text_on_black(528, 370, text);
    mouse_show();
}

// Paints the whole window. The labels on the right are plain text and not captions of controls, so
// the letters marked with a tilde here must match the hot keys that new_game_players_run sets.
void setup_paint() {
    mouse_hide();
    for (int k = 0; k < 4; ++k) {
        gui_bevel_sunken(10, 96 + 100 * k, 70, 106 + 100 * k, 1);
        gui_bevel_sunken(96, 96 + 100 * k, 192, 106 + 100 * k, 1);
        type_draw(k);
        option_panel_draw(k);
    }
    text_at(368, 32, "~Historic Map");
    text_at(368, 64, "~Random Map");
    text_at(368, 96, "~Saved Map File");
    text_at(384, 148, "S~torms:");
    frequency_draw(0);
    text_at(384, 212, "~Pirates:");
    frequency_draw(1);
    text_at(368, 306, "~Game Length:");
    text_at(448, 338, "turns");
    text_at(368, 370, "Year 1301-");
    length_draw();
    mouse_show();
}

// Looks at the four seats on the screen; the fifth family has no control here and isn't counted.
int humans() {
    int n = 0;
    for (int k = 0; k < 4; ++k) n += game.families[k].type == player_human;
    return n;
}

std::int32_t setup_proc(DIALOG* d, int message, GuiArg a, GuiArg b) {
    switch (message) {
        case msg_init:
            // The map source, the marked box, the bar's position and the length are set together,
            // so that the first paint agrees with the record. This replaces the 15 turns from
            // new_game_players_reset.
            game.settings.map_source = 0;
            radio_group_set(d, id_historic, id_saved, id_historic);
            gui_send(dialog_find(d, id_length), msg_set_value, 5, 0);
            game.settings.game_length = std::int16_t(GameLengthTable[5]);
            if (game.modem_game) {
                // The two modem players hold seats 0 and 2.
                game.families[2].type = player_human;
                // The button was built with the picture of the seat's earlier type, so it needs
                // the new one. Seat 0 is human from the reset and needs no change.
                setup.types[2]->caption = portrait_of(player_human);
                for (int k : {0, 2}) gui_send(setup.types[k], msg_disable, 1, 0);
            }
            return 0;
        case msg_paint:
            setup_paint();
            return 0;
        case msg_owner_draw:
            if (a >= id_option && a < id_option + 4) {
                option_panel_draw(int(a - id_option));
                return 1;
            }
            if (a == id_storms || a == id_pirates) {
                frequency_draw(int(a - id_storms));
                return 1;
            }
            return 0;
        case msg_changed:
            // The boxes give map source 0, 1 or 2 by their order, and radio_group_set moves the
            // mark to the chosen one.
            if (a >= id_historic && a <= id_saved) {
                radio_group_set(d, id_historic, id_saved, int(a));
                game.settings.map_source = std::int16_t(a - id_historic);
            } else if (a == id_length && b >= 0 && b < 6) {
                game.settings.game_length = std::int16_t(GameLengthTable[b]);
                length_draw();
            }
            return 0;
        case msg_command:
            if (a >= id_type && a < id_type + 4) {
                int k = int(a - id_type);
                std::int8_t& type = game.families[k].type;
                // A click goes one type up and wraps after 5. From 3, three clicks give 4, 5 and
                // 0; in a modem game they give 4, 5 and 1, so that seats 1 and 3 can't become
                // human.
                type = std::int8_t(type >= 5 ? (game.modem_game ? 1 : 0) : type + 1);
                setup.types[k]->caption = portrait_of(type);
                type_draw(k);
            } else if (a >= id_option && a < id_option + 4) {
                int k = int(a - id_option);
                std::int8_t& option = game.families[k].start_option;
                option = std::int8_t(option >= 2 ? 0 : option + 1);
                option_panel_draw(k);
            } else if (a == id_storms || a == id_pirates) {
                std::int16_t& value = a == id_storms ? game.settings.storms : game.settings.pirates;
                value = std::int16_t(value >= 2 ? 0 : value + 1);
                frequency_draw(int(a - id_storms));
            } else if (a == id_done) {
                // Without a human the window stays open, as dialog_end isn't reached. With two or
                // more the security question comes first, and either answer then closes the
                // window. A modem game has humans in seats 0 and 2, so it gets the question.
                int n = humans();
                if (n == 0) {
                    msgbox_show(nullptr, msgbox_ok, "Must select at least one human.");
                    return 1;
                }
                if (n >= 2 &&
                    msgbox_show(nullptr, msgbox_yes_no,
                                "Enable Multi-Player security?\n\nIncludes\nPassword protection and\nCRC checksums on "
                                "saved games.") == 1) {
                    game.security.security_on = 1;
                    game.security.checksum = 1;
                    for (std::uint16_t& code : game.security.password) code = 0;
                }
                dialog_end(d, 1);
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace

std::int32_t menu_command_callback(DIALOG* dialog, int message, GuiArg a, GuiArg) {
    if (message == msg_command) dialog_end(dialog, int(a));
    return 0;
}

// The ids run up from title_new_game in the order of the captions, so reordering the captions
// changes what a choice means to the caller.
int title_menu_run() {
    DIALOG menu(nullptr, 1, cells(12), cells(8), cells(16), cells(9), 0, 15, 204);
    static const char* const captions[4] = {"~Start New", "~Load Old", "~Modem", "~History"};
    std::unique_ptr<BUTTON> buttons[4];
    for (int i = 0; i < 4; ++i) {
        buttons[i] = std::make_unique<BUTTON>(&menu, title_new_game + i, cells(14), cells(9 + 2 * i), cells(12),
                                              cells(1), 0, 145, 0, captions[i]);
        dialog_add(&menu, buttons[i].get());
    }
    return dialog_run(&menu, menu_command_callback);
}

void new_game_players_reset() {
    for (int p = 0; p < 5; ++p) {
        FamilyRecord& f = game.families[p];
        // Clears what an earlier game left in the record before the defaults go in.
        f = FamilyRecord{};
        f.type = std::int8_t(p == 0 ? player_human : 3);
        f.start_option = 1;
        f.money = 1000;
        f.popularity = 40;
        std::snprintf(f.name, sizeof f.name, "Player %d", p + 1);
        std::memset(f.ratings, 255, 100);
    }
    game.settings = GameSettingsRecord{1, 1, 0, 15};
    game.security.security_on = 0;
    game.security.checksum = 0;
}

int new_game_players_run() {
    auto* portraits = static_cast<std::uint8_t*>(heap_alloc_retry(portraits_bytes));
    if (!portraits) fatal_exit("Critical memory shortage!");
    // A missing or short file leaves blank portraits, never stale memory.
    std::memset(portraits, 0, portraits_bytes);
    file_read_exact("plytypes.bin", portraits, portraits_bytes);
    setup = Setup{};
    setup.portraits = portraits;
    new_game_players_reset();

    DIALOG window(nullptr, 1, 0, 0, 640, 480, 0, 15, 204);
    std::vector<std::unique_ptr<NORMAL>> controls;
    // The vector owns each control through a NORMAL pointer, while the dialog gets the plain
    // pointer.
    auto add = [&](NORMAL* c) {
        controls.emplace_back(c);
        dialog_add(&window, c);
    };
    for (int k = 0; k < 4; ++k) {
        setup.types[k] = new BUTTON(&window, id_type + k, 16, seat_y(k), cells(3), cells(4), button_bitmap, 145, 0,
                                    portrait_of(game.families[k].type));
        add(setup.types[k]);
        setup.options[k] =
            new BUTTON(&window, id_option + k, 96, seat_y(k), cells(8), cells(4), button_owner_drawn, 145, 0, nullptr);
        add(setup.options[k]);
    }
    // In the order of the labels Historic, Random and Saved. The boxes show just a blank or an X,
    // so their keys have to be set separately.
    const char hot[3] = {'h', 'r', 's'};
    for (int i = 0; i < 3; ++i) {
        auto* box = new BUTTON(&window, id_historic + i, 336, 32 + 32 * i, cells(1), cells(1), button_toggle, 145, 0,
                               " ", "X");
        control_set_hotkey(box, hot[i]);
        add(box);
    }
    auto* storms = new BUTTON(&window, id_storms, 384, 180, cells(10), cells(1), button_owner_drawn, 145, 0, nullptr);
    control_set_hotkey(storms, 't');
    add(storms);
    auto* pirates = new BUTTON(&window, id_pirates, 384, 244, cells(10), cells(1), button_owner_drawn, 145, 0, nullptr);
    control_set_hotkey(pirates, 'p');
    add(pirates);
    auto* length = new SCROLL(&window, id_length, 336, 294, cells(1), cells(7), 0, 145, 0, 6, 2);
    control_set_hotkey(length, 'g');
    add(length);
    add(new BUTTON(&window, id_done, 64, 448, cells(32), cells(1), 0, 145, 0, "~Done"));

    int r = dialog_run(&window, setup_proc);
    // The controls go before the pictures, since the portrait buttons point into the block.
    // Clearing setup afterwards leaves no pointer to freed memory.
    controls.clear();
    mem_delete(portraits);
    setup = Setup{};
    return r == 1 ? 1 : 0;
}

}  // namespace pirovane
