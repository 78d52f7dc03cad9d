// Group movement: way points, circuits and city stops; single steps paid
// with movement points; the start of a player's turn for his groups; and
// who sees whom after a move.
#pragma once

namespace pirovane {

struct GroupRecord;
struct CityRecord;
struct MapView;

// Directions as the route finder and the path markers number them.
extern const int direction_dx[8];
extern const int direction_dy[8];

void groups_begin_turn();
int group_waypoint_add(GroupRecord* group, int x, int y, int position);
int group_waypoint_remove(GroupRecord* group, int x, int y);
void group_city_stops_update(GroupRecord* group);
int group_city_stop_index(const GroupRecord* group, const CityRecord* city);
int group_step(GroupRecord* group, int dx, int dy, MapView* view);
int group_step_animated(GroupRecord* group, int dx, int dy, MapView* view, int watcher);
void group_route_preview(GroupRecord* group);
void group_route_preview_full(GroupRecord* group);
void group_visibility_update(GroupRecord* group, MapView* view);

}  // namespace pirovane
