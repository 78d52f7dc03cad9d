#include "pirovane/world/wars.h"

#include "pirovane/platform/fatal.h"
#include "pirovane/platform/memory.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/movement.h"
#include "pirovane/world/route.h"

namespace pirovane {

namespace {

constexpr int unit_horse_archer = 10, unit_marine = 11;

}  // namespace

int group_can_step_anywhere(const GroupRecord* group) {
    for (int d = 0; d < 8; ++d) {
        int x = map_wrap_x(group->x, direction_dx[d]), y = map_wrap_y(group->y, direction_dy[d]);
        if (x < 0 || y < 0) continue;
        if (group_step_cost(group, 0, x, y, 2) != 255) return 1;
    }
    return 0;
}

CityRecord* army_origin_city_find(const std::uint8_t* unit_types, int count, CityRecord* city) {
    CityList* list = game.city_list;
    if (!list || !city || count <= 0 || list->count == 0) return nullptr;
    int probe_type = unit_types[0];
    for (int i = 1; i < count; ++i)
        if (unit_types[i] == unit_marine || unit_types[i] == unit_horse_archer) probe_type = unit_types[i];
    if (probe_type >= unit_type_count) return nullptr;
    void* unit_memory = unit_alloc();
    void* group_memory = group_alloc();
    if (!unit_memory || !group_memory) fatal_exit("Critical memory shortage!");

    const int saved_player = game.current_player;
    game.current_player = owner_neutral;  // nothing counts as unexplored
    const int start = int(city - list->cities);
    const int culture = city->culture;
    GroupRecord* probe = group_create(group_memory, unit_init(unit_memory, probe_type, owner_neutral), city->x, city->y);
    CityRecord* found = nullptr;
    int at = start, returns = 0;
    for (;;) {
        CityRecord& c = list->cities[at];
        probe->x = std::uint8_t(c.x);
        probe->y = std::uint8_t(c.y);
        bool fits = returns > 0 || c.culture == culture;
        if (fits && group_can_step_anywhere(probe)) {
            found = &c;
            break;
        }
        at = (at + 1) % list->count;
        if (at == start && ++returns == 2) break;
    }
    group_destroy(probe);
    mem_delete(probe);
    game.current_player = std::int16_t(saved_player);
    return found;
}

}  // namespace pirovane
