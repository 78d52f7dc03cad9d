/*
 * Answers colour questions from two tables in the kit: an inverse map from 15-bit colours to
 * palette entries, and shade rows that darken entries through that map. Each public function calls
 * rebuild first, which returns at once while its key is unchanged. The inverse map must be filled
 * before the shade rows, which look colours up in it.
 */
#include "kits/kit3d/palette.h"

#include <algorithm>

#include "kits/kit3d/state.h"

namespace kit3d {

namespace {

void rebuild(Kit& k) {
    // Serial 2, levels 3 and match 1 pack into 128 + 12 + 1 = 141.
    std::uint32_t key = k.palette_serial * 64u + k.opt_levels * 4u + k.opt_match;
    if (k.shade_serial == key && !k.inverse.empty()) return;
    k.shade_serial = key;
    int first = k.opt_match ? std::max(1, k.reserved) : 1;
    if (first > 255) first = 255;
    k.inverse.assign(32768, 0);
    for (int c = 0; c < 32768; ++c) {
        int r = ((c >> 10) & 31) * 255 / 31, g = ((c >> 5) & 31) * 255 / 31, b = (c & 31) * 255 / 31;
        int best = first, best_d = 1 << 30;
        for (int i = first; i < 256; ++i) {
            const Rgb& p = k.palette[std::size_t(i)];
            int dr = r - p.r, dg = g - p.g, db = b - p.b;
            int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
            // The strict comparison leaves a tie with the lower index.
            if (d < best_d) best_d = d, best = i;
        }
        k.inverse[std::size_t(c)] = std::uint8_t(best);
    }
    // Options 0, 1, 2 and 3 give 8, 16, 32 and 64 levels.
    int levels = std::min(64, 8 << std::min<int>(k.opt_levels, 3));
    k.shade_levels = levels;
    k.shade.assign(std::size_t(levels) * 256, 0);
    for (int l = 0; l < levels; ++l) {
        std::uint8_t* row = &k.shade[std::size_t(l) * 256];
        // Entry 0 is skipped and stays 0 in each row, so see-through pixels remain so.
        for (int i = 1; i < 256; ++i) {
            const Rgb& p = k.palette[std::size_t(i)];
            if (l == levels - 1) {
                row[i] = std::uint8_t(i);  // full brightness keeps the entry itself
                continue;
            }
            int r = p.r * l / (levels - 1), g = p.g * l / (levels - 1), b = p.b * l / (levels - 1);
            row[i] = k.inverse[std::size_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))];
        }
    }
}

}  // namespace

std::uint8_t palette_nearest(int r, int g, int b) {
    Kit& k = kit();
    rebuild(k);
    r = std::clamp(r, 0, 255), g = std::clamp(g, 0, 255), b = std::clamp(b, 0, 255);
    return k.inverse[std::size_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))];
}

int shade_levels() {
    Kit& k = kit();
    rebuild(k);
    return k.shade_levels;
}

// The pointer goes stale when a later rebuild reassigns the table.
const std::uint8_t* shade_row(int level) {
    Kit& k = kit();
    rebuild(k);
    level = std::clamp(level, 0, k.shade_levels - 1);
    return &k.shade[std::size_t(level) * 256];
}

}  // namespace kit3d
