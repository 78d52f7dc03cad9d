/*
 * Draws pictures with cairo, reduces them to one-byte indices into the game palette and packs the
 * results as named files. A picture starts as a Surface, is painted back to front by drawing
 * functions, and goes through Surface::quantise, which asks a Quantiser for the nearest palette
 * colour. The city picture and its lit overlays share the same building functions, the same
 * hot-spot rectangles and the same back-to-front list, so an overlay lies exactly over the
 * building it lights. Changing that list changes both what covers what in the city and which
 * pixels the overlays leave out. hub_files runs all the drawing and wraps each result as a PCX, a
 * palette or plain bytes.
 */
#include "sampledata/pirovane/hub_art.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <unordered_map>

#include "pirovane/screens/venice_hub.h"
#include "sampledata/pirovane/picture_writer.h"

namespace pvdata {

namespace {

constexpr double pi = 3.14159265358979323846;

// Channels run from 0 to 1, as cairo takes them; a brightness factor may push one past 1, and
// rgb() caps it there.
struct Rgb {
    double r, g, b;
};

// The game palette's nearest colour to an 8-bit colour, optionally never
// colour 0 (which masked pictures leave transparent).
struct Quantiser {
    // Three bytes a colour. at() multiplies them by 4 to compare them with 8-bit channels, so a
    // stored 63 counts as 252.
    Bytes pal = pirovane_palette();
    // True lets index 0 be an ordinary answer, for pictures that are painted all over. False
    // starts the search at 1 and also makes Surface::quantise leave transparent pixels at 0, so
    // both uses must agree on the one flag.
    bool keep_zero;
    // Answers depend on keep_zero and pal, so changing either after the first lookup would leave
    // stale entries here.
    std::unordered_map<std::uint32_t, std::uint8_t> cache;
    explicit Quantiser(bool zero_allowed) : keep_zero(zero_allowed) {}
    std::uint8_t at(int r, int g, int b) {
        // Six bits a channel make an 18-bit key: (200, 100, 50) gives 50, 25 and 12, hence 206412.
        // Colours that differ only in the low two bits share a key, and the first one asked for
        // settles the answer for all of them.
        std::uint32_t key = std::uint32_t(r >> 2) << 12 | std::uint32_t(g >> 2) << 6 | std::uint32_t(b >> 2);
        auto it = cache.find(key);
        if (it != cache.end()) return it->second;
        // The starting distance lies above any real one: even a difference of 1020 in all channels
        // gives 9 * 1020 * 1020 = 9363600, far below 1 << 30.
        int best = keep_zero ? 0 : 1, best_d = 1 << 30;
        for (int i = keep_zero ? 0 : 1; i < 256; ++i) {
            int dr = pal[std::size_t(i) * 3] * 4 - r, dg = pal[std::size_t(i) * 3 + 1] * 4 - g,
                db = pal[std::size_t(i) * 3 + 2] * 4 - b;
            // Squared distance with green weighing most and blue least, roughly as the eye judges
            // brightness. No square root is needed, since only the order of the distances matters.
            int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            // Strictly less, so of two equally near colours the one with the lower index wins.
            if (d < best_d) best = i, best_d = d;
        }
        cache[key] = std::uint8_t(best);
        return std::uint8_t(best);
    }
};

// Owns one cairo image and the context that draws on it. A new image is fully transparent, which
// the villas and the overlays rely on for the pixels they leave unpainted.
struct Surface {
    cairo_surface_t* s;
    cairo_t* cr;
    int w, h;
    Surface(int width, int height) : w(width), h(height) {
        s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cr = cairo_create(s);
    }
    ~Surface() {
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
    // A copy would hold the same two pointers, and the destructor would then release them twice.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    // ARGB of a pixel (premultiplied).
    std::uint32_t pixel(int x, int y) {
        // cairo may hold back drawing, so it must be flushed before the image memory is read
        // directly.
        cairo_surface_flush(s);
        const unsigned char* d = cairo_image_surface_get_data(s);
        std::uint32_t v;
        // Rows are stride bytes apart, which cairo may make longer than w * 4. Copying the four
        // bytes into an integer gives a native-endian ARGB value, so the alpha is in the top byte
        // whatever the machine's byte order.
        std::memcpy(&v, d + y * cairo_image_surface_get_stride(s) + x * 4, 4);
        return v;
    }
    // Pixels in the palette; transparent ones (alpha below half) become 0
    // when the quantiser keeps colour 0 out.
    // dither > 0 spreads gradients over neighbouring palette colours in a
    // 4 by 4 ordered pattern of that strength, so skies do not band.
    Bytes quantise(Quantiser& q, double dither = 0) {
        // Each value from 0 to 15 stands here once. Less 7.5 they average to zero, so dithering
        // shifts single pixels but not the overall brightness of an area.
        static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        cairo_surface_flush(s);
        Bytes out(std::size_t(w) * std::size_t(h));
        const unsigned char* d = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint32_t v;
                std::memcpy(&v, d + y * stride + x * 4, 4);
                int a = int(v >> 24);
                // A skipped pixel keeps the 0 its place in the buffer began with. With keep_zero
                // set nothing is skipped, and a transparent pixel is matched as black.
                if (a < 128 && !q.keep_zero) continue;
                int r = int((v >> 16) & 255), g = int((v >> 8) & 255), b = int(v & 255);
                // cairo stores channels already multiplied by alpha; dividing gives the real
                // colour back, so a soft edge does not turn dark. With alpha 128 a stored 64
                // becomes 64 * 255 / 128 = 127. Alpha 0 is left out to avoid dividing by zero.
                if (a > 0 && a < 255) r = r * 255 / a, g = g * 255 / a, b = b * 255 / a;
                // One offset serves all three channels, so the pixel gets lighter or darker
                // without a deliberate change of hue. At strength 2 the pixel (0, 0) gets -7.5 * 2
                // = -15 and (1, 0) gets 0.5 * 2 = 1; at strength 0 the offset vanishes.
                int d = int(std::lround((bayer[y & 3][x & 3] - 7.5) * dither));
                // The offset can carry a channel below 0 or above 255, and such a value would
                // spill into the neighbouring bits of the key in Quantiser::at.
                auto clamp = [](int v) { return std::clamp(v, 0, 255); };
                out[std::size_t(y * w + x)] = q.at(clamp(r + d), clamp(g + d), clamp(b + d));
            }
        return out;
    }
};

// A face from the system's DejaVu directory, opened by FreeType and wrapped for cairo. The title
// and the two letters need these files on the machine that makes the pictures.
struct Font {
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t* cairo = nullptr;
    explicit Font(const char* file) {
        std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + file;
        // FreeType returns nonzero on failure, and the face is tried only once the library is up.
        // Either failure throws with the path in the message.
        if (FT_Init_FreeType(&ft) || FT_New_Face(ft, path.c_str(), 0, &face))
            throw std::runtime_error("hub_art: cannot open " + path);
        cairo = cairo_ft_font_face_create_for_ft_face(face, 0);
    }
    ~Font() {
        cairo_font_face_destroy(cairo);
        FT_Done_Face(face);
        FT_Done_FreeType(ft);
    }
};

// Sets the colour for the next fill or stroke and leaves the path alone, so callers may trace a
// shape first and colour it afterwards. The cap acts on each channel alone: gold at k = 1.3 has
// its red held at 1.0 while its blue rises from 0.20 to 0.26.
void rgb(cairo_t* cr, Rgb c, double k = 1.0) {
    cairo_set_source_rgb(cr, std::min(1.0, c.r * k), std::min(1.0, c.g * k), std::min(1.0, c.b * k));
}

// The fill takes the whole current path and then clears it, so no half-traced shape may be pending
// when this is called. The colour stays set afterwards.
void box(cairo_t* cr, double x, double y, double w, double h, Rgb c, double k = 1.0) {
    cairo_rectangle(cr, x, y, w, h);
    rgb(cr, c, k);
    cairo_fill(cr);
}

// y is the baseline, and the colour is whatever the caller set last.
void text_centred(cairo_t* cr, const Font& f, const char* text, double size, double cx, double y) {
    cairo_set_font_face(cr, f.cairo);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    // Centres the inked width, not the advance. With a width of 100, a bearing of 4 and cx 320 the
    // pen starts at 266, so the ink runs from 270 to 370.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, y);
    cairo_show_text(cr, text);
}

const Rgb stone{0.86, 0.80, 0.68}, brick{0.66, 0.30, 0.20}, roof{0.62, 0.22, 0.14}, pink{0.90, 0.66, 0.62},
    white{0.95, 0.93, 0.86}, gold{0.95, 0.75, 0.20}, dark{0.16, 0.11, 0.08}, window_blue{0.16, 0.20, 0.34},
    green_copper{0.36, 0.62, 0.52}, wood{0.45, 0.28, 0.12}, water{0.16, 0.40, 0.56};

// A row of arched windows.
void arches(cairo_t* cr, double x, double y, double w, double h, int n, Rgb c) {
    // Each window takes the middle 60 per cent of its step. The library's eight in a width of 76
    // have a step of 9.5: 1.9 of wall, 5.7 of opening, 1.9 of wall.
    double step = w / n;
    for (int i = 0; i < n; ++i) {
        double ax = x + i * step + step * 0.2, aw = step * 0.6;
        cairo_move_to(cr, ax, y + h);
        cairo_line_to(cr, ax, y + aw / 2);
        // y grows downwards in cairo, so the angles from pi to 2 * pi run over the top. The arch
        // has radius aw / 2 and ends at y, which needs h to be at least aw / 2.
        cairo_arc(cr, ax + aw / 2, y + aw / 2, aw / 2, pi, 2 * pi);
        cairo_line_to(cr, ax + aw, y + h);
        cairo_close_path(cr);
    }
    rgb(cr, c);
    // All n windows have been gathered in one path and are filled together.
    cairo_fill(cr);
}

// base is the flat lower edge and r the height above it. The lighter spot up on the left gives
// roundness, and the gold tip adds 4 more: the library's dome with base 23 and r 17 reaches y 6,
// its tip y 2.
void dome(cairo_t* cr, double cx, double base, double r, Rgb c, double k) {
    cairo_arc(cr, cx, base, r, pi, 2 * pi);
    cairo_close_path(cr);
    rgb(cr, c, k);
    cairo_fill(cr);
    cairo_arc(cr, cx - r * 0.3, base - r * 0.45, r * 0.25, 0, 2 * pi);
    rgb(cr, c, k * 1.35);
    cairo_fill(cr);
    box(cr, cx - 1, base - r - 4, 2, 4, gold, k);
}

// The nine buildings, each in its own rectangle (local coordinates); lit
// draws it brighter, as under the evening sun.
using Building = std::function<void(cairo_t*, double k)>;

void den(cairo_t* cr, double k) {
    box(cr, 3, 11, 26, 17, wood, k);
    cairo_move_to(cr, 0, 12);
    cairo_line_to(cr, 16, 2);
    cairo_line_to(cr, 32, 12);
    cairo_close_path(cr);
    rgb(cr, roof, k * 0.8);
    cairo_fill(cr);
    box(cr, 13, 17, 6, 11, dark, k);
    box(cr, 5, 15, 5, 5, Rgb{0.95, 0.70, 0.25}, k);
    box(cr, 22, 15, 5, 5, Rgb{0.95, 0.70, 0.25}, k);
    box(cr, 24, 4, 3, 6, brick, k);
}

void bazaar(cairo_t* cr, double k) {
    for (int i = 0; i < 3; ++i) {
        // Stalls begin at 1, 12 and 23. The awning's four stripes of 2.5 make 10, which leaves a
        // gap of 1 before the next stall.
        double x = 1 + i * 11;
        box(cr, x + 1, 10, 9, 13, wood, k * 0.9);
        for (int s = 0; s < 4; ++s) box(cr, x + s * 2.5, 5, 2.5, 6, s % 2 ? white : Rgb{0.75, 0.15, 0.15}, k);
        box(cr, x + 2, 14, 7, 4, i == 1 ? gold : Rgb{0.55, 0.75, 0.25}, k);
    }
}

void guildhall(cairo_t* cr, double k) {
    box(cr, 2, 12, 46, 20, stone, k);
    cairo_move_to(cr, 0, 13);
    cairo_line_to(cr, 25, 1);
    cairo_line_to(cr, 50, 13);
    cairo_close_path(cr);
    rgb(cr, white, k);
    cairo_fill(cr);
    cairo_arc(cr, 25, 9, 3, 0, 2 * pi);
    rgb(cr, gold, k);
    cairo_fill(cr);
    for (int i = 0; i < 6; ++i) box(cr, 5 + i * 8, 14, 3, 18, white, k * 0.95);
    // The door comes after the columns, since it must hide the lower part of the one that starts
    // at the same x, 21.
    box(cr, 21, 20, 8, 12, dark, k);
}

void library(cairo_t* cr, double k) {
    box(cr, 2, 38, 82, 39, stone, k);
    box(cr, 2, 36, 82, 4, white, k);
    arches(cr, 5, 44, 76, 12, 8, window_blue);
    box(cr, 2, 58, 82, 2, white, k);
    arches(cr, 5, 62, 76, 15, 8, dark);
    box(cr, 24, 22, 38, 15, stone, k * 0.95);
    arches(cr, 27, 25, 32, 10, 4, window_blue);
    // The dome's base lies 1 below the top of the block under it, so no sky shows through between
    // them.
    dome(cr, 43, 23, 17, green_copper, k);
    for (int i = 0; i < 6; ++i) box(cr, 3 + i * 16, 33, 3, 4, white, k);
}

void campanile(cairo_t* cr, double k) {
    box(cr, 3, 36, 16, 77, brick, k);
    for (int y = 44; y < 110; y += 8) box(cr, 3, y, 16, 1, Rgb{0.5, 0.22, 0.15}, k);
    box(cr, 2, 26, 18, 11, white, k);
    arches(cr, 3, 27, 16, 9, 3, dark);
    box(cr, 2, 24, 18, 2, stone, k);
    cairo_move_to(cr, 2, 24);
    cairo_line_to(cr, 11, 2);
    cairo_line_to(cr, 20, 24);
    cairo_close_path(cr);
    rgb(cr, green_copper, k);
    cairo_fill(cr);
    box(cr, 10, 0, 2, 3, gold, k);
}

void galley(cairo_t* cr, double k) {
    // The oars go first so that the hull hides their upper ends: they start at y 33, the hull
    // reaches down to 37, and only the rest down to 46 is seen.
    for (int i = 0; i < 9; ++i) {
        cairo_move_to(cr, 18 + i * 6, 33);
        cairo_line_to(cr, 12 + i * 6, 46);
    }
    cairo_set_line_width(cr, 1.3);
    rgb(cr, wood, k * 0.8);
    cairo_stroke(cr);
    cairo_move_to(cr, 2, 26);
    cairo_line_to(cr, 85, 26);
    cairo_curve_to(cr, 80, 36, 70, 37, 60, 37);
    cairo_line_to(cr, 18, 37);
    cairo_curve_to(cr, 10, 37, 4, 32, 2, 26);
    rgb(cr, Rgb{0.55, 0.16, 0.10}, k);
    cairo_fill(cr);
    box(cr, 10, 28, 70, 2, gold, k);
    box(cr, 43, 3, 2, 24, wood, k);
    cairo_move_to(cr, 44, 4);
    cairo_curve_to(cr, 60, 10, 64, 18, 66, 24);
    cairo_line_to(cr, 30, 24);
    cairo_close_path(cr);
    rgb(cr, white, k);
    cairo_fill(cr);
    cairo_move_to(cr, 45, 1);
    cairo_line_to(cr, 54, 3);
    cairo_line_to(cr, 45, 6);
    rgb(cr, Rgb{0.80, 0.12, 0.10}, k);
    cairo_fill(cr);
}

void clock_tower(cairo_t* cr, double k) {
    box(cr, 3, 8, 24, 28, stone, k);
    box(cr, 11, 26, 8, 10, dark, k);
    cairo_arc(cr, 15, 16, 7, 0, 2 * pi);
    rgb(cr, Rgb{0.15, 0.22, 0.55}, k);
    cairo_fill(cr);
    // The fill used up the circle, so it is traced again for the gilt rim.
    cairo_arc(cr, 15, 16, 7, 0, 2 * pi);
    cairo_set_line_width(cr, 1.2);
    rgb(cr, gold, k);
    cairo_stroke(cr);
    // The hands are stroked with the width and the gold still set from the rim; a colour change
    // put in between would show here.
    cairo_move_to(cr, 15, 16);
    cairo_line_to(cr, 15, 11);
    cairo_move_to(cr, 15, 16);
    cairo_line_to(cr, 19, 17);
    cairo_stroke(cr);
    box(cr, 5, 2, 20, 6, white, k);
    // cairo joins the second circle to the first by a line from x 12 to 22 at y 2. Closing the
    // path runs back over the same line, so it encloses nothing and just the two circles are
    // filled.
    cairo_arc(cr, 10, 2, 2, 0, 2 * pi);
    cairo_arc(cr, 20, 2, 2, 0, 2 * pi);
    rgb(cr, Rgb{0.35, 0.30, 0.25}, k);
    cairo_fill(cr);
}

void santa_marc(cairo_t* cr, double k) {
    box(cr, 1, 22, 55, 26, white, k * 0.95);
    arches(cr, 3, 28, 51, 20, 5, Rgb{0.62, 0.48, 0.20});
    for (int i = 0; i < 5; ++i) {
        // Centres fall at 7, 17.75, 28.5, 39.25 and 50, so the middle gable stands right under the
        // great dome at 28.5.
        double cx = 7 + i * 10.75;
        cairo_arc(cr, cx, 24, 5, pi, 2 * pi);
        rgb(cr, gold, k * 0.9);
        cairo_fill(cr);
    }
    dome(cr, 12, 20, 8, green_copper, k);
    dome(cr, 28.5, 18, 11, green_copper, k);
    dome(cr, 45, 20, 8, green_copper, k);
}

void doge_palace(cairo_t* cr, double k) {
    box(cr, 1, 4, 65, 40, pink, k);
    // Alternate rows start at x 2 or 4, half the spacing of 4, which staggers the dots: y 6 gives
    // 2 % 2 = 0 and starts at 2, y 9 gives 3 % 2 = 1 and starts at 4.
    for (int y = 6; y < 22; y += 3)
        for (int x = 2 + (y / 3) % 2 * 2; x < 66; x += 4) box(cr, x, y, 1.5, 1.5, white, k);
    box(cr, 1, 2, 65, 2, white, k);
    for (int i = 0; i < 8; ++i) box(cr, 3 + i * 8, 9, 4, 7, window_blue, k);
    arches(cr, 1, 23, 65, 10, 11, Rgb{0.40, 0.25, 0.25});
    box(cr, 1, 33, 65, 1, white, k);
    arches(cr, 1, 34, 65, 10, 9, dark);
}

// Ties a drawing function to the hot spot with the same id, which supplies its position and size.
struct Place {
    int id;
    Building draw;
};

// Back to front: what stands nearer is drawn later and takes the pixels
// where two rectangles meet.
const std::vector<Place>& places() {
    // Built on the first call and kept, so references to it stay valid. Position in this list
    // means depth, and venice_lights depends on that too: it treats each later entry as standing
    // in front.
    static const std::vector<Place> p = {
        {1005, campanile}, {1004, library}, {1007, clock_tower}, {1008, santa_marc}, {1002, bazaar},
        {1003, guildhall}, {1001, den},     {1009, doge_palace}, {1006, galley},
    };
    return p;
}

const pirovane::VeniceHotSpot& spot_of(int id) {
    for (const auto& s : pirovane::venice_hot_spots)
        if (s.id == id) return s;
    // A place whose id has no hot spot stops the whole run here, so a new building needs an entry
    // in both lists.
    throw std::runtime_error("hub_art: no hot spot");
}

// Puts the building's own origin at the top left of its hot spot, less the hub's offset, since the
// spots are placed relative to a larger area than the picture.
void place_draw(cairo_t* cr, const Place& p, double k) {
    const auto& s = spot_of(p.id);
    cairo_save(cr);
    cairo_translate(cr, s.x - pirovane::hub_x, s.y - pirovane::hub_y);
    // Traced after the shift, so it is in local coordinates. The clip cuts off what reaches beyond
    // the hot spot, which matters because an overlay has room for exactly width * height pixels.
    cairo_rectangle(cr, 0, 0, s.width, s.height);
    cairo_clip(cr);
    p.draw(cr, k);
    // Drops the shift and the clip together; otherwise the next building would be moved and cut by
    // this one's rectangle.
    cairo_restore(cr);
}

// Left edges of the four plots. city_ground lays a lawn of 64 by 22 from 2 left of and 1 above
// each, which frames a 60 by 20 area, the size villa_pictures draws. The first lawn runs from x 35
// to 99.
constexpr int villa_plot_x[4] = {37, 105, 208, 276};
constexpr int villa_plot_y = 97;

// Everything but the buildings.
void city_ground(cairo_t* cr) {
    const double w = venice_width;
    // Sky at dusk.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 95);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.30, 0.45, 0.75);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.95, 0.78, 0.55);
    cairo_rectangle(cr, 0, 0, w, 95);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    // Far islands and roofs.
    for (int i = 0; i < 24; ++i) {
        // The remainder gives an uneven but repeatable skyline with heights from 8 to 18: the
        // first three are 8, 12 and 16. No random source is used, so each run draws the same
        // picture.
        double x = i * 15.5, h = 8 + (i * 37 % 11);
        box(cr, x, 88 - h, 14, h + 4, Rgb{0.55, 0.45, 0.50});
        cairo_move_to(cr, x - 1, 88 - h);
        cairo_line_to(cr, x + 7, 88 - h - 5);
        cairo_line_to(cr, x + 15, 88 - h);
        rgb(cr, Rgb{0.50, 0.35, 0.38});
        cairo_fill(cr);
    }
    // The upper canal and the villas' quay.
    box(cr, 0, 88, w, 8, water, 0.9);
    box(cr, 0, 94, w, 28, Rgb{0.72, 0.66, 0.55});
    for (int x : villa_plot_x) {
        box(cr, x - 2, villa_plot_y - 1, 64, 22, Rgb{0.30, 0.52, 0.22});
        for (int i = 0; i < 6; ++i) {
            cairo_arc(cr, x + 5 + i * 10, villa_plot_y + 17, 3, 0, 2 * pi);
            rgb(cr, Rgb{0.18, 0.38, 0.16});
            cairo_fill(cr);
        }
        box(cr, x + 26, villa_plot_y + 8, 8, 13, Rgb{0.80, 0.74, 0.60});
    }
    // The piazza and the fondamenta, paved.
    box(cr, 0, 122, w, 80, Rgb{0.80, 0.74, 0.62});
    for (int y = 126; y < 202; y += 6) box(cr, 0, y, w, 0.6, Rgb{0.70, 0.64, 0.52});
    for (int x = 0; x < w; x += 9) box(cr, x, 122, 0.6, 80, Rgb{0.72, 0.66, 0.54});
    // A canal winding down from the left to the lagoon.
    cairo_move_to(cr, 0, 135);
    // Down one bank to (60, 215), across to (90, 215) and back up the other. The lagoon is painted
    // later from y 204, so it covers the canal's square end and the two waters join.
    cairo_curve_to(cr, 30, 140, 10, 200, 60, 215);
    cairo_line_to(cr, 90, 215);
    cairo_curve_to(cr, 30, 195, 50, 142, 0, 124);
    cairo_close_path(cr);
    rgb(cr, water);
    cairo_fill(cr);
    // The lagoon with ripples.
    cairo_pattern_t* lagoon = cairo_pattern_create_linear(0, 200, 0, 258);
    cairo_pattern_add_color_stop_rgb(lagoon, 0, 0.18, 0.45, 0.60);
    cairo_pattern_add_color_stop_rgb(lagoon, 1, 0.08, 0.25, 0.42);
    cairo_rectangle(cr, 0, 204, w, 54);
    cairo_set_source(cr, lagoon);
    cairo_fill(cr);
    cairo_pattern_destroy(lagoon);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 40; ++i) {
        // Scatters the ripples without a random source: i = 5 gives x 365 % 350 = 15 and y 210 +
        // 145 % 44 = 223. y stays between 210 and 253, inside the lagoon.
        double x = (i * 73) % 350, y = 210 + (i * 29) % 44;
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + 3, y - 2, x + 6, y - 2, x + 9, y);
        rgb(cr, Rgb{0.55, 0.75, 0.85});
        cairo_stroke(cr);
    }
    // Gondola poles.
    for (int i = 0; i < 6; ++i) {
        double x = 20 + i * 26;
        box(cr, x, 200, 2, 14, Rgb{0.85, 0.25, 0.20});
        box(cr, x, 203, 2, 3, white);
    }
    // The quay below: dark stone with a gilt edge, where the names show.
    box(cr, 0, 256, w, 61, Rgb{0.20, 0.16, 0.14});
    box(cr, 0, 256, w, 3, gold, 0.8);
    box(cr, 0, 314, w, 3, gold, 0.6);
    for (int x = 0; x < w; x += 12) box(cr, x, 300, 6, 12, Rgb{0.28, 0.23, 0.20});
}

// The ground must come first and the buildings in list order, as later paint replaces earlier.
Bytes render_city(Quantiser& q) {
    Surface s(venice_width, venice_height);
    city_ground(s.cr);
    for (const Place& p : places()) place_draw(s.cr, p, 1.0);
    return s.quantise(q, 2.0);
}

}  // namespace

Bytes venice_pixels() {
    // The city is shown as a full picture, not masked, so colour 0 may be used like the others.
    Quantiser q(true);
    return render_city(q);
}

// Holds one block of width * height bytes for each building, starting at its spot's picture
// offset; those blocks must fit inside hub_lights_bytes. The first pass finds each building's
// outline on its own, the second draws it brighter and copies just the pixels that nothing nearer
// covers. Bytes not written stay 0, the transparent index.
Bytes venice_lights() {
    Bytes out(pirovane::hub_lights_bytes, 0);
    Quantiser q(false);
    const std::uint8_t outline = colour::hotkey;
    const auto& all = places();
    // Where each building shows: drawn alone, minus those in front of it.
    std::vector<Bytes> shapes;
    for (const Place& p : all) {
        // A fresh transparent image for each building, so that the alpha tells this one's shape
        // alone. The limit of 128 below is the same one quantise uses, so a pixel counted as
        // covered also has a lit colour.
        Surface s(venice_width, venice_height);
        place_draw(s.cr, p, 1.0);
        Bytes shape(std::size_t(venice_width) * venice_height);
        for (int y = 0; y < venice_height; ++y)
            for (int x = 0; x < venice_width; ++x) shape[std::size_t(y * venice_width + x)] = (s.pixel(x, y) >> 24) >= 128;
        shapes.push_back(std::move(shape));
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& spot = spot_of(all[i].id);
        Surface s(venice_width, venice_height);
        // The factor changes colours but not coverage, so the shapes taken at 1.0 still fit.
        // Drawing at full picture size keeps the dither pattern in step with the city's.
        place_draw(s.cr, all[i], 1.3);
        Bytes lit = s.quantise(q, 2.0);
        int ox = spot.x - pirovane::hub_x, oy = spot.y - pirovane::hub_y;
        // True where building i is what the viewer sees. The rectangle is tested first, because
        // edge also asks about neighbours just outside it, whose index could otherwise fall in
        // another row or off the picture.
        auto shows = [&](int x, int y) {
            if (x < ox || y < oy || x >= ox + spot.width || y >= oy + spot.height) return false;
            std::size_t at = std::size_t(y * venice_width + x);
            if (!shapes[i][at]) return false;
            // Later entries stand nearer, so any of them covering the pixel hides this building.
            // For the galley, the last, the loop has nothing to test.
            for (std::size_t j = i + 1; j < all.size(); ++j)
                if (shapes[j][at]) return false;
            return true;
        };
        for (int y = 0; y < spot.height; ++y)
            for (int x = 0; x < spot.width; ++x) {
                int px = ox + x, py = oy + y;
                if (!shows(px, py)) continue;
                // A visible pixel is on the edge when one of its four neighbours is not visible.
                // The outline therefore lies inside the shape, and it also follows the line where
                // a nearer building cuts across.
                bool edge = !shows(px - 1, py) || !shows(px + 1, py) || !shows(px, py - 1) || !shows(px, py + 1);
                std::uint8_t c = edge ? outline : lit[std::size_t(py * venice_width + px)];
                // Rows here are spot.width long, not the picture's width: in a spot 32 wide, pixel
                // (3, 2) goes to the block's start plus 67. Zero would read as transparent, so a
                // zero colour is stored as 1.
                out[std::size_t(spot.picture) + std::size_t(y * spot.width + x)] = c ? c : 1;
            }
    }
    return out;
}

// Seven pictures of 60 by 20 in order of level, 1200 bytes each, so level n starts at (n - 1) *
// 1200 and the whole is 8400 bytes. Unpainted pixels are 0 and let the ground show.
Bytes villa_pictures() {
    Bytes out;
    Quantiser q(false);
    for (int level = 1; level <= 7; ++level) {
        Surface s(60, 20);
        cairo_t* cr = s.cr;
        // Wider and taller with every level, a tower from level 4, a dome at 7.
        double width = 22 + level * 5, height = 7 + level;
        // Centres the house on x 30 and stands it on the bottom edge. Level 1 is 27 wide and 8
        // high from x 16.5; level 7 is 57 wide and 14 high from x 1.5.
        double x0 = 30 - width / 2, base = 20;
        // Levels 1 and 2 are ochre, 3 and 4 pink, 5 and above white.
        Rgb wall = level < 3 ? Rgb{0.85, 0.72, 0.50} : level < 5 ? pink : white;
        box(cr, x0, base - height, width, height, wall);
        cairo_move_to(cr, x0 - 2, base - height);
        cairo_line_to(cr, 30, base - height - 4 - level * 0.6);
        cairo_line_to(cr, x0 + width + 2, base - height);
        cairo_close_path(cr);
        rgb(cr, roof);
        cairo_fill(cr);
        // From 3 windows at level 1 to 9 at level 7, spread over the wall less 4, so their spacing
        // changes with both width and count.
        int windows = 2 + level;
        for (int i = 0; i < windows; ++i)
            box(cr, x0 + 2 + i * (width - 4) / windows, base - height + 2, 2, 3, window_blue);
        if (level >= 3) arches(cr, x0 + 2, base - 6, width - 4, 6, 3 + level, dark);
        else box(cr, 28, base - 5, 4, 5, dark);
        if (level >= 4) {
            // Rises 7 above the wall and is painted after the roof, so it stands in front. The
            // factor 0.92 sets it off from a wall of the same colour.
            box(cr, x0 + width - 7, base - height - 7, 6, height + 7, wall, 0.92);
            box(cr, x0 + width - 6, base - height - 5, 4, 3, dark);
        }
        if (level >= 6) box(cr, x0 + 1, base - height - 5, 5, height + 5, wall, 0.92);
        if (level == 7) dome(cr, 30, base - height - 3, 6, gold, 1.0);
        // No dither, so the flat walls of these small pictures stay even.
        Bytes px = s.quantise(q);
        out.insert(out.end(), px.begin(), px.end());
    }
    return out;
}

// Six pictures of 48 by 64 one after another, 3072 bytes each, in the order of looks; moving a row
// there moves its portrait in the file.
Bytes player_type_portraits() {
    struct Look {
        Rgb back, coat, hat;
        bool beard, feather, chain;
    };
    const Look looks[6] = {
        {{0.55, 0.12, 0.12}, {0.70, 0.10, 0.12}, {0.80, 0.10, 0.10}, false, false, true},   // a person
        {{0.30, 0.45, 0.30}, {0.50, 0.40, 0.25}, {0.45, 0.35, 0.20}, false, false, false},  // novice
        {{0.25, 0.40, 0.55}, {0.20, 0.45, 0.30}, {0.20, 0.50, 0.30}, false, false, false},  // fair
        {{0.40, 0.30, 0.50}, {0.20, 0.25, 0.55}, {0.15, 0.20, 0.45}, true, false, false},   // average
        {{0.55, 0.45, 0.20}, {0.45, 0.12, 0.35}, {0.30, 0.08, 0.25}, true, true, false},    // good
        {{0.20, 0.20, 0.25}, {0.12, 0.10, 0.10}, {0.10, 0.08, 0.08}, true, true, true},     // expert
    };
    Bytes out;
    Quantiser q(true);
    for (int i = 0; i < 6; ++i) {
        const Look& l = looks[i];
        Surface s(48, 64);
        cairo_t* cr = s.cr;
        cairo_pattern_t* g = cairo_pattern_create_radial(24, 24, 4, 24, 32, 40);
        cairo_pattern_add_color_stop_rgb(g, 0, l.back.r * 1.4, l.back.g * 1.4, l.back.b * 1.4);
        cairo_pattern_add_color_stop_rgb(g, 1, l.back.r * 0.5, l.back.g * 0.5, l.back.b * 0.5);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        // The context holds its own reference to the pattern, so this only gives up ours.
        cairo_pattern_destroy(g);
        // Shoulders and coat.
        cairo_move_to(cr, 2, 64);
        cairo_curve_to(cr, 4, 46, 14, 42, 24, 42);
        cairo_curve_to(cr, 34, 42, 44, 46, 46, 64);
        rgb(cr, l.coat);
        cairo_fill(cr);
        box(cr, 21, 42, 6, 22, white, 0.9);
        // Face.
        cairo_save(cr);
        // An ellipse made from a unit circle: 9.5 wide and 12 high each way from (24, 29), so the
        // face spans y 17 to 41. The path keeps its shape when the scale is undone, and the scale
        // must go before later parts are drawn.
        cairo_translate(cr, 24, 29);
        cairo_scale(cr, 9.5, 12);
        cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
        cairo_restore(cr);
        rgb(cr, Rgb{0.93, 0.74, 0.60});
        cairo_fill(cr);
        box(cr, 19, 27, 3, 2, dark);
        box(cr, 27, 27, 3, 2, dark);
        box(cr, 21, 36, 7, 1.5, Rgb{0.65, 0.30, 0.28});
        if (l.beard) {
            cairo_move_to(cr, 15, 32);
            cairo_curve_to(cr, 16, 46, 32, 46, 33, 32);
            cairo_curve_to(cr, 28, 38, 20, 38, 15, 32);
            // The last portrait gets a near-white beard, the other bearded ones a brown one.
            rgb(cr, i == 5 ? Rgb{0.92, 0.92, 0.90} : Rgb{0.35, 0.22, 0.12});
            cairo_fill(cr);
        }
        // Hat.
        cairo_move_to(cr, 11, 21);
        // Painted after the face to cover the top of the head; the brim then hides the hat's
        // straight lower edge.
        cairo_curve_to(cr, 12, 8, 36, 8, 37, 21);
        cairo_close_path(cr);
        rgb(cr, l.hat);
        cairo_fill(cr);
        box(cr, 10, 19, 28, 3, l.hat, 0.7);
        if (l.feather) {
            cairo_move_to(cr, 32, 14);
            cairo_curve_to(cr, 40, 4, 44, 6, 46, 2);
            cairo_set_line_width(cr, 2.5);
            rgb(cr, white);
            cairo_stroke(cr);
        }
        if (l.chain) {
            // With y growing downwards these angles sweep through the bottom, so the chain hangs.
            // Its lowest point is 46 + 9 = 55, just where the medallion is centred.
            cairo_arc(cr, 24, 46, 9, 0.1 * pi, 0.9 * pi);
            cairo_set_line_width(cr, 2);
            rgb(cr, gold);
            cairo_stroke(cr);
            cairo_arc(cr, 24, 55, 2.5, 0, 2 * pi);
            rgb(cr, gold);
            cairo_fill(cr);
        }
        Bytes px = s.quantise(q);
        out.insert(out.end(), px.begin(), px.end());
    }
    return out;
}

namespace {

// Only traces the outline; the caller decides whether to fill, clip or stroke it.
void shield_path(cairo_t* cr) {
    cairo_move_to(cr, 4, 3);
    cairo_line_to(cr, 44, 3);
    cairo_line_to(cr, 44, 24);
    cairo_curve_to(cr, 44, 36, 34, 42, 24, 46);
    cairo_curve_to(cr, 14, 42, 4, 36, 4, 24);
    cairo_close_path(cr);
}

// One crest: field, charge in a second colour.
Bytes crest(Rgb field, Rgb charge, int kind, Quantiser& q) {
    // Fills all 48 by 48 pixels, the corners with a dark ground, so a crest has no transparent
    // part and always takes 2304 bytes.
    Surface s(48, 48);
    cairo_t* cr = s.cr;
    box(cr, 0, 0, 48, 48, Rgb{0.08, 0.06, 0.05});
    shield_path(cr);
    rgb(cr, field);
    // Keeps the outline after the fill, as the clip below needs it.
    cairo_fill_preserve(cr);
    cairo_save(cr);
    // Charges may run past the shield, as the cross does, and are cut to its shape here.
    cairo_clip(cr);
    rgb(cr, charge);
    switch (kind) {
        case 0:  // a chevron
            cairo_move_to(cr, 2, 34);
            cairo_line_to(cr, 24, 12);
            cairo_line_to(cr, 46, 34);
            cairo_line_to(cr, 46, 42);
            cairo_line_to(cr, 24, 20);
            cairo_line_to(cr, 2, 42);
            cairo_fill(cr);
            break;
        case 1:  // a cross
            box(cr, 20, 0, 8, 48, charge);
            box(cr, 0, 16, 48, 8, charge);
            break;
        case 2:  // a bend with two stars
            cairo_move_to(cr, 0, 6);
            cairo_line_to(cr, 8, 0);
            cairo_line_to(cr, 48, 40);
            cairo_line_to(cr, 40, 48);
            cairo_close_path(cr);
            cairo_fill(cr);
            for (auto [cx, cy] : {std::pair{34.0, 14.0}, std::pair{14.0, 32.0}}) {
                for (int k = 0; k < 5; ++k) {
                    // Steps of 144 degrees visit every second point of a pentagon, starting at the
                    // top: -90, 54, 198, 342, 486. The five lines cross as a star, and cairo's
                    // default winding rule fills its middle too. The first star's tip is at (34,
                    // 8).
                    double a = -pi / 2 + k * 4 * pi / 5;
                    if (k == 0) cairo_move_to(cr, cx + 6 * std::cos(a), cy + 6 * std::sin(a));
                    else cairo_line_to(cr, cx + 6 * std::cos(a), cy + 6 * std::sin(a));
                }
                cairo_close_path(cr);
                cairo_fill(cr);
            }
            break;
        case 3:  // three roundels
            for (auto [cx, cy] : {std::pair{15.0, 14.0}, std::pair{33.0, 14.0}, std::pair{24.0, 31.0}}) {
                cairo_arc(cr, cx, cy, 6, 0, 2 * pi);
                // Filled one by one; in a shared path cairo would link the circles with lines and
                // fill the area between.
                cairo_fill(cr);
            }
            break;
        case 4:  // a tower
            box(cr, 16, 16, 16, 24, charge);
            for (int i = 0; i < 3; ++i) box(cr, 15 + i * 6.5, 11, 4, 6, charge);
            // In the field's colour, so the gate looks like an opening in the tower.
            box(cr, 22, 30, 4, 10, field);
            break;
        default:  // plain, quartered
            box(cr, 0, 0, 24, 24, charge);
            box(cr, 24, 24, 24, 24, charge);
            break;
    }
    // Lifts the clip first, or the outer half of the gilt rim would be cut away. The clip also
    // used up the outline, which is why it is traced again.
    cairo_restore(cr);
    shield_path(cr);
    cairo_set_line_width(cr, 2);
    rgb(cr, gold, 0.9);
    cairo_stroke(cr);
    return s.quantise(q);
}

}  // namespace

// 23 crests of 2304 bytes, found by position alone: the sixteen for the seats first, two grey ones
// at 16 and 17, then five more at 18 to 22.
Bytes crest_pictures() {
    Quantiser q(true);
    const Rgb seat_field[4] = {{0.72, 0.10, 0.10}, {0.12, 0.22, 0.62}, {0.10, 0.45, 0.20}, {0.42, 0.14, 0.48}};
    const Rgb seat_charge[4] = {{0.95, 0.80, 0.25}, {0.95, 0.93, 0.86}, {0.95, 0.80, 0.25}, {0.95, 0.93, 0.86}};
    Bytes out;
    auto add = [&](const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); };
    // Picture number is seat * 4 + k: seat 2 with charge 1 is number 9 and starts at byte 20736.
    // Colours tell the seats apart, the charge tells apart the four crests of one seat.
    for (int seat = 0; seat < 4; ++seat)
        for (int k = 0; k < 4; ++k) add(crest(seat_field[seat], seat_charge[seat], k, q));
    add(crest(Rgb{0.45, 0.45, 0.45}, Rgb{0.60, 0.60, 0.60}, 5, q));  // no one
    add(crest(Rgb{0.30, 0.30, 0.30}, Rgb{0.50, 0.50, 0.50}, 5, q));
    add(crest(white, Rgb{0.75, 0.10, 0.10}, 1, q));                   // Genoa
    add(crest(white, Rgb{0.75, 0.10, 0.10}, 3, q));                   // Florence
    add(crest(Rgb{0.60, 0.10, 0.10}, gold, 1, q));                    // Rome
    add(crest(Rgb{0.12, 0.20, 0.62}, gold, 3, q));                    // France
    add(crest(Rgb{0.70, 0.10, 0.10}, gold, 4, q));                    // Spain
    return out;
}

Bytes skull_icon() {
    Surface s(64, 64);
    cairo_t* cr = s.cr;
    box(cr, 0, 0, 64, 64, Rgb{0, 0, 0});
    cairo_arc(cr, 32, 27, 19, 0, 2 * pi);
    rgb(cr, Rgb{0.92, 0.89, 0.80});
    cairo_fill(cr);
    box(cr, 21, 36, 22, 14, Rgb{0.92, 0.89, 0.80});
    // Same colour as the jaw, which ends at y 50, so only the last 3 pixels show as separate teeth
    // with gaps of 1.
    for (int i = 0; i < 5; ++i) box(cr, 22.5 + i * 4, 45, 3, 8, Rgb{0.92, 0.89, 0.80});
    for (double cx : {24.0, 40.0}) {
        cairo_arc(cr, cx, 28, 5.5, 0, 2 * pi);
        rgb(cr, Rgb{0.05, 0.05, 0.05});
        cairo_fill(cr);
    }
    cairo_move_to(cr, 32, 33);
    cairo_line_to(cr, 29, 40);
    cairo_line_to(cr, 35, 40);
    cairo_close_path(cr);
    // Filled with the near-black left over from the second eye.
    cairo_fill(cr);
    Quantiser q(true);
    return s.quantise(q);
}

namespace {

Bytes title_pixels() {
    Surface s(640, 480);
    cairo_t* cr = s.cr;
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 300);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.08, 0.10, 0.30);
    cairo_pattern_add_color_stop_rgb(sky, 0.6, 0.55, 0.30, 0.40);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.98, 0.70, 0.40);
    cairo_rectangle(cr, 0, 0, 640, 300);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    // The sun's disc reaches down to y 332, but the sea painted later from y 300 covers its lower
    // part, so it seems to be setting.
    cairo_arc(cr, 470, 292, 40, 0, 2 * pi);
    rgb(cr, Rgb{1.0, 0.85, 0.50});
    cairo_fill(cr);
    // The skyline: towers, domes and roofs.
    Rgb shade{0.16, 0.10, 0.18};
    for (int i = 0; i < 40; ++i) {
        // Heights vary from 20 to 48 in a fixed pattern, such as 20, 44 and 39 for the first
        // three.
        double x = i * 16.0, h = 20 + (i * 53 % 29);
        box(cr, x, 300 - h, 15, h, shade);
    }
    box(cr, 120, 170, 18, 130, shade);
    cairo_move_to(cr, 118, 170);
    cairo_line_to(cr, 129, 135);
    cairo_line_to(cr, 140, 170);
    rgb(cr, shade);
    cairo_fill(cr);
    for (auto [cx, r] : {std::pair{300.0, 34.0}, std::pair{250.0, 22.0}, std::pair{350.0, 22.0}}) {
        cairo_arc(cr, cx, 262, r, pi, 2 * pi);
        rgb(cr, shade);
        cairo_fill(cr);
    }
    box(cr, 225, 262, 150, 38, shade);
    // The lagoon with the sun's path on it.
    cairo_pattern_t* sea = cairo_pattern_create_linear(0, 300, 0, 480);
    cairo_pattern_add_color_stop_rgb(sea, 0, 0.45, 0.30, 0.35);
    cairo_pattern_add_color_stop_rgb(sea, 1, 0.04, 0.06, 0.18);
    cairo_rectangle(cr, 0, 300, 640, 180);
    cairo_set_source(cr, sea);
    cairo_fill(cr);
    cairo_pattern_destroy(sea);
    for (int i = 0; i < 30; ++i) {
        // The path widens and fades towards the viewer: half grows from 8 to 71.8 while the
        // brightness falls from 0.9 to 0.32.
        double y = 305 + i * 5.5, half = 8 + i * 2.2;
        // Each streak is 0.4, 0.6 or 0.8 of the full width and starts up to 8 further right, which
        // breaks up the edges. For i = 1 it starts at 470 - 10.2 + 8 = 467.8 and is 12.24 long.
        box(cr, 470 - half + (i * 17 % 9), y, 2 * half * (0.4 + (i % 3) * 0.2), 1.5, Rgb{1.0, 0.80, 0.45}, 0.9 - i * 0.02);
    }
    // A galley's dark shape on the water.
    cairo_move_to(cr, 60, 400);
    cairo_line_to(cr, 230, 400);
    cairo_curve_to(cr, 220, 420, 200, 422, 180, 422);
    cairo_line_to(cr, 90, 422);
    cairo_curve_to(cr, 75, 422, 65, 412, 60, 400);
    rgb(cr, Rgb{0.06, 0.04, 0.08});
    cairo_fill(cr);
    box(cr, 140, 330, 3, 72, Rgb{0.06, 0.04, 0.08});
    cairo_move_to(cr, 142, 332);
    cairo_curve_to(cr, 180, 350, 190, 380, 195, 396);
    cairo_line_to(cr, 100, 396);
    cairo_close_path(cr);
    rgb(cr, Rgb{0.80, 0.62, 0.50});
    cairo_fill(cr);
    // The title.
    Font serif("DejaVuSerif-Bold.ttf"), italic("DejaVuSerif-Italic.ttf");
    // A dark copy 3 right and 3 down goes first; the gold one over it leaves it showing as a
    // shadow.
    rgb(cr, Rgb{0.10, 0.05, 0.02});
    text_centred(cr, serif, "PIROVANE", 84, 323, 123);
    rgb(cr, gold);
    text_centred(cr, serif, "PIROVANE", 84, 320, 120);
    rgb(cr, white);
    text_centred(cr, italic, "Merchant families of the Serenissima", 24, 320, 162);
    Quantiser q(true);
    // Stronger dither than the city's, up to 23 either way, for the long gradients of a large
    // picture.
    return s.quantise(q, 3.0);
}

// Black all round, then a sheet set in by 12 and 8, lighter in the middle, then a thin frame set
// in by 24 and 20. It paints over everything, so it must come before any writing.
void parchment(cairo_t* cr, double w, double h) {
    box(cr, 0, 0, w, h, Rgb{0, 0, 0});
    cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, 40, w / 2, h / 2, w * 0.65);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.96, 0.90, 0.74);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.78, 0.64, 0.42);
    cairo_rectangle(cr, 12, 8, w - 24, h - 16);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_rectangle(cr, 24, 20, w - 48, h - 40);
    cairo_set_line_width(cr, 2);
    rgb(cr, Rgb{0.55, 0.35, 0.15});
    cairo_stroke(cr);
}

Bytes sealed_letter_pixels() {
    Surface s(640, 440);
    cairo_t* cr = s.cr;
    parchment(cr, 640, 440);
    // Folded: the flaps meeting under a wax seal.
    cairo_move_to(cr, 24, 20);
    // The flap lines start in the frame's upper corners and meet at (320, 230), where the seal
    // covers the join.
    cairo_line_to(cr, 320, 230);
    cairo_line_to(cr, 616, 20);
    cairo_set_line_width(cr, 2);
    rgb(cr, Rgb{0.60, 0.45, 0.25});
    cairo_stroke(cr);
    cairo_arc(cr, 320, 232, 34, 0, 2 * pi);
    rgb(cr, Rgb{0.62, 0.08, 0.08});
    cairo_fill(cr);
    cairo_arc(cr, 320, 232, 24, 0, 2 * pi);
    cairo_set_line_width(cr, 3);
    rgb(cr, Rgb{0.45, 0.04, 0.04});
    cairo_stroke(cr);
    Font serif("DejaVuSerif-Bold.ttf"), italic("DejaVuSerif-Italic.ttf");
    rgb(cr, Rgb{0.85, 0.70, 0.35});
    text_centred(cr, serif, "V", 30, 320, 243);
    rgb(cr, Rgb{0.30, 0.18, 0.08});
    text_centred(cr, italic, "To the Heads of the Four Families", 22, 320, 340);
    text_centred(cr, italic, "by the Doge's own hand", 18, 320, 372);
    Quantiser q(true);
    return s.quantise(q, 3.0);
}

Bytes open_letter_pixels() {
    Surface s(632, 440);
    cairo_t* cr = s.cr;
    // The sheet is drawn for 640 but this picture is 632 wide; the shift takes 4 off each black
    // margin and keeps it centred. It also applies to the text below, so x 60 lands on pixel 56.
    cairo_translate(cr, -4, 0);
    parchment(cr, 640, 440);
    Font italic("DejaVuSerif-Italic.ttf"), serif("DejaVuSerif-Bold.ttf");
    rgb(cr, Rgb{0.25, 0.14, 0.06});
    cairo_set_font_face(cr, italic.cairo);
    cairo_set_font_size(cr, 17);
    const char* lines[] = {
        "Honoured Signori,",
        "",
        "The year is 1301 and the sea lies open before us. Galleys",
        "wait at the Arsenal, the markets of Genoa, Alexandria and",
        "Bruges wait beyond the horizon, and the Senate waits for",
        "the family bold enough to lead the Republic.",
        "",
        "Buy cheaply, sell dearly, keep your ships from pirates and",
        "your name from the Council's ears. Build your villa, win",
        "the people, and the Doge's cap may one day be yours.",
        "",
        "May Saint Mark guard your ventures.",
    };
    double y = 70;
    // An empty string draws nothing but still moves down 26, giving a blank line. Twelve lines
    // from y 70 put the last at 356, clear of the signature at 405.
    for (const char* line : lines) {
        cairo_move_to(cr, 60, y);
        cairo_show_text(cr, line);
        y += 26;
    }
    rgb(cr, Rgb{0.40, 0.08, 0.06});
    cairo_set_font_face(cr, serif.cairo);
    cairo_set_font_size(cr, 22);
    cairo_move_to(cr, 420, 405);
    cairo_show_text(cr, "Il Doge");
    Quantiser q(true);
    return s.quantise(q, 3.0);
}

}  // namespace

// The palette written with the PCX files is the one the Quantiser matched against, so the indices
// mean the same colours. The .BIN files hold bare pixels or blocks without sizes, so a reader must
// know the dimensions and the order.
std::vector<NamedFile> hub_files() {
    const Bytes palette = pirovane_palette();
    std::vector<NamedFile> files;
    // The temporary pixel buffer lives until the end of the full expression, so its pointer is
    // good during the call. The width and height must be those of the surface it was drawn on.
    files.push_back({"VENICE.PCX", pcx_file(venice_pixels().data(), venice_width, venice_height, palette.data())});
    files.push_back({"VEN_LITE.BIN", venice_lights()});
    files.push_back({"villa.bin", villa_pictures()});
    files.push_back({"plytypes.bin", player_type_portraits()});
    files.push_back({"CREST.BIN", crest_pictures()});
    files.push_back({"DRIVER.BIN", skull_icon()});
    files.push_back({"qvr.PCX", pcx_file(title_pixels().data(), 640, 480, palette.data())});
    files.push_back({"qvr.PAL", palette_file(palette.data())});
    files.push_back({"LETTERM.PCX", pcx_file(sealed_letter_pixels().data(), 640, 440, palette.data())});
    // 632 wide here, not 640 as for the sealed letter; with the wrong width the rows would slant.
    files.push_back({"LETTER.PCX", pcx_file(open_letter_pixels().data(), 632, 440, palette.data())});
    // The installation's setting of the hub's five access codes.
    const std::string codes =
        "# The Venice hub's access codes, one a line, in order.\r\n"
        "QORVENT\r\nPLUNMEX\r\nVANTOK\r\nMORLEQUAST\r\nTEXUD\r\n";
    // Copies the characters alone, without a closing zero byte.
    files.push_back({"HUBCODES.TXT", Bytes(codes.begin(), codes.end())});
    return files;
}

}  // namespace pvdata
