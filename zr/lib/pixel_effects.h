// Pixel by pixel effects of the library, none of which the game calls:
// drawing a decoded raw picture, smoothing a box with averaging filters, a
// plasma by mid-point displacement within a colour range, and dumping the
// screen to an IFF PBM or RAW file with a counting number in its name.
#pragma once
#include <cstdint>

#include "zr/lib/lib_error.h"
#include "zr/lib/picture.h"

namespace zr {

struct PlasmaParams {
    std::int32_t low = 0, high = 255, range = 256;
    std::int32_t noise = 0;  // c: noise is drawn from -c..c
    float roughness = 0;
};
extern PlasmaParams plasma_params;

namespace dump_format {
constexpr std::int32_t iff_pbm = 1, raw = 5;
}
extern std::int32_t dump_format_in_use;  // 1 IFF PBM (default), 5 RAW, else no dump
// The default dump name, whose number counts up after each dump.
extern char default_dump_name[];

void draw_raw_image(const PictureInfo& picture);
void smooth_box(std::uint32_t flags, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
void set_plasma_params(float noise, std::int32_t low, std::int32_t high);
void plasma(float roughness, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
// Writes the clip window's pixels and the DAC's palette; the file appears
// under its name only once written whole.
LibErrorCode save_screen(const char* name);
// save_screen, then the number before the dot counts up (three digits of
// carry); a null name uses the default name.
LibErrorCode dump_screen_numbered(char* name);

}  // namespace zr
