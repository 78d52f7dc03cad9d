// The map view: the toolkit control every screen that shows the world map
// places in its dialog. It shows a rectangle of the terrain grid, one square
// cell per map cell, as the viewer of the grid sees it (explored cells show
// the terrain, the others the chart), with city names, path markers,
// highlights, group markers, an optional cell cursor and, for an overview,
// the outline of another view's area. Every view is registered, so that a
// change of a cell is drawn in all of them at once.
//
// Also here: the composition of one cell (map_cell.cpp), the drawing of
// units, groups and their markers (unit_draw.cpp) and the sliding step of a
// group (group_slide.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

#include "pirovane/gui/normal.h"

namespace pirovane {

struct GroupRecord;
struct UnitRecord;

// The tile set: images of one size, one after the other in a file.
constexpr int tile_count = 233;
// The views the registry holds; a further one is refused.
constexpr int map_view_max = 10;

// Style bits of a view (its style byte).
enum MapViewStyle : std::uint32_t {
    map_view_area = 0x02,    // outlines the linked view's area or a dragged rectangle
    map_view_cursor = 0x08,  // shows the cell cursor as the toolkit caret
};

// Bits of a view's flag byte, one per visible cell.
constexpr std::uint8_t cell_flag_pending = 0x80;  // drawn at the next flush
constexpr std::uint8_t cell_flag_marks = 0x60;    // group-marker state (unit_draw.cpp)
constexpr std::uint8_t cell_flag_cover = 0x0F;    // not drawn while non-zero

// A set of tile images of one side (16 or 32), each side x side bytes.
struct TileSet {
    std::int32_t side = 0;
    std::uint8_t* images[tile_count] = {};
};

struct MapView : NORMAL {
    const std::uint8_t* grid_table = nullptr;  // dotted grid on explored cells when set (key G)
    std::uint8_t* scratch = nullptr;           // tile-area bytes: rotated path markers
    std::uint8_t** flag_rows = nullptr;        // rows x columns bytes
    std::int32_t cell_mode = 0;                // 1, 2, 7, 16 or 32 pixels a cell
    std::int32_t tile_area = 0;                // bytes of one composed tile
    std::int32_t columns = 0, rows = 0;        // visible cells
    std::int32_t left = 0, top = 0;            // map cell in the first visible column and row
    // The cursor cell (cursor view, view coordinates) or the selection's
    // first corner (area view, map coordinates); -1 none.
    std::int32_t cursor_x = -1, cursor_y = -1;
    std::int32_t selection_x1 = -1, selection_y1 = -1;
    MapView* linked = nullptr;  // the main view an overview outlines
    std::int32_t cursor_shown = 0;
    TileSet* tile_set = nullptr;  // none for modes 1 and 2, or when the tiles could not be read

    MapView(NORMAL* parent, int id, int x, int y, int width, int height, std::uint32_t style, int cell_mode,
            MapView* linked);
    ~MapView() override;

    void hide() override;
    std::int32_t handle(NORMAL* sender, int message, GuiArg a, GuiArg b) override;
    void draw() override;
    const char* class_name() const override;

    // The side of the composed tile: 16 for mode 16, else 32 (sampled
    // down to the cell in modes 3 to 31); the mode itself in modes 1 and 2.
    int tile_side() const;
};

// ---- the registry ----

// Builds a view in the given memory (or in new memory when null) and
// registers it. Null when the registry is full: the memory given is left
// as it was, new memory is freed.
MapView* map_view_create(void* object, NORMAL* parent, int id, int x, int y, int width, int height,
                         std::uint32_t style, int cell_mode, MapView* linked);
// Flag 2 also frees the object.
void map_view_destroy(MapView* view, int flags);

// ---- the tile sets (one per side) and the view's grid of cells ----
// The tile set for a cell mode: none below 3; 16 by 16 images for mode
// 16, 32 by 32 for the others. Loaded from "SVGATILE.BIN" on first use: a 16
// side set is sampled from the file's 32 side images. Images the file
// lacks (missing or short) stay zero, and then none is given.
TileSet* map_view_tileset_share(MapView* view, int cell_mode);
// A set of a smaller side from a 32 side one, by sampling every
// (32 / side)th pixel.
void tileset_sample(const TileSet* from, TileSet* to);
// Forgets the loaded sets (tests; the game keeps them for the whole run).
void tilesets_release();

void map_view_cell_mode_set(MapView* view, int cell_mode);
void map_view_cover_add(MapView* view, const std::int32_t rect[4], int redraw);
void map_view_cover_remove(MapView* view, const std::int32_t rect[4], int redraw);

// ---- drawing cells ----
// Composes and draws one cell now (view column and row).
void map_view_cell_draw(MapView* view, int column, int row);
// Composes the tile of map cell (x, y) at a side of 16 or 32 into the
// buffer (side x side bytes, in the program's memory, since names are
// drawn into it); the view gives its grid lines and scratch.
void map_cell_compose(MapView* view, int x, int y, int side, std::uint8_t* buffer);
// The one colour of a cell in modes 1 and 2.
int map_cell_colour(int x, int y);
// Mode 3 to 7 image of a 32 side tile: pixel (i, j) from (i, j) x step.
void tile_sample_down(const std::uint8_t* tile, int mode, std::uint8_t* out);
// Copies a side x side image under one of the eight transforms (0 as is,
// 1 mirrored left to right, 2 turned right, 3 over the anti-diagonal, 4 half
// turn, 5 mirrored top to bottom, 6 turned left, 7 over the main diagonal).
void tile_transform(const std::uint8_t* source, std::uint8_t* destination, int side, int transform);
// The buffer tiles are composed in goes with the last view.
void map_cell_buffer_free();

// ---- refreshing, markers ----
void map_view_cell_refresh(MapView* view, int x, int y, int now);
// Refreshes a map cell in every registered view.
void map_views_cell_refresh(int x, int y, int now);
void map_view_flush(MapView* view);
void map_views_flush_dirty();
void map_view_repaint(MapView* view);
void map_views_repaint_all();
void map_views_redraw_marked(int now);
void map_cell_highlight(int x, int y, int now);
void map_cell_marker_set(int x, int y, std::uint32_t marker_bits, int direction, int now);
// Resets the group-marker state of one view cell, or of all with column -1.
void map_view_marks_clear(MapView* view, int column, int row);

// ---- scrolling, selection, cursor ----
void map_view_centre_on(MapView* view, int x, int y);
void map_view_scroll_to(MapView* view, int dx, int dy);
void map_view_select(MapView* view, int column, int row);
void map_view_area_redraw(MapView* view, int x1, int y1, int x2, int y2);
// 0 when unset, else 1 with first column, first row, width and height.
int map_view_selection_get(const MapView* view, std::int32_t rect[4]);
void map_view_cursor_set(MapView* view, int x, int y);
void map_view_cursor_draw(MapView* view);
void map_view_cursor_hide(MapView* view);
// The packed map cell of the cursor (column | row << 8), or -1.
int map_view_cursor_cell(const MapView* view);
// The cell under a screen point (clamped into the view): view coordinates,
// or map ones when to_map is set. Non-zero when the point lay outside or a
// coordinate fell off a map that does not wrap.
int map_view_rect_to_cells(const MapView* view, int screen_x, int screen_y, int* column, int* row, int to_map);
int map_view_rows(const MapView* view);
int map_view_columns(const MapView* view);
int map_view_cell_mode(const MapView* view);
// The view position of a map cell, or -1.
int map_view_row_of(const MapView* view, int y);
int map_view_column_of(const MapView* view, int x);
// The whole view's group markers.
void map_view_redraw(MapView* view);

// ---- units, groups and their markers ----
// Styles of unit_icon_draw.
enum UnitIconStyle : int {
    unit_icon_plain = 0,
    unit_icon_on_water = 1,
    unit_icon_in_grid = 2,  // the unit's own picture and the guard badge
};
void unit_icon_draw(const UnitRecord* unit, int x, int y, int style);
// The unit's picture and flag in one 32 by 32 image (the drag cursor).
const std::uint8_t* unit_cursor_image_build(const UnitRecord* unit);
void unit_cargo_draw(const UnitRecord* unit, int x, int y, int width);
// A group's units in rows of five cells from (x, y), the highlighted one's
// cell marked, the hidden one's left empty.
void group_units_grid_draw(GroupRecord* group, int x, int y, const UnitRecord* highlighted, const UnitRecord* hidden);
UnitRecord* group_unit_at(GroupRecord* group, int dx, int dy);
void unit_cell_frame_draw(int x, int y);
void group_mode_box_draw(GroupRecord* group, int x, int y);
// The group markers of a view: all (x = -1) or one view cell's.
void map_view_groups_draw(MapView* view, int x, int y);
void map_view_group_draw(GroupRecord* group, MapView* view, int force);

// ---- the sliding step ----
// The icon of a group that has just stepped slides from its old cell to
// its new one in the view (16 frames); the watcher (4 or more: nobody)
// keeps the group highlighted only when he is a player.
void group_step_slide(GroupRecord* group, MapView* view, int old_x, int old_y, bool old_water, int watcher);

}  // namespace pirovane
