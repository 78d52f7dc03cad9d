// Building on the park map: laying and removing ground pieces (joined
// scenery, paths, one-way marks, signposts, queues, line and edge pieces,
// the land pattern), static scenery items and feature things, and drawing a
// changed cell. With apply 0 a lay operation only reports what the cell
// would become (the pointer's preview); with apply 1 it builds. A refusal
// is a 0 (or -1) result that leaves the map as it was. Only a static
// scenery item costs money.
#pragma once
#include <cstdint>

namespace wendmoor {

// Sound effects the building callers play (owner 0).
constexpr int sound_built = 6;
constexpr int sound_coaster_removed = 9;

// Lay operations. Apply 0: the tile the cell would get, or 0; apply 1: 1,
// or 0 when refused.
int cell_joined_tile_lay(int base, int cell, int apply);
int cell_path_lay(int style, int cell, int apply);
int cell_queue_lay(int base, int cell, int apply);
int cell_line_tile_lay(int cell, int apply);
int cell_edge_tile_lay(int cell, int apply);
// Re-picks one path cell's piece from its neighbours.
void cell_path_rejoin(int cell);
// The one-way direction 0-3 the cell shows (or would show), -1 refused.
int cell_path_direction_toggle(int cell, int apply);
// 1 when a signpost was made or pointed.
int cell_signpost_point(int cell);

// Land pattern modes: 0 lay without counting (the preview), 1 lay and
// count, 2 lay and fix (the start scenery).
constexpr int land_mode_preview = 0;
constexpr int land_mode_count = 1;
constexpr int land_mode_fix = 2;
int cell_land_pattern_lay(int cell, int tile, int mode);

// The selected scenery type (the presentation's pick) placed in a cell.
int cell_scenery_item_place(int cell);
int feature_thing_place(int cell);

// Removals, run by clearing a cell by its tile's family.
void cell_joined_tile_remove(int cell);
void cell_path_remove(int cell);
void cell_queue_remove(int cell);
void cell_line_tile_remove(int cell);
void cell_edge_tile_remove(int cell);
void scenery_item_release(int cell);
void feature_thing_remove(int thing);

// Draws a changed cell's own piece (its tile's block sprite) into the
// park view's background.
void cell_redraw(int cell);

// Every visitor of the current player leaves the park at once.
void park_visitors_clear();

// The track-piece tools' hooks; they do nothing in this program.
void cell_tool_stub_a(int cell, int mode, int value);
void cell_tool_stub_b(int cell, int mode, int value);
int cell_hook_stub(int cell, int value);
// Hides the player's marked cell.
void player_marker_hide();

// Static scenery ids (the view draws each with an animation of its own).
constexpr int scenery_id_first = -1;
constexpr int scenery_id_last = -11;
constexpr int scenery_id_releasable_last = -9;  // clearing releases -1 to -9

}  // namespace wendmoor
