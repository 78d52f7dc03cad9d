// Where an army can take the field: the city from which a group of its
// unit types can leave for a neighbouring cell.
#pragma once
#include <cstdint>

namespace pirovane {

struct CityRecord;
struct GroupRecord;

// Searched from the given city, then the next cities of its culture, then
// any; none when no city will do.
CityRecord* army_origin_city_find(const std::uint8_t* unit_types, int count, CityRecord* city);
// 1 when any of the eight neighbours of the group's cell can be entered.
int group_can_step_anywhere(const GroupRecord* group);

}  // namespace pirovane
