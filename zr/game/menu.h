// The top of the game: its start, the outer loop of screens, the title and
// the main menu with its choices, help line and restart-code entry.
#pragma once
#include <cstdint>
#include <string>

namespace zr {

namespace menu_choice {
constexpr std::uint32_t none = 0, play = 1, hall_of_fame = 2, information = 3, ordering = 4;
constexpr std::uint32_t quit = 0xFFFFFFFFu;
}  // namespace menu_choice

struct MenuState {
    std::uint8_t quit = 0;  // 255 to quit
    std::uint32_t choice = menu_choice::none;
    std::int32_t help_index = -1;
    std::int32_t help_countdown = 0;
    bool code_entry = false;
    char code[5] = {};
    std::int32_t code_position = 0;  // -1: Return was pressed
    std::string line;                // the help line shown
    std::int32_t strip_colour = 0;
    std::int32_t cycle_countdown = 2;
};
extern MenuState menu;

void run_game();
void show_title();
void run_main_menu();
// One key of the restart-code entry (scan code and character); true when
// the text changed or Return ended the entry.
bool code_entry_key(std::uint8_t scan, std::uint8_t character);
// The menu line's work for one frame: the code entry, or the help texts in
// turn; after the last one an attract play is chosen.
void update_menu_line();

void show_info_pages();
void show_exit_pictures();

// A table of colour ramps, ended by a first index of -1 (or any index
// outside 0-255); components 0-63.
struct PaletteRamp {
    std::int16_t first, last;
    std::uint8_t start[3], end[3];
};
// Into the buffer as consecutive red, green, blue bytes, or with none
// straight into the DAC from first towards last. The last colour of a ramp
// stops one step short of its end colour.
void build_colour_ramps(const PaletteRamp* ramps, std::uint8_t* buffer);
void show_order_screen();
// Takes the machine back from the game, runs "printord.bat" and takes it
// again.
void print_order_form();

}  // namespace zr
