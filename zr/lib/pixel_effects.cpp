/*
 * Works on the screen one pixel at a time: it shows a decoded picture, smooths a box, grows a
 * plasma and writes the clip window to a file. Reads through get_pixel come from the displayed
 * page and writes through put_pixel go to video.work, so smoothing and plasma build on their own
 * output only when both are the same page. set_plasma_params fills the shared plasma_params,
 * plasma adds the roughness, and the recursion reads them from there. dump_screen_numbered wraps
 * save_screen and then counts the name up.
 */
#include "zr/lib/pixel_effects.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "pc/program.h"
#include "pc/record_codec.h"
#include "zr/lib/files.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/memory.h"
#include "zr/lib/palette.h"
#include "zr/lib/random.h"
#include "zr/lib/vga_draw.h"
#include "zr/lib/video.h"

namespace zr {

PlasmaParams plasma_params;
std::int32_t dump_format_in_use = dump_format::iff_pbm;
char default_dump_name[] = "\\gfx\\lbm\\dump0001.lbm";

namespace {

void put_be16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}
// IFF numbers have the high byte first: 64816 (FD30h) is stored as 00 00 FD 30.
void put_be32(std::uint8_t* p, std::uint32_t v) {
    put_be16(p, v >> 16);
    put_be16(p + 2, v);
}

std::int32_t colour_at(std::int32_t x, std::int32_t y) { return get_pixel(x, y); }

// Sets the pixel between a and b to their mean, plus noise, plus a shift that grows with their
// distance d. A pixel that no longer holds p.low is already set and stays, so two boxes sharing an
// edge agree on it.
void set_mid_point(std::int32_t x, std::int32_t y, std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
    const PlasmaParams& p = plasma_params;
    if (colour_at(x, y) != p.low) return;
    std::int32_t d = std::abs(ax - bx) + std::abs(ay - by);
    std::int32_t half = p.range >> 1;
    std::int32_t r = random_range(-half, half);
    // With range 256, half is 128; r = 64, roughness 0.5 and d = 16 give 512, and dividing by half
    // leaves a shift of 4.
    auto v = static_cast<std::int32_t>(static_cast<float>(r) * p.roughness * static_cast<float>(d));
    if (half != 0) v /= half;
    std::int32_t value = ((colour_at(ax, ay) + colour_at(bx, by)) >> 1) + random_range(-p.noise, p.noise) + v;
    // The value must end above p.low, or the pixel would count as unset again. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp requires.
    value = std::clamp(value, p.low + 1, std::max(p.low + 1, p.high - 1));
    put_pixel(x, y, static_cast<std::uint8_t>(value));
}

// Needs its four corners set beforehand. The edge mid-points and the centre set here become the
// corners of the four quarters. Along a side of length 1 the mid-point falls on x0 or y0, which is
// already set, so long thin boxes still end.
void subdivide(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    if (x1 - x0 < 2 && y1 - y0 < 2) return;
    std::int32_t mx = (x0 + x1) >> 1, my = (y0 + y1) >> 1;
    set_mid_point(mx, y0, x0, y0, x1, y0);
    set_mid_point(x1, my, x1, y0, x1, y1);
    set_mid_point(mx, y1, x0, y1, x1, y1);
    set_mid_point(x0, my, x0, y0, x0, y1);
    if (colour_at(mx, my) == plasma_params.low) {
        std::int32_t sum = colour_at(x0, y0) + colour_at(x1, y0) + colour_at(x1, y1) + colour_at(x0, y1);
        put_pixel(mx, my, static_cast<std::uint8_t>(sum >> 2));
    }
    subdivide(x0, y0, mx, my);
    subdivide(mx, y0, x1, my);
    subdivide(mx, my, x1, y1);
    subdivide(x0, my, mx, y1);
}

}  // namespace

void draw_raw_image(const PictureInfo& picture) {
    set_palette(picture.palette);
    // put_pixel follows video.work, so it is turned to the displayed page for the loop and put
    // back afterwards.
    int work = video.work;
    video.work = video.displayed;
    const std::uint8_t* p = picture.pixels;
    for (std::int32_t y = 0; y < picture.height; ++y)
        for (std::int32_t x = 0; x < picture.width; ++x) put_pixel(x, y, *p++);
    video.work = work;
}

// The flag bits can be combined; their passes run in the order 1, 2, 4, 8 and read one pixel
// beyond the box. In the first two the pixel counts double: neighbours 0 and 40 around 100 give
// 240 >> 2 = 60.
void smooth_box(std::uint32_t flags, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    auto at = colour_at;
    if (flags & 1)
        for (std::int32_t x = x0; x <= x1; ++x)
            for (std::int32_t y = y0; y <= y1; ++y)
                put_pixel(x, y, static_cast<std::uint8_t>((at(x - 1, y) + at(x + 1, y) + 2 * at(x, y)) >> 2));
    if (flags & 2)
        for (std::int32_t y = y0; y <= y1; ++y)
            for (std::int32_t x = x0; x <= x1; ++x)
                put_pixel(x, y, static_cast<std::uint8_t>((at(x, y - 1) + at(x, y + 1) + 2 * at(x, y)) >> 2));
    if (flags & 4)
        for (std::int32_t y = y0; y <= y1; ++y)
            for (std::int32_t x = x0; x <= x1; ++x)
                put_pixel(x, y,
                          static_cast<std::uint8_t>((at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) + at(x, y)) / 5));
    if (flags & 8)
        for (std::int32_t y = y0; y <= y1; ++y)
            for (std::int32_t x = x0; x <= x1; ++x) {
                std::int32_t sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) sum += at(x + dx, y + dy);
                put_pixel(x, y, static_cast<std::uint8_t>(sum / 9));
            }
}

// high should be at least low + 2, so that a colour lies strictly between them for the corners. A
// noise of 0.5 over 0..255 gives 128 * 0.5 = 64, thus draws from -64..64.
void set_plasma_params(float noise, std::int32_t low, std::int32_t high) {
    noise = std::clamp(noise, 0.0f, 1.0f);
    plasma_params.low = low;
    plasma_params.high = high;
    plasma_params.range = high - low + 1;
    plasma_params.noise = static_cast<std::int32_t>(static_cast<float>(plasma_params.range / 2) * noise);
}

void plasma(float roughness, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    PlasmaParams& p = plasma_params;
    p.roughness = roughness;
    // low marks a pixel as unset, so the whole box is filled with it before the corners get
    // colours above it.
    fill_box(video.work, x0, y0, x1, y1, static_cast<std::uint8_t>(p.low));
    for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x1, y1}, std::pair{x0, y1}})
        put_pixel(x, y, static_cast<std::uint8_t>(random_range(p.low + 1, p.high - 1)));
    subdivide(x0, y0, x1, y1);
}

LibErrorCode save_screen(const char* name) {
    bool iff = dump_format_in_use == dump_format::iff_pbm;
    if (!iff && dump_format_in_use != dump_format::raw) return err::none;
    std::int32_t width = video.clip_x1 - video.clip_x0 + 1, height = video.clip_y1 - video.clip_y0 + 1;
    // PBM rows take an even number of bytes: a width of 319 becomes 320, the extra byte being read
    // from the column after clip_x1.
    std::int32_t w2 = iff ? (width + 1) & ~1 : width;
    std::uint32_t size = static_cast<std::uint32_t>(w2 * height);
    std::uint32_t header = iff ? 824 : 800;
    std::uint32_t file_size = iff ? (header + size + 3) & ~3u : header + size;
    auto* image = static_cast<std::uint8_t*>(reserve_X_mem(file_size));
    if (!image) return memory.xmem_error;
    // Header fields not written below, such as the BMHD compression byte, have to be 0, and so do
    // the bytes that round up the file.
    std::memset(image, 0, file_size);
    std::int16_t pause = keyb.pause_flag;
    keyb.pause_flag = -1;
    std::uint8_t dac[768];
    read_palette(dac);
    if (iff) {
        std::memcpy(image, "FORM", 4);
        // The FORM length leaves out its own 8-byte head, hence 824 - 8 = 816, and also the
        // rounding at the end of the file.
        put_be32(image + 4, size + 816);
        std::memcpy(image + 8, "PBM BMHD", 8);
        put_be32(image + 16, 20);
        put_be16(image + 20, static_cast<std::uint32_t>(width));
        put_be16(image + 22, static_cast<std::uint32_t>(height));
        image[28] = 8;
        put_be16(image + 32, 255);
        image[34] = 5;
        image[35] = 6;
        put_be16(image + 36, static_cast<std::uint32_t>(video.line_width));
        put_be16(image + 38, static_cast<std::uint32_t>(video.height));
        std::memcpy(image + 40, "CMAP", 4);
        put_be32(image + 44, 768);
        std::memcpy(image + 816, "BODY", 4);
        put_be32(image + 820, size);
    } else {
        std::memcpy(image, "mhwanh", 6);
        pc::put_le(image + 6, 4, 2);
        pc::put_le(image + 8, static_cast<std::uint32_t>(width), 2);
        pc::put_le(image + 10, static_cast<std::uint32_t>(height), 2);
        pc::put_le(image + 12, 256, 2);
    }
    std::uint8_t* palette = image + (iff ? 48 : 32);
    // The DAC holds 6 bits per component and the file 8: 63 becomes 252.
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(dac[i] << 2);
    std::uint8_t* pixels = image + header;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < w2; ++x) *pixels++ = get_pixel(video.clip_x0 + x, video.clip_y0 + y);
    // The dump takes its name only once written whole.
    LibErrorCode code = replace_file(name, image, static_cast<std::int32_t>(file_size));
    keyb.pause_flag = pause;
    free_X_mem(image);
    return code;
}

// Changes name in place, so it must be writable. A failed save leaves the number alone, so the
// next try uses the same name; a format that writes nothing still counts up. Nines turn to 0 and
// carry left: 0099 becomes 0100.
LibErrorCode dump_screen_numbered(char* name) {
    if (!name) name = default_dump_name;
    LibErrorCode code = save_screen(name);
    if (code != err::none) return code;
    char* dot = std::strrchr(name, '.');
    if (!dot) return code;
    for (int k = 1; k <= 3 && dot - k >= name; ++k) {
        char& digit = dot[-k];
        if (digit != '9' || k == 3) {
            ++digit;
            break;
        }
        digit = '0';
    }
    return code;
}

}  // namespace zr
