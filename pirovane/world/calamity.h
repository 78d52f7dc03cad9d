// The hazards of travel: storms at sea, sandstorms in the desert, rock
// falls in the mountains, and the pirates and brigands that the threat map
// breeds, checked after every step of a player's group.
#pragma once

namespace pirovane {

struct GroupRecord;
struct UnitRecord;

// 1 when the group was lost.
int movement_calamity_check(GroupRecord* group);
// The storm, sand or rock losses of the group held for the storm dialog;
// 1 when the group was lost.
int terrain_calamity_losses();
// A band of owner 5 on the cell, grown from the zone's threat; none when
// memory ran out for its first unit.
GroupRecord* pirate_group_spawn(int threat, int sea, int x, int y);
// The speed of the unit's type.
int unit_speed(const UnitRecord* unit);

}  // namespace pirovane
