/*
 * Runs the Venice hub as a dialog, asks the end turn question and applies access codes.
 * venice_hub_run builds a control for each row of venice_hot_spots and returns the code of the one
 * chosen. Meanwhile hub_proc paints the picture and the villas, passes pointer moves to pointer_at
 * and hands typed keys to the access codes. The labels on screen are tracked in label_index, which
 * outlives a visit and so is reset before each one.
 */
#include "pirovane/screens/venice_hub.h"

#include <cstring>
#include <memory>
#include <vector>

#include "pc/program.h"
#include "pirovane/gui/button.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/gui/normal.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/pcx.h"
#include "pirovane/platform/text.h"
#include "pirovane/screens/access_codes.h"
#include "pirovane/answer_hook.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/hub_codes.h"

namespace pirovane {

// Row n must have id 1000 + n, since the labels and the focus are found by subtracting. The number
// after the size is the picture's offset in the lights file, at one byte a pixel: row 5 starts at
// 0 and takes 22 * 113 = 2486 bytes, just where row 8 begins. A changed size therefore needs a
// matching picture.
const VeniceHotSpot venice_hot_spots[hub_hot_spot_count] = {
    {1000, 421, 342, 66, 34, -1, "Done Button:", "Movement Screen"},
    {1001, 162, 244, 32, 28, 9250, "Den of Iniquity:", "Hire Denizens"},
    {1002, 198, 229, 33, 23, 11746, "Bazaar:", "Warehouses"},
    {1003, 195, 255, 50, 32, 10146, "GuildHall:", "Game Options"},
    {1004, 242, 204, 86, 77, 16594, "Library:", "Info Screens"},
    {1005, 324, 153, 22, 113, 0, "Campanile:", "Mercenaries"},
    {1006, 311, 269, 87, 47, 12505, "Galley:", "Buy Units"},
    {1007, 339, 207, 30, 36, 8170, "Clock Tower:", "Buy Art"},
    {1008, 359, 219, 57, 48, 2486, "Santa Marc's:", "Church"},
    {1009, 381, 245, 67, 44, 5222, "Doge's Palace:", "Politics"},
};

namespace {

constexpr int id_done = 1000;
constexpr int villa_x[4] = {178, 246, 349, 417};
constexpr int villa_y = 178;
constexpr int label_x = 280, place_y = 342, offer_y = 360, label_width = 256;
// No row gives this value, plain or negated, so the first pointer message of a visit always draws
// the labels.
constexpr int labels_from_focus = -1000;

// The row whose labels are on screen; zero or negative: the focused
// control's row, as -row.
std::int32_t label_index = labels_from_focus;

// A hot spot whose picture could not be read answers for its whole
// rectangle, so the hub stays usable without its lit outlines.
std::int32_t rectangle_hot_spot(NORMAL* control, int message, GuiArg a, GuiArg b) {
    auto* spot = static_cast<POLYBUTTON*>(control);
    // The right and bottom edges lie outside, so a spot 32 wide at x 162 answers for 162 to 193.
    if (message == msg_hit_test)
        return a >= spot->x && a < spot->x + spot->width && b >= spot->y && b < spot->y + spot->height;
    return spot->POLYBUTTON::handle(control, message, a, b);
}

void labels_draw(int row) {
    if (row < 0 || row >= hub_hot_spot_count) row = 0;
    const VeniceHotSpot& spot = venice_hot_spots[row];
    mouse_hide();
    text_draw_ex(label_x, place_y, spot.place, label_width, 145, 0, 145, nullptr, text_centre_x | text_box_width);
    text_draw_ex(label_x, offer_y, spot.offer, label_width, 145, 0, 145, nullptr, text_centre_x | text_box_width);
    mouse_show();
}

// Without a focus, or with one outside the table, the Done row stands in.
int focused_row(DIALOG* d) {
    int row = d->focus ? d->focus->id - id_done : 0;
    return row >= 0 && row < hub_hot_spot_count ? row : 0;
}

void villas_draw() {
    File* f = file_fopen_either("villa.bin", "rb");
    // Without the file or the memory the hub simply shows no villas.
    if (!f) return;
    auto* villas = static_cast<std::uint8_t*>(mem_new(villas_bytes));
    if (!villas) {
        pc::crt::fclose(f);
        return;
    }
    // A short file leaves the pictures it lacks blank.
    std::memset(villas, 0, villas_bytes);
    pc::crt::fread(villas, 1, villas_bytes, f);
    mouse_hide();
    for (int p = 0; p < 4; ++p) {
        int level = game.families[p].villa_level;
        // Level 0 means no villa. Pictures are stored by level from 1, so level 3 starts two
        // pictures into the block.
        if (level < 1 || level > villa_levels) continue;
        image_put_masked(villas + std::size_t(level - 1) * villa_width * villa_height, villa_x[p], villa_y,
                         villa_width, villa_height);
    }
    mouse_show();
    mem_delete(villas);
    pc::crt::fclose(f);
}

void pointer_at(DIALOG* d, int x, int y) {
    for (int id = id_done; id <= id_done + hub_hot_spot_count; ++id) {
        NORMAL* c = dialog_find(d, id);
        if (!c || gui_send(c, msg_hit_test, x, y) != 1) continue;
        int row = id - id_done;
        // Stops the labels from being drawn again on each small move within the same spot.
        if (row == label_index) return;
        label_index = row;
        labels_draw(row);
        // The buildings take the focus (and light up); the Done button and
        // the first three places only name themselves.
        if (row >= 4) dialog_dispatch(d, 0, msg_focus_id, id, 0);
        return;
    }
    // Off every spot the labels return to the focused row, kept negated to tell it from a pointed
    // one. With the focus on row 6 the index is -6; pointing at row 6 then makes it 6 and draws
    // again. Row 0 is the same either way, as are its labels.
    int row = focused_row(d);
    if (-row == label_index) return;
    label_index = -row;
    labels_draw(row);
}

std::int32_t hub_proc(DIALOG* d, int message, GuiArg a, GuiArg b) {
    switch (message) {
        case msg_paint_background:
            mouse_hide();
            pcx_draw_at("VENICE.PCX", d->x, d->y);
            mouse_show();
            // The villas have to follow the background, which would otherwise cover them.
            villas_draw();
            return 1;
        case msg_mouse_position:
        case msg_mouse_move:
            pointer_at(d, int(a), int(b));
            // The focus follows the pointer only onto the buildings.
            return 1;
        case msg_paint:
            labels_draw(label_index >= 0 ? label_index : focused_row(d));
            return 0;
        case msg_command:
            // The next screen paints over the hub; Done goes back to the
            // screen under it.
            if (a != id_done) d->flags |= dialog_keep_screen;
            dialog_end(d, int(a));
            return 0;
        case msg_key_down:
            // Escape is kept out of the access codes. Other keys are fed in one by one, and a
            // result other than 0 is the number of a code, applied at once.
            if (b > 0 && b != 27) {
                if (int number = access_code_feed(int(b))) access_code_apply(number);
            }
            return 0;
        default:
            return 0;
    }
}

constexpr const char* skull_text =
    "You have found the remains of Lord Quorrel. As you pick up the skull, it speaks, \"Can I see you in my "
    "office, this will only take five minutes?\"";

// Paints the question and ends with the id of the button pressed, which end_turn_confirm_run then
// interprets.
std::int32_t end_turn_proc(DIALOG* d, int message, GuiArg a, GuiArg) {
    if (message == msg_paint) {
        mouse_hide();
        const char* lines[3] = {"All done!", "No more units to move.", "End Turn?"};
        for (int i = 0; i < 3; ++i)
            text_draw_ex(320, 200 + 16 * i, lines[i], int(std::strlen(lines[i])), 145, -1, 145, nullptr, text_centre_x);
        mouse_show();
    } else if (message == msg_command) {
        dialog_end(d, int(a));
    }
    return 0;
}

}  // namespace

void access_code_apply(int number) {
    int cp = game.current_player;
    // The player number indexes families and shifts a bit below, so anything outside 0 to 3 must
    // stop here.
    if (cp < 0 || cp > 3) return;
    snd_cache_play("S\\BONK.WAV", 0, 0, 64);
    // Sound and message come before the switch, so a number without a case still gives both.
    msg_post(0x0F, cp, 42, nullptr, 0, 0);
    switch (number) {
        case 1: {
            // The whole map of this game, whatever its size.
            const std::int32_t everything[4] = {0, 0, world.width, world.height};
            map_explored_copy_area(4, cp, everything);
            gui_redraw_area(nullptr);
            break;
        }
        case 2:
            game.families[cp].money += 50000;
            break;
        case 3:
            // Sets this player's bit in the mask that the map's group markers test, which shows
            // every group on explored land.
            game.all_groups_visible_mask |= 1u << cp;
            break;
        case 4:
            for (MercCompany* c = game.merc_list; c; c = c->next) {
                c->available_turn = 0;
                c->first_seat = 0;
            }
            break;
        case 5:
            msgbox_show_icon(nullptr, msgbox_ok, skull_text, "DRIVER.BIN");
            break;
        default:
            break;
    }
}

int venice_hub_run() {
    int answer = 0;
    // A hooked answer returns before anything is allocated or loaded, so there is nothing to free.
    if (answered_by_hook(answer_screen, "venice_hub_run", hub_movement_screen, &answer)) return answer;
    auto* lights = static_cast<std::uint8_t*>(heap_alloc_retry(hub_lights_bytes));
    if (!lights) fatal_exit("Critical memory shortage!");
    // Zeroed first: a short or missing file leaves no stale memory to light.
    std::memset(lights, 0, hub_lights_bytes);
    std::size_t read = 0;
    if (File* f = file_fopen_either("VEN_LITE.BIN", "rb")) {
        read = pc::crt::fread(lights, 1, hub_lights_bytes, f);
        pc::crt::fclose(f);
    }
    // Left over from the last visit, the index could match the first spot pointed at and leave its
    // labels undrawn.
    label_index = labels_from_focus;
    access_codes_load();

    DIALOG hub(nullptr, 1, hub_x, hub_y, hub_width, hub_height, state_no_frame, 14, 3);
    // The vector owns the controls, while the dialog gets plain pointers. Declared after the hub,
    // it is destroyed before it.
    std::vector<std::unique_ptr<NORMAL>> controls;
    // Done has no lit picture, so it is a plain button and the loop starts at row 1.
    controls.emplace_back(new BUTTON(&hub, id_done, 421, 342, 66, 34, 0, 145, 0, "Done"));
    for (int row = 1; row < hub_hot_spot_count; ++row) {
        const VeniceHotSpot& s = venice_hot_spots[row];
        // The spot's picture must lie wholly within the bytes read. The Library's ends at 16594 +
        // 86 * 77 = 23216, so with a file of 20000 bytes it alone falls back to its rectangle.
        auto* spot = new POLYBUTTON(&hub, s.id, s.x, s.y, s.width, s.height, 0x01, 112, 204, lights + s.picture);
        if (std::size_t(s.picture) + std::size_t(s.width) * std::size_t(s.height) > read)
            control_set_handler(spot, rectangle_hot_spot);
        controls.emplace_back(spot);
    }
    for (const auto& c : controls) dialog_add(&hub, c.get());
    int code = dialog_run(&hub, hub_proc);
    // The hot spots were given pointers into this block, so it can go only once the dialog has
    // finished.
    mem_delete(lights);
    return code;
}

int end_turn_confirm_run() {
    DIALOG question(nullptr, 1, 96, 184, 448, 112, 0, 14, 3);
    BUTTON yes(&question, hub_end_turn, 120, 264, 80, 16, 0, 145, 0, "~Yes");
    BUTTON no(&question, 22, 216, 264, 64, 16, 0, 145, 0, "~No");
    BUTTON venice(&question, hub_back, 296, 264, 224, 16, 0, 145, 0, "Go to ~Venice");
    dialog_add(&question, &yes);
    dialog_add(&question, &no);
    dialog_add(&question, &venice);
    int r = dialog_run(&question, end_turn_proc);
    // No becomes 0, so the caller gets a hub code only for Yes or Venice.
    return r == 22 ? 0 : r;
}

}  // namespace pirovane
