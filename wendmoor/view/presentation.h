// The presentation layer's plain variables: the palette and the interface
// colours picked from it, the park area's pointer zone, the info windows'
// states and the research menu's entries. One aggregate, so a test starts
// from a fresh one.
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

    Rect park_zone{0, 0, 640, 400};     // pointer zone 29, the park area
    std::array<std::uint8_t, 10> infowin_states{};
    std::uint8_t report_picture_flag = 0;
    std::array<std::uint8_t, 6> research_menu_disabled{};
    std::uint8_t research_menu_finished = 0;
};

Presentation& presentation();
void presentation_reset();

}  // namespace wendmoor
