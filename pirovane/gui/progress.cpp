/*
 * Draws a centred message window, with a percentage bar below the text when a total is given.
 * progress_open wraps the text, works out the layout, stores it in toolkit.progress_window and
 * paints the window; progress_update later repaints just the bar from that stored state, so it
 * relies on an earlier open. The window is painted directly and is not pushed on the modal stack.
 */
#include "pirovane/gui/progress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pirovane/gui/dialog.h"
#include "pirovane/gui/text_wrap.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/pcx.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/video.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {


namespace {

int bar_left() { return toolkit.progress_window.left + 2 * platform.char_width; }
// bar_row is a text row, not a pixel, and must be set before this is used.
int bar_top() { return toolkit.progress_window.bar_row * platform.char_height; }

}  // namespace

void progress_open(NORMAL* parent, const char* message, std::uint32_t total) {
    ProgressWindow& p = toolkit.progress_window;
    snd_cache_play("s\\start1.snd", 0, 0, 64);
    p.total = total;
    // No percentage equals -1, so the first update is sure to draw.
    p.last = -1;
    char* lines[10];
    int longest = 0;
    int count = text_wrap(message ? message : "", lines, 35, 10, &longest);
    if (count == 0) fatal_exit("%s", "");
    int rows = count;
    if (total) {
        rows += 2;
        // The number text takes 10 columns and is padded evenly on both sides, so the bar needs
        // room for it.
        longest = std::max(longest, 20);
        p.bar_width = longest;
    }
    std::int32_t left = platform.screen_width / 2 - (platform.char_width / 2) * (longest + 4);
    std::int32_t width = (longest + 4) * platform.char_width;
    std::int32_t top = platform.screen_height / 2 - (platform.char_height / 2) * (rows + 2);
    std::int32_t height = (rows + 2) * platform.char_height;
    if (toolkit.gui_open_hook) toolkit.gui_open_hook(&left, &top, &width, &height);
    p.left = left;
    p.top = top;
    p.right = left + width;
    p.bottom = top + height;
    // The parity alternates with the parent's, so the window stands out from the one below it.
    int d = parent ? (parent->depth + 1) % 2 : 1;
    if (!gui_stack_plain_palette()) d = 0;

    mouse_hide();
    if (toolkit.gui_picture_prefix) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%d.pcx", toolkit.gui_picture_prefix, d);
        pcx_draw(name, p.left, p.top, p.right - 1, p.bottom - 1, 0, 0, 1, 0);
    } else {
        rect_fill(p.left, p.top, p.right - 1, p.bottom - 1, toolkit.gui_back_colour);
    }
    if (toolkit.gui_frame_painter)
        toolkit.gui_frame_painter(p.left, p.top, p.right, p.bottom);
    else
        gui_bevel_raised(p.left, p.top, p.right, p.bottom, 1);
    int first_row = p.top / platform.char_height + 1;
    for (int i = 0; i < count; ++i)
        text_draw_ex(platform.screen_width / 2, (first_row + i) * platform.char_height, lines[i], int(std::strlen(lines[i])), toolkit.gui_label_colours[d], -1,
                     toolkit.gui_hotkey_colour, nullptr, text_centre_x);
    // The lines must outlive the drawing loop above.
    mem_delete(lines[0]);
    p.bar_row = first_row + count;
    if (total) {
        gui_bevel_sunken(bar_left(), bar_top(), bar_left() + p.bar_width * platform.char_width, bar_top() + platform.char_height, 1);
        poll_callbacks_pump();
        progress_update(0);
    }
    mouse_show();
}

// Nothing is redrawn until the next update, which may then show a smaller percentage.
void progress_set_total(std::uint32_t total) { toolkit.progress_window.total = total; }

void progress_update(std::uint32_t done) {
    ProgressWindow& p = toolkit.progress_window;
    poll_callbacks_pump();
    if (!p.total) return;
    // The product needs 64 bits: 50,000,000 times 100 no longer fits in 32.
    std::int32_t percent = std::int32_t(std::uint64_t(done) * 100u / p.total);
    if (percent == p.last) return;
    int k = (p.bar_width - 10) / 2;
    char text[160];
    std::snprintf(text, sizeof text, "%*.*s%3ld%% Done %*.*s", k, k, "", long(percent), k, k, "");
    int x = bar_left(), y = bar_top();
    int full = p.bar_width * platform.char_width;
    int filled = int(std::int64_t(full) * percent / 100);
    mouse_hide();
    if (filled <= 0) {
        rect_fill(x, y, x + full - 1, y + platform.char_height - 1, 0);
    } else {
        // A count beyond the total would give more than 100 percent, so the fill is capped at the
        // bar's width.
        rect_fill(x, y, x + std::min(filled, full) - 1, y + platform.char_height - 1, toolkit.gui_bevel_dark);
        // A shrinking bar must clear everything to its right. A growing one clears only up to the
        // end of the old digits: with 20 columns k is 5, so up to column 10.
        if (percent < p.last && filled < full)
            rect_fill(x + filled, y, x + full - 1, y + platform.char_height - 1, 0);
        else if (x + filled < x + (p.bar_width - k - 5) * platform.char_width)
            // Only the number's area: the bar beyond it is still clear.
            rect_fill(x + filled, y, x + (p.bar_width - k - 5) * platform.char_width - 1, y + platform.char_height - 1, 0);
    }
    text_draw_ex(x, y, text, int(std::strlen(text)), toolkit.gui_text_colour, -1, toolkit.gui_text_colour, nullptr, 0);
    mouse_show();
    p.last = percent;
}

}  // namespace pirovane
