/*
 * Opens and closes the screen device and answers queries and control codes for it, keeping its
 * settings in the shared kit state. Opening checks the arguments, then the mode, and records the
 * device as open only once the screen has started. Palette entries live in the kit state and are
 * mirrored to the hardware only in an open 8-bit mode.
 */
#include "kits/kit3d/device.h"

#include <cctype>
#include <string>

#include "kits/kit3d/error.h"
#include "kits/kit3d/palette.h"
#include "kits/kit3d/screen.h"
#include "kits/kit3d/state.h"

namespace kit3d {

namespace {

// Only the first name is upper-cased, so the second must already be in capitals. The final
// comparison holds only when both end together, which rejects a mere prefix such as "DOS".
bool same_name(const char* a, const char* b) {
    if (!a) return false;
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != *b) return false;
    return *a == *b;
}

}  // namespace

bool device_open(const char* name, int* reason, std::span<const DeviceOptionValue> options) {
    int scratch = 0;
    // Lets the rest of the function write a reason even when the caller passes null.
    if (!reason) reason = &scratch;
    *reason = 0;
    Kit& k = kit();
    if (k.open) {
        set_error(error_bad_value);
        return false;
    }
    if (!same_name(name, device_name)) {
        set_error(error_device);
        return false;
    }
    int width = 320, height = 200, depth = 8, reserve = 8;
    // Options apply in order, so a repeated code takes its last value.
    for (const DeviceOptionValue& o : options) {
        switch (o.code) {
            case option_palette_reserve: reserve = o.value; break;
            case option_width: width = o.value; break;
            case option_height: height = o.value; break;
            case option_depth: depth = o.value; break;
            default: set_error(error_bad_value); return false;
        }
    }
    if (reserve < 1 || reserve > 64 || (depth != 8 && depth != 16)) {
        set_error(error_bad_value);
        return false;
    }
    // Width and height must match as a pair: 640 by 200 is refused although each value is valid
    // alone.
    if (!((width == 320 && height == 200) || (width == 640 && height == 480))) {
        *reason = reason_mode_unavailable;
        set_error(error_device);
        return false;
    }
    if (!screen_open(width, height, depth, reason)) {
        set_error(error_device);
        return false;
    }
    k.open = true;
    k.depth = depth;
    k.reserved = reserve;
    ++k.palette_serial;
    // Loads entries that were set while the device was closed, when palette_set stores them
    // without touching the hardware.
    if (depth == 8)
        for (int i = 0; i < 256; ++i) {
            const Rgb& c = k.palette[std::size_t(i)];
            screen_set_dac(i, c.r, c.g, c.b);
        }
    set_error(error_none);
    return true;
}

void device_close() {
    if (kit().open) screen_close();
    // Runs even when nothing was open, and after the screen check because that reads the open
    // flag.
    kit_reset();
}

bool device_is_open() { return kit().open; }

long device_info(int item) {
    Kit& k = kit();
    switch (item) {
        case info_depth: return k.depth;
        // A reserve of 8 keeps entries 0 to 7, so this returns 7.
        case info_palette_base: return k.reserved - 1;
        default: set_error(error_bad_value); return -1;
    }
}

void palette_set(int index, int r, int g, int b) {
    Kit& k = kit();
    if (index < 0 || index > 255) return;
    // Components keep their low 8 bits, so 256 is stored as 0.
    k.palette[std::size_t(index)] = {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
    ++k.palette_serial;
    if (k.open && k.depth == 8) screen_set_dac(index, r & 0xFF, g & 0xFF, b & 0xFF);
}

bool device_control(int code, std::span<long> args) {
    Kit& k = kit();
    // Checks the argument count before the open state, so a short call reports a bad value even on
    // a closed device.
    auto need = [&](std::size_t n) {
        if (args.size() >= n) return true;
        set_error(error_bad_value);
        return false;
    };
    switch (code) {
        case control_colour_count:
            if (!need(1)) return false;
            args[0] = k.depth == 16 ? 65536 : 256;
            return true;
        case control_draw_char:
            if (!need(4)) return false;
            if (!k.open) break;
            screen_draw_char(int(args[0]), int(args[1]), int(args[2]), int(args[3]));
            return true;
        case control_pointer: {
            if (!need(3)) return false;
            if (!k.open) break;
            int x = 0, y = 0, b = 0;
            screen_pointer(&x, &y, &b);
            args[0] = x;
            args[1] = y;
            // Remaps the raw button bits 1 and 2 to the kit's 2 and 8; both pressed gives 10.
            args[2] = ((b & 1) ? pointer_left : 0) | ((b & 2) ? pointer_right : 0);
            return true;
        }
        case control_set_palette:
            if (!need(4)) return false;
            // Checked here because palette_set ignores a bad index silently, and the call would
            // then report success.
            if (args[0] < 0 || args[0] > 255) {
                set_error(error_bad_value);
                return false;
            }
            palette_set(int(args[0]), int(args[1] & 0xFF), int(args[2] & 0xFF), int(args[3] & 0xFF));
            return true;
        default:
            set_error(error_bad_value);
            return false;
    }
    // Reached only by the cases that break out because the device is closed.
    set_error(error_not_open);
    return false;
}

void render_options_set(std::uint8_t lighting, std::uint8_t levels, std::uint8_t match) {
    Kit& k = kit();
    // Values that are too large are clamped rather than refused, which holds levels to 3, or 8 <<
    // 3 = 64 steps.
    k.opt_lighting = lighting > 2 ? 2 : lighting;
    k.opt_levels = levels > 3 ? 3 : levels;
    k.opt_match = match ? 1 : 0;
}

}  // namespace kit3d
