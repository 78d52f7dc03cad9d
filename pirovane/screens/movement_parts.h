// What the movement screen's files share among themselves.
#pragma once

namespace pirovane {

struct DIALOG;
struct GroupRecord;

// The road tool, on the screen's dialog.
void movement_road_tool(DIALOG* dialog);

namespace movement_detail {

// Whether the group is still in the group list (a step may end it).
bool group_alive(const GroupRecord* group);
bool points_left(const GroupRecord* group);
bool can_still_move(const GroupRecord* group);
// No way points, no stop order, not stopped for lack of points.
void orders_clear(GroupRecord* group);
void go_order_set(GroupRecord* group, bool on);
void highlight_set(GroupRecord* group, bool on);
void cell_refresh(const GroupRecord* group);
// The caret through the screen's own shown mark, so that hides and shows
// stay paired.
void caret_off();
void caret_on();
void caret_on_selection(int scroll);
// Enabled Go takes the focus.
void go_button(DIALOG* dialog, bool enable);
void select_first_unit(GroupRecord* group);

}  // namespace movement_detail
}  // namespace pirovane
