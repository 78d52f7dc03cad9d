/*
 * Draws the pictures of the window toolkit and makes its sounds, then gathers them as named files.
 * Tiles, corners, arrows and the scroll thumb are computed pixel by pixel as palette indexes; the
 * two message icons are drawn in true colour with cairo and matched to a few palette colours
 * afterwards. The sounds are decaying sines, with noise in the clicks. toolkit_files calls the
 * public functions in turn and is where bytes get their file names.
 */
#include "sampledata/pirovane/toolkit_art.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "sampledata/pirovane/art_kit.h"
#include "sampledata/pirovane/picture_writer.h"

namespace pvdata {

namespace {

// A colour of a palette ramp: ramp r (0 to 29), step k (0 dark to 7 bright).
constexpr std::uint8_t ramp(int r, int k) { return std::uint8_t(16 + r * 8 + k); }
// Ramp numbers for ramp(): ramp 11 covers indexes 104 to 111 and ramp 17 covers 152 to 159.
constexpr int ramp_deep_blue = 11, ramp_burgundy = 17, ramp_blue = 10, ramp_yellow = 4, ramp_grey = 0;

// Offset of x from the centre c on a 64-pixel ring, -32 to 31, so that
// motifs wrap round the tile's edges.
double wrapped(int x, int c) { return double(((x - c + 96) % 64) - 32) + 0.5; }

// Paints lattice, flowers and diamonds in that order, later ones covering earlier ones. The
// pattern repeats after 64 pixels, so the tile joins seamlessly when its size is a multiple of
// that.
Bytes damask_tile() {
    const std::uint8_t ground = ramp(ramp_deep_blue, 1), figure = ramp(ramp_deep_blue, 2),
                       edge = ramp(ramp_deep_blue, 3), lattice = ramp(ramp_deep_blue, 0);
    Bytes px(std::size_t(background_tile_size * background_tile_size), ground);
    for (int y = 0; y < background_tile_size; ++y)
        for (int x = 0; x < background_tile_size; ++x) {
            std::uint8_t& p = px[std::size_t(y * background_tile_size + x)];
            // A fine diagonal lattice between the flowers.
            int d1 = (x + y) % 32, d2 = (x - y + 64) % 32;
            // Diagonal lines in both directions, 32 pixels apart; the added 64 keeps the remainder
            // from going negative.
            if (d1 == 16 || d2 == 16) p = lattice;
            // Four-petalled flowers on the corners and in the middle, small
            // diamonds between them.
            for (int c = 0; c < 2; ++c) {
                // Flowers sit at (0, 0) and (32, 32). The offsets are half pixels (0.5 at the
                // centre, -0.5 one before it), so the motif is symmetric and the angle is never
                // taken at zero distance.
                double dx = wrapped(x, c * 32), dy = wrapped(y, c * 32);
                double r = std::hypot(dx, dy), a = std::atan2(dy, dx);
                // The petal's reach by angle: 12.5 pixels along the axes, where cos(2a) is 1 or
                // -1, and 3.75 on the diagonals, where it is 0.
                double petal = 12.5 * (0.3 + 0.7 * std::pow(std::fabs(std::cos(2 * a)), 0.7));
                if (r < petal) p = r > petal - 1.2 ? edge : figure;
                if (r < 3.2) p = r > 2.0 ? ground : edge;
                // Shifting x alone by 32 puts the diamonds at (32, 0) and (0, 32), the places the
                // flowers leave free; 64 wraps to 0.
                double ex = wrapped(x, c * 32 + 32) , ey = wrapped(y, c * 32);
                double diamond = std::fabs(ex) + std::fabs(ey);
                if (diamond < 4.5) p = diamond < 2.5 ? edge : figure;
            }
        }
    return px;
}

// Marble made from one warped phase: whole-number slopes give slanting bands, and the sines bend
// them. Any term added must also repeat over the tile in x and y.
Bytes marbled_tile() {
    const std::uint8_t deep = ramp(ramp_burgundy, 0), body = ramp(ramp_burgundy, 1), light = ramp(ramp_burgundy, 2),
                       vein = ramp(ramp_burgundy, 3);
    Bytes px(std::size_t(background_tile_size * background_tile_size), body);
    const double n = background_tile_size;
    for (int y = 0; y < background_tile_size; ++y)
        for (int x = 0; x < background_tile_size; ++x) {
            double u = x / n, v = y / n;
            // Whole frequencies in both directions keep the tile seamless.
            double phase = 2 * u + v + 0.32 * std::sin(tau * (2 * v + 0.25 * std::sin(tau * u))) +
                           0.14 * std::sin(tau * (3 * u - v)) + 0.08 * std::sin(tau * (u + 4 * v));
            // The fraction of the doubled phase runs from 0 to 1 across a band. It starts with a
            // thin vein, then a light fringe up to 0.09, plain body up to 0.55 and the deep colour
            // beyond; body needs no branch, as the tile starts filled with it.
            double f = phase * 2 - std::floor(phase * 2);
            std::uint8_t& p = px[std::size_t(y * background_tile_size + x)];
            if (f < 0.035)
                p = vein;
            else if (f < 0.09)
                p = light;
            else if (f > 0.55)
                p = deep;
        }
    return px;
}

// Sets pixel (x, y) of a size-wide picture when it lies on it.
void plot(Bytes& px, int size, int x, int y, std::uint8_t c) {
    if (x >= 0 && y >= 0 && x < size && y < size) px[std::size_t(y * size + x)] = c;
}

// The top-left corner's leaf, pointing from the corner into the window;
// the others are its mirror images over the same bevelled square.
Bytes corner_picture(bool mirror_x, bool mirror_y) {
    const std::uint8_t light = colour::bevel_light, mid = 147, corner = colour::bevel_corner, dark = colour::bevel_dark;
    const int s = corner_size;
    Bytes px(std::size_t(s * s), corner);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            std::uint8_t c = corner;
            // The order matters: dark overwrites light where the edges meet, and the last test
            // then gives the two mixed corners their own colour. The bevel is not mirrored, so the
            // light falls from the top left on all four pictures.
            if (y < 2 || x < 2) c = light;
            if (y >= s - 2 || x >= s - 2) c = dark;
            if ((y < 2 && x >= s - 2) || (x < 2 && y >= s - 2)) c = corner;
            px[std::size_t(y * s + x)] = c;
        }
    // The leaf along the diagonal of the inner square, its midrib dark.
    for (int y = 2; y < s - 2; ++y)
        for (int x = 2; x < s - 2; ++x) {
            double t = (x + y - 4) / 2.0;        // along the diagonal, 0 to 7
            double d = std::fabs(x - y) / 1.414;  // away from it
            // Half the leaf's width: about 0.8 pixels at the corner, widest at 3.0 where t is 3.3,
            // then narrowing again.
            double half = 3.0 * std::sin(3.14159 * std::clamp(t + 0.7, 0.0, 8.0) / 8.0);
            // The shape is worked out in unmirrored coordinates and just the target pixel is
            // flipped, which keeps the four leaves exact mirror images.
            int px_x = mirror_x ? s - 1 - x : x, px_y = mirror_y ? s - 1 - y : y;
            // d is 0 on the diagonal and at least 0.7 beside it, so the midrib is one pixel wide;
            // the outer 0.8 of the leaf is dark.
            if (d <= half) plot(px, s, px_x, px_y, d < 0.5 ? mid : (d > half - 0.8 ? dark : light));
        }
    return px;
}

// Draws the upward arrow once and gets the other directions by reading its pixels in another
// order, so the four shapes match exactly.
Bytes arrow_shape(Arrow direction) {
    const int s = arrow_size;
    const std::uint8_t face = 147, ink = colour::bevel_dark;
    Bytes up(std::size_t(s * s), face);
    // A broad head over a short stem, pointing up, symmetric about the
    // middle of the picture.
    for (int y = 3; y <= 8; ++y) {
        // The head widens by one pixel a side with each row, from 2 pixels at y = 3 to 12 at y =
        // 8.
        int half = y - 3;
        for (int x = 7 - half; x <= 8 + half; ++x) plot(up, s, x, y, ink);
    }
    for (int y = 9; y <= 12; ++y)
        for (int x = 6; x <= 9; ++x) plot(up, s, x, y, ink);
    Bytes out(up.size());
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            int sx = x, sy = y;
            switch (direction) {
                case Arrow::up: break;
                case Arrow::down: sy = s - 1 - y; break;
                // Swapping x and y turns the tip from the top to the left; for the right arrow the
                // row is counted from the far side as well.
                case Arrow::left: sx = y, sy = x; break;
                case Arrow::right: sx = y, sy = s - 1 - x; break;
            }
            out[std::size_t(y * s + x)] = up[std::size_t(sy * s + sx)];
        }
    return out;
}

// The game palette in 8-bit components and the nearest colour among the
// given ones.
struct Matcher {
    Bytes pal = pirovane_palette();
    std::vector<std::uint8_t> allowed;
    std::uint8_t at(int r, int g, int b) const {
        // The search keeps the first of equally near colours, so the order of allowed matters.
        // With allowed empty the result is index 0.
        int best = 0, best_d = 1 << 30;
        for (std::uint8_t i : allowed) {
            // The factor 4 brings the 6-bit palette up to the 8-bit scale of the arguments; 63
            // becomes 252.
            int dr = pal[i * 3u] * 4 - r, dg = pal[i * 3u + 1] * 4 - g, db = pal[i * 3u + 2] * 4 - b;
            // Squared distance with green weighted most and red least.
            int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
            if (d < best_d) best = i, best_d = d;
        }
        return std::uint8_t(best);
    }
};

// Owns the FreeType library, the font face opened from it and the cairo face wrapped round that.
// They are released in reverse order, since each depends on the one before.
struct Face {
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t* cairo = nullptr;
    Face() {
        const char* file = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        // The face is opened only if the library started.
        if (FT_Init_FreeType(&ft) || FT_New_Face(ft, file, 0, &face))
            throw std::runtime_error(std::string("toolkit_art: cannot open ") + file);
        cairo = cairo_ft_font_face_create_for_ft_face(face, 0);
    }
    ~Face() {
        cairo_font_face_destroy(cairo);
        FT_Done_Face(face);
        FT_Done_FreeType(ft);
    }
};

// A glyph centred on (cx, cy).
void centred_glyph(cairo_t* cr, const Face& font, const char* text, double size, double cx, double cy) {
    cairo_set_font_face(cr, font.cairo);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    // Centres the inked box rather than the advance width. With cx 32, width 20 and x_bearing 2
    // the pen starts at 20, and the ink covers 22 to 42.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, text);
}

// Draws a 64 by 64 icon on black with cairo and quantises it to the
// given colours of the game palette.
template <typename Draw>
Bytes icon(const std::vector<std::uint8_t>& colours, Draw draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, icon_size, icon_size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    draw(cr);
    cairo_destroy(cr);
    // cairo may still hold drawing back, so the surface is flushed before its memory is read.
    cairo_surface_flush(surface);
    Matcher m;
    m.allowed = colours;
    // Black is allowed in addition, so the background keeps index 0 available instead of taking
    // the nearest given colour.
    m.allowed.push_back(0);
    Bytes out(std::size_t(icon_size * icon_size));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so they are stepped by cairo's stride and not by width times 4.
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < icon_size; ++y)
        for (int x = 0; x < icon_size; ++x) {
            std::uint32_t v;
            // The format stores a pixel as a 32-bit number in the machine's own byte order, so
            // reading it whole lets the shifts find red, green and blue on any machine. Smoothed
            // edge pixels go to the nearest allowed colour too.
            std::memcpy(&v, data + y * stride + x * 4, 4);
            out[std::size_t(y * icon_size + x)] = m.at(int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255));
        }
    cairo_surface_destroy(surface);
    return out;
}

std::vector<std::uint8_t> ramp_colours(int r) {
    std::vector<std::uint8_t> c;
    for (int k = 0; k < 8; ++k) c.push_back(ramp(r, k));
    return c;
}

// A click: a short tone that dies away fast with a breath of noise on its
// attack.
std::vector<double> click(double seconds, double pitch, double loudness, double decay) {
    std::vector<double> s(std::size_t(seconds * wave_rate));
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / wave_rate;
        // A linear congruential generator on wrapping unsigned numbers; the fixed seed makes the
        // clicks the same on every run.
        seed = seed * 1103515245u + 12345u;
        // Fifteen bits taken from above the weak low ones, mapped to -1 up to just under 1.
        double noise = double((seed >> 16) & 0x7FFF) / 16384.0 - 1.0;
        double env = std::exp(-t * decay);
        // The noise carries an extra decay of three times the tone's, so it is gone after the
        // attack and the tone is left.
        s[i] = loudness * env * (0.7 * std::sin(tau * pitch * t) + 0.3 * noise * std::exp(-t * decay * 3));
    }
    return s;
}

}  // namespace

// Tile 0 is the damask; any other number gives the marble.
Bytes background_tile_pixels(int which) { return which == 0 ? damask_tile() : marbled_tile(); }

// Four pictures laid end to end with nothing between them: top left, top right, bottom left,
// bottom right.
Bytes corner_leaves() {
    Bytes out;
    for (auto [mx, my] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        Bytes c = corner_picture(mx, my);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

Bytes arrow_picture(Arrow direction) { return arrow_shape(direction); }

Bytes thumb_picture() {
    const int s = arrow_size;
    const std::uint8_t face = 147, light = colour::bevel_light, dark = colour::bevel_dark, rim = colour::bevel_corner;
    Bytes px(std::size_t(s * s), face);
    // The centre lies between pixels 7 and 8, so the disc is symmetric in a 16-pixel picture.
    const double c = 7.5, r = 6.6;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            double dx = x - c, dy = y - c, d = std::hypot(dx, dy);
            if (d > r + 0.6) continue;
            // A ring from 6.0 to 7.2 pixels out; what lies beyond it keeps the face colour.
            if (d > r - 0.6) {
                plot(px, s, x, y, rim);
                continue;
            }
            // The two interlocking halves: the left half light, but the
            // lower small disc light and the upper small disc dark.
            bool is_light = dx < 0;
            double up = std::hypot(dx, dy + r / 2), down = std::hypot(dx, dy - r / 2);
            // Later tests override earlier ones: first the half, then the discs of radius 3.3,
            // then the dots of radius 1.5 in the opposite shade at their centres. Moving the dots
            // up would lose them under the discs.
            if (up < r / 2) is_light = false;
            if (down < r / 2) is_light = true;
            if (up < r / 6 + 0.4) is_light = true;
            if (down < r / 6 + 0.4) is_light = false;
            plot(px, s, x, y, is_light ? light : dark);
        }
    return px;
}

Bytes question_icon() {
    // Opened on the first call and kept until the program ends; a font that cannot be opened
    // throws from here.
    static const Face font;
    std::vector<std::uint8_t> colours = ramp_colours(ramp_blue);
    colours.push_back(colour::white);
    return icon(colours, [&](cairo_t* cr) {
        cairo_pattern_t* g = cairo_pattern_create_radial(24, 20, 4, 32, 32, 30);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.55, 0.70, 1.0);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.12, 0.20, 0.62);
        cairo_arc(cr, 32, 32, 29, 0, tau);
        cairo_set_source(cr, g);
        // The path is preserved so that the same circle can be outlined below.
        cairo_fill_preserve(cr);
        // The context holds its own reference to the pattern, so ours can go before the outline is
        // drawn.
        cairo_pattern_destroy(g);
        cairo_set_line_width(cr, 2);
        cairo_set_source_rgb(cr, 0.06, 0.08, 0.3);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        centred_glyph(cr, font, "?", 44, 32, 33);
    });
}

Bytes exclamation_icon() {
    static const Face font;
    // Two ramps are allowed: yellow for the triangle and grey for the dark mark and its smoothed
    // edges.
    std::vector<std::uint8_t> colours = ramp_colours(ramp_yellow);
    for (std::uint8_t c : ramp_colours(ramp_grey)) colours.push_back(c);
    return icon(colours, [&](cairo_t* cr) {
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 32, 5);
        cairo_line_to(cr, 60, 57);
        cairo_line_to(cr, 4, 57);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 5, 0, 57);
        cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.93, 0.45);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.85, 0.68, 0.12);
        cairo_set_source(cr, g);
        cairo_set_line_width(cr, 6);
        // The wide stroke with round joins runs 3 pixels past the triangle and softens its
        // corners; the fill then covers the inside from the same gradient, so no seam shows.
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_set_source_rgb(cr, 0.08, 0.06, 0.02);
        // Centred at 37 rather than 32, lower down where the triangle is wide enough for the mark.
        centred_glyph(cr, font, "!", 38, 32, 37);
    });
}

Bytes window_open_sound() {
    // Two bell partials a fifth apart, the upper one fading first.
    std::vector<double> s(std::size_t(0.35 * wave_rate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / wave_rate;
        // A rise over 4 ms, so the sound starts from silence without a click.
        double attack = std::min(1.0, t / 0.004);
        s[i] = attack * (0.45 * std::exp(-t * 9) * std::sin(tau * 880 * t) +
                         0.30 * std::exp(-t * 14) * std::sin(tau * 1320 * t) +
                         0.10 * std::exp(-t * 25) * std::sin(tau * 2640 * t));
    }
    return wave_file(s);
}

// At decay 180 the tone has fallen below half a percent after 30 ms, so the cut at the end is not
// heard. The release click is shorter, higher and quieter.
Bytes press_click_sound() { return wave_file(click(0.030, 950, 0.8, 180)); }
Bytes release_click_sound() { return wave_file(click(0.022, 1900, 0.55, 240)); }

// The tiles go out as PCX files with the palette inside; the .bin files are bare palette indexes,
// row by row, with no size or palette of their own. Names must stay as spelled, since they are how
// the files are found.
std::vector<NamedFile> toolkit_files() {
    std::vector<NamedFile> files;
    const Bytes pal = pirovane_palette();
    for (int i = 0; i < 2; ++i) {
        Bytes px = background_tile_pixels(i);
        files.push_back({"BG" + std::to_string(i) + ".pcx",
                         pcx_file(px.data(), background_tile_size, background_tile_size, pal.data())});
    }
    files.push_back({"leafs.bin", corner_leaves()});
    files.push_back({"UpArw16.bin", arrow_picture(Arrow::up)});
    files.push_back({"DnArw16.bin", arrow_picture(Arrow::down)});
    files.push_back({"LtArw16.bin", arrow_picture(Arrow::left)});
    files.push_back({"RtArw16.bin", arrow_picture(Arrow::right)});
    files.push_back({"YnYng16.bin", thumb_picture()});
    // The big-screen forms the box picks by its first letter are the same
    // pictures: the game asks for 64 by 64 on every screen.
    Bytes question = question_icon(), exclamation = exclamation_icon();
    files.push_back({"VQUEST.BIN", question});
    files.push_back({"SQUEST.BIN", question});
    files.push_back({"VEXCLAM.BIN", exclamation});
    files.push_back({"SEXCLAM.BIN", exclamation});
    files.push_back({"s/start1.snd", window_open_sound()});
    files.push_back({"s/click1.snd", press_click_sound()});
    files.push_back({"s/click2.snd", release_click_sound()});
    return files;
}

}  // namespace pvdata
