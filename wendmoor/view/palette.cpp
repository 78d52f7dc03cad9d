/*
 * Finds the closest of 256 colours by trying them all, and sends the game palette to the display
 * by the path its mode needs.
 */
#include "wendmoor/view/palette.h"

#include "wendmoor/platform/display.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/view/presentation.h"

namespace wendmoor {

int colour_find_nearest(const std::array<std::uint8_t, 768>& palette, int red, int green, int blue) {
    int best = 0;
    // -1 means nothing measured yet, so entry 0 is taken at any distance; later ones must be
    // strictly nearer.
    long best_distance = -1;
    for (int i = 0; i < 256; ++i) {
        const long dr = palette[3 * i] - red, dg = palette[3 * i + 1] - green, db = palette[3 * i + 2] - blue;
        const long d = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

void game_palette_upload() {
    if (program().display_mode & display_hires) dac_upload_hires(presentation().game_palette);
    else dac_upload_lowres(presentation().game_palette);
}

}  // namespace wendmoor
