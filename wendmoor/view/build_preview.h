// What a building tool would do, drawn at the pointer before the player
// builds: the map is changed only while the preview is drawn.
#pragma once

namespace wendmoor {

// The 9 pieces the land pattern would lay around the cell, drawn at screen
// position x, y; where the pattern does not fit, each cell's preview piece
// in the refused look.
void cell_land_preview_draw(int x, int y, int cell, int tile);

}  // namespace wendmoor
