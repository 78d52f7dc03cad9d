/*
 * Lays the land pattern on the real map in preview mode, draws the nine resulting tiles and puts
 * the map back. The old tiles and the redraw flag must be saved before the laying and restored
 * after the drawing, which reads the joined pieces from the map.
 */
#include "wendmoor/view/build_preview.h"

#include <array>

#include "wendmoor/platform/display.h"
#include "wendmoor/platform/sprite.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/map/tile_joins.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

void cell_land_preview_draw(int x, int y, int cell, int tile) {
    Sim& s = sim();
    const Program& p = program();
    std::array<std::uint8_t, 9> saved{};
    for (int i = 0; i < 9; ++i) saved[i] = cell_tile(cell_step(cell, land_pattern[i].dx, land_pattern[i].dy));
    const std::uint16_t saved_redraw = s.redraw_flag;

    const bool fits = cell_land_pattern_lay(cell, tile, land_mode_preview) != 0;
    const int w = p.cell_width, h = p.cell_height;
    for (int i = 0; i < 9; ++i) {
        const LandPatternCell& e = land_pattern[i];
        // Rows are slanted: with cells of 24 x 16, the piece at dx 1, dy -1 lies at x + 24 - 8, y
        // - 16.
        const int sx = x + w * e.dx + (h * e.dy) / 2;
        const int sy = y + h * e.dy;
        int sprite;
        if (fits) {
            sprite = cell_tile(cell_step(cell, e.dx, e.dy)) + 1;
        } else {
            sprite = e.preview + tile + 1;
            display().blit_flags = blit_glass;  // the refused look
        }
        const SpriteTabEntry* block = sprite_banks().blocks.entry(std::size_t(sprite));
        if (p.display_mode & display_hires) sprite_draw_hires(sx, sy, block);
        else sprite_draw_lowres(sx, sy, block);
        if (!fits) display().blit_flags = 0;
    }

    // Cells for which cell_write gives null are skipped.
    for (int i = 0; i < 9; ++i)
        if (MapCell* c = cell_write(cell_step(cell, land_pattern[i].dx, land_pattern[i].dy))) c->tile = saved[i];
    s.redraw_flag = saved_redraw;
}

}  // namespace wendmoor
