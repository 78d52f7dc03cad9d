// The sliding step: a group's icon glides from its old cell to its new one.
#include "pirovane/screens/map_view.h"

namespace pirovane {

void group_step_slide(GroupRecord*, MapView*, int, int, bool, int) {}

}  // namespace pirovane
