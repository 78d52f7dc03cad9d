// The sliding step: after a group has stepped, its icon glides from the old
// cell to the new one in the view, one retrace a frame, over a copy of
// what the two cells showed.
#include <algorithm>
#include <cstring>

#include "pirovane/platform/draw_target.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/timer.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"

namespace pirovane {

namespace {

constexpr int frames = 16;

bool explored(int x, int y) { return x >= 0 && y >= 0 && (map_cell_get(x, y) & cell_viewer_explored); }

}  // namespace

void group_step_slide(GroupRecord* group, MapView* view, int old_x, int old_y, bool old_water, int watcher) {
    if (!group || !view || !group->units || view->cell_mode < 8) return;
    int new_x = group->x, new_y = group->y;
    if (!explored(old_x, old_y) && !explored(new_x, new_y)) return;
    group->seen_by |= 0x80;
    // The step's direction: across the seam of a wrapping map the smaller
    // coordinate is not the one on the left.
    int dx = new_x - old_x, dy = new_y - old_y;
    if (dx > 1) dx = -1;
    if (dx < -1) dx = 1;
    if (dy > 1) dy = -1;
    if (dy < -1) dy = 1;
    int corner_x = dx < 0 ? new_x : old_x, corner_y = dy < 0 ? new_y : old_y;
    int c = map_view_column_of(view, corner_x), r = map_view_row_of(view, corner_y);
    if (c < 0 || r < 0 || c >= view->columns || r >= view->rows) {
        map_view_centre_on(view, corner_x, corner_y);
    } else {
        int dc = c <= 1 ? c - 2 : c >= view->columns - 2 ? c - view->columns + 3 : 0;
        int dr = r <= 1 ? r - 2 : r >= view->rows - 2 ? r - view->rows + 3 : 0;
        if (dc || dr) map_view_scroll_to(view, dc, dr);
    }
    c = map_view_column_of(view, corner_x);
    r = map_view_row_of(view, corner_y);
    int m = view->cell_mode;
    int w = m * (dx ? 2 : 1), h = m * (dy ? 2 : 1);
    // Both cells as the map shows them, the group not yet at either.
    map_view_cell_refresh(view, old_x, old_y, 1);
    map_view_cell_refresh(view, new_x, new_y, 1);
    auto* background = static_cast<std::uint8_t*>(mem_new(std::size_t(w) * std::size_t(h)));
    auto* frame = static_cast<std::uint8_t*>(mem_new(std::size_t(w) * std::size_t(h)));
    if (c >= 0 && r >= 0 && background && frame) {
        int sx = view->x + c * m, sy = view->y + r * m;
        mouse_hide();
        map_view_cursor_hide(view);
        video_driver_get_image(sx, sy, background, w, h);
        int step = std::max(1, m / frames);
        int ix = dx < 0 ? m : 0, iy = dy < 0 ? m : 0;
        for (int f = 1; f <= frames; ++f) {
            poll_callbacks_run();
            vga_wait_retrace();
            std::memcpy(frame, background, std::size_t(w) * std::size_t(h));
            OffscreenTarget target;
            target.buffer = frame;
            target.width = std::uint16_t(w);
            target.height = h;
            draw_target_push(&target);
            clip_set(0, 0, w - 1, h - 1);
            unit_icon_draw(group->units, ix + dx * step * f, iy + dy * step * f,
                           old_water ? unit_icon_on_water : unit_icon_plain);
            draw_target_pop(&target);
            image_put(frame, sx, sy, w, h);
        }
        map_view_cursor_draw(view);
        mouse_show();
    }
    mem_delete(background);
    mem_delete(frame);
    if (watcher < 4) group->seen_by &= std::uint8_t(~0x80);
    // The two cells' markers start afresh, so the group shows on its new
    // cell rather than the empty box of a marker's later pass.
    for (int k = 0; k < 2; ++k) {
        int mc = map_view_column_of(view, k ? new_x : old_x), mr = map_view_row_of(view, k ? new_y : old_y);
        if (mc >= 0 && mr >= 0 && mc < view->columns && mr < view->rows) map_view_marks_clear(view, mc, mr);
    }
    map_view_cell_refresh(view, old_x, old_y, 1);
    map_view_cell_refresh(view, new_x, new_y, 1);
}

}  // namespace pirovane
