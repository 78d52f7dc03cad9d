/*
 * Runs one modal question from text to answer. msgbox_show_icon first offers the question to the
 * answer hook, then wraps the text, sizes a DIALOG around it in character cells, adds the buttons
 * and blocks in dialog_run. Meanwhile procedure paints the lines and icon and turns button
 * commands into a dialog result. The two share a MsgboxData copied into the dialog's user data;
 * its type pointer leads back to msgbox_show_icon's own parameter, so the box must be finished
 * before that function returns.
 */
#include "pirovane/gui/msgbox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pirovane/gui/button.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/gui/text_wrap.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/video.h"
#include "pirovane/answer_hook.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {



namespace {

constexpr int max_lines = 12;
constexpr int id_yes = 13, id_no = 14, id_cancel = 15;

// The box's user data: the lines, the icon file and the type.
struct MsgboxData {
    char* lines[max_lines + 1];
    int count;
    char icon[16];
    int* type;
};

// Values outside 1 to 4 fall back to a single O.K.: 0x62 gives 2 (O.K./Cancel), while a bare 0x100
// gives 0 and so O.K.
int buttons_of(int type) {
    int b = type & 0x0F;
    return b >= msgbox_ok && b <= msgbox_yes_no_cancel ? b : msgbox_ok;
}

// The file is read as bare pixels, one byte each, width times height of them, and is read again at
// each paint.
void draw_icon(DIALOG* d, const MsgboxData& data, int icon_w, int icon_h) {
    std::size_t bytes = std::size_t(icon_w) * std::size_t(icon_h);
    auto* pixels = static_cast<std::uint8_t*>(mem_new(bytes));
    // A missing icon or no memory for it just leaves it out.
    if (!pixels) return;
    if (file_read_exact(data.icon, pixels, bytes)) {
        int ix = d->x + 14 + (platform.char_height == 16 ? 14 : 0);
        // Centred in the height above the last two character rows, where the buttons are: a
        // 144-pixel box with 16-pixel characters puts a 64-pixel icon (144 - 32 - 64) / 2 = 24
        // pixels down.
        int iy = d->y + (d->height - 2 * platform.char_height - icon_h) / 2;
        mouse_hide();
        gui_draw_bevel(ix, iy, ix + icon_w, iy + icon_h, toolkit.gui_bevel_light, toolkit.gui_bevel_dark, toolkit.gui_bevel_corner, 1);
        image_put(pixels, ix, iy, icon_w, icon_h);
        mouse_show();
    }
    mem_delete(pixels);
}

std::int32_t procedure(DIALOG* d, int message, GuiArg a, GuiArg b) {
    auto* data = static_cast<MsgboxData*>(d->user_data);
    int type = *data->type;
    switch (message) {
        case msg_key_down:
            // Esc counts as No for the keep bit. The dialog is not ended here.
            if (b == 27 && (type & msgbox_keep_on_no)) d->flags |= dialog_keep_screen;
            return 0;
        case msg_command:
            if (a == id_yes) {
                if (type & msgbox_keep_on_yes) d->flags |= dialog_keep_screen;
                dialog_end(d, 1);
            } else if (a == id_no || a == id_cancel) {
                if (type & msgbox_keep_on_no) d->flags |= dialog_keep_screen;
                dialog_end(d, a == id_cancel ? 2 : 0);
            }
            return 1;
        case msg_paint: {
            int cx = platform.screen_width / 2;
            // The box is at least four rows taller than its text; with exactly four, the first
            // line lands one row below the top edge.
            int row = d->y + (d->height - (data->count + 2) * platform.char_height) / 2;
            if (data->icon[0]) {
                // The text centre moves right by half the icon plus half a character, 40 pixels
                // for a 64-pixel icon and 16-pixel characters.
                cx += (toolkit.msgbox_icon.width + platform.char_width) / 2;
                draw_icon(d, *data, toolkit.msgbox_icon.width, toolkit.msgbox_icon.height);
            }
            mouse_hide();
            for (int i = 0; i < data->count; ++i)
                text_draw_ex(cx, row + i * platform.char_height, data->lines[i], int(std::strlen(data->lines[i])), toolkit.gui_label_colours[d->depth % 2 != 0], -1,
                             toolkit.gui_hotkey_colour, nullptr, text_centre_x);
            mouse_show();
            return 0;
        }
        default:
            return 0;
    }
}

// Null when there is no memory. The object is built in a mem_new block, so it must go back through
// button_free and not delete.
BUTTON* button(DIALOG* d, int id, int x, int y, int characters, const char* caption) {
    void* block = mem_new(sizeof(BUTTON));
    if (!block) return nullptr;
    return new (block) BUTTON(d, id, x, y, characters * platform.char_width, platform.char_height, 0, d->colour1, d->colour2, caption,
                              nullptr);
}

void button_free(BUTTON* b) {
    if (!b) return;
    b->~BUTTON();
    mem_delete(b);
}

}  // namespace

void msgbox_set_icon_size(int width, int height) {
    toolkit.msgbox_icon.pick_form = width < 0 || height < 0;
    // The doubling uses the character height at the time of this call, so the video mode must be
    // set first: -32 becomes 64 with 16-pixel characters and 32 otherwise.
    auto size = [](int v) { return v < 0 ? (platform.char_height == 16 ? -2 * v : -v) : v; };
    toolkit.msgbox_icon.width = size(width);
    toolkit.msgbox_icon.height = size(height);
}

int msgbox_show(void* parent, int type, const char* text) { return msgbox_show_icon(parent, type, text, nullptr); }

int msgbox_show_icon(void* parent_pointer, int type, const char* text, const char* icon) {
    if (int answer = 0; answered_by_hook(answer_message_box, text, 1, &answer)) return answer;
    auto* parent = static_cast<NORMAL*>(parent_pointer);
    int buttons = buttons_of(type);
    // Esc also closes a lone O.K. box, so keeping the screen on O.K. has to cover the No path too.
    if (buttons == msgbox_ok && (type & msgbox_keep_on_yes)) type |= msgbox_keep_on_no;

    MsgboxData data{};
    data.type = &type;
    if (!icon) {
        int which = (type >> 8) & 0x0F;
        icon = which == 1 ? "VQUEST.BIN" : which == 2 ? "VEXCLAM.BIN" : nullptr;
    }
    int icon_w = 0, icon_h = 0;
    if (icon) {
        std::strncpy(data.icon, icon, sizeof data.icon - 1);
        // Replaces the first letter of the name, a caller's own icon included: VQUEST.BIN becomes
        // SQUEST.BIN on a screen wider than 500.
        if (toolkit.msgbox_icon.pick_form) data.icon[0] = platform.screen_width > 500 ? 'S' : 'V';
        icon_w = toolkit.msgbox_icon.width;
        icon_h = toolkit.msgbox_icon.height;
    }
    int cw = platform.char_width ? platform.char_width : 1, ch = platform.char_height ? platform.char_height : 1;
    // At 640 pixels and 16-pixel characters this is 544 / 16 = 34 characters; a 64-pixel icon
    // takes five of them, leaving 29.
    int wrap = platform.screen_width * 85 / 100 / cw;
    if (icon) wrap -= icon_w / cw + 1;
    int longest = 0;
    data.count = text_wrap(text ? text : "", data.lines, std::max(wrap, 1), max_lines, &longest);
    if (data.count == 0) fatal_exit("%s", "");
    // The minimum keeps the box wider than its buttons, which span 21 characters for three and at
    // most 16 otherwise.
    longest = std::max(longest, buttons == msgbox_yes_no_cancel ? 25 : 20);
    if (icon) longest += 5;

    int rows = data.count;
    // A short text lets the icon set the height: 64 / 16 + 1 = 5 rows.
    if (icon && rows < 3) rows = icon_h / ch + 1;
    int width = (longest + 4) * cw;
    int x = (platform.screen_width - width) / 2;
    int y = platform.screen_height / 2 - ch * (rows / 2 + 3);
    // The four extra rows are one above the text, one between text and buttons, the buttons and
    // one below them.
    int height = ch * (rows + 4);

    void* block = mem_new(sizeof(DIALOG));
    if (!block) fatal_exit("%s", "");
    auto* d = new (block) DIALOG(parent, 1, x, y, width, height, 0, toolkit.gui_text_colour, toolkit.gui_back_colour);
    auto* user = static_cast<MsgboxData*>(control_alloc_user_data(d, sizeof(MsgboxData)));
    if (!user) fatal_exit("%s", "");
    *user = data;

    int W = platform.screen_width, by = y + height - 2 * ch;
    BUTTON* made[3] = {};
    switch (buttons) {
        case msgbox_ok_cancel: {
            // The offsets count characters: a 6-wide button, a gap of 2 and an 8-wide one make 16,
            // centred on the screen as the box itself is.
            int r = (W - 16 * cw) / 2;
            made[0] = button(d, id_yes, r, by, 6, "~O.K.");
            made[1] = button(d, id_no, r + 8 * cw, by, 8, "~Cancel");
            break;
        }
        case msgbox_yes_no: {
            int r = (W - 12 * cw) / 2;
            made[0] = button(d, id_yes, r, by, 5, "~Yes");
            made[1] = button(d, id_no, r + 8 * cw, by, 4, "~No");
            break;
        }
        case msgbox_yes_no_cancel: {
            int r = (W - 21 * cw) / 2;
            made[0] = button(d, id_yes, r, by, 5, "~Yes");
            made[1] = button(d, id_no, r + 7 * cw, by, 4, "~No");
            made[2] = button(d, id_cancel, r + 13 * cw, by, 8, "~Cancel");
            break;
        }
        default:
            made[0] = button(d, id_yes, (W - 6 * cw) / 2, by, 6, "~O.K.");
            break;
    }
    if (!made[0]) fatal_exit("%s", "");
    for (BUTTON* b : made)
        if (b) dialog_add(d, b);
    if (type & msgbox_repaint_all) d->flags |= dialog_repaint_all;

    int result = dialog_run(d, procedure);

    for (BUTTON* b : made) button_free(b);
    // user lies inside the dialog's user data, which the NORMAL destructor frees, so the text has
    // to go before the dialog.
    mem_delete(user->lines[0]);
    d->~DIALOG();
    mem_delete(d);
    // The dialog reports the third button as 2; callers expect -1.
    return result == 2 ? -1 : result;
}

}  // namespace pirovane
