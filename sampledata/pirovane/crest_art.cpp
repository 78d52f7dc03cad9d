/*
 * Draws small heraldic shields with cairo and returns them as one block of palette indices.
 * crest_file loads the font once, then calls shield for each picture with a field colour and a
 * callback that paints the charge. The outline, clip, sheen, rim and reduction to the palette are
 * common to them all and stay in shield. The block has no header or index, so a picture is found
 * by its place alone and the order of the add calls is the file format.
 */
#include "sampledata/pirovane/crest_art.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "sampledata/pirovane/picture_writer.h"

namespace pvdata {

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr double tau = 6.283185307179586;

struct Rgb {
    double r, g, b;
};
// Heraldic tinctures.
constexpr Rgb gules{0.78, 0.10, 0.10}, azure{0.12, 0.24, 0.72}, vert{0.10, 0.50, 0.18},
    purpure{0.45, 0.16, 0.55}, sable{0.08, 0.08, 0.08}, argent{0.94, 0.94, 0.92}, gold{0.98, 0.80, 0.16},
    grey{0.45, 0.45, 0.48};

void set(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// The heater shield, 40 wide from (4, 3), pointed at the bottom.
void shield_path(cairo_t* cr) {
    // Leaves the path current for the caller to fill, clip or stroke. It spans x 5 to 43, and half
    // of the 2 wide rim falls outside it, which gives the outer edge at x 4 to 44.
    cairo_move_to(cr, 5, 4);
    cairo_line_to(cr, 43, 4);
    cairo_line_to(cr, 43, 22);
    cairo_curve_to(cr, 43, 34, 34, 41, 24, 45);
    cairo_curve_to(cr, 14, 41, 5, 34, 5, 22);
    cairo_close_path(cr);
}

// The cairo face only borrows the FreeType face, so this object has to outlive every drawing made
// with it.
struct Face {
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t* cairo = nullptr;
    Face() {
        const char* file = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        // Both calls return 0 on success, and the second runs only if the first succeeded.
        if (FT_Init_FreeType(&ft) || FT_New_Face(ft, file, 0, &face))
            throw std::runtime_error(std::string("crest_art: cannot open ") + file);
        cairo = cairo_ft_font_face_create_for_ft_face(face, 0);
    }
    ~Face() {
        cairo_font_face_destroy(cairo);
        FT_Done_Face(face);
        FT_Done_FreeType(ft);
    }
};

void glyph(cairo_t* cr, const Face& font, const char* text, double size, double cx, double cy) {
    cairo_set_font_face(cr, font.cairo);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    // Centres the inked box, not the advance width, on (cx, cy). With a bearing of 1, a width of
    // 10 and cx 24 the pen starts at 18, so the ink runs from 19 to 29.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, text);
}

// One shield on black: the field, the charge drawn clipped to the shield,
// then a gold rim, quantised to the nearest colours of the game palette.
Bytes shield(Rgb field, const std::function<void(cairo_t*)>& charge) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, crest_pixels, crest_pixels);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    shield_path(cr);
    set(cr, field);
    // The path is kept because the clip below is made from it.
    cairo_fill_preserve(cr);
    // The restore after the charge drops the clip and also any colour, line width, cap or font the
    // charge has set.
    cairo_save(cr);
    cairo_clip(cr);
    charge(cr);
    cairo_restore(cr);
    // A light from the upper left.
    cairo_pattern_t* sheen = cairo_pattern_create_linear(5, 4, 43, 45);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.18);
    cairo_pattern_add_color_stop_rgba(sheen, 1, 0, 0, 0, 0.25);
    // The clip used up the path, so it is built again. The sheen goes over field and charge alike
    // but under the rim, which keeps its flat colour.
    shield_path(cr);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
    shield_path(cr);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgb(cr, 0.72, 0.56, 0.16);
    cairo_stroke(cr);
    cairo_destroy(cr);
    // Pending drawing must reach the image before its bytes are read directly.
    cairo_surface_flush(surface);

    const Bytes pal = pirovane_palette();
    Bytes out(std::size_t(crest_pixels * crest_pixels));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < crest_pixels; ++y)
        for (int x = 0; x < crest_pixels; ++x) {
            std::uint32_t v;
            // A pixel of this format is a 32-bit word in native byte order, so shifts pick the
            // channels on either endianness.
            std::memcpy(&v, data + y * stride + x * 4, 4);
            const int r = int((v >> 16) & 255), g = int((v >> 8) & 255), b = int(v & 255);
            int best = 0, best_d = 1 << 30;
            for (int i = 0; i < 256; ++i) {
                // Palette components are scaled by 4 to meet the 8-bit channels: an entry of 50
                // matches 200.
                const int dr = pal[std::size_t(i) * 3] * 4 - r, dg = pal[std::size_t(i) * 3 + 1] * 4 - g,
                          db = pal[std::size_t(i) * 3 + 2] * 4 - b;
                // Green weighs most: a miss of 4 costs 64 in green, 48 in blue and 32 in red.
                const int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
                // The strict comparison lets the lowest index win among equal colours.
                if (d < best_d) best = i, best_d = d;
            }
            out[std::size_t(y * crest_pixels + x)] = std::uint8_t(best);
        }
    cairo_surface_destroy(surface);
    return out;
}

void band(cairo_t* cr, double x1, double y1, double x2, double y2, double width) {
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

void roundel(cairo_t* cr, double x, double y, double r) {
    // An arc is joined by a line to any current point, so the path must be empty here; the fill
    // empties it again for the next call.
    cairo_arc(cr, x, y, r, 0, tau);
    cairo_fill(cr);
}

// The four charges a family's crest may bear: a cross, a chevron, a bend
// with a star, three roundels.
void family_charge(cairo_t* cr, int variant, Rgb metal, const Face& font) {
    set(cr, metal);
    switch (variant) {
        case 0:
            band(cr, 24, 0, 24, 48, 8);
            band(cr, 0, 19, 48, 19, 8);
            break;
        case 1:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            cairo_set_line_width(cr, 7);
            cairo_move_to(cr, 2, 38);
            cairo_line_to(cr, 24, 14);
            cairo_line_to(cr, 46, 38);
            cairo_stroke(cr);
            break;
        case 2:
            band(cr, 2, 2, 46, 46, 8);
            glyph(cr, font, "\u2605", 13, 34, 13);
            break;
        default:
            roundel(cr, 16, 14, 5.5);
            roundel(cr, 32, 14, 5.5);
            roundel(cr, 24, 29, 5.5);
            break;
    }
}

}  // namespace

Bytes crest_file() {
    const Face font;
    Bytes out;
    auto add = [&](const Bytes& picture) { out.insert(out.end(), picture.begin(), picture.end()); };
    // The families' fields and metals: red and gold, blue and silver,
    // green and gold, purple and silver.
    const Rgb fields[4] = {gules, azure, vert, purpure};
    // Picture 4f + v pairs field and metal f with charge v: f 2 and v 1 give picture 9, a gold
    // chevron on green.
    const Rgb metals[4] = {gold, argent, gold, argent};
    for (int f = 0; f < 4; ++f)
        for (int v = 0; v < 4; ++v)
            add(shield(fields[f], [&](cairo_t* cr) { family_charge(cr, v, metals[f], font); }));
    // Nobody: a plain grey shield with a darker border.
    add(shield(grey, [](cairo_t* cr) {
        // Of the 6 wide line the clip keeps the inner 3, and the gold rim then covers 1 of those.
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.33);
        cairo_set_line_width(cr, 6);
        shield_path(cr);
        cairo_stroke(cr);
    }));
    // The pirates: crossed bones and a skull on black.
    add(shield(sable, [&](cairo_t* cr) {
        set(cr, argent);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        band(cr, 10, 30, 38, 42, 4);
        band(cr, 38, 30, 10, 42, 4);
        roundel(cr, 24, 20, 9);
        cairo_set_source_rgb(cr, 0, 0, 0);
        roundel(cr, 20.5, 19, 2.5);
        roundel(cr, 27.5, 19, 2.5);
        // The jaw comes out silver, since cairo takes the colour current at the fill, not when the
        // path is built.
        cairo_rectangle(cr, 20, 26, 8, 4);
        set(cr, argent);
        cairo_fill(cr);
    }));
    // Genoa: a red cross on silver.
    add(shield(argent, [](cairo_t* cr) {
        set(cr, gules);
        band(cr, 24, 0, 24, 48, 9);
        band(cr, 0, 19, 48, 19, 9);
    }));
    // Florence: a red lily on silver.
    add(shield(argent, [&](cairo_t* cr) {
        set(cr, gules);
        glyph(cr, font, "\u269C", 30, 24, 23);
    }));
    // Rome: crossed keys, gold and silver, on red.
    add(shield(gules, [&](cairo_t* cr) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        set(cr, gold);
        band(cr, 12, 10, 34, 38, 4);
        // band leaves its own width set, so the ring of the key needs its width again.
        cairo_set_line_width(cr, 3);
        cairo_arc(cr, 11, 9, 4.5, 0, tau);
        cairo_stroke(cr);
        set(cr, argent);
        band(cr, 36, 10, 14, 38, 4);
        cairo_set_line_width(cr, 3);
        cairo_arc(cr, 37, 9, 4.5, 0, tau);
        cairo_stroke(cr);
    }));
    // France: three golden lilies on blue.
    add(shield(azure, [&](cairo_t* cr) {
        set(cr, gold);
        glyph(cr, font, "\u269C", 14, 15, 14);
        glyph(cr, font, "\u269C", 14, 33, 14);
        glyph(cr, font, "\u269C", 14, 24, 31);
    }));
    // Spain: quartered, a gold castle on red and a red lion's place on
    // silver, shown as a plain quarter.
    add(shield(gules, [&](cairo_t* cr) {
        set(cr, argent);
        // Only the silver quarters are painted; the other two are the red field showing through.
        cairo_rectangle(cr, 24, 0, 24, 22);
        cairo_rectangle(cr, 0, 22, 24, 26);
        cairo_fill(cr);
        set(cr, gold);
        for (auto [x, y] : {std::pair{8.0, 8.0}, std::pair{28.0, 28.0}}) {
            // The battlements reach 1 into the wall. Under cairo's default winding rule the
            // overlap is filled, not cut out.
            cairo_rectangle(cr, x, y + 3, 12, 9);
            cairo_rectangle(cr, x - 1, y, 3, 4);
            cairo_rectangle(cr, x + 4.5, y, 3, 4);
            cairo_rectangle(cr, x + 10, y, 3, 4);
            cairo_fill(cr);
        }
        set(cr, gules);
        for (auto [x, y] : {std::pair{30.0, 8.0}, std::pair{10.0, 28.0}}) roundel(cr, x + 3, y + 6, 5);
    }));
    // 16 family crests, nobody, the pirates and 5 powers make 23 pictures of 2304 bytes, 52992 in
    // all; crest_count must agree.
    return out;
}

}  // namespace pvdata
