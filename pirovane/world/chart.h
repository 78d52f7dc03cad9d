// The chart: the period map that map views show for cells their viewer has
// not explored, built at a new game from the terrain and the cities by a
// random series of stretches and shears that all keep Venice's cell in
// place, with thinned terrain, redrawn rivers and some of the cities.
#pragma once
#include <cstdint>
#include <vector>

namespace pirovane {

// A river node of the build: kind 6, 10, 1 (a river's end in the sea) or
// 11 once moved off the map; links to later nodes, -1 for none.
struct ChartNode {
    std::int32_t x, y;
    std::int32_t links[4];
    std::int32_t kind;
};

// A working copy of a grid's kinds and city pictures, column by column.
struct ChartWork {
    int width = 0, height = 0;
    std::vector<std::uint32_t> cells;
    std::uint32_t& at(int x, int y) { return cells[std::size_t(x) * std::size_t(height) + std::size_t(y)]; }
};

// One distortion pass: its kind (0 stretch in x, 1 stretch in y, 2 shear of
// columns, 3 shear of rows), its line and its factor (A / 128 scales).
struct ChartPass {
    int distortion;
    int line;
    int factor;
};

void chart_build();
void chart_river_trace(ChartWork& work, std::vector<ChartNode>& nodes, int x, int y);

// The line of a pass, drawn away from Venice's coordinate.
int chart_line_pick(int distortion, int size, int venice);
// The source of a destination coordinate for a stretch (the far side of the
// line is scaled, the near side copied): chart_map_x for columns with
// Venice's x, chart_map_y for rows with Venice's y.
int chart_map_x(int x, const ChartPass& pass);
int chart_map_y(int y, const ChartPass& pass);
// The shift of the other coordinate for a shear at this coordinate.
int chart_shear_map_x(int y, const ChartPass& pass);
int chart_shear_map_y(int x, const ChartPass& pass);
// One pass from one grid into another, with the edges dissolving into sea.
void chart_stretch_x(ChartWork& from, ChartWork& to, const ChartPass& pass);
void chart_stretch_y(ChartWork& from, ChartWork& to, const ChartPass& pass);
void chart_shear_rows(ChartWork& from, ChartWork& to, const ChartPass& pass);
void chart_shear_columns(ChartWork& from, ChartWork& to, const ChartPass& pass);
// Where a point of the old grid lands in the new one; false off the map.
bool chart_point_move(int& x, int& y, const ChartPass& pass, int width, int height);

}  // namespace pirovane
