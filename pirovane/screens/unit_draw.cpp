// Units, groups and their markers: a unit's picture with its owner's flag,
// a group's units in a grid, the cargo of a unit, the small boxes of the
// movement screens, and the group markers of a map view.
#include <cstring>

#include "pirovane/platform/draw_target.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/resource_block.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {

namespace {

// One byte a pixel: 32 * 32 for a unit picture, 16 * 16 for a flag or badge.
constexpr int picture_bytes = 1024, flag_bytes = 256, badge_bytes = 256;
constexpr int unit_pictures = 18, flag_pictures = 18;
// Types below this one have a picture of their own everywhere and may show guards; types above it
// have one only in the grid. The type itself is never drawn.
constexpr int econ_type = 6;
constexpr int owner_pirates = 5;

// Owners 0 to 3 have four flags each, chosen by the crest: owner 1 with crest 2 gets 4 + 2 = 6.
// The mask keeps a crest from reaching into the next owner's four.
int flag_of(int owner) {
    if (owner >= 0 && owner < 4) return 4 * owner + (game.families[owner].crest & 3);
    return owner == owner_pirates ? 17 : 16;
}

// A block that is not loaded or an index outside it draws nothing, so callers need not check
// either.
void draw_picture(const std::uint8_t* block, int index, int count, int bytes, int side, int x, int y) {
    if (!block || index < 0 || index >= count) return;
    image_put_masked(block + std::size_t(index) * std::size_t(bytes), x, y, side, side);
}

// Leaves the mouse alone: callers drawing to the screen hide it first, and the cursor image is
// built off screen.
void icon(const UnitRecord* unit, int x, int y, int style) {
    int type = unit->type;
    if (type == econ_type) return;
    if (type < econ_type) {
        draw_picture(game.unit_pictures, type, unit_pictures, picture_bytes, 32, x, y);
        if (unit->owner < 4) draw_picture(game.flag_pictures, flag_of(unit->owner), flag_pictures, flag_bytes, 16, x + 16, y + 16);
        if (style == unit_icon_in_grid) {
            int defence = unit_defense_value(unit);
            // Defence 3 shows the first badge and 2 the second; other values show none.
            if (defence == 3 || defence == 2)
                draw_picture(game.guard_pictures, defence == 3 ? 0 : 1, 2, badge_bytes, 16, x, y + 16);
        }
        return;
    }
    bool pirate = unit->owner == owner_pirates;
    // In the grid type 7 takes picture 10 and type 14 takes 17, the last one. On the map all these
    // types share four pictures: 6 and 7 on land, 8 and 9 on water, the odd one for pirates.
    int picture = style == unit_icon_in_grid ? 3 + type : style == unit_icon_on_water ? (pirate ? 9 : 8) : (pirate ? 7 : 6);
    draw_picture(game.unit_pictures, picture, unit_pictures, picture_bytes, 32, x, y);
    draw_picture(game.flag_pictures, flag_of(unit->owner), flag_pictures, flag_bytes, 16, x + 16, y + 16);
}

// Drawing the grid and finding the unit under a point both use these sizes, so a click finds the
// unit shown there.
int cell_width() { return 2 * platform.char_width; }
int cell_height() { return 2 * platform.char_height; }

std::uint8_t cursor_image[picture_bytes];

bool water(int kind) { return kind == kind_sea || kind == kind_large_river || kind == kind_mouth; }

// A viewer of 8 or more sees every group; others need their bit in the group's own mask or in the
// game's.
bool viewer_sees(const GroupRecord* g) {
    int viewer = world.viewer;
    if (viewer >= 8) return true;
    return ((g->seen_by | game.all_groups_visible_mask) & (1u << viewer)) != 0;
}

// A unit icon is as big as a 32 pixel cell: in a smaller cell it is cut
// to the cell rather than spilling over its neighbours.
void cell_icon(MapView* view, const GroupRecord* g, int sx, int sy) {
    if (!g->units) return;
    int kind = int(map_cell_get(g->x, g->y) & cell_kind_bits);
    ClipState saved;
    clip_save(&saved);
    int m = view->cell_mode;
    clip_set(sx, sy, sx + m - 1, sy + m - 1);
    unit_icon_draw(g->units, sx, sy, water(kind) ? unit_icon_on_water : unit_icon_plain);
    clip_restore(&saved);
}

void cell_box(MapView* view, int sx, int sy) {
    int m = view->cell_mode;
    mouse_hide();
    rect_fill(sx, sy, sx + m - 1, sy + m - 1, 167);
    gui_draw_bevel(sx, sy, sx + m, sy + m, 161, 171, 167, 0);
    mouse_show();
}

// One group's marker at view cell (c, r), stepping the cell's marker state.
void marker(MapView* view, GroupRecord* g, int c, int r, bool force) {
    // The state lives in the view's cell flags and so carries over between groups and passes: 0
    // untouched, 1 only a highlighted group met, 2 a unit drawn, 3 the empty box, which is final.
    // A highlighted group and a plain one end at 3 in either order, by 0, 1, 3 or 0, 2, 3.
    std::uint8_t& flag = view->flag_rows[r][c];
    int value = (flag & cell_flag_marks) >> 5;
    int sx = view->x + c * view->cell_mode, sy = view->y + r * view->cell_mode;
    // A forced marker leaves the state as it was, so later passes step on as if it had not been
    // drawn.
    if (force) {
        cell_icon(view, g, sx, sy);
        return;
    }
    if (value == 3) return;
    if (g->seen_by & 0x80) {
        if (value & 2) {
            cell_box(view, sx, sy);
            value = 3;
        } else {
            value = 1;
        }
    } else if (value == 1) {
        cell_box(view, sx, sy);
        value = 3;
    } else {
        // A unit is already up here, so the box goes down first and the new icon lies on it.
        if (value == 2) cell_box(view, sx, sy);
        value = 2;
        cell_icon(view, g, sx, sy);
    }
    flag = std::uint8_t((flag & ~cell_flag_marks) | (value << 5));
}

// Whether the group is drawn at all, and its view cell.
bool placed(const MapView* view, const GroupRecord* g, int* c, int* r) {
    // marker indexes flag_rows unchecked and relies on this test and the bounds below. c and r may
    // be read only after a true result.
    if (!g->units || g->unit_count == 0 || !view->flag_rows) return false;
    if (!(map_cell_get(g->x, g->y) & cell_viewer_explored) || !viewer_sees(g)) return false;
    *c = map_view_column_of(view, g->x);
    *r = map_view_row_of(view, g->y);
    return *c >= 0 && *r >= 0 && *c < view->columns && *r < view->rows;
}

}  // namespace

void unit_icon_draw(const UnitRecord* unit, int x, int y, int style) {
    if (!unit) return;
    mouse_hide();
    icon(unit, x, y, style);
    mouse_show();
}

// The result points to one shared image that the next call overwrites; the caller must not free
// it. Without a unit or memory it is all zero.
const std::uint8_t* unit_cursor_image_build(const UnitRecord* unit) {
    std::memset(cursor_image, 0, picture_bytes);
    // The driver draws only into the program's memory: a block there,
    // copied into the image this part holds.
    auto* work = static_cast<std::uint8_t*>(mem_new(picture_bytes));
    if (!unit || !work) {
        mem_delete(work);
        return cursor_image;
    }
    std::memset(work, 0, picture_bytes);
    OffscreenTarget target;
    target.buffer = work;
    target.width = 32;
    target.height = 32;
    // The target is a local, so it must be popped before the function returns.
    draw_target_push(&target);
    icon(unit, 0, 0, unit_icon_plain);
    draw_target_pop(&target);
    std::memcpy(cursor_image, work, picture_bytes);
    mem_delete(work);
    return cursor_image;
}

void unit_cargo_draw(const UnitRecord* unit, int x, int y, int width) {
    if (!unit || !platform.resource_block) return;
    int holds = unit->type < unit_type_count ? UnitTypeTable[unit->type].holds : 0;
    int n = 0;
    for (int h = 0; h < holds; ++h) n += unit->holds[h] != 0;
    if (n == 0) return;
    int step = 32, r = 0;
    // Pictures that do not fit overlap, and the division's remainder is spread as single pixels.
    // Eight loads in 160 pixels give step 18, remainder 2; acc goes 2, 4, 6, 8, 10 and passes 8
    // after the fourth picture, which puts the fifth at 73 instead of 72. Testing n > 1 prevents a
    // division by zero.
    if (32 * n > width && n > 1) {
        step = (width - 32) / (n - 1);
        r = (width - 32) % (n - 1);
    }
    int acc = r;
    mouse_hide();
    for (int h = 0; h < holds; ++h) {
        int good = unit->holds[h];
        if (!good) continue;
        std::size_t at = std::size_t(good - 1) * std::size_t(game.goods_picture_size);
        // A good whose picture would run past the block is left out, but its place in the row is
        // kept.
        if (at + picture_bytes <= resource_block_size) image_put_masked(platform.resource_block + at, x, y, 32, 32);
        x += step;
        acc += r;
        if (acc > n) {
            ++x;
            acc -= n;
        }
    }
    mouse_show();
}

void group_units_grid_draw(GroupRecord* group, int x, int y, const UnitRecord* highlighted, const UnitRecord* hidden) {
    if (!group) return;
    int i = 0;
    mouse_hide();
    for (UnitRecord* u = group->units; u && i < 15; u = u->next, ++i) {
        int cx = x + (i % 5) * cell_width(), cy = y + (i / 5) * cell_height();
        // The index still advances for the hidden unit, so its cell stays empty and the others
        // keep their places, as group_unit_at expects.
        if (u == hidden) continue;
        if (u == highlighted) rect_fill(cx, cy, cx + cell_width() - 1, cy + cell_height() - 1, 2);
        icon(u, cx, cy, unit_icon_in_grid);
    }
    mouse_show();
}

UnitRecord* group_unit_at(GroupRecord* group, int dx, int dy) {
    // Negative offsets must go before the division, which rounds towards zero and would turn -1
    // into cell 0.
    if (!group || dx < 0 || dy < 0) return nullptr;
    int column = dx / cell_width(), row = dy / cell_height();
    // Without the column test a point right of the grid would count as the start of the next row.
    if (column >= 5 || row >= 3) return nullptr;
    int index = row * 5 + column;
    UnitRecord* u = group->units;
    for (int i = 0; u && i < index; ++i) u = u->next;
    return u;
}

void unit_cell_frame_draw(int x, int y) {
    mouse_hide();
    rect_fill(x, y, x + 31, y + 31, 167);
    gui_draw_bevel(x, y, x + 32, y + 32, 161, 171, 167, 0);
    mouse_show();
}

void group_mode_box_draw(GroupRecord* group, int x, int y) {
    if (!group) return;
    static const int colours[3] = {249, 251, 250};
    int w = cell_width(), h = platform.char_height;
    mouse_hide();
    rect_fill(x, y, x + w - 1, y + h - 1, colours[group->mode < 3 ? group->mode : 2]);
    gui_draw_bevel(x, y, x + w, y + h, 146, 149, 148, 1);
    mouse_show();
}

// An x of -1 draws the whole view and ignores y; otherwise x and y are a cell of the view, not of
// the map.
void map_view_groups_draw(MapView* view, int x, int y) {
    if (!view || view->cell_mode <= 7 || !view->flag_rows) return;
    if (x != -1) {
        int mx = map_wrap_x(view->left + x, 0), my = map_wrap_y(view->top + y, 0);
        if (mx < 0 || my < 0 || !(map_cell_get(mx, my) & cell_viewer_explored)) return;
        for (GroupRecord* g = game.group_list; g; g = g->next) {
            int c, r;
            // No early exit here: several groups may share the cell, and each has to step its
            // marker.
            if (g->x == mx && g->y == my && placed(view, g, &c, &r)) marker(view, g, c, r, false);
        }
        return;
    }
    for (GroupRecord* g = game.group_list; g; g = g->next) {
        int c, r;
        if (placed(view, g, &c, &r)) marker(view, g, c, r, false);
    }
}

void map_view_group_draw(GroupRecord* group, MapView* view, int force) {
    if (!view || !group || view->cell_mode <= 7) return;
    int c, r;
    if (placed(view, group, &c, &r)) marker(view, group, c, r, force != 0);
}

}  // namespace pirovane
