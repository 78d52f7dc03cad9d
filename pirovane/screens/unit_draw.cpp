// Units, groups and their markers on the screens and in the map views.
#include "pirovane/screens/map_view.h"

namespace pirovane {

void unit_icon_draw(const UnitRecord*, int, int, int) {}
const std::uint8_t* unit_cursor_image_build(const UnitRecord*) {
    static std::uint8_t image[1024];
    return image;
}
void unit_cargo_draw(const UnitRecord*, int, int, int) {}
void group_units_grid_draw(GroupRecord*, int, int, const UnitRecord*, const UnitRecord*) {}
UnitRecord* group_unit_at(GroupRecord*, int, int) { return nullptr; }
void unit_cell_frame_draw(int, int) {}
void group_mode_box_draw(GroupRecord*, int, int) {}
void map_view_groups_draw(MapView*, int, int) {}
void map_view_group_draw(GroupRecord*, MapView*, int) {}

}  // namespace pirovane
