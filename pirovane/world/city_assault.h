// A group storming a city: the city's own defence turns out against it, and
// a city that falls changes hands, is handed to Venice, or is sacked; the
// new holder takes the warehouses of the families the city is closed to.
#pragma once

namespace pirovane {

struct CityRecord;
struct GroupRecord;

// The positions are where the battle draws the two sides' unit grids. 1
// when the city was taken (also when no defence could be raised), 0 when
// the assault failed, -1 when no battle took place.
int city_assault(GroupRecord* attacker, CityRecord* city, int attacker_x, int attacker_y, int defender_x,
                 int defender_y, int hand_to_venice);
// The player takes the warehouses of every other family to whom the city
// is closed, selling one load of each good to the city and keeping half
// the price; each family robbed is told (message 41), and with show set
// the player is shown what he took.
void warehouses_loot(CityRecord* city, int player, int show, const char* looter);

}  // namespace pirovane
