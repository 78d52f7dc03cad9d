// The historic world of a new game: a 90 x 60 chart of the Mediterranean
// and its neighbours, from 10 degrees west to 50 east and from 58 degrees
// north to 28, with coasts, islands, rivers, roads and the trading cities
// of the age.
#pragma once
#include "sampledata/pirovane/map_writer.h"

namespace pvdata {

MapData historic_world();

}  // namespace pvdata
