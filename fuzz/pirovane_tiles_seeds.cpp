/*
 * Gives the map tile set whole, then the same bytes cut shorter twice.
 */
#include "fuzz/support/seeds.h"
#include "sampledata/pirovane/map_art.h"

FUZZ_SEEDS(pirovane_tiles) {
    fuzz::Bytes tiles = pvdata::map_tiles();
    sink.add("whole", tiles);
    // 5000 is 4 * 1024 + 904, so the file ends inside the fifth tile.
    tiles.resize(5000);
    sink.add("cut-short", tiles);
    tiles.resize(3);
    sink.add("less-than-a-row", tiles);
}
