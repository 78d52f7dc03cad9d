// Routes over land and sea: one shared flood of movement costs from a way
// point, kept between calls, that tells a group its next step; the cost of
// one step; the route cost between two cells for one unit type; and the
// cheap distances on the wrapping map.
#pragma once

namespace pirovane {

struct GroupRecord;

int group_route_step(GroupRecord* group, int* dx, int* dy, int cost_limit);
int group_step_cost(const GroupRecord* group, int cost_so_far, int x, int y, int form);
int map_route_cost(int x1, int y1, int x2, int y2, int unit_type);
int map_wrapped_distance(int x1, int y1, int x2, int y2);
int route_wrapped_manhattan(int x1, int y1, int x2, int y2);
int route_cache_reset(int value);
void route_buffers_free();

}  // namespace pirovane
