// The 3 by 3 land pattern: laying land (or bare ground) around a centre
// cell with shore pieces that follow the land beside them.
#include <array>

#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

namespace {

// Entries 0 to 7 of the pattern are the ring; the ring loop stops here because the centre is
// written on its own first.
constexpr int centre_entry = 8;

bool bare_or_land(int cell) { return cell_is_bare(cell) || cell_is_land(cell); }

int probe_join(int cell) { return cell_is_land(cell) ? tile_join(cell_tile(cell)) : land_join_bare; }

bool takes_pattern(int cell, int mode) {
    return bare_or_land(cell) && (mode == land_mode_fix || !cell_is_fixed(cell));
}

}  // namespace

int cell_land_pattern_lay(int cell, int tile, int mode) {
    if (tile < 0 || tile >= tile_types || !cell_valid(cell)) return 0;
    // Land is all or nothing: one cell that cannot take it refuses the whole pattern before the
    // map is touched. Clearing (tile 0) skips this check and passes over such cells one by one.
    if (tile_family(std::uint8_t(tile)) & tile_land) {
        for (const LandPatternCell& p : land_pattern)
            if (!takes_pattern(cell_step(cell, p.dx, p.dy), mode)) return 0;
    }
    ParkStats& park = current_park();

    // The centre is never counted, so an isolated patch of nine land cells adds 8 to land_count.
    if (takes_pattern(cell, mode)) {
        MapCell* c = cell_write(cell);
        c->tile = std::uint8_t(tile);
        if (mode == land_mode_fix) c->flags |= cell_fixed;
    }
    for (int i = 0; i < centre_entry; ++i) {
        const LandPatternCell& p = land_pattern[i];
        const int n = cell_step(cell, p.dx, p.dy);
        if (!takes_pattern(n, mode)) continue;
        // Each mask picks the join bits that matter from its probe. The probes read the live map,
        // including what this call has already written.
        const int code = (probe_join(cell_step(cell, p.probe1_dx, p.probe1_dy)) & p.mask1) |
                         (probe_join(cell_step(cell, p.probe2_dx, p.probe2_dy)) & p.mask2);
        const int join = land_code_join(p.second_table, code);
        MapCell* c = cell_write(n);
        // Read before the tile is overwritten; only a change between land and bare moves the
        // count, so overlapping patterns count a ring cell once.
        const bool was_land = cell_is_land(n);
        if (join == land_join_bare) {
            c->tile = 0;
            if (mode == land_mode_count && was_land) park.land_count = std::int16_t(park.land_count - 1);
        } else {
            c->tile = std::uint8_t(land_base_tile + join);
            if (mode == land_mode_count && !was_land) park.land_count = std::int16_t(park.land_count + 1);
            if (mode == land_mode_fix) c->flags |= cell_fixed;
        }
    }
    view_redraw_request();
    return 1;
}

}  // namespace wendmoor
