// The tile chooser: the picture variant of a cell follows its neighbours
// (coasts follow the shore, rivers join up, a mouth turns to the sea). It
// runs for every cell change of the terrain grid and for the chart.
#pragma once
#include <cstdint>

namespace pirovane {

void tile_choose(int x, int y, int refresh, int alone);
// Every cell of the terrain grid, as tile_choose alone on each in turn.
void tile_choose_all(int refresh);
// The terrain tile bits ORed with the kind, for kinds 0 to 7.
std::uint32_t tile_for_kind(int kind, int mask);
// The chart form: sea with its mask, a large river with the complement,
// open land and hills unchanged, anything else 0.
std::uint32_t chart_tile_for_kind(int kind, int mask);
void chart_tile_choose(int x, int y);
// Every cell of the chart, as chart_tile_choose on each in turn.
void chart_tile_choose_all();

// The mouth index of a terrain river mouth for the code u (0 when none).
int mouth_index(bool into_sea, int u);
int chart_mouth_tile(int u);

}  // namespace pirovane
