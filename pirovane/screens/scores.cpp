/*
 * Shows the final table of a game in a modal window and returns when it is closed.
 * game_scores_show copies the worths and places into the dialog's user data, from where
 * screen_paint takes them at each paint, sorts the seats by place and draws one row for each.
 * Names, types and start options aren't copied but read from the game record while painting, so
 * that record must still hold the finished game.
 */
#include "pirovane/screens/scores.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "pirovane/gui/button.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/text.h"
#include "pirovane/screens/crest.h"
#include "pirovane/screens/new_game_setup.h"
#include "pirovane/answer_hook.h"
#include "pirovane/world/gameend.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/money_format.h"
#include "pirovane/world/newgame.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {


namespace {

constexpr int id_done = 21;
// Row 2, for example, starts at 164 + 2 * 56 = 276. The dividers' lower end is worked out from the
// same two numbers.
constexpr int row_top = 164, row_step = 56;
// The left edges of the name, difficulty and rating columns; their text starts 8 pixels to the
// right.
constexpr int dividers[3] = {112, 238, 434};

const char* const rank_titles[20] = {
    "Galley Slave", "Deck Hand",  "Oarsman",   "Boatswain",    "Peddler",     "Shopkeeper", "Trader",
    "Merchant",     "Shipowner",  "Guildsman", "Guild Master", "Banker",      "Magistrate", "Senator",
    "Councillor",   "Procurator", "Admiral",   "Ambassador",   "Doge's Heir", "Pirovane Prince",
};

// The set-up's names; a family out of the game (type 6) has none there.
const char* level_name(int type) { return type >= 0 && type <= 5 ? player_type_names[type] : "Out of Game"; }

// The table the screen shows, held as the dialog's user data.
struct ScoreTable {
    // Both arrays go by seat, not by row; score_rows_order gives the seat that belongs in a row.
    std::int32_t worths[player_count];
    std::int32_t places[player_count];
};

const char* setting_name(int value) { return frequency_names[std::clamp(value, 0, 2)]; }

// Button font, parchment text, gold hot keys.
void label(int x, int y, const char* text, int flags = 0) {
    text_draw_ex(x, y, text, int(std::strlen(text)), 145, -1, 134, toolkit.gui_button_font, flags);
}

// Adds up 5 points for each step a computer player is above or below type 3: a Novice counts -10,
// an Average 0 and an Expert 10. Humans add nothing.
int opponents_points() {
    int points = 0;
    for (int q = 0; q < player_count; ++q) {
        int type = game.families[q].type;
        points += type == player_human ? 0 : 5 * (type - 3);
    }
    return points;
}

void row_draw(int row, int seat, const ScoreTable& table) {
    const FamilyRecord& f = game.families[seat];
    const int y = row_top + row * row_step;
    char text[48];

    gui_draw_bevel(22, y + 16, 42, y + 34, toolkit.gui_bevel_light, toolkit.gui_bevel_dark, toolkit.gui_bevel_corner, 1);
    std::snprintf(text, sizeof text, "%d", int(table.places[seat]));
    label(32, y + 20, text, text_centre_x);
    crest_draw(54, y + 2, seat, crest_frame, 0);

    // One byte longer than the field and closed by hand, so that a name filling the whole field
    // still ends.
    char name[sizeof f.name + 1];
    std::memcpy(name, f.name, sizeof f.name);
    name[sizeof f.name] = '\0';
    label(dividers[0] + 8, y + 6, name);
    label(dividers[0] + 8, y + 20, level_name(int(f.type)));
    char money[24];
    label(dividers[0] + 8, y + 34, money_format(table.worths[seat], money));

    label(dividers[1] + 8, y + 12, StartOptionTable[std::clamp(int(f.start_option), 0, 2)].name);
    // Option 0 shows -10%, option 1 0% and option 2 10%.
    std::snprintf(text, sizeof text, "%d%%", 10 * (f.start_option - 1));
    label(dividers[1] + 8, y + 28, text);

    // One rating gives both the percentage and the title, so the two lines can't disagree.
    const int rating = turn_rating(seat, table.worths[seat]);
    std::snprintf(text, sizeof text, "%d%%", rating);
    label(dividers[2] + 8, y + 12, text);
    label(dividers[2] + 8, y + 28, rank_title(rating));
}

void screen_paint(DIALOG* d) {
    const auto* table = static_cast<const ScoreTable*>(d->user_data);
    char text[64];
    mouse_hide();
    std::snprintf(text, sizeof text, "%d Turn Game Scores", int(game.settings.game_length));
    text_draw_ex(160, 32, text, int(std::strlen(text)), 251, -1, 134, nullptr, 0);
    std::snprintf(text, sizeof text, "%s Pirates = %d%%", setting_name(game.settings.pirates),
                  10 * (game.settings.pirates - 1));
    label(160, 64, text, text_centre_x);
    // Storms weigh half as much as pirates: -5, 0 or 5 percent, against -10, 0 or 10.
    std::snprintf(text, sizeof text, "%s Storms = %d%%", setting_name(game.settings.storms),
                  5 * (game.settings.storms - 1));
    label(480, 64, text, text_centre_x);
    std::snprintf(text, sizeof text, "Opponent Difficulty Modifier = %d%%", opponents_points());
    label(320, 80, text, text_centre_x);

    // The heads are set in the screen's own font so that their words stand
    // over the columns the dividers part.
    for (const auto& [y, head] : {std::pair{120, "Crest   Name   Difficulty    Rating"},
                                  std::pair{136, "Place   Worth  Multiplier     Rank"}})
        text_draw_ex(16, y, head, int(std::strlen(head)), 145, -1, 134, nullptr, 0);
    const int bottom = row_top + player_count * row_step - 4;
    line_draw(8, 116, 631, 116, toolkit.gui_bevel_light);
    line_draw(8, 156, 631, 156, toolkit.gui_bevel_light);
    line_draw(8, bottom, 631, bottom, toolkit.gui_bevel_light);
    for (int x : dividers) line_draw(x, 116, x, bottom, toolkit.gui_bevel_light);

    // Worked out at each paint from the stored places, so no row order has to be kept.
    int seats[player_count];
    score_rows_order(table->places, seats);
    for (int row = 0; row < player_count; ++row) row_draw(row, seats[row], *table);
    mouse_show();
}

template <class T, class... Args>
T* make(Args... args) {
    // The object is built in memory from mem_new, so it has to go back through unmake; a plain
    // delete would hand the memory to the wrong allocator.
    void* memory = mem_new(sizeof(T));
    if (!memory) fatal_exit("ERROR: memory.");
    return new (memory) T(args...);
}
template <class T>
void unmake(T* control) {
    control->~T();
    mem_delete(control);
}

}  // namespace

// Five points of rating make one title: 47 / 5 = 9 gives "Guildsman". Ratings below 0 stay at the
// first title, and those from 95 up get the last.
const char* rank_title(int rating) { return rank_titles[std::clamp(rating / 5, 0, 19)]; }

// Seats that share a place keep their seat order, because the sort is stable. Places 2, 1, 2 for
// seats 0, 1, 2 put seat 1 first, then 0, then 2.
void score_rows_order(const std::int32_t* places, int* seats) {
    for (int p = 0; p < player_count; ++p) seats[p] = p;
    std::stable_sort(seats, seats + player_count, [&](int a, int b) { return places[a] < places[b]; });
}

std::int32_t scores_dialog_proc(DIALOG* d, int message, GuiArg a, GuiArg) {
    switch (message) {
        case msg_paint:
            screen_paint(d);
            return 0;
        case msg_command:
            dialog_end(d, int(a));
            return 0;
        default:
            return 0;
    }
}

void game_scores_show(const std::int32_t* worths, const std::int32_t* places) {
    // What a hook gets to see: four worths, then the four places of the same seats. When a hook
    // answers, no window is built.
    std::int32_t shown[8];
    std::memcpy(shown, worths, 4 * sizeof *shown);
    std::memcpy(shown + 4, places, 4 * sizeof *shown);
    if (int unused = 0; answered_by_hook(answer_window, "game_scores_show", 0, &unused, shown)) return;
    DIALOG* d = make<DIALOG>(static_cast<NORMAL*>(nullptr), 1, 0, 0, 640, 480, 0u, 14, 3);
    d->fade_palette = platform.game_palette;
    auto* table = static_cast<ScoreTable*>(control_alloc_user_data(d, sizeof(ScoreTable)));
    if (!table) fatal_exit("ERROR: memory.");
    // Must be filled before dialog_run, since the first paint already reads it. Both arrays from
    // the caller need player_count entries.
    std::memcpy(table->worths, worths, sizeof table->worths);
    std::memcpy(table->places, places, sizeof table->places);
    // The two sizes above 20000 are counted in character cells: twenty wide and one high.
    BUTTON* done = make<BUTTON>(static_cast<NORMAL*>(d), id_done, 160, 448, 20020, 20001, 0u, 145, 147,
                                static_cast<const void*>("~Done"), static_cast<const char*>(nullptr));
    dialog_add(d, done);
    dialog_run(d, scores_dialog_proc);
    // The button goes before the dialog it was added to, once dialog_run has returned and no
    // longer needs either.
    unmake(done);
    unmake(d);
}

}  // namespace pirovane
