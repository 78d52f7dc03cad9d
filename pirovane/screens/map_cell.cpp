// The picture of one map cell: the tile sets, the composition of a tile and
// the one colour of a cell in the overview modes.
#include <cstring>

#include "pirovane/platform/drawing.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/world/mapgrid.h"

namespace pirovane {

TileSet* map_view_tileset_share(MapView*, int) { return nullptr; }
int tileset_read_bytes(TileSet*, const std::uint8_t*, std::size_t) { return 0; }
void tileset_sample(const TileSet*, TileSet*) {}
void tilesets_release() {}

int map_cell_colour(int, int) { return 0; }
void map_cell_compose(MapView*, int, int, int side, std::uint8_t* buffer) {
    std::memset(buffer, 0, std::size_t(side) * std::size_t(side));
}
void tile_sample_down(const std::uint8_t*, int mode, std::uint8_t* out) {
    std::memset(out, 0, std::size_t(mode) * std::size_t(mode));
}
void tile_transform(const std::uint8_t* source, std::uint8_t* destination, int side, int) {
    std::memcpy(destination, source, std::size_t(side) * std::size_t(side));
}

void map_view_cell_draw(MapView* view, int column, int row) {
    if (!view->flag_rows || column < 0 || row < 0 || column >= view->columns || row >= view->rows) return;
    std::uint8_t& flag = view->flag_rows[row][column];
    flag &= std::uint8_t(~cell_flag_pending);
    if (flag & cell_flag_cover) return;
    int m = view->cell_mode;
    int sx = view->x + column * m, sy = view->y + row * m;
    int x = map_wrap_x(column + view->left, 0), y = map_wrap_y(row + view->top, 0);
    rect_fill(sx, sy, sx + m - 1, sy + m - 1, x < 0 || y < 0 ? 0 : map_cell_colour(x, y));
}

}  // namespace pirovane
