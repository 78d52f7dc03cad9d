// The game's pictures and textures, drawn with cairo (text through its
// FreeType fonts, DejaVu): the street's surfaces, the flickering boards,
// the gun's muzzle flash, the night skyline, the title, the high
// resolution panel, the rat faces and the tally labels; and the palette.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sampledata/dovrake/street_data.h"
#include "sampledata/kit3d/raster_writer.h"

namespace dovrake_data {

namespace {

constexpr double pi = 3.14159265358979323846;

// Owns a cairo surface and its context and releases both when it goes out of scope. Copying is
// deleted because two copies would release the same handles. A new surface is fully transparent,
// so whatever is never drawn on comes out of rgb() as the key.
struct Canvas {
    int w, h;
    cairo_surface_t* surface;
    cairo_t* cr;
    Canvas(int width, int height) : w(width), h(height) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cr = cairo_create(surface);
    }
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Opaque colours, top row first; pixels under half covered take `key`.
    std::vector<std::uint8_t> rgb(std::uint32_t key = 0) const {
        // Cairo may still hold drawing back, so it has to be flushed before the pixels are read
        // directly.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // Rows may be padded, so they are stepped by the stride and not by four times the width.
        const int stride = cairo_image_surface_get_stride(surface);
        std::vector<std::uint8_t> out;
        out.reserve(std::size_t(w * h * 3));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // ARGB32 is a native 32-bit word with alpha in the top byte, so reading it whole
                // makes the shifts below right on either byte order.
                std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
                unsigned a = p >> 24;
                if (a < 128) {
                    out.push_back(std::uint8_t(key >> 16)), out.push_back(std::uint8_t(key >> 8)),
                        out.push_back(std::uint8_t(key));
                    continue;
                }
                // Cairo stores colours already multiplied by alpha, and dividing by it brings back
                // the drawn colour: full red at alpha 128 is stored as 128, and 128 * 255 / 128 is
                // 255 again. Edge pixels thus keep their own colour with no dark fringe. The min
                // keeps a rounding excess from wrapping in the byte.
                for (int shift : {16, 8, 0}) out.push_back(std::uint8_t(std::min(255u, ((p >> shift) & 255) * 255 / a)));
            }
        return out;
    }
};

void colour(cairo_t* cr, double r, double g, double b, double a = 1) { cairo_set_source_rgba(cr, r, g, b, a); }

void fill_rect(cairo_t* cr, double x, double y, double w, double h) {
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// Text centred on (x, y) in DejaVu Sans.
void text(cairo_t* cr, const std::string& s, double x, double y, double size, bool bold = true) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // Text is drawn from its baseline origin, so the ink box's offset and half its size are taken
    // off. Ink 20 wide with a bearing of 1, centred on 64, starts from 64 - 10 - 1 = 53 and covers
    // 54 to 74.
    cairo_move_to(cr, x - e.width / 2 - e.x_bearing, y - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, s.c_str());
}

std::uint16_t to565(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // The low bits are dropped, so near blacks such as (7, 3, 7) also come to 0 and are moved to
    // 1, the darkest blue, to stay solid.
    std::uint16_t c = std::uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    return c ? c : 1;  // 0 is see-through
}

// Frames of one size into a 16-bit raster, stacked top to bottom.
std::vector<std::uint8_t> ras(const std::vector<std::vector<std::uint8_t>>& frames, int w, int h,
                              std::uint32_t key = 0xFFFFFFFF) {
    std::vector<std::uint16_t> px;
    for (const auto& f : frames)
        for (std::size_t i = 0; i + 2 < f.size(); i += 3) {
            // The key is compared at full 24 bits, before colours merge in the reduction. The
            // default key has bits above those 24, so it matches no pixel.
            std::uint32_t c = std::uint32_t(f[i] << 16 | f[i + 1] << 8 | f[i + 2]);
            px.push_back(c == key ? 0 : to565(f[i], f[i + 1], f[i + 2]));
        }
    return kit3d_data::ras_write_565(w, h, int(frames.size()), px);
}

// A little grain so large surfaces do not look flat.
double grain(int x, int y, int seed) {
    // A hash of the position and seed, not a random sequence: the same arguments give the same
    // grain on every run, whatever the drawing order. The products rely on unsigned wrap-around.
    // The result lies from 0 to 1 in steps of 1/255.
    unsigned n = unsigned(x) * 374761393u + unsigned(y) * 668265263u + unsigned(seed) * 2246822519u;
    n = (n ^ (n >> 13)) * 1274126177u;
    return ((n >> 16) & 255) / 255.0;
}

void speckle(Canvas& c, double r, double g, double b, double amount, int seed) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // The same shift goes to all three channels, at most half of amount either way: the
            // road's 0.22 with 0.12 ranges from 0.16 to 0.28.
            double k = (grain(x, y, seed) - 0.5) * amount;
            colour(c.cr, r + k, g + k, b + k);
            fill_rect(c.cr, x, y, 1, 1);
        }
}

std::vector<std::uint8_t> road() {
    Canvas c(64, 64);
    speckle(c, 0.22, 0.22, 0.24, 0.12, 1);
    colour(c.cr, 0.85, 0.8, 0.45);
    // The texture repeats, so columns 63 and 0 lie side by side and form one line two pixels wide.
    // It covers 28 of the 64 rows, and the rest is the gap between dashes.
    for (double x : {0.0, 63.0}) fill_rect(c.cr, x, 8, 1, 28);  // the centre line's dashes, at u = 0
    return ras({c.rgb()}, 64, 64);
}

std::vector<std::uint8_t> pavement() {
    Canvas c(64, 64);
    speckle(c, 0.5, 0.49, 0.46, 0.1, 2);
    colour(c.cr, 0.3, 0.3, 0.29);
    // Joints are drawn on the top and left edges only; the next copy of the tile supplies the
    // other two.
    fill_rect(c.cr, 0, 0, 64, 2);
    fill_rect(c.cr, 0, 0, 2, 64);
    return ras({c.rgb()}, 64, 64);
}

std::vector<std::uint8_t> brick() {
    Canvas c(64, 64);
    colour(c.cr, 0.33, 0.3, 0.28);
    fill_rect(c.cr, 0, 0, 64, 64);
    for (int row = 0; row < 8; ++row)
        for (int col = -1; col < 4; ++col) {
            // Odd rows are shifted by half a brick. Column -1 then starts at -8 and fills the gap
            // at the left edge, while column 3 starts at 56 and is cut off at the right. In even
            // rows column -1 falls wholly outside the canvas.
            double x = col * 16 + (row % 2) * 8, y = row * 8;
            double k = grain(col + 7, row, 3) * 0.12;
            colour(c.cr, 0.5 + k, 0.2 + k / 2, 0.15);
            // A brick of 14 by 6 in a cell of 16 by 8 leaves one pixel of mortar on every side,
            // two between neighbours.
            fill_rect(c.cr, x + 1, y + 1, 14, 6);
        }
    return ras({c.rgb()}, 64, 64);
}

std::vector<std::uint8_t> door() {
    Canvas c(64, 64);
    cairo_t* cr = c.cr;
    colour(cr, 0.42, 0.25, 0.12);
    fill_rect(cr, 0, 0, 64, 64);
    colour(cr, 0.3, 0.17, 0.08);
    for (int leaf = 0; leaf < 2; ++leaf) {
        // Each leaf takes half the width, matching the street model, whose leaves map to u 0 to
        // 0.5 and 0.5 to 1. Handles and lettering therefore part with the leaves when the door
        // opens.
        double x = leaf * 32;
        cairo_set_line_width(cr, 2);
        cairo_rectangle(cr, x + 5, 5, 22, 22);
        cairo_rectangle(cr, x + 5, 33, 22, 26);
        cairo_stroke(cr);
        // For the first leaf this covers columns 31 and 32, one on either side of the split, so
        // both leaves show a dark edge. For the second only column 63 is on the canvas.
        fill_rect(cr, x + 31, 0, 2, 64);
    }
    colour(cr, 0.9, 0.8, 0.3);
    fill_rect(cr, 27, 34, 3, 6);
    fill_rect(cr, 34, 34, 3, 6);
    colour(cr, 0.95, 0.9, 0.6);
    text(cr, "HALL", 32, 16, 9);
    return ras({c.rgb()}, 64, 64);
}

std::vector<std::uint8_t> hall_wall() {
    Canvas c(64, 64);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // With an even number of squares each way, the light and dark ones go on alternating
            // across the edge of a repeated tile.
            double k = (x + y) % 2 ? 0.05 : 0;
            colour(c.cr, 0.62 + k, 0.75 + k, 0.8 + k);
            fill_rect(c.cr, x * 16, y * 16, 16, 16);
        }
    colour(c.cr, 0.4, 0.45, 0.5);
    for (int i = 0; i < 4; ++i) fill_rect(c.cr, i * 16, 0, 1, 64), fill_rect(c.cr, 0, i * 16, 64, 1);
    return ras({c.rgb()}, 64, 64);
}

std::vector<std::uint8_t> hall_floor() {
    Canvas c(64, 64);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            bool light = (x + y) % 2 == 0;
            colour(c.cr, light ? 0.8 : 0.25, light ? 0.78 : 0.22, light ? 0.72 : 0.22);
            fill_rect(c.cr, x * 32, y * 32, 32, 32);
        }
    return ras({c.rgb()}, 64, 64);
}

std::vector<std::uint8_t> water() {
    Canvas c(64, 64);
    colour(c.cr, 0.1, 0.35, 0.65);
    fill_rect(c.cr, 0, 0, 64, 64);
    cairo_set_line_width(c.cr, 2);
    colour(c.cr, 0.45, 0.7, 0.95);
    for (int row = 0; row < 4; ++row) {
        cairo_move_to(c.cr, 0, row * 16 + 8);
        // The wave repeats every 32 pixels, twice in the width, so its ends meet when the texture
        // is tiled. The row number shifts the phase to keep the four lines from running in step.
        for (int x = 0; x <= 64; x += 4) cairo_line_to(c.cr, x, row * 16 + 8 + 3 * std::sin(x * pi / 16 + row));
        cairo_stroke(c.cr);
    }
    return ras({c.rgb()}, 64, 64);
}

std::vector<std::uint8_t> card_box() {
    Canvas c(32, 32);
    speckle(c, 0.62, 0.45, 0.25, 0.08, 4);
    colour(c.cr, 0.8, 0.72, 0.5);
    // The strip of 6 leaves 13 pixels on either side, which centres it on the 32-pixel face.
    fill_rect(c.cr, 13, 0, 6, 32);
    return ras({c.rgb()}, 32, 32);
}

// An advertisement board: two lines of neon on a dark panel, lit and dim.
std::vector<std::uint8_t> board(const char* top, const char* bottom, double r, double g, double b) {
    std::vector<std::vector<std::uint8_t>> frames;
    for (int f = 0; f < 2; ++f) {
        Canvas c(128, 64);
        cairo_t* cr = c.cr;
        colour(cr, 0.06, 0.05, 0.1);
        fill_rect(cr, 0, 0, 128, 64);
        // Only the neon is scaled; the panel behind has the same colour in both frames, so
        // switching between them looks like flickering light.
        const double k = f == 0 ? 1.0 : 0.45;
        colour(cr, r * k, g * k, b * k);
        cairo_set_line_width(cr, 2);
        cairo_rectangle(cr, 3, 3, 122, 58);
        cairo_stroke(cr);
        text(cr, top, 64, 22, 17);
        // The second line's colour leans away from the first: for (1.0, 0.45, 0.2) it is (0.5,
        // 0.865, 0.9) when lit.
        colour(cr, (1 - r * 0.5) * k, (1 - g * 0.3) * k, 0.9 * k);
        text(cr, bottom, 64, 46, 12);
        frames.push_back(c.rgb());
    }
    return ras(frames, 128, 64);
}

// The muzzle: four frames of a flash dying down, then the idle bore.
std::vector<std::uint8_t> muzzle() {
    std::vector<std::vector<std::uint8_t>> frames;
    for (int f = 0; f < 5; ++f) {
        Canvas c(32, 32);
        cairo_t* cr = c.cr;
        colour(cr, 0.3, 0.32, 0.36);
        fill_rect(cr, 0, 0, 32, 32);
        colour(cr, 0.08, 0.08, 0.1);
        cairo_arc(cr, 16, 16, 6, 0, 2 * pi);
        cairo_fill(cr);
        if (f < 4) {
            // The flash shrinks through 15, 11.8, 8.6 and 5.4, all inside the 16 pixels from
            // centre to edge. The fifth frame skips this block and shows the bare bore.
            double size = 15 - f * 3.2;
            colour(cr, 1, 0.65, 0.15);
            for (int ray = 0; ray < 8; ++ray) {
                // Eight rays an eighth of a turn apart, with the whole star turned by 0.3 radians
                // from frame to frame so that it does not merely shrink.
                double a = ray * pi / 4 + f * 0.3;
                cairo_move_to(cr, 16, 16);
                cairo_line_to(cr, 16 + size * std::cos(a - 0.25), 16 + size * std::sin(a - 0.25));
                cairo_line_to(cr, 16 + size * std::cos(a + 0.25), 16 + size * std::sin(a + 0.25));
                cairo_close_path(cr);
            }
            cairo_fill(cr);
            colour(cr, 1, 1, 0.75);
            // The core is drawn over the rays: at radius 6.75 it first hides the bore of radius 6,
            // and at 2.43 in the last flash it leaves part of it visible.
            cairo_arc(cr, 16, 16, size * 0.45, 0, 2 * pi);
            cairo_fill(cr);
        }
        frames.push_back(c.rgb());
    }
    return ras(frames, 32, 32);
}

// Night over roofs: a sky darkening upwards with stars and a moon, and
// building silhouettes with lit windows along the bottom. It repeats
// across its width.
std::vector<std::uint8_t> skyline() {
    const int w = 640, h = 300;
    Canvas c(w, h);
    cairo_t* cr = c.cr;
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.01, 0.01, 0.06);
    cairo_pattern_add_color_stop_rgb(sky, 0.75, 0.08, 0.08, 0.25);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.2, 0.12, 0.25);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    for (int i = 0; i < 140; ++i) {
        // The second argument picks three unrelated values for one star: across, down and
        // brightness. Stars keep to the top 200 rows, and those above 0.8 are drawn twice as
        // large.
        double x = grain(i, 1, 9) * w, y = grain(i, 2, 9) * 200, s = grain(i, 3, 9);
        colour(cr, 0.8 + s * 0.2, 0.8 + s * 0.2, 0.7 + s * 0.3, 0.5 + s * 0.5);
        fill_rect(cr, x, y, s > 0.8 ? 2 : 1, s > 0.8 ? 2 : 1);
    }
    colour(cr, 0.95, 0.93, 0.8);
    cairo_arc(cr, 480, 70, 22, 0, 2 * pi);
    cairo_fill(cr);
    // A second disc in a dark sky colour, set up and to the left, covers part of the moon and
    // leaves a crescent at the lower right.
    colour(cr, 0.03, 0.03, 0.1);
    cairo_arc(cr, 470, 64, 20, 0, 2 * pi);
    cairo_fill(cr);
    int x = 0, n = 0;
    while (x < w) {
        int bw = 30 + int(grain(n, 4, 5) * 60), bh = 50 + int(grain(n, 5, 5) * 90);
        // The last building is cut to end exactly at the right edge, so none is broken off where
        // the picture repeats. This also ends the loop, since x then equals w.
        if (x + bw > w) bw = w - x;
        colour(cr, 0.04, 0.04, 0.07);
        // Buildings reach down to the bottom edge: with bh at 50 the top is at 210 and the height
        // 90, ending at 300.
        fill_rect(cr, x, h - 40 - bh, bw, bh + 40);
        // Window rows start 8 below the roof. The column limit keeps a window 5 wide clear of the
        // right wall, so a last building 13 wide or less gets none. The grain at a window's
        // position decides whether it is lit, and unlit ones are simply not drawn.
        for (int wy = h - 40 - bh + 8; wy < h - 48; wy += 12)
            for (int wx = x + 5; wx < x + bw - 8; wx += 10)
                if (grain(wx, wy, 6) > 0.62) {
                    colour(cr, 0.95, 0.8, 0.35);
                    fill_rect(cr, wx, wy, 5, 6);
                }
        x += bw;
        ++n;
    }
    return kit3d_data::bmp_write_rgb(w, h, c.rgb());
}

void rat_silhouette(cairo_t* cr, double x, double y, double s) {
    // Drawn in the colour the caller has set, facing right, with (x, y) at the base of the body.
    // Unscaled it reaches 90 to the left with the tail and 45 to the right. The scale applies to
    // the tail's line width too, and the restore gives the caller back its own transform and line
    // width.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    cairo_move_to(cr, -40, 0);
    cairo_curve_to(cr, -40, -25, 10, -30, 25, -12);
    cairo_line_to(cr, 45, -4);
    cairo_line_to(cr, 25, 2);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, 14, -22, 7, 0, 2 * pi);
    cairo_fill(cr);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, -38, -2);
    cairo_curve_to(cr, -60, 0, -70, -20, -90, -10);
    cairo_stroke(cr);
    cairo_restore(cr);
}

std::vector<std::uint8_t> title() {
    Canvas c(320, 200);
    cairo_t* cr = c.cr;
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 200);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.02, 0.02, 0.1);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.18, 0.06, 0.2);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    colour(cr, 0.95, 0.9, 0.7);
    cairo_arc(cr, 262, 40, 16, 0, 2 * pi);
    cairo_fill(cr);
    colour(cr, 0.02, 0.02, 0.05);
    fill_rect(cr, 0, 150, 320, 50);
    // The buildings stand on the ground strip: each one's top and height add up to 150, where the
    // strip begins.
    fill_rect(cr, 20, 120, 40, 30), fill_rect(cr, 230, 110, 50, 40), fill_rect(cr, 280, 128, 40, 22);
    rat_silhouette(cr, 160, 166, 0.9);
    colour(cr, 0.95, 0.3, 0.15);
    text(cr, "DOVRAKE", 160, 52, 44);
    colour(cr, 0.95, 0.85, 0.5);
    text(cr, "Rats in Vornhale Street", 160, 92, 15);
    colour(cr, 0.75, 0.75, 0.85);
    text(cr, "drag to walk  -  hold right to fire  -  Esc leaves", 160, 188, 8, false);
    return kit3d_data::bmp_write_rgb(320, 200, c.rgb());
}

// Around the 400x300 view at (190, 40) of the 640x480 screen.
std::vector<std::uint8_t> panel() {
    Canvas c(640, 480);
    cairo_t* cr = c.cr;
    cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 640, 480);
    cairo_pattern_add_color_stop_rgb(bg, 0, 0.16, 0.12, 0.1);
    cairo_pattern_add_color_stop_rgb(bg, 1, 0.07, 0.05, 0.05);
    cairo_set_source(cr, bg);
    cairo_paint(cr);
    cairo_pattern_destroy(bg);
    colour(cr, 0.55, 0.45, 0.25);
    cairo_set_line_width(cr, 4);
    // The line is 4 wide and centred on this path, so its inner edge is at 186 and 36, leaving 4
    // pixels free around the view.
    cairo_rectangle(cr, 184, 34, 412, 312);
    cairo_stroke(cr);
    colour(cr, 0.95, 0.3, 0.15);
    text(cr, "DOVRAKE", 92, 70, 28);
    colour(cr, 0.9, 0.8, 0.5);
    text(cr, "Vornhale Street", 92, 104, 14);
    colour(cr, 0.8, 0.8, 0.8);
    const char* lines[] = {"left drag: walk, turn", "Shift + drag: look", "Ctrl + drag: eye height",
                           "right button: fire",   "G: gun   F: fly",    "Esc: leave"};
    // The count must match the array above. The rows run from y = 160 to 290.
    for (int i = 0; i < 6; ++i) text(cr, lines[i], 92, 160 + i * 26, 11, false);
    colour(cr, 0.12, 0.1, 0.09);
    rat_silhouette(cr, 390, 420, 1.2);
    colour(cr, 0.9, 0.8, 0.5);
    text(cr, "Clear the street of rats and win the cup", 390, 372, 14);
    return kit3d_data::bmp_write_rgb(640, 480, c.rgb());
}

// Stands for the uncovered pixels of the faces and labels, so no drawn part may use this exact
// magenta.
constexpr std::uint32_t key_colour = 0xFF00FF;

// The HUD's rat face: 1 cheerful, 4 battered.
std::vector<std::uint8_t> face(int n) {
    Canvas c(48, 48);
    cairo_t* cr = c.cr;
    // Ears, head, snout.
    colour(cr, 0.55, 0.47, 0.42);
    cairo_arc(cr, 12, 12, 8, 0, 2 * pi);
    // Both ears are one path. The line cairo adds between the circles runs out and back along y =
    // 12 and encloses no area, so only the circles are filled.
    cairo_arc(cr, 36, 12, 8, 0, 2 * pi);
    cairo_fill(cr);
    colour(cr, 0.95, 0.62, 0.66);
    cairo_arc(cr, 12, 12, 4.5, 0, 2 * pi);
    cairo_fill(cr);
    // The most battered face does without the pink of its right ear.
    if (n < 4) {
        cairo_arc(cr, 36, 12, 4.5, 0, 2 * pi);
        cairo_fill(cr);
    }
    // The head darkens as n rises, its red going from 0.57 at 1 to 0.42 at 4. It is drawn after
    // the ears so that it overlaps them.
    colour(cr, 0.62 - n * 0.05, 0.54 - n * 0.05, 0.48 - n * 0.04);
    cairo_arc(cr, 24, 26, 15, 0, 2 * pi);
    cairo_fill(cr);
    colour(cr, 0.95, 0.6, 0.65);
    cairo_arc(cr, 24, 36, 4, 0, 2 * pi);
    cairo_fill(cr);
    // Eyes: bright, tired, black, crossed.
    colour(cr, 0.05, 0.03, 0.03);
    cairo_set_line_width(cr, 2);
    for (double x : {18.0, 30.0}) {
        if (n == 1) {
            cairo_arc(cr, x, 24, 3, 0, 2 * pi);
            cairo_fill(cr);
            colour(cr, 1, 1, 1);
            cairo_arc(cr, x + 1, 23, 1, 0, 2 * pi);
            cairo_fill(cr);
            // The glint changed the colour to white; without this reset the second eye and the
            // mouth would be white as well.
            colour(cr, 0.05, 0.03, 0.03);
        } else if (n == 2) {
            cairo_move_to(cr, x - 3, 24), cairo_line_to(cr, x + 3, 24);
            cairo_stroke(cr);
        } else if (n == 3) {
            cairo_arc(cr, x, 25, 2, 0, 2 * pi);
            cairo_fill(cr);
        } else {
            cairo_move_to(cr, x - 3, 21), cairo_line_to(cr, x + 3, 27);
            cairo_move_to(cr, x + 3, 21), cairo_line_to(cr, x - 3, 27);
            cairo_stroke(cr);
        }
    }
    // The mouth: a smile, flat, a frown, and a tongue out.
    cairo_set_line_width(cr, 1.5);
    // Y grows downwards, so angles from 0.2 to 0.8 pi trace the lower part of a circle, a smile,
    // and 1.2 to 1.8 pi the upper part, a frown. One of the three paths is laid down for each
    // face, and the stroke below serves them all.
    if (n == 1) cairo_arc(cr, 24, 37, 5, 0.2 * pi, 0.8 * pi);
    if (n == 2) cairo_move_to(cr, 20, 42), cairo_line_to(cr, 28, 42);
    if (n >= 3) cairo_arc(cr, 24, 46, 5, 1.2 * pi, 1.8 * pi);
    cairo_stroke(cr);
    if (n >= 3) {
        colour(cr, 0.85, 0.85, 0.8);
        fill_rect(cr, 6, 28, 12, 4);  // a plaster
        cairo_set_line_width(cr, 1);
        colour(cr, 0.6, 0.1, 0.1);
        cairo_move_to(cr, 33, 32), cairo_line_to(cr, 38, 36);
        cairo_stroke(cr);
    }
    if (n == 4) {
        colour(cr, 0.9, 0.4, 0.5);
        // Drawn after the mouth so that the tongue lies over its line.
        fill_rect(cr, 25, 41, 4, 5);
    }
    return kit3d_data::bmp_write_rgb(48, 48, c.rgb(key_colour));
}

std::vector<std::uint8_t> label(const char* digits) {
    Canvas c(24, 14);
    cairo_t* cr = c.cr;
    // Turns smoothing off for shapes only; text follows the font options, which is why they are
    // set as well. Both come before the drawing so that the digits get hard edges, with each pixel
    // either fully covered or empty.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, o);
    // The context keeps its own copy of the options, so they can be released at once.
    cairo_font_options_destroy(o);
    colour(cr, 1, 0.9, 0.3);
    text(cr, digits, 12, 7, 12);
    return ras({c.rgb(key_colour)}, 24, 14);
}

}  // namespace

std::string palette_text() {
    // The kit's own 8-bit colours from its base + 1 on: a 6x6x6 cube and a
    // grey ramp, the colours the art is matched to when it is read.
    std::string s = "JASC-PAL\r\n0100\r\n248\r\n";
    // Blue runs fastest, so a cube colour sits at entry 36 r + 6 g + b, counted from 0. Steps of
    // 51 take each channel exactly from 0 to 255.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                s += std::to_string(r * 51) + " " + std::to_string(g * 51) + " " + std::to_string(b * 51) + "\r\n";
    for (int n = 0; n < 32; ++n) {
        // Whole-number steps that still reach both ends: 1 gives 8, 16 gives 131 and 31 gives 255.
        // Black and white therefore occur here as well as in the cube.
        std::string v = std::to_string(n * 255 / 31);
        s += v + " " + v + " " + v + "\r\n";
    }
    return s;
}

void add_art(Files& out) {
    // The model scripts refer to these textures by name, such as road, door or hallflr, so a file
    // renamed here has to be renamed there too.
    out["TEXTURES/ROAD.RAS"] = road();
    out["TEXTURES/PAVEMENT.RAS"] = pavement();
    out["TEXTURES/BRICK.RAS"] = brick();
    out["TEXTURES/DOOR.RAS"] = door();
    out["TEXTURES/HALLWALL.RAS"] = hall_wall();
    out["TEXTURES/HALLFLR.RAS"] = hall_floor();
    out["TEXTURES/WATER.RAS"] = water();
    out["TEXTURES/CARDBOX.RAS"] = card_box();
    out["TEXTURES/BBLEFT.RAS"] = board("HOT PIES", "open all night", 1.0, 0.45, 0.2);
    out["TEXTURES/BBRITE.RAS"] = board("RATS?", "call pest patrol", 0.3, 1.0, 0.5);
    out["TEXTURES/GUN.RAS"] = muzzle();
    out["TEXTURES/BACKDROP.BMP"] = skyline();
    out["TEXTURES/PANEL.BMP"] = panel();
    out["TITLE.BMP"] = title();
    for (int n = 1; n <= 4; ++n) out["RATFACE" + std::to_string(n) + ".BMP"] = face(n);
    out["T1.RAS"] = label("1");
    out["T5.RAS"] = label("5");
    out["T25.RAS"] = label("25");
    out["VORNHALE.PAL"] = bytes(palette_text());
}

}  // namespace dovrake_data
