/*
 * Runs the three calamity windows as one-button dialogs over a single shared state record, so only
 * one may be open at a time. A run function first asks the answer hook; if that answers, the work
 * is done at once with no window. Otherwise it resets the state, opens the dialog and returns the
 * stored result. The first press of the button runs the losses, the battle or the deaths and keeps
 * their answer, and the second press closes the dialog. Positions are screen coordinates, not
 * offsets into the dialog.
 */
#include "pirovane/screens/calamity_dialogs.h"

#include <cstring>

#include "pirovane/gui/button.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/pending.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/pcx.h"
#include "pirovane/platform/text.h"
#include "pirovane/answer_hook.h"
#include "pirovane/world/calamity.h"
#include "pirovane/world/combat.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/plague.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {

namespace {

constexpr int id_go = 2001;
constexpr int colour_text = 145, colour_hotkey = 134, colour_grid_back = 252;
constexpr int grid_width = 160, grid_height = 96;

// What the open dialog works on: its groups (cleared when the work ends
// one), whether "Go" was pressed, and the answer.
struct CalamityDialogState {
    // Only the battle clears these two, when its result says that side is gone, so that a later
    // paint does not touch the record.
    GroupRecord* group = nullptr;
    GroupRecord* attackers = nullptr;
    // For terrain the map kind of the group's cell; for an attack 1 at sea and 0 on land.
    int kind = 0;
    bool done = false;
    // Stays 0 until "Go" has run the work.
    int result = 0;
};
CalamityDialogState state;

void text_at(int x, int y, const char* text, int flags = 0) {
    text_draw_ex(x, y, text, int(std::strlen(text)), colour_text, -1, colour_hotkey, nullptr, flags);
}

// A group's name over its unit grid on the grids' plain background.
void group_panel_draw(GroupRecord* group, int x, int y) {
    mouse_hide();
    // rect_fill includes its far corner, hence the - 1: a panel at x 160 fills 160 to 319.
    rect_fill(x, y, x + grid_width - 1, y + grid_height - 1, colour_grid_back);
    gui_draw_bevel(x, y, x + grid_width, y + grid_height, toolkit.gui_bevel_dark, toolkit.gui_bevel_light, toolkit.gui_bevel_corner, 1);
    // A null group leaves an empty panel with no name, which is how a destroyed side is shown.
    if (group) {
        text_at(x + grid_width / 2, y - 20, group->name, text_centre_x);
        group_units_grid_draw(group, x, y, nullptr, nullptr);
    }
    mouse_show();
}

void picture_framed(const char* name, int x, int y) {
    mouse_hide();
    pcx_draw_at(name, x, y);
    mouse_show();
}

// "Go" pressed the first time: the work is done and the button reads
// "Done"; the second time the dialog ends.
template <class Work>
std::int32_t go_pressed(DIALOG* d, Work work) {
    if (state.done) {
        dialog_end(d, 1);
        return 1;
    }
    // Set before the work runs, so a press handled meanwhile would close the dialog rather than do
    // the work twice.
    state.done = true;
    state.result = work();
    if (NORMAL* go = dialog_find(d, id_go)) gui_send(go, msg_enable, 0, gui_arg("Done"));
    return 1;
}

// The low byte of b holds the character, 27 being Escape. The procedures answer 1 to it
// themselves, leaving the button as their own way to end the dialog.
bool is_escape(int message, GuiArg b) { return message == msg_key_down && (b & 0xFF) == 27; }

// A framed dialog with its one "Go" button, run with the procedure.
void dialog_with_go(int x, int y, int width, int height, int go_x, int go_y, DialogProc procedure) {
    // Dialog and button live on this stack frame, which is enough because dialog_run returns only
    // when the dialog is over.
    DIALOG d(nullptr, 1, x, y, width, height, 0, colour_text, 204);
    BUTTON go(&d, id_go, go_x, go_y, 96, 24, 0, colour_text, 130, "~Go");
    dialog_add(&d, &go);
    dialog_run(&d, procedure);
}

const char* terrain_title(int kind, int line) {
    static const char* const titles[3][2] = {{"Sand", "Storm!"}, {"Rock", "Fall!"}, {"Storm", "at Sea!"}};
    // Any kind other than desert or mountain counts as sea; terrain_picture falls back the same
    // way, so title and picture agree.
    int row = kind == kind_desert ? 0 : kind == kind_mountain ? 1 : 2;
    return titles[row][line];
}

const char* terrain_picture(int kind) {
    return kind == kind_desert ? "EVESND.PCX" : kind == kind_mountain ? "EVESTN.PCX" : "EVESTM.PCX";
}

}  // namespace

std::int32_t terrain_calamity_dialog_proc(DIALOG* d, int message, GuiArg a, GuiArg b) {
    switch (message) {
        case msg_paint_background:
            pcx_draw("SCRN\\CALAMITY.PCX", d->x, d->y, d->x + d->width - 1, d->y + d->height - 1, 0, 0, 1, 0);
            return 1;
        case msg_paint:
            picture_framed(terrain_picture(state.kind), 160, 64);
            text_at(408, 328, terrain_title(state.kind, 0), text_centre_x);
            text_at(408, 348, terrain_title(state.kind, 1), text_centre_x);
            // Read from the global at each paint, so a group cleared there by the losses leaves
            // the panel empty.
            group_panel_draw(game.calamity_group, 160, 320);
            return 0;
        case msg_command:
            if (a == id_go) return go_pressed(d, [] { return terrain_calamity_losses(); });
            return 0;
        default:
            return is_escape(message, b) ? 1 : 0;
    }
}

int terrain_calamity_dialog_run(GroupRecord* group) {
    // terrain_calamity_losses takes no argument and the paint reads this global too, so it is set
    // before either path.
    game.calamity_group = group;
    if (int unused = 0; answered_by_hook(answer_window, "terrain_calamity_dialog_run", 0, &unused))
        return terrain_calamity_losses();
    // A done flag left from an earlier dialog would make the first "Go" close this one without any
    // losses.
    state = CalamityDialogState{};
    state.group = group;
    // Taken before the work, so the picture and title stay right even if the group is lost.
    state.kind = map_cell_kind(group->x, group->y);
    dialog_with_go(144, 48, 352, 384, 360, 384, terrain_calamity_dialog_proc);
    return state.result;
}

std::int32_t pirate_attack_dialog_proc(DIALOG* d, int message, GuiArg a, GuiArg b) {
    switch (message) {
        case msg_paint: {
            const bool sea = state.kind != 0;
            text_at(320, 28, sea ? "Pirate Attack!" : "Brigand Attack!", text_centre_x);
            picture_framed(sea ? "EVEPAI.PCX" : "EVEMNM.PCX", 160, 64);
            group_panel_draw(state.attackers, 152, 320);
            group_panel_draw(state.group, 328, 320);
            return 0;
        }
        case msg_command:
            if (a == id_go) {
                return go_pressed(d, [] {
                    // The four numbers are the corners of the two panels painted above, attackers
                    // left at 152 and the struck group right at 328; keep them in step.
                    int r = group_attack(state.attackers, state.group, 152, 320, 328, 320);
                    // A negative answer means no battle and becomes 0. Otherwise bit 1 says the
                    // attackers are gone and bit 2 the group, so 3 empties both panels.
                    if (r < 0) r = 0;
                    if (r & 1) state.attackers = nullptr;
                    if (r & 2) state.group = nullptr;
                    return r;
                });
            }
            return 0;
        default:
            return is_escape(message, b) ? 1 : 0;
    }
}

int pirate_attack_dialog_run(GroupRecord* group, GroupRecord* attackers) {
    if (int unused = 0; answered_by_hook(answer_window, "pirate_attack_dialog_run", 0, &unused)) {
        int r = group_attack(attackers, group, 152, 320, 328, 320);
        return r < 0 ? 0 : r;
    }
    state = CalamityDialogState{};
    state.group = group;
    state.attackers = attackers;
    // Only the first unit decides, and attackers without units count as brigands.
    state.kind = attackers->units && attackers->units->type == 11;  // Marines: pirates at sea
    dialog_with_go(136, 16, 368, 448, 272, 424, pirate_attack_dialog_proc);
    return state.result;
}

std::int32_t plague_dialog_proc(DIALOG* d, int message, GuiArg a, GuiArg b) {
    switch (message) {
        case msg_paint:
            text_at(320, 256, "Plague!", text_centre_x);
            group_panel_draw(game.calamity_group, 160, 320);
            return 0;
        case msg_command:
            if (a == id_go) return go_pressed(d, [] { return plague_deaths(); });
            return 0;
        default:
            return is_escape(message, b) ? 1 : 0;
    }
}

int plague_dialog_run(GroupRecord* group) {
    // Handed over through the global as for terrain, since plague_deaths takes no argument either.
    game.calamity_group = group;
    if (int unused = 0; answered_by_hook(answer_window, "plague_dialog_run", 0, &unused)) return plague_deaths();
    state = CalamityDialogState{};
    state.group = group;
    dialog_with_go(144, 240, 352, 192, 360, 384, plague_dialog_proc);
    return state.result;
}

}  // namespace pirovane
