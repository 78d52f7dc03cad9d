// The presentation layer's plain variables that the simulation reads and
// writes: the palette and the interface colours picked from it, the frame's
// key bytes, the pointer driver's state, the view origin, the panels' and
// tools' state. One aggregate, so a test starts from a fresh one.
#pragma once
#include <array>
#include <cstdint>

namespace wendmoor {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Presentation {
    std::array<std::uint8_t, 768> game_palette{};  // "data/mpalette.dat", 6-bit entries
    std::array<std::uint8_t, 26> interface_colours{};

    // Keyboard bytes of the frame.
    std::uint8_t key_scan = 0;
    std::uint8_t key_modifiers = 0;  // 1 Shift, 2 Ctrl, 4 Alt
    int key_code = 0;

    // The pointer driver's state (written at interrupt time outside demo
    // mode, by the recording step in demo mode).
    bool mouse_present = false;
    std::uint8_t left_latch = 0, right_latch = 0, left_held = 0, right_held = 0;
    std::int16_t click_x = 0, click_y = 0;
    std::int16_t mouse_last_x = 0, mouse_last_y = 0;
    std::int16_t prev_pointer_x = 0, prev_pointer_y = 0;
    std::uint16_t double_click_countdown = 0;
    std::uint16_t double_click_time = 0;
    std::uint8_t drag_start = 0;

    // View, panels and tools.
    std::int16_t view_origin_column = 0, view_origin_row = 0;
    std::int16_t view_left_offset = 0;
    std::uint8_t panel_visibility = 0;  // the menu bar shown
    Rect park_zone{0, 0, 640, 400};     // pointer zone 29, the park area
    std::int16_t advisor_message = -1;
    std::array<std::uint8_t, 10> infowin_states{};
    std::uint16_t tool_mode = 0;
    std::uint16_t selected_thing = 0;
    std::uint16_t picked_thing = 0;           // the thing the pointer carries (a staff member to drop)
    std::uint16_t saved_tool_mode = 0;        // the tool kept while a patrol route is edited
    std::uint16_t info_thing = 0;             // the thing the information panel shows
    std::uint8_t selected_item = 0;
    std::uint16_t selected_scenery_type = 0;  // the SceneryType row the tools place
    std::uint16_t selected_shop_type = 0;     // the ShopType row command 12 places
    std::uint16_t pending_removal = 0;        // the ride or shop the removal question asks about
    std::uint16_t pointer_cell = 0;           // the map cell under the pointer
    std::uint8_t report_picture_flag = 0;
    std::array<std::uint8_t, 6> research_menu_disabled{};
    std::uint8_t research_menu_finished = 0;
};

Presentation& presentation();
void presentation_reset();

}  // namespace wendmoor
