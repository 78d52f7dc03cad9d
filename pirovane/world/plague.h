// The plague: an outbreak in a city every so often, its spread to the
// cities around, and the deaths among groups that trade where it rages.
#pragma once

namespace pirovane {

struct CityList;
struct GroupRecord;

// Once per game turn.
void citylist_plague_step(CityList* list);
// The group meets the plague; 1 when it was lost.
int group_plague_strike(CityList* list, GroupRecord* group);
// The deaths for the group held for the plague dialog; 1 when it was lost.
int plague_deaths();

}  // namespace pirovane
