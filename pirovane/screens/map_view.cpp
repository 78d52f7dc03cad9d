// The map view control: construction and the registry, scrolling, the
// outline of a linked view's area, area drags, the cell cursor, refreshing
// and its messages. The picture of one cell is map_cell.cpp's.
#include "pirovane/screens/map_view.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "pirovane/gui/caret.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/timer.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/screens/screen_state.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {


namespace {

// The map cell where an area drag started.
int drag_anchor_x = -1, drag_anchor_y = -1;

bool shown(const MapView* v) { return v->visible && !v->has(state_hidden); }

// The cells lie in one block that starts at row 0, so freeing that row's pointer frees them all.
// The null left behind is what the drawing and flagging code tests for a view without a grid.
void flag_grid_free(MapView* v) {
    if (!v->flag_rows) return;
    mem_delete(v->flag_rows[0]);
    mem_delete(v->flag_rows);
    v->flag_rows = nullptr;
}

// Rows of columns bytes, all 0; one block behind the row pointers.
void flag_grid_alloc(MapView* v) {
    flag_grid_free(v);
    if (v->rows <= 0 || v->columns <= 0) return;
    auto** rows = static_cast<std::uint8_t**>(mem_new(sizeof(std::uint8_t*) * std::size_t(v->rows)));
    auto* block = static_cast<std::uint8_t*>(mem_new(std::size_t(v->rows) * std::size_t(v->columns)));
    // If either allocation fails the view is left with no grid at all, never half of one;
    // map_view_cell_draw then draws nothing and refreshes are ignored.
    if (!rows || !block) {
        mem_delete(rows);
        mem_delete(block);
        return;
    }
    std::memset(block, 0, std::size_t(v->rows) * std::size_t(v->columns));
    for (int r = 0; r < v->rows; ++r) rows[r] = block + std::size_t(r) * std::size_t(v->columns);
    v->flag_rows = rows;
}

// Null when the view has no grid or the cell lies outside it, so a caller must test the result
// before writing through it.
std::uint8_t* flag_of(MapView* v, int column, int row) {
    if (!v->flag_rows || column < 0 || row < 0 || column >= v->columns || row >= v->rows) return nullptr;
    return &v->flag_rows[row][column];
}

// Fills the gap with the last entry, which keeps the table dense but not in order: removing the
// first of A, B, C leaves C, B. A view that is not in the table changes nothing.
void registry_remove(MapView* v) {
    for (int i = 0; i < screens.map_view_count; ++i) {
        if (screens.map_views[i] != v) continue;
        screens.map_views[i] = screens.map_views[screens.map_view_count - 1];
        screens.map_views[--screens.map_view_count] = nullptr;
        return;
    }
}

// Every cell row by row (the polled callbacks once a row), the group
// markers, the cursor; the mouse hidden meanwhile.
void draw_all_cells(MapView* v) {
    mouse_hide();
    // The cursor goes before any cell is drawn and comes back last; the group markers lie over the
    // cells, so they have to follow them.
    map_view_cursor_hide(v);
    for (int r = 0; r < v->rows; ++r) {
        for (int c = 0; c < v->columns; ++c) map_view_cell_draw(v, c, r);
        poll_callbacks_run();
    }
    map_view_groups_draw(v, -1, 0);
    map_view_cursor_draw(v);
    mouse_show();
}

// Draws the pending cells of one view; the caller hides the mouse.
void flush_view(MapView* v) {
    // A hidden view keeps its pending flags, so the changes are not lost while it cannot be drawn.
    if (!v->flag_rows || !shown(v)) return;
    bool any = false;
    for (int r = 0; r < v->rows; ++r) {
        for (int c = 0; c < v->columns; ++c) {
            if (!(v->flag_rows[r][c] & cell_flag_pending)) continue;
            // The cursor is hidden at the first pending cell only, which leaves a view with
            // nothing to draw untouched.
            if (!any) map_view_cursor_hide(v);
            any = true;
            // This call also clears the cell's pending flag.
            map_view_cell_draw(v, c, r);
            map_view_groups_draw(v, c, r);
        }
        poll_callbacks_run();
    }
    if (any) map_view_cursor_draw(v);
}

// Turns a wished scroll into one the map allows. On a wrapping axis it takes the shorter way
// round: 70 on a map of 80 becomes -10. Otherwise it stops at the edge: with size 80, first 50 and
// 20 visible, a step of 15 would end at 84, so it is cut to 10.
int wrap_delta(int d, int size, int first, int visible, bool wraps) {
    if (wraps) {
        if (d > size / 2) d -= size;
        else if (d < -(size / 2)) d += size;
        return d;
    }
    if (d > 0 && first + d + visible - 1 >= size) d = std::max(0, size - visible - first);
    if (d < 0 && first + d < 0) d = -first;
    return d;
}

// Corrects by one map size at most, so the value may lie no more than one size outside the range;
// the steps from wrap_delta keep to that. On a map of 80, 83 becomes 3 and -4 becomes 76.
int fold(int value, int size) {
    if (size <= 0) return 0;
    if (value >= size) value -= size;
    if (value < 0) value += size;
    return value;
}

// The map cell under a point of the control, clamped into it.
void cell_under(const MapView* v, int sx, int sy, int* x, int* y) {
    int c, r;
    // The outside result is not needed, as the point is clamped anyway. The cell can still be
    // negative where the view reaches past the map, which the mouse handling tests.
    map_view_rect_to_cells(v, sx, sy, &c, &r, 1);
    *x = c;
    *y = r;
}

// Redraws the border cells at once, the two rows first and then the columns between them. It draws
// no line itself: map_view_cell_draw decides from the view's current fields whether a cell is
// outline or map, so those must be set before the call. Corners past the map's edge are wrapped
// here.
void selection_outline(MapView* v, int x0, int y0, int x1, int y1) {
    for (int x = x0; x <= x1; ++x) {
        map_view_cell_refresh(v, map_wrap_x(x, 0), map_wrap_y(y0, 0), 1);
        map_view_cell_refresh(v, map_wrap_x(x, 0), map_wrap_y(y1, 0), 1);
    }
    for (int y = y0 + 1; y <= y1; ++y) {
        map_view_cell_refresh(v, map_wrap_x(x0, 0), map_wrap_y(y, 0), 1);
        map_view_cell_refresh(v, map_wrap_x(x1, 0), map_wrap_y(y, 0), 1);
    }
}

}  // namespace

// Modes 1 and 2 have no pictures, just a colour a cell. Any other mode but 16 works with 32 pixel
// tiles, which are sampled down when the cell is smaller: mode 8 gives 32 here.
int MapView::tile_side() const {
    if (cell_mode <= 2) return cell_mode;
    return cell_mode == 16 ? 16 : 32;
}

MapView::MapView(NORMAL* parent, int id, int x, int y, int width, int height, std::uint32_t style, int mode,
                 MapView* linked_view)
    : NORMAL(parent, id, x, y, width, height, style, 15, 0), linked(linked_view) {
    // In an area view these four hold the outline's corners as map cells, and -1 means there is no
    // outline yet. In a plain view the first two are the cursor's cell, counted from the view's
    // own corner.
    if ((style & map_view_area) != 0) {
        cursor_x = cursor_y = selection_x1 = selection_y1 = -1;
    } else {
        cursor_x = cursor_y = 0;
    }
    if (linked) flags |= state_disabled;
    // The highlight table is shared by the views, so it is built only when the first one is made,
    // from the game palette as it stands at that moment.
    if (screens.map_view_count == 0) {
        palette_shade_table(platform.game_palette, screens.map_highlight_table, 250);
    }
    map_view_cell_mode_set(this, mode);
    // Registered last, once mode, grid and tile set are in place, since the registry is what cell
    // changes and flushes go through.
    if (screens.map_view_count < map_view_max) screens.map_views[screens.map_view_count++] = this;
}

// The cursor and the mouse capture are given up while the view is still whole. The view must leave
// the registry before the count is tested, because the last one to go also frees the composing
// buffer the views share.
MapView::~MapView() {
    map_view_cursor_hide(this);
    if (gui_captured(this)) gui_capture_pop(this);
    flag_grid_free(this);
    registry_remove(this);
    if (screens.map_view_count == 0) map_cell_buffer_free();
    mem_delete(scratch);
    scratch = nullptr;
}

void MapView::hide() {
    map_view_cursor_hide(this);
    control_hide_quiet(this);
}

const char* MapView::class_name() const { return "NORMAL"; }

// Draws just the frame, with light and dark swapped while the view has the focus; the cells come
// with msg_paint.
void MapView::draw() {
    int light = toolkit.gui_bevel_light, dark = toolkit.gui_bevel_dark;
    if (has(state_focused)) std::swap(light, dark);
    mouse_hide();
    gui_draw_bevel(x, y, x + width, y + height, light, dark, toolkit.gui_bevel_corner, 1);
    mouse_show();
}

MapView* map_view_create(void* object, NORMAL* parent, int id, int x, int y, int width, int height,
                         std::uint32_t style, int cell_mode, MapView* linked) {
    // The registry is a fixed table: a view past it would never be redrawn
    // by a cell change, so it is not made at all.
    if (screens.map_view_count >= map_view_max) {
        return nullptr;
    }
    // A caller may supply the memory for the object. Such a view must be destroyed without flag 2,
    // which hands the memory to mem_delete.
    void* memory = object ? object : mem_new(sizeof(MapView));
    if (!memory) return nullptr;
    return new (memory) MapView(parent, id, x, y, width, height, style, cell_mode, linked);
}

void map_view_destroy(MapView* view, int flags) {
    if (!view) return;
    view->~MapView();
    if (flags & 2) mem_delete(view);
}

// Sets the mode and everything that depends on it; cell_mode comes first because tile_side reads
// it. The flag grid is made anew, so pending flags and cover counts are lost. Nothing is drawn
// here, so the caller has to repaint.
void map_view_cell_mode_set(MapView* view, int mode) {
    mode = std::clamp(mode, 1, 32);
    view->cell_mode = mode;
    int side = view->tile_side();
    view->tile_area = side * side;
    view->tile_set = map_view_tileset_share(view, mode);
    // Grow back to the cells the control's size allows before trimming, so
    // that a change of mode does not lose pixels to an earlier trim.
    view->columns = view->width / mode;
    view->rows = view->height / mode;
    view->width = view->columns * mode;
    view->height = view->rows * mode;
    mem_delete(view->scratch);
    // Holds a path marker while it is turned. If this allocation fails the marker is laid
    // unturned.
    view->scratch = static_cast<std::uint8_t*>(mem_new(std::size_t(std::max(view->tile_area, 1))));
    flag_grid_alloc(view);
}

// ---- refreshing ----

void map_view_cell_refresh(MapView* view, int x, int y, int now) {
    // A negative coordinate means no cell, so callers can pass on the results of map_wrap_x and
    // map_wrap_y untested.
    if (!view || x < 0 || y < 0) return;
    // A cell left of the view's first column may still be in sight past the map's seam: with width
    // 80 and left 70, cell 5 gives -65 and so column 15.
    int c = x - view->left, r = y - view->top;
    if (c < 0) {
        if (!world.wrap_x) return;
        c += world.width;
    }
    if (r < 0) {
        if (!world.wrap_y) return;
        r += world.height;
    }
    std::uint8_t* flag = flag_of(view, c, r);
    if (!flag) return;
    // Group markers reach over cells, so they are drawn again after the cell. A hidden view, or a
    // call without now, only flags the cell for the next flush.
    if (now && shown(view)) {
        mouse_hide();
        map_view_cursor_hide(view);
        map_view_cell_draw(view, c, r);
        map_view_groups_draw(view, c, r);
        map_view_cursor_draw(view);
        mouse_show();
    } else {
        *flag |= cell_flag_pending;
    }
}

void map_views_cell_refresh(int x, int y, int now) {
    for (int i = 0; i < screens.map_view_count; ++i) map_view_cell_refresh(screens.map_views[i], x, y, now);
}

void map_view_flush(MapView* view) {
    mouse_hide();
    flush_view(view);
    mouse_show();
}

// Hides the mouse once around all views, as flush_view expects its caller to.
void map_views_flush_dirty() {
    mouse_hide();
    for (int i = 0; i < screens.map_view_count; ++i) flush_view(screens.map_views[i]);
    mouse_show();
}

void map_view_repaint(MapView* view) {
    if (shown(view)) draw_all_cells(view);
}

void map_views_repaint_all() {
    for (int i = 0; i < screens.map_view_count; ++i) map_view_repaint(screens.map_views[i]);
}

void map_views_redraw_marked(int now) {
    for (int x = 0; x < world.width; ++x) {
        for (int y = 0; y < world.height; ++y) {
            std::uint32_t v = *grid_cell(world.terrain, x, y);
            if (!(v & (cell_marker | cell_highlight))) continue;
            // The map is changed before the refresh, since the views draw the cell from its value
            // there.
            map_cell_set(x, y, v & ~0x00FF8000u, 0, 0);
            map_views_cell_refresh(x, y, now);
        }
    }
}

void map_cell_highlight(int x, int y, int now) {
    std::uint32_t* cell = grid_cell(world.terrain, x, y);
    // A pointer alone does not prove the cell is on the map, so the coordinates are checked
    // against its size as well; a cell outside is neither marked nor refreshed.
    if (!cell || x < 0 || y < 0 || x >= world.width || y >= world.height) return;
    map_cell_set(x, y, *cell | cell_highlight, 0, 0);
    map_views_cell_refresh(x, y, now);
}

void map_cell_marker_set(int x, int y, std::uint32_t marker_bits, int direction, int now) {
    std::uint32_t* cell = grid_cell(world.terrain, x, y);
    if (!cell || x < 0 || y < 0 || x >= world.width || y >= world.height) return;
    // The direction goes in from bit 16 up, where path_marker reads it: 2 becomes 0x20000. The
    // mask keeps stray bits of either argument from reaching the rest of the cell.
    std::uint32_t marker = (marker_bits | std::uint32_t(direction) << 16) & cell_marker_value;
    // The old marker's bits are cleared first, or two markers on one cell would mix.
    map_cell_set(x, y, (*cell & ~0x00FF0000u) | marker | cell_marker, 0, 0);
    map_views_cell_refresh(x, y, now);
}

void map_view_marks_clear(MapView* view, int column, int row) {
    if (!view->flag_rows) return;
    // Column -1 stands for the whole view. Only the mark bits go; the other flags of a cell stay.
    if (column == -1) {
        for (int r = 0; r < view->rows; ++r)
            for (int c = 0; c < view->columns; ++c) view->flag_rows[r][c] &= std::uint8_t(~cell_flag_marks);
        return;
    }
    if (std::uint8_t* f = flag_of(view, column, row)) *f &= std::uint8_t(~cell_flag_marks);
}

// ---- cover counts ----

namespace {

// The view cells under a screen rectangle (x, y, width, height); false
// when it misses the view.
bool covered_cells(const MapView* v, const std::int32_t rect[4], int* c0, int* r0, int* c1, int* r1) {
    // Right and bottom edges are the last pixels inside. For a view at x 10 with 5 columns of 16
    // pixels the last one is 89; a rectangle at x 20 of width 30 ends at 49 and covers columns 0
    // to 2.
    int x1 = rect[0], y1 = rect[1], x2 = rect[0] + rect[2] - 1, y2 = rect[1] + rect[3] - 1;
    int vx2 = v->x + v->columns * v->cell_mode - 1, vy2 = v->y + v->rows * v->cell_mode - 1;
    if (rect[2] <= 0 || rect[3] <= 0 || x2 < v->x || y2 < v->y || x1 > vx2 || y1 > vy2) return false;
    // Cut to the view before dividing, so that the cells always lie inside the flag grid.
    x1 = std::max(x1, v->x);
    y1 = std::max(y1, v->y);
    x2 = std::min(x2, vx2);
    y2 = std::min(y2, vy2);
    *c0 = (x1 - v->x) / v->cell_mode;
    *r0 = (y1 - v->y) / v->cell_mode;
    *c1 = (x2 - v->x) / v->cell_mode;
    *r1 = (y2 - v->y) / v->cell_mode;
    return true;
}

}  // namespace

// Counts one more rectangle over each cell it touches, even partly. While a cell's count is not 0,
// map_view_cell_draw leaves it alone, so the map does not paint over what lies on top; each add
// needs a matching map_view_cover_remove with the same rectangle.
void map_view_cover_add(MapView* view, const std::int32_t rect[4], int redraw) {
    int c0, r0, c1, r1;
    if (!shown(view) || !view->flag_rows || !covered_cells(view, rect, &c0, &r0, &c1, &r1)) return;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            std::uint8_t& f = view->flag_rows[r][c];
            // The count sits in the lowest bits, so one is added to the whole byte and only the
            // count is taken from the sum; the other flags are kept.
            f = std::uint8_t((f & ~cell_flag_cover) | ((f + 1) & cell_flag_cover));
        }
    if (!redraw) return;
    // The parts of the covered cells that the rectangle leaves bare.
    int m = view->cell_mode;
    // Covered cells are no longer drawn, so their bare edges are blacked out. With cells over
    // pixels 10 to 57 and a rectangle over 20 to 49, the strips are 10 to 19 and 50 to 57.
    int cx1 = view->x + c0 * m, cy1 = view->y + r0 * m;
    int cx2 = view->x + (c1 + 1) * m - 1, cy2 = view->y + (r1 + 1) * m - 1;
    int x1 = rect[0], y1 = rect[1], x2 = rect[0] + rect[2] - 1, y2 = rect[1] + rect[3] - 1;
    mouse_hide();
    // The strips above and below take the full width; those at the sides only fill the height
    // between them.
    if (y1 > cy1) rect_fill(cx1, cy1, cx2, y1 - 1, 0);
    if (y2 < cy2) rect_fill(cx1, y2 + 1, cx2, cy2, 0);
    if (x1 > cx1) rect_fill(cx1, std::max(cy1, y1), x1 - 1, std::min(cy2, y2), 0);
    if (x2 < cx2) rect_fill(x2 + 1, std::max(cy1, y1), cx2, std::min(cy2, y2), 0);
    mouse_show();
}

void map_view_cover_remove(MapView* view, const std::int32_t rect[4], int redraw) {
    int c0, r0, c1, r1;
    if (!shown(view) || !view->flag_rows || !covered_cells(view, rect, &c0, &r0, &c1, &r1)) return;
    if (redraw) {
        mouse_hide();
        map_view_cursor_hide(view);
    }
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            std::uint8_t& f = view->flag_rows[r][c];
            int count = f & cell_flag_cover;
            // Taking one from 0 would spill into the other flags of the byte.
            if (count == 0) continue;
            f = std::uint8_t((f & ~cell_flag_cover) | (count - 1));
            // Only a cell that loses its last cover is drawn; one under a second rectangle has to
            // wait for that to go too.
            if (count == 1 && redraw) map_view_cell_draw(view, c, r);
        }
    if (redraw) {
        map_view_cursor_draw(view);
        mouse_show();
    }
    // The markers are drawn over the restored cells, and also when no redraw was asked for.
    map_view_redraw(view);
}

// ---- scrolling and outlines ----

void map_view_centre_on(MapView* view, int x, int y) {
    // Passes on the difference to the present corner: with left 10, 20 columns and x 40 the step
    // is 20, which puts the cell ten columns in. Near an edge that does not wrap the step is cut,
    // and the cell ends up off centre.
    map_view_scroll_to(view, x - view->left - view->columns / 2, y - view->top - view->rows / 2);
}

void map_view_scroll_to(MapView* view, int dx, int dy) {
    dx = wrap_delta(dx, world.width, view->left, view->columns, world.wrap_x != 0);
    dy = wrap_delta(dy, world.height, view->top, view->rows, world.wrap_y != 0);
    // A step cut to nothing by the edge costs no redraw.
    if (dx == 0 && dy == 0) return;
    view->left = fold(view->left + dx, world.width);
    view->top = fold(view->top + dy, world.height);
    // A hidden view still moves its corner, so it is in the right place once shown.
    if (!shown(view)) return;
    draw_all_cells(view);
    // Area views linked to this one show its extent, so their outlines must follow.
    for (int i = 0; i < screens.map_view_count; ++i)
        if (screens.map_views[i]->linked == view) map_view_select(screens.map_views[i], 0, 0);
}

void map_view_select(MapView* view, int, int) {
    MapView* main = view->linked;
    if (!(view->style() & map_view_area) || !main) return;
    // Kept because the fields are overwritten below, and the old border has to be redrawn as plain
    // map afterwards.
    int old_x0 = view->cursor_x, old_y0 = view->cursor_y;
    int w = main->columns, h = main->rows;
    mouse_hide();
    map_view_cursor_hide(view);
    int nx = main->left, ny = main->top;
    // Keep the outline in sight: towards the left (top) with a margin of
    // five cells, towards the right (bottom) just far enough.
    int dx = 0, dy = 0;
    // With left at 20 and the outline starting at 18 the step is -7, so the view moves to 13. The
    // second limit in each case stops it at the map's edge.
    if (nx < view->left) dx = std::max(nx - view->left - 5, -view->left);
    else if (nx + w > view->left + view->columns)
        dx = std::min(nx + w - view->left - view->columns, world.width - view->left - view->columns);
    if (ny < view->top) dy = std::max(ny - view->top - 5, -view->top);
    else if (ny + h > view->top + view->rows)
        dy = std::min(ny + h - view->top - view->rows, world.height - view->top - view->rows);
    if (dx || dy) map_view_scroll_to(view, dx, dy);
    view->cursor_x = nx;
    view->cursor_y = ny;
    view->selection_x1 = nx + w - 1;
    view->selection_y1 = ny + h - 1;
    // The old border is redrawn only now that the new corners are set, or its cells would come out
    // as outline again. A corner of -1 means there was none.
    for (int i = 0; i < w; ++i) {
        if (old_x0 >= 0) {
            map_view_cell_refresh(view, map_wrap_x(old_x0 + i, 0), map_wrap_y(old_y0, 0), 1);
            map_view_cell_refresh(view, map_wrap_x(old_x0 + i, 0), map_wrap_y(old_y0 + h - 1, 0), 1);
        }
        map_view_cell_refresh(view, map_wrap_x(nx + i, 0), map_wrap_y(ny, 0), 1);
        map_view_cell_refresh(view, map_wrap_x(nx + i, 0), map_wrap_y(ny + h - 1, 0), 1);
    }
    // The last row was done above with the other horizontal edge, so the columns stop before it.
    for (int j = 0; j + 1 < h; ++j) {
        if (old_x0 >= 0) {
            map_view_cell_refresh(view, map_wrap_x(old_x0, 0), map_wrap_y(old_y0 + j, 0), 1);
            map_view_cell_refresh(view, map_wrap_x(old_x0 + w - 1, 0), map_wrap_y(old_y0 + j, 0), 1);
        }
        map_view_cell_refresh(view, map_wrap_x(nx, 0), map_wrap_y(ny + j, 0), 1);
        map_view_cell_refresh(view, map_wrap_x(nx + w - 1, 0), map_wrap_y(ny + j, 0), 1);
    }
    map_view_cursor_draw(view);
    mouse_show();
}

void map_view_area_redraw(MapView* view, int x1, int y1, int x2, int y2) {
    if (!(view->style() & map_view_area)) return;
    // A drag may run in any direction, while the outline needs its corners in rising order.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    int ox0 = view->cursor_x, oy0 = view->cursor_y, ox1 = view->selection_x1, oy1 = view->selection_y1;
    if (ox0 >= 0 && oy0 >= 0) {
        // The old outline's cells become plain while the area style is off;
        // the ones the new outline shares are drawn again below.
        view->flags &= ~std::uint32_t(map_view_area);
        selection_outline(view, ox0, oy0, ox1, oy1);
        view->flags |= map_view_area;
    }
    // Set before drawing, since each cell is checked against these fields.
    view->cursor_x = x1;
    view->cursor_y = y1;
    view->selection_x1 = x2;
    view->selection_y1 = y2;
    selection_outline(view, x1, y1, x2, y2);
}

int map_view_selection_get(const MapView* view, std::int32_t rect[4]) {
    // Without an outline 0 is returned and rect stays as it was. Both corners belong to the area,
    // hence the 1 added below: columns 5 to 9 give a width of 5.
    if (view->cursor_x == -1 || view->selection_x1 == -1) return 0;
    rect[0] = view->cursor_x;
    rect[1] = view->cursor_y;
    rect[2] = view->selection_x1 - view->cursor_x + 1;
    rect[3] = view->selection_y1 - view->cursor_y + 1;
    return 1;
}

// ---- the cell cursor ----

void map_view_cursor_set(MapView* view, int x, int y) {
    map_view_cursor_hide(view);
    // The map cell is turned into one of the view. It may lie out of sight; then
    // map_view_cursor_draw shows no caret.
    view->cursor_x = map_view_column_of(view, x);
    view->cursor_y = map_view_row_of(view, y);
    map_view_cursor_draw(view);
}

void map_view_cursor_draw(MapView* view) {
    if (!(view->style() & map_view_cursor) || !shown(view)) return;
    int c = view->cursor_x, r = view->cursor_y;
    if (c < 0 || r < 0 || c >= view->columns || r >= view->rows) return;
    caret_set_size(view->cell_mode, view->cell_mode);
    caret_set_position(view->x + c * view->cell_mode, view->y + r * view->cell_mode);
    // The caret is moved each time but shown only once, so that every caret_show is met by one
    // caret_hide.
    if (!view->cursor_shown) {
        caret_show();
        view->cursor_shown = 1;
    }
}

void map_view_cursor_hide(MapView* view) {
    if (!view->cursor_shown) return;
    caret_hide();
    view->cursor_shown = 0;
}

int map_view_cursor_cell(const MapView* view) {
    if (view->cursor_x < 0 || view->cursor_y < 0) return -1;
    int x = map_wrap_x(view->left + view->cursor_x, 0), y = map_wrap_y(view->top + view->cursor_y, 0);
    if (x < 0 || y < 0) return -1;
    // Packs the cell into one number for messages: x 12 and y 3 give 780. It comes apart again
    // only while x stays below 256; -1 means no cell.
    return x | y << 8;
}

// ---- coordinates ----

int map_view_rect_to_cells(const MapView* view, int sx, int sy, int* column, int* row, int to_map) {
    int outside = 0;
    int x2 = view->x + view->columns * view->cell_mode - 1, y2 = view->y + view->rows * view->cell_mode - 1;
    if (sx < view->x || sy < view->y || sx > x2 || sy > y2) outside = 1;
    // The max keeps the upper bound from falling below the lower one when the view has no columns
    // or rows, which std::clamp does not allow.
    sx = std::clamp(sx, view->x, std::max(view->x, x2));
    sy = std::clamp(sy, view->y, std::max(view->y, y2));
    int c = (sx - view->x) / std::max(view->cell_mode, 1), r = (sy - view->y) / std::max(view->cell_mode, 1);
    if (to_map) {
        c = map_wrap_x(view->left + c, 0);
        r = map_wrap_y(view->top + r, 0);
        // A point inside the control can still miss the map, which counts as outside too.
        if (c < 0 || r < 0) outside = 1;
    }
    *column = c;
    *row = r;
    return outside;
}

int map_view_rows(const MapView* view) { return view->rows; }
int map_view_columns(const MapView* view) { return view->columns; }
int map_view_cell_mode(const MapView* view) { return view->cell_mode; }
int map_view_row_of(const MapView* view, int y) { return map_wrap_y(y - view->top, 0); }
// Not limited to the view: the result can lie past its last column, so it needs a check before use
// as an index.
int map_view_column_of(const MapView* view, int x) { return map_wrap_x(x - view->left, 0); }

// Draws the group markers only; cells and cursor are left as they are.
void map_view_redraw(MapView* view) { map_view_groups_draw(view, -1, 0); }

// ---- messages ----

namespace {

void scroll_key(MapView* v, int dx, int dy) {
    map_view_scroll_to(v, dx, dy);
    // The cursor keeps its place in the view while the map moves under it, so the parent is told
    // the new map cell. It is told even when the edge stopped the scroll.
    if (v->parent) gui_send(v->parent, msg_changed, v->id, map_view_cursor_cell(v));
}

}  // namespace

std::int32_t MapView::handle(NORMAL* sender, int message, GuiArg a, GuiArg b) {
    switch (message) {
        case msg_init:
            left = top = 0;
            if (style() & map_view_area) {
                cursor_x = cursor_y = -1;
            } else {
                cursor_x = cursor_y = 0;
            }
            if (style() & map_view_cursor) {
                caret_set_size(cell_mode, cell_mode);
                caret_set_colour(249);
                caret_set_position(x, y);
            }
            cursor_shown = 0;
            return 1;
        case msg_focus_gain:
            flags |= state_focused;
            gui_send(this, msg_frame, 0, 0);
            return 1;
        case msg_focus_lose:
            // Losing the focus in the middle of a drag ends it, or later mouse moves would go on
            // changing the outline.
            if (gui_captured(this)) gui_capture_pop(this);
            return control_focus_drop(this);
        case msg_frame:
            control_frame_draw(this);
            return 1;
        case msg_paint:
            if (shown(this)) draw_all_cells(this);
            return 1;
        case msg_left_down:
        case msg_left_double:
            if (style() & map_view_area) {
                // The second press of a double click may find the capture already taken; it must
                // not be pushed twice.
                if (!gui_captured(this)) gui_capture_push(this);
                int mx, my;
                cell_under(this, int(a), int(b), &mx, &my);
                if (mx >= 0 && my >= 0) {
                    drag_anchor_x = mx;
                    drag_anchor_y = my;
                    // The drag starts as an outline of one cell.
                    map_view_area_redraw(this, mx, my, mx, my);
                }
            }
            return 1;
        case msg_mouse_move:
        case msg_left_up:
        case msg_right_up:
            if (!gui_captured(this)) break;
            // Releasing either button ends the drag, but the release point still counts for the
            // final outline below.
            if (message != msg_mouse_move) gui_capture_pop(this);
            if ((style() & map_view_area) && drag_anchor_x >= 0) {
                int mx, my;
                cell_under(this, int(a), int(b), &mx, &my);
                if (mx >= 0 && my >= 0) map_view_area_redraw(this, drag_anchor_x, drag_anchor_y, mx, my);
            }
            return 1;
        case msg_right_down:
        case msg_right_double:
        case msg_timer:
            return 1;
        case msg_key_down: {
            // The low byte of b is the character. When it is 0 the key is told by its code in a,
            // which the table turns into a step of one cell across and down.
            int c = int(b & 0xFF);
            if (c == 0) {
                static const int steps[][3] = {{0x47, -1, -1}, {0x48, 0, -1}, {0x49, 1, -1}, {0x4B, -1, 0},
                                               {0x4D, 1, 0},   {0x4F, -1, 1}, {0x50, 0, 1},  {0x51, 1, 1}};
                for (const auto& s : steps)
                    if (int(a & 0x7F) == s[0]) {
                        scroll_key(this, s[1], s[2]);
                        return 1;
                    }
                return 0;
            }
            if (c == 13 || c == ' ') {
                if (parent) gui_send(parent, msg_command, id, map_view_cursor_cell(this));
                return 0;
            }
            if (c == 27) {
                if (gui_captured(this)) gui_capture_pop(this);
                return 0;
            }
            if (c == 'g' || c == 'G') {
                // The grid is on while the view has a table: map_cell_compose runs every second
                // pixel of a cell's top and left edge through it.
                grid_table = grid_table ? nullptr : screens.map_highlight_table;
                if (shown(this)) draw_all_cells(this);
                return 0;
            }
            break;
        }
        case 513:
            return map_view_cursor_cell(this);
        default:
            break;
    }
    // Reached by keys not handled above and by mouse moves and releases while the view has no
    // capture.
    return control_handle(this, sender, message, a, b);
}

}  // namespace pirovane
