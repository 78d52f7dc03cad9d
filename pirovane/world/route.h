// Routes over land and sea: one shared flood of movement costs from a way
// point, kept between calls, that tells a group its next step; and the
// route cost between two cells for one unit type.
#pragma once

namespace pirovane {

int map_route_cost(int x1, int y1, int x2, int y2, int unit_type);

}  // namespace pirovane
