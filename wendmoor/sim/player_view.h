// What the player has picked and where the player looks, shared by the
// simulation and the screens: the tool and the picked things and types the
// commands act with, the cell under the pointer, the view's origin (a new
// park centres it), the panels and the advisor's message. The saved game
// keeps most of it.
#pragma once
#include <cstdint>

namespace wendmoor {

struct PlayerView {
    std::int16_t view_origin_column = 0, view_origin_row = 0;
    std::int16_t view_left_offset = 0;
    std::uint8_t panel_visibility = 0;  // the menu bar shown
    std::int16_t advisor_message = -1;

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

    // A click within this many ticks of the last is a double click; the
    // ticks run it down.
    std::uint16_t double_click_countdown = 0;
};

}  // namespace wendmoor
