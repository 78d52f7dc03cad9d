/*
 * Greets the current player at the start of a turn, with one window for the first turn and another
 * for later ones. player_identity_run fills the shared identity record, chooses the window and
 * clears the record afterwards. The window builders set the layout there, and identity_proc reads
 * it to paint and to decide whether O.K. may close the window. A first turn sets the family's
 * name, crest and, with security on, the password code; a later turn only compares the code.
 */
#include "pirovane/screens/identity.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "pc/program.h"
#include "pirovane/gui/button.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/gui/edit.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/gui/normal.h"
#include "pirovane/pending.h"
#include "pirovane/screens/crest.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/text.h"
#include "pirovane/serial/crc16.h"
#include "pirovane/answer_hook.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/newgame.h"

namespace pirovane {

namespace {

// Marks a measure as character cells by adding 20000, so cells(17) is passed as 20017. Plain
// numbers beside it, such as a y of 376, go to the controls unchanged.
constexpr int cells(int n) { return 20000 + n; }
constexpr int text_colour = 145, hotkey_colour = 134;
constexpr int id_ok = 21, id_crest = 1000, id_password = 4001, id_repeat = 4002;
// Counts characters without the terminator, so buffers for field_read need password_length + 1
// bytes.
constexpr int password_length = 10;

// What the window builders, painters and accept checks share during one greeting. The value top
// has to be set before crest_y or a painter is used, since they place things relative to it.
struct Identity {
    int player = 0;
    int top = 0;
    bool first_turn = false;
    bool secured = false;
    std::uint8_t* crests = nullptr;  // the seat's four, or none without memory
    BUTTON* crest_buttons[4] = {};
};
Identity identity;

void text_at(int x, int y, const char* text) {
    text_draw(x, y, text, int(std::strlen(text)), text_colour, -1, hotkey_colour);
}

void name_draw() {
    const char* name = game.families[identity.player].name;
    int length = int(std::strlen(name));
    // Centres the name on x = 320, the middle of a window that starts at 192 and is 256 wide. Each
    // character moves the start 8 pixels left, so six letters begin at 272.
    text_at(320 - 8 * length, identity.top + 16, name);
}

// Two columns and two rows: crest 3 lies at x 336 and 144 below the window's top. The buttons and
// the painted pictures both use these functions, which keeps them on the same spots.
int crest_x(int i) { return i % 2 == 0 ? 256 : 336; }
int crest_y(int i) { return identity.top + (i < 2 ? 80 : 144); }

void first_turn_paint() {
    mouse_hide();
    int t = identity.top;
    if (identity.secured) {
        text_at(232, t + 208, "Password:");
        text_at(232, t + 252, "Repeat:");
    }
    name_draw();
    text_at(208, t + 48, "Choose a Crest");
    if (identity.crests) {
        int picked = game.families[identity.player].crest;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t* picture = identity.crests + std::size_t(i) * crest_bytes;
            // Once a crest is picked the other three are drawn shaded; while none is picked all
            // four are drawn plain.
            if (picked != crest_none && picked != i) screen_rect_shade(crest_x(i), crest_y(i), crest_side, crest_side, picture);
            else image_put(picture, crest_x(i), crest_y(i), crest_side, crest_side);
        }
    }
    mouse_show();
}

void later_turn_paint() {
    mouse_hide();
    int t = identity.top;
    name_draw();
    crest_draw(296, t + 48, identity.player, 4, 0);
    char year[24];
    // Turn 2 shows "Year 1302".
    std::snprintf(year, sizeof year, "Year %d", turn_number() + 1300);
    text_at(248, t + 112, year);
    // A fixed height is enough, because the secured window always starts at 124 and its field lies
    // at 292, 20 below this label.
    if (identity.secured) text_at(232, 272, "Password:");
    mouse_show();
}

// The field's text, upper-cased.
void field_read(DIALOG* d, int id, char* buffer) {
    // A field that is not found gives an empty string rather than an unset buffer.
    buffer[0] = '\0';
    if (auto* field = static_cast<EDIT*>(dialog_find(d, id))) edit_get_text(field, buffer, password_length);
    for (char* c = buffer; *c; ++c) *c = char(std::toupper(static_cast<unsigned char>(*c)));
}

// Whether the window may close.
bool first_turn_accept(DIALOG* d) {
    FamilyRecord& f = game.families[identity.player];
    if (identity.secured) {
        char password[password_length + 1], repeat[password_length + 1];
        field_read(d, id_password, password);
        field_read(d, id_repeat, repeat);
        if (std::strcmp(password, repeat) != 0) {
            msgbox_show(nullptr, msgbox_ok, "ERROR:\nPasswords do not match.");
            return false;
        }
        if (password[0]) game.security.password[identity.player] = password_code(password);
    }
    if (f.crest == crest_none) f.crest = std::uint8_t(pc::crt::rand() % 4);
    return true;
}

// Compares codes, because the code is what the first turn stored. Without security there is no
// field to read and the window closes at once.
bool later_turn_accept(DIALOG* d) {
    if (!identity.secured) return true;
    char password[password_length + 1];
    field_read(d, id_password, password);
    if (password_code(password) != game.security.password[identity.player]) {
        msgbox_show(nullptr, msgbox_ok, "ERROR:\nIncorrect password.");
        return false;
    }
    return true;
}

std::int32_t identity_proc(DIALOG* d, int message, GuiArg a, GuiArg b) {
    switch (message) {
        case msg_key_down:
            // Neither window can be left but by O.K.
            return b == 27 ? 1 : 0;
        case msg_paint:
            if (identity.first_turn) first_turn_paint();
            else later_turn_paint();
            return 0;
        case msg_changed:
            // The range check comes first, as the id becomes the crest number: 1002 is stored as
            // crest 2. The window is then painted again because the shading of all four pictures
            // depends on the choice.
            if (identity.first_turn && a >= id_crest && a < id_crest + 4) {
                radio_group_set(d, id_crest, id_crest + 3, int(a));
                game.families[identity.player].crest = std::uint8_t(a - id_crest);
                gui_send(d, msg_paint, 0, 0);
                gui_send(d, msg_frame, 0, 0);
            }
            return 0;
        case msg_command:
            // A command that carries a field's id comes from the password field itself, not from
            // the button. On the first turn it moves the focus on; on a later turn it counts as
            // O.K.
            if (a == id_password || a == id_repeat) {
                if (identity.first_turn) {
                    dialog_dispatch(d, 0, msg_focus_next, 0, 0);
                    return 0;
                }
                if (later_turn_accept(d)) dialog_end(d, id_ok);
                return 0;
            }
            // The id is tested before the accept call, which can show a message or store a
            // password and so must run for O.K. alone.
            if (a == id_ok && (identity.first_turn ? first_turn_accept(d) : later_turn_accept(d))) dialog_end(d, id_ok);
            return 0;
        default:
            return 0;
    }
}

// Looks at the first six characters only and ignores case, so "Player 2" counts as a default name.
// A shorter name fails at its terminator, before anything beyond it is read.
bool default_name(const char* name) {
    const char* word = "PLAYER";
    for (int i = 0; i < 6; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != word[i]) return false;
    return true;
}

// Offers one of the seat's four names at random for editing, then strips spaces at both ends, so "
// Blue " becomes "Blue". A cancelled or blank entry keeps the old name, and a long one is cut to
// fit the record.
void first_turn_name() {
    int p = identity.player;
    char name[16];
    std::snprintf(name, sizeof name, "%s", FamilyNameTable[p][pc::crt::rand() % 4]);
    if (history_name_select_run(name)) {
        name[sizeof name - 1] = '\0';
        char* start = name;
        while (*start == ' ') ++start;
        char* end = start + std::strlen(start);
        while (end > start && end[-1] == ' ') --end;
        *end = '\0';
        FamilyRecord& f = game.families[p];
        if (*start) {
            std::size_t n = std::min(std::strlen(start), sizeof f.name - 1);
            std::memcpy(f.name, start, n);
            f.name[n] = '\0';
        }
    }
    // Done even when the name was cancelled: the painter and first_turn_accept both rely on
    // crest_none to mean that nothing has been picked yet.
    game.families[p].crest = crest_none;
}

void first_turn_window() {
    // Both sizes are centred on y = 240: 72 plus half of 336, or 120 plus half of 240. The
    // password fields need the taller one.
    int t = identity.secured ? 72 : 120;
    identity.top = t;
    DIALOG window(nullptr, 1, 192, t, 256, identity.secured ? 336 : 240, 0, 15, 204);
    // Owns the controls. Declared after the window, it is destroyed before it, so the controls go
    // while the window still exists.
    std::vector<std::unique_ptr<NORMAL>> controls;
    for (int i = 0; i < 4; ++i) {
        // Each button gets a pointer into the shared crest block, or null without memory, so the
        // block must outlive the window.
        const std::uint8_t* picture = identity.crests ? identity.crests + std::size_t(i) * crest_bytes : nullptr;
        identity.crest_buttons[i] = new BUTTON(&window, id_crest + i, crest_x(i), crest_y(i), crest_side, crest_side,
                                               button_bitmap | button_toggle, 145, 0, picture);
        controls.emplace_back(identity.crest_buttons[i]);
    }
    if (identity.secured) {
        controls.emplace_back(new EDIT(&window, id_password, 232, t + 228, cells(11), cells(1), edit_masked, 145, 0,
                                    password_length));
        controls.emplace_back(new EDIT(&window, id_repeat, 232, t + 272, cells(11), cells(1), edit_masked, 145, 0,
                                    password_length));
    }
    controls.emplace_back(
        new BUTTON(&window, id_ok, cells(17), identity.secured ? 376 : 328, cells(6), cells(1), 0, 145, 0, "~O.K."));
    for (const auto& c : controls) dialog_add(&window, c.get());
    dialog_run(&window, identity_proc);
}

void later_turn_window() {
    // Centred like the first window: 124 plus half of 232, or 152 plus half of 176, gives 240.
    int t = identity.secured ? 124 : 152;
    identity.top = t;
    DIALOG window(nullptr, 1, 192, t, 256, identity.secured ? 232 : 176, 0, 15, 204);
    std::vector<std::unique_ptr<NORMAL>> controls;
    if (identity.secured)
        controls.emplace_back(
            new EDIT(&window, id_password, 232, 292, cells(11), cells(1), edit_masked, 145, 0, password_length));
    controls.emplace_back(
        new BUTTON(&window, id_ok, cells(17), identity.secured ? 324 : 296, cells(6), cells(1), 0, 145, 0, "~O.K."));
    for (const auto& c : controls) dialog_add(&window, c.get());
    dialog_run(&window, identity_proc);
}

}  // namespace

// Runs a 16-bit CRC over the upper-cased text, starting from 0, so "abc" and "ABC" give the same
// code. The table is built on the first call and kept for later ones; if it cannot be built the
// program ends.
std::uint16_t password_code(const char* password) {
    static std::uint16_t* table = nullptr;
    if (!table) table = crc16_table_build(0x1021);
    if (!table) fatal_exit("Critical memory shortage!");
    std::uint16_t crc = 0;
    for (const char* c = password; *c; ++c)
        crc = crc16_step(table, crc, std::uint8_t(std::toupper(static_cast<unsigned char>(*c))));
    return crc;
}

void player_identity_run() {
    // When the hook answers, the greeting is skipped before any state is touched.
    if (int unused = 0; answered_by_hook(answer_greeting, "player_identity_run", 0, &unused)) return;
    identity = Identity{};
    int p = game.current_player;
    // The number indexes the four seats' names, passwords and crests, so any other value leaves
    // before it is used.
    if (p < 0 || p > 3) return;
    identity.player = p;
    identity.secured = game.security.security_on != 0;
    // A player whose name no longer begins with the default word gets the later window even on
    // turn 1.
    identity.first_turn = turn_number() == 1 && default_name(game.families[p].name);
    if (identity.first_turn) {
        first_turn_name();
        // The seat's crests; without memory they are not drawn, and a
        // missing or short file shows blank ones.
        identity.crests = static_cast<std::uint8_t*>(mem_new(crests_per_seat_bytes));
        if (identity.crests) {
            std::memset(identity.crests, 0, crests_per_seat_bytes);
            // The seats' blocks follow one another in the file, so seat 2 starts two blocks in.
            file_read_exact_at("CREST.BIN", identity.crests, crests_per_seat_bytes, long(crests_per_seat_bytes) * p);
        }
        first_turn_window();
        // Only after the window has returned, since its buttons and painter used these pictures.
        // The reset below then drops the old pointer.
        mem_delete(identity.crests);
    } else {
        later_turn_window();
    }
    identity = Identity{};
    mouse_hide();
    screen_clear();
    mouse_show();
}

}  // namespace pirovane
