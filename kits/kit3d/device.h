// The device: the screen mode the kit draws on, the mouse it reads, the
// palette it shades through, and the kit-wide settings.
#pragma once
#include <cstdint>
#include <span>

namespace kit3d {

// Open options, each a code and a value.
enum DeviceOption {
    option_palette_reserve = 3,  // palette entries the kit keeps for itself (8-bit), 1..64; default 8
    option_width = 1001,         // 320 or 640
    option_height = 1002,        // 200 or 480
    option_depth = 1003,         // 8 or 16
};

struct DeviceOptionValue {
    int code;
    int value;
};

// Why an open failed.
enum OpenReason {
    reason_mode_unavailable = 1,  // the card cannot set the mode
    reason_no_vesa = 2,           // no VESA BIOS answers
    reason_vesa_too_old = 3,      // the VESA BIOS is older than version 1.0
    reason_no_mouse = 4,          // no mouse driver answers
};

// The only device the kit offers: the VESA screen with the mouse.
constexpr const char* device_name = "DOSMOUSE";

// Opens the device; on failure sets *reason (1 to 4; 0 when the failure is
// the arguments') and the last error.
bool device_open(const char* name, int* reason, std::span<const DeviceOptionValue> options);
// Restores the text mode and frees every object the kit holds.
void device_close();
bool device_is_open();

enum DeviceInfo {
    info_depth = 1,         // bits per pixel
    info_palette_base = 10, // the last palette entry the kit keeps; the program's colours start after it
};
// -1 with error_bad_value for an unknown item.
long device_info(int item);

enum DeviceControl {
    control_colour_count = 1005,  // out: colours the mode shows
    control_draw_char = 1006,     // in: x, y, character, colour (8x8 BIOS font, on the screen)
    control_pointer = 1013,       // out: x, y, buttons (left 2, right 8)
    control_set_palette = 1014,   // in: index, red, green, blue (0..255)
};
constexpr int pointer_left = 0x02;
constexpr int pointer_right = 0x08;
// args holds the inputs and receives the outputs; false with error_bad_value
// for an unknown code or too few arguments, error_not_open before open.
bool device_control(int code, std::span<long> args);

// Where readers look for files: mode 0 replaces the list, 1 puts the path
// first, 2 last.
bool shape_path_add(const char* path, int mode);

// The 8-bit renderer's options (defaults 2, 2, 1):
//  lighting: 0 everything at full brightness, 1 lights shade plain colours
//            only, 2 lights shade textures too;
//  levels:   shading steps 8 << levels (at most 64);
//  match:    0 shades may use every palette entry, 1 only the program's
//            entries after the palette base.
void render_options_set(std::uint8_t lighting, std::uint8_t levels, std::uint8_t match);

// The kit's 15-bit random numbers.
int random_number();
void random_seed(std::uint32_t seed);

}  // namespace kit3d
