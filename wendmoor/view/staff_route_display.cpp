// Showing a patrol route while it is edited: every cell the handyman's
// patrol walk would pass from one route cell to the next is marked, the
// current route cell blinking, and the cell under the pointer marked while
// cells are being added.
#include "pc/program.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/platform/sprite.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/staff/staff.h"
#include "wendmoor/sim/things/walker.h"
#include "wendmoor/view/park_view.h"
#include "wendmoor/view/presentation.h"
#include "wendmoor/view/staff_route_display.h"

namespace wendmoor {

namespace {

constexpr int route_tiles = tile_path | tile_queue | tile_queue_end;
constexpr int pointer_colour = 223;
constexpr int blink_odd = 24, blink_even = 188;
// No route line is longer than a walk over every cell of the map.
constexpr int trace_limit = map_cells;

// The staff member whose route is drawn.
Thing* tracer() {
    Thing* t = thing_at(sim().view.selected_thing);
    return t && t->kind == M_STAFF ? t : nullptr;
}

int route_length(const Thing& staff) {
    int n = 0;
    while (n < route_cells && staff.route[std::size_t(n)] != -1) ++n;
    return n;
}

}  // namespace

void route_marker_draw(int column, int row, int mask, int colour) {
    if (column < 0 || row < 0 || column >= map_width || row >= map_height) return;
    const int cell = row * map_width + column;
    int shade = 0;
    if ((cell_family(cell) & mask) == 0) shade = blink_even;
    if (const Thing* staff = tracer(); staff && staff->route_index < route_cells &&
                                       staff->route[staff->route_index] == cell)
        shade = (sim().game_clock & 1) ? blink_odd : blink_even;
    if (colour != 0) shade = colour;

    const SpriteTabEntry* marker = sprite_banks().blocks.entry(std::size_t(cell_tile(cell)) + 1);
    if (!marker) return;
    const CellPlace place = parkview_cell_place(column, row);
    const int y = place.y + program().cell_height - marker->height;
    Display& d = display();
    const std::uint16_t kept = d.blit_flags;
    d.blit_flags = blit_solid;
    if (!(program().display_mode & display_hires)) {
        sprite_draw_plain(place.x, y, marker, shade);
    } else {
        dirty_mark_rect(place.x, y, marker->width, marker->height);
        sprite_draw_plain(place.x, y, marker, shade);
    }
    d.blit_flags = kept;
    d.blit_flags = 0;
}

int route_line_draw(int from, int to) {
    if (!cell_valid(from) || !cell_valid(to)) return 0;
    if (from == to) {
        route_marker_draw(from % map_width, from / map_width, route_tiles, 0);
        return 0;
    }
    Thing* staff = tracer();
    if (!staff) return 0;
    // The patrol walk is asked with the staff member's own record, put on
    // the line's first cell; everything the walk touches is given back.
    const Thing kept = *staff;
    staff->x = std::int16_t((from % map_width) << 8 | 128);
    staff->y = std::int16_t((from / map_width) << 8 | 128);
    staff->target_x = std::uint8_t(to % map_width);
    staff->target_y = std::uint8_t(to / map_width);
    staff->flags = 0;
    const int index = int(staff - &sim().things[0]);
    int d = walker_blocked;
    for (int steps = 0; steps < trace_limit; ++steps) {
        d = walker_path_dir(index, staff_walk_limit);
        if (d < 0 || d > 3) break;
        const int column = staff->x >> 8, row = staff->y >> 8;
        route_marker_draw(column, row, route_tiles, 0);
        staff->direction = std::uint8_t(d);
        staff->x = std::int16_t(staff->x + direction_dx[d] * 256);
        staff->y = std::int16_t(staff->y + direction_dy[d] * 256);
    }
    const int reached = (staff->y >> 8) * map_width + (staff->x >> 8);
    staff->x = kept.x;
    staff->y = kept.y;
    staff->target_x = kept.target_x;
    staff->target_y = kept.target_y;
    staff->flags = kept.flags;
    staff->direction = kept.direction;
    staff->detour_end = kept.detour_end;
    return d == walker_on_target ? 0 : reached;
}

void staff_route_draw(Thing& staff, int with_pointer) {
    const int n = route_length(staff);
    if (n > 0) {
        const int start = staff.route_index < n ? staff.route_index : 0;
        int from = staff.route[std::size_t(start)];
        for (int k = 1; k <= n; ++k) {
            const int to = staff.route[std::size_t((start + k) % n)];
            const int stopped = route_line_draw(from, to);
            from = stopped != 0 ? stopped : to;
        }
    }
    if (!with_pointer) return;
    const PlayerView& view = sim().view;
    const int w = program().cell_width, h = program().cell_height;
    if (w <= 0 || h <= 0) return;
    const int px = program().pointer_x, py = program().pointer_y;
    const int column = (px + 10 * w - view_left_offset_used() - py / 2) / w - 10 + view.view_origin_column;
    const int row = py / h + view.view_origin_row;
    route_marker_draw(column, row, route_tiles, pointer_colour);
}

}  // namespace wendmoor
