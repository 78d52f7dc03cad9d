/*
 * Draws a crest square either from raw pixels in the crest file or, for kinds without a picture
 * there, as a two-colour chequer. The kind is first turned into a picture number, which decides
 * between the two and gives the file offset. Frame, strips and level bar are then painted over or
 * beside it, all while the mouse is hidden.
 */
#include "pirovane/screens/crest.h"

#include <algorithm>
#include <cstdint>

#include "pirovane/gui/normal.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/video.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {

namespace {

constexpr int picture_bytes = crest_size * crest_size;

// The two colours of the chequered kinds 6 to 15.
constexpr std::uint8_t chequer_colours[10][2] = {
    {2, 15}, {4, 14}, {1, 14}, {5, 15}, {6, 15}, {0, 12}, {3, 15}, {8, 7}, {9, 11}, {4, 0},
};

// Three by three character cells, the first colour where i + j is even.
void chequer_draw(int x, int y, int kind) {
    // Only kinds 6 to 15 have a row here; kind 6 uses row 0.
    const std::uint8_t* colours = chequer_colours[kind - 6];
    const int w = platform.char_width > 0 ? platform.char_width : crest_size / 3, h = platform.char_height;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            rect_fill(x + i * w, y + j * h, x + i * w + w - 1, y + j * h + h - 1, colours[(i + j) % 2]);
}

int level_colour(int level) {
    if (level < 30) return 249;
    if (level <= 70) return 251;
    return 250;
}

}  // namespace

// Family 2 with crest 3 gives picture 11, and a crest above 3 falls back to the family's first.
// Families fill 0 to 15, so kind 16 lands on 18.
int crest_picture(int kind) {
    if (kind >= 0 && kind < player_count) {
        int variant = game.families[kind].crest;
        return 4 * kind + (variant <= 3 ? variant : 0);
    }
    if (kind == crest_nobody) return 16;
    if (kind == 5) return 17;
    if (kind >= 16) return kind + 2;
    return -1;
}

void crest_draw(int x, int y, int kind, int flags, int level) {
    mouse_hide();
    const int picture = crest_picture(kind);
    if (picture < 0) {
        chequer_draw(x, y, kind);
    } else {
        // Pictures are 2304 bytes each, so picture 11 starts at byte 25344.
        std::uint8_t pixels[picture_bytes];
        // A crest missing from the file leaves its square black.
        if (file_read_exact_at(crest_file, pixels, sizeof pixels, long(picture) * picture_bytes))
            image_put(pixels, x, y, crest_size, crest_size);
        else
            rect_fill(x, y, x + crest_size - 1, y + crest_size - 1, 0);
    }
    if (flags & crest_frame)
        gui_draw_bevel(x, y, x + crest_size, y + crest_size, 146, 149, 148, 1);
    if (flags & crest_strip_left) rect_fill(x - 16, y, x - 1, y + crest_size - 1, 0);
    if (flags & crest_strip_below) rect_fill(x, y + crest_size, x + crest_size - 1, y + crest_size + 15, 0);
    // The flags must equal one strip exactly, so a framed crest gets no bar. Level 1 would halve
    // to no length at all.
    if (level > 1 && (flags == crest_strip_left || flags == crest_strip_below)) {
        // Level 70 gives 35 pixels; from 96 the bar is full at 48.
        const int length = std::min(level / 2, crest_size);
        const int colour = level_colour(level);
        if (flags == crest_strip_left)
            rect_fill(x - 12, y + crest_size - length, x - 5, y + crest_size - 1, colour);
        else
            rect_fill(x, y + 52, x + length - 1, y + 59, colour);
    }
    mouse_show();
}

}  // namespace pirovane
