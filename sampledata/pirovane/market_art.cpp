/*
 * Paints the market screens, the goods and the coins with cairo and turns them into palette
 * indices. The drawing helpers work on a cairo context handed to them by render, which sends each
 * finished pixel through one shared Quantiser. The small pictures are joined end to end as raw
 * indices, while the three backgrounds are wrapped as PCX files with the same palette. Fonts and
 * quantiser are made on first use and kept for later pictures. Painting order matters throughout,
 * since later shapes cover earlier ones.
 */
#include "sampledata/pirovane/market_art.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "sampledata/pirovane/art_kit.h"
#include "sampledata/pirovane/picture_writer.h"

namespace pvdata {

namespace {

constexpr double pi = 3.14159265358979;

// The nearest colour of the game palette (0 left out: it is transparent
// in the pictures that are drawn masked, black elsewhere).
struct Quantiser {
    Bytes pal = pirovane_palette();
    // Filled from the const method at(), hence mutable. It has no lock, so pictures must be
    // rendered on one thread at a time.
    mutable std::unordered_map<std::uint32_t, std::uint8_t> cache;
    // Searches the palette once per distinct colour and remembers the answer. Each component must
    // lie in 0 to 255, or the packed key would mix neighbouring components.
    std::uint8_t at(int r, int g, int b) const {
        std::uint32_t key = std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
        auto it = cache.find(key);
        if (it != cache.end()) return it->second;
        // The starting distance is far above any real one: with components up to 255 the sum below
        // is at most 9 * 255 * 255 = 585225. The first candidate therefore always replaces it.
        int best = 16, best_d = 1 << 30;
        for (int i = 1; i < 256; ++i) {
            // Indices 1, 7, 8, 15 and everything from 16 up remain candidates.
            if (i >= 2 && i < 16 && i != 8 && i != 7 && i != 15) continue;  // the loud VGA colours
            // Palette components are scaled by 4 to compare with the 0 to 255 range of the
            // drawing, so a stored 50 counts as 200.
            int dr = pal[std::size_t(i) * 3] * 4 - r, dg = pal[std::size_t(i) * 3 + 1] * 4 - g,
                db = pal[std::size_t(i) * 3 + 2] * 4 - b;
            // Green differences weigh most and blue least: being 10 off costs 400 in green, 300 in
            // red and 200 in blue. On a tie the lower index stays, because the test is strict.
            int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (d < best_d) best = i, best_d = d;
        }
        cache[key] = std::uint8_t(best);
        return std::uint8_t(best);
    }
};

// One instance serves every picture, so a colour met in one is already cached for the next.
const Quantiser& quantiser() {
    static const Quantiser q;
    return q;
}

// Owns the FreeType library, its two faces and the cairo faces built on them.
struct Fonts {
    FT_Library ft = nullptr;
    FT_Face serif = nullptr, sans = nullptr;
    cairo_font_face_t* serif_face = nullptr;
    cairo_font_face_t* sans_face = nullptr;
    Fonts() {
        const char* serif_file = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
        const char* sans_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        // FreeType returns nonzero on failure, and the chain stops at the first one. The library
        // must be initialised before a face can be opened.
        if (FT_Init_FreeType(&ft) || FT_New_Face(ft, serif_file, 0, &serif) || FT_New_Face(ft, sans_file, 0, &sans))
            throw std::runtime_error("market_art: cannot open the DejaVu fonts");
        serif_face = cairo_ft_font_face_create_for_ft_face(serif, 0);
        sans_face = cairo_ft_font_face_create_for_ft_face(sans, 0);
    }
    // Taken down in reverse order: the cairo faces refer to the FreeType faces, which in turn
    // belong to the library.
    ~Fonts() {
        cairo_font_face_destroy(serif_face);
        cairo_font_face_destroy(sans_face);
        FT_Done_Face(serif);
        FT_Done_Face(sans);
        FT_Done_FreeType(ft);
    }
};

// Opened when the first text is drawn, so a picture without lettering does not need the font
// files. If the constructor throws, the static stays unset and the next call tries again.
const Fonts& fonts() {
    static const Fonts f;
    return f;
}

// Draws with cairo on a transparent surface and quantises: pixels less
// than half covered become 0.
Bytes render(int width, int height, const std::function<void(cairo_t*)>& draw) {
    const Quantiser& q = quantiser();
    return cairo_pixels(width, height, draw, [&q](std::uint32_t v) {
        int a = int(v >> 24);
        // Leaving here also keeps a zero alpha away from the divisions below. As an example of
        // those, a stored 100 at alpha 200 becomes 100 * 255 / 200 = 127.
        if (a < 128) return std::uint8_t(0);
        // Premultiplied: back to the full colour.
        int r = int((v >> 16) & 255) * 255 / a, g = int((v >> 8) & 255) * 255 / a, b = int(v & 255) * 255 / a;
        return q.at(r, g, b);
    });
}

void rgb(cairo_t* cr, int r, int g, int b) { cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0); }

// Centres the inked box of the string, not its baseline, on (cx, cy), in the colour set by the
// caller. The bearings lead from the origin to the box's top left corner: with height 8, y_bearing
// -8 and cy 20 the baseline falls at 20 - 4 + 8 = 24. Showing text leaves a current point behind,
// which matters to a following arc.
void text(cairo_t* cr, bool serif, double size, double cx, double cy, const char* s) {
    cairo_set_font_face(cr, serif ? fonts().serif_face : fonts().sans_face);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, s);
}

// Filling uses up the whole current path, so call this only when no unfinished shape is pending.
void box(cairo_t* cr, double x, double y, double w, double h) {
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// A filled shape outlined dark.
void fill_outline(cairo_t* cr, int r, int g, int b, double line = 1.2) {
    // Works on the path the caller has built. The first fill preserves it for the outline, and the
    // stroke then clears it. The outline takes a third of each component, so 236, 188, 40 is edged
    // with 78, 62, 13, and half its width lies outside the shape.
    rgb(cr, r, g, b);
    cairo_fill_preserve(cr);
    rgb(cr, r / 3, g / 3, b / 3);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
}

void ingots(cairo_t* cr, int r, int g, int b) {
    auto ingot = [&](double x, double y) {
        cairo_move_to(cr, x + 3, y);
        cairo_line_to(cr, x + 13, y);
        cairo_line_to(cr, x + 16, y + 7);
        cairo_line_to(cr, x, y + 7);
        cairo_close_path(cr);
        fill_outline(cr, r, g, b);
        // A lighter strip serves as the shine; the sums are capped at 255, as gold's 236 + 60
        // would run over.
        rgb(cr, std::min(255, r + 60), std::min(255, g + 60), std::min(255, b + 60));
        box(cr, x + 4, y + 1.5, 8, 1.5);
    };
    // Each ingot is 16 wide and 7 high, so the rows at 22, 15 and 8 meet exactly, with the single
    // ingot centred between the pairs.
    ingot(3, 22);
    ingot(14, 22);
    ingot(8.5, 15);
    ingot(3, 8 + 0.0);
    ingot(14, 8);
}

// The first colour is the heap, the second the specks on it; the sacking is the same for every
// spice. In cairo y grows downwards, so the arc from pi to 2 * pi is the upper half of the circle.
void sack(cairo_t* cr, int r, int g, int b, int sr, int sg, int sb) {
    cairo_move_to(cr, 9, 9);
    cairo_curve_to(cr, 2, 16, 2, 30, 16, 30);
    cairo_curve_to(cr, 30, 30, 30, 16, 23, 9);
    cairo_close_path(cr);
    fill_outline(cr, 176, 140, 92);
    rgb(cr, 110, 80, 44);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 10, 9);
    cairo_line_to(cr, 22, 9);
    cairo_stroke(cr);
    // The spice heaped in the open mouth.
    cairo_arc(cr, 16, 8, 7, pi, 2 * pi);
    cairo_close_path(cr);
    fill_outline(cr, r, g, b, 0.8);
    rgb(cr, sr, sg, sb);
    // Five specks step 2.4 to the right and alternate between y 5 and 6.5.
    for (int i = 0; i < 5; ++i) box(cr, 11 + i * 2.4, 5 + (i % 2) * 1.5, 1.6, 1.6);
}

// Draws one good in a 32 by 32 space with its origin at the top left. It leaves the background
// untouched, which lets picture use the result as a mask for buy orders. A number outside 0 to 19
// draws nothing.
void good_picture(cairo_t* cr, int good) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (good) {
        case 0:  // silver
            ingots(cr, 196, 200, 210);
            break;
        case 1:  // gold
            ingots(cr, 236, 188, 40);
            break;
        case 2: {  // gems
            // s is half the gem's width. With centre (16, 11) and s 7 the flat top runs from x
            // 12.5 to 19.5 at y 4 and the point is at y 18.
            auto gem = [&](double cx, double cy, double s, int r, int g, int b) {
                cairo_move_to(cr, cx - s, cy - s * 0.3);
                cairo_line_to(cr, cx - s * 0.5, cy - s);
                cairo_line_to(cr, cx + s * 0.5, cy - s);
                cairo_line_to(cr, cx + s, cy - s * 0.3);
                cairo_line_to(cr, cx, cy + s);
                cairo_close_path(cr);
                fill_outline(cr, r, g, b);
                rgb(cr, 255, 255, 255);
                box(cr, cx - s * 0.4, cy - s * 0.7, s * 0.35, s * 0.25);
            };
            gem(10, 20, 7, 220, 30, 40);
            gem(22, 21, 7, 40, 180, 70);
            gem(16, 11, 7, 50, 90, 230);
            break;
        }
        case 3:  // relics: a golden reliquary cross
            // Both bars share one path. They wind the same way, so cairo's default rule fills the
            // crossing too, and the red stone is then set on it.
            cairo_rectangle(cr, 13, 3, 6, 26);
            cairo_rectangle(cr, 6, 9, 20, 6);
            fill_outline(cr, 230, 186, 60);
            rgb(cr, 200, 30, 40);
            cairo_arc(cr, 16, 12, 2.5, 0, 2 * pi);
            cairo_fill(cr);
            break;
        case 4:  // silk: a bolt of shining cloth
            cairo_rectangle(cr, 4, 10, 24, 14);
            fill_outline(cr, 200, 60, 170);
            rgb(cr, 250, 160, 230);
            box(cr, 5, 12, 22, 2);
            cairo_arc(cr, 4, 17, 4, 0, 2 * pi);
            fill_outline(cr, 170, 40, 140);
            // The loose end of the cloth is an open curve, stroked thickly and never filled.
            cairo_move_to(cr, 24, 24);
            cairo_curve_to(cr, 26, 28, 22, 30, 29, 30);
            rgb(cr, 200, 60, 170);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            break;
        case 5:  // pearls in an open shell
            cairo_move_to(cr, 3, 20);
            cairo_curve_to(cr, 6, 31, 26, 31, 29, 20);
            cairo_close_path(cr);
            fill_outline(cr, 150, 130, 120);
            for (int i = 0; i < 4; ++i) {
                cairo_arc(cr, 8 + i * 5.5, 18 - (i % 2) * 3, 3, 0, 2 * pi);
                fill_outline(cr, 240, 236, 226, 0.7);
            }
            break;
        case 6:  // an ivory tusk
            cairo_move_to(cr, 4, 27);
            cairo_curve_to(cr, 10, 8, 22, 4, 29, 6);
            cairo_curve_to(cr, 22, 10, 14, 18, 10, 29);
            cairo_close_path(cr);
            fill_outline(cr, 240, 230, 200);
            break;
        case 7:  // a fur pelt
            cairo_move_to(cr, 16, 3);
            cairo_curve_to(cr, 26, 4, 30, 10, 26, 15);
            cairo_curve_to(cr, 31, 22, 26, 30, 16, 29);
            cairo_curve_to(cr, 6, 30, 1, 22, 6, 15);
            cairo_curve_to(cr, 2, 10, 6, 4, 16, 3);
            fill_outline(cr, 140, 90, 50);
            rgb(cr, 90, 56, 30);
            box(cr, 14, 8, 4, 18);
            break;
        case 8:  // cloves
            sack(cr, 110, 60, 40, 60, 30, 20);
            break;
        case 9:  // nutmeg
            sack(cr, 170, 110, 60, 120, 70, 30);
            break;
        case 10:  // cinnamon: bundled sticks
            for (int i = 0; i < 4; ++i) {
                cairo_rectangle(cr, 5 + i * 6, 5, 5, 23);
                fill_outline(cr, 190, 100, 50);
            }
            rgb(cr, 220, 200, 120);
            box(cr, 4, 15, 25, 3);
            break;
        case 11:  // grog: a barrel
            cairo_move_to(cr, 8, 4);
            cairo_curve_to(cr, 3, 12, 3, 20, 8, 28);
            cairo_line_to(cr, 24, 28);
            cairo_curve_to(cr, 29, 20, 29, 12, 24, 4);
            cairo_close_path(cr);
            fill_outline(cr, 160, 100, 50);
            rgb(cr, 80, 80, 90);
            box(cr, 5, 9, 22, 2.5);
            box(cr, 5, 21, 22, 2.5);
            break;
        case 12:  // wool: a fleecy bale
            for (int i = 0; i < 7; ++i) {
                // Column i % 3 and row i / 3 make rows of three, three and one; the seventh tuft
                // sits at (8, 26).
                cairo_arc(cr, 8 + (i % 3) * 8, 12 + (i / 3) * 7, 6, 0, 2 * pi);
                fill_outline(cr, 236, 232, 220, 0.8);
            }
            break;
        case 13:  // cloth: folded lengths
            cairo_rectangle(cr, 4, 20, 24, 7);
            fill_outline(cr, 50, 80, 180);
            cairo_rectangle(cr, 5, 13, 22, 7);
            fill_outline(cr, 190, 40, 40);
            cairo_rectangle(cr, 6, 6, 20, 7);
            fill_outline(cr, 60, 150, 70);
            break;
        case 14:  // glass: a goblet
            cairo_move_to(cr, 8, 4);
            cairo_line_to(cr, 24, 4);
            cairo_curve_to(cr, 24, 14, 20, 17, 17, 17);
            cairo_line_to(cr, 17, 25);
            cairo_line_to(cr, 23, 28);
            cairo_line_to(cr, 9, 28);
            cairo_line_to(cr, 15, 25);
            cairo_line_to(cr, 15, 17);
            cairo_curve_to(cr, 12, 17, 8, 14, 8, 4);
            fill_outline(cr, 150, 210, 240);
            rgb(cr, 250, 250, 255);
            box(cr, 11, 6, 2, 6);
            break;
        case 15:  // iron: dark bars
            ingots(cr, 90, 92, 100);
            break;
        case 16:  // wheat: a sheaf
            rgb(cr, 200, 160, 50);
            cairo_set_line_width(cr, 1.6);
            for (int i = -2; i <= 2; ++i) {
                cairo_move_to(cr, 16, 30);
                cairo_line_to(cr, 16 + i * 4, 6);
                cairo_stroke(cr);
                // The scale stretches a unit circle into an ear 1.6 by 4 in radius. It is undone
                // before outlining, or the line would be stretched as well; the path itself keeps
                // its shape.
                cairo_save(cr);
                cairo_translate(cr, 16 + i * 4, 8);
                cairo_scale(cr, 1.6, 4);
                cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
                cairo_restore(cr);
                fill_outline(cr, 236, 196, 80, 0.6);
            }
            rgb(cr, 150, 100, 40);
            box(cr, 11, 19, 10, 3);
            break;
        case 17:  // fish
            cairo_move_to(cr, 3, 16);
            cairo_curve_to(cr, 10, 6, 20, 6, 25, 16);
            cairo_curve_to(cr, 20, 26, 10, 26, 3, 16);
            // A new subpath for the tail lets body and tail be filled and outlined in one go.
            cairo_move_to(cr, 24, 16);
            cairo_line_to(cr, 30, 10);
            cairo_line_to(cr, 30, 22);
            cairo_close_path(cr);
            fill_outline(cr, 110, 150, 190);
            rgb(cr, 20, 20, 30);
            cairo_arc(cr, 8, 15, 1.3, 0, 2 * pi);
            cairo_fill(cr);
            break;
        case 18:  // heavy guards: a helmet over a shield
            cairo_move_to(cr, 6, 12);
            cairo_line_to(cr, 26, 12);
            cairo_line_to(cr, 26, 21);
            cairo_curve_to(cr, 26, 27, 16, 31, 16, 31);
            cairo_curve_to(cr, 16, 31, 6, 27, 6, 21);
            cairo_close_path(cr);
            fill_outline(cr, 170, 30, 30);
            rgb(cr, 240, 200, 60);
            box(cr, 14.5, 14, 3, 14);
            box(cr, 9, 18, 14, 3);
            // The helmet comes after the shield so that it lies over anything they share.
            cairo_arc(cr, 16, 10, 7, pi, 2 * pi);
            cairo_close_path(cr);
            fill_outline(cr, 170, 176, 190);
            break;
        case 19:  // light guards: a spear and a round shield
            rgb(cr, 120, 80, 40);
            cairo_set_line_width(cr, 2);
            cairo_move_to(cr, 24, 30);
            cairo_line_to(cr, 24, 6);
            cairo_stroke(cr);
            cairo_move_to(cr, 24, 1);
            cairo_line_to(cr, 27, 8);
            cairo_line_to(cr, 21, 8);
            cairo_close_path(cr);
            fill_outline(cr, 200, 204, 214);
            cairo_arc(cr, 12, 19, 9, 0, 2 * pi);
            fill_outline(cr, 40, 90, 170);
            rgb(cr, 230, 200, 80);
            cairo_arc(cr, 12, 19, 3, 0, 2 * pi);
            cairo_fill(cr);
            break;
        default:
            break;
    }
}

// A recessed square for a place in a hold or the warehouse.
void recess(cairo_t* cr, double x, double y, double w, double h) {
    // The light edge runs only along the bottom and the right, which makes the square look sunken.
    // The half pixels centre the thin line on whole pixels: at x 15 and width 34 the right edge is
    // drawn at 48.5 and fills column 48.
    rgb(cr, 20, 14, 10);
    box(cr, x, y, w, h);
    rgb(cr, 110, 84, 56);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, x + 0.5, y + h - 0.5);
    cairo_line_to(cr, x + w - 0.5, y + h - 0.5);
    cairo_line_to(cr, x + w - 0.5, y + 0.5);
    cairo_stroke(cr);
}

// The index selects the kind of picture: 0 to 19 the goods, 20 and 21 the two states of a place
// without goods, 22 to 41 the orders for goods 0 to 19. Anything higher comes out fully
// transparent. The shapes are laid out for a side of 32.
Bytes picture(int index) {
    return render(resource_picture_size, resource_picture_size, [index](cairo_t* cr) {
        if (index < 20) {
            good_picture(cr, index);
        } else if (index == 20) {  // an empty place: a faint outline
            rgb(cr, 40, 30, 22);
            box(cr, 1, 1, 30, 30);
            rgb(cr, 96, 76, 50);
            cairo_set_line_width(cr, 1);
            cairo_rectangle(cr, 2.5, 2.5, 27, 27);
            cairo_stroke(cr);
        } else if (index == 21) {  // no such place: barred
            rgb(cr, 58, 56, 54);
            box(cr, 0, 0, 32, 32);
            rgb(cr, 30, 28, 28);
            cairo_set_line_width(cr, 3);
            // Starting 32 to the left lets the slanting bars reach the upper left half too. They
            // are collected in one path and stroked together after the loop.
            for (int i = -32; i < 32; i += 8) {
                cairo_move_to(cr, i, 32);
                cairo_line_to(cr, i + 32, 0);
            }
            cairo_stroke(cr);
        } else if (index < 42) {  // a buy order: the good's grey ghost with a gold order mark
            // The good is drawn on a surface of its own, because only its coverage is wanted.
            // Order 25, for instance, uses good 3.
            cairo_surface_t* ghost = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
            cairo_t* g = cairo_create(ghost);
            good_picture(g, index - 22);
            cairo_destroy(g);
            cairo_surface_flush(ghost);
            rgb(cr, 92, 84, 74);
            // The mask takes just the alpha of the ghost, so the good's own colours vanish and its
            // silhouette is painted in the grey set above.
            cairo_mask_surface(cr, ghost, 0, 0);
            cairo_surface_destroy(ghost);
            rgb(cr, 240, 196, 50);
            cairo_new_path(cr);
            cairo_arc(cr, 25, 7, 5, 0, 2 * pi);
            fill_outline(cr, 240, 196, 50, 1);
            rgb(cr, 80, 50, 10);
            text(cr, false, 8, 25, 7, "B");
        }
    });
}

// Dark walnut panelling.
void wood(cairo_t* cr, int width, int height) {
    rgb(cr, 58, 36, 22);
    box(cr, 0, 0, width, height);
    for (int x = 0; x < width; x += 40) {
        rgb(cr, 44, 26, 16);
        box(cr, x, 0, 2, height);
        for (int y = 0; y < height; y += 7) {
            // The grain is shifted by formula, not by chance, so each run paints the same wood. At
            // x 0, y 7 the wave adds about 2.06 and 49 % 19 adds 11, which puts the stroke at
            // about 21.06.
            double wob = std::sin(x * 0.13 + y * 0.05) * 6;
            rgb(cr, 66, 42, 26);
            box(cr, x + 8 + wob + (y * 7 % 19), y, 9, 1);
        }
    }
}

// A black field in a gold frame.
void panel(cairo_t* cr, double x, double y, double w, double h) {
    // The rectangle given is the black field itself; the frame lies outside it and needs 5 pixels
    // on each side. The market's field at y 7 thus reaches up to y 2. Being opaque, the black is
    // matched to an index from 1 up and does not become the transparent 0.
    rgb(cr, 0, 0, 0);
    box(cr, x, y, w, h);
    cairo_set_line_width(cr, 2);
    rgb(cr, 200, 160, 70);
    cairo_rectangle(cr, x - 2, y - 2, w + 4, h + 4);
    cairo_stroke(cr);
    rgb(cr, 100, 70, 30);
    cairo_rectangle(cr, x - 4.5, y - 4.5, w + 9, h + 9);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void trash_bin(cairo_t* cr) {
    // x 567-618, y 369-434.
    cairo_move_to(cr, 569, 378);
    cairo_line_to(cr, 616, 378);
    cairo_line_to(cr, 611, 434);
    cairo_line_to(cr, 574, 434);
    cairo_close_path(cr);
    fill_outline(cr, 120, 110, 100, 1.5);
    rgb(cr, 80, 72, 66);
    for (int i = 0; i < 4; ++i) box(cr, 578 + i * 9, 384, 3, 44);
    // The lid and its handle are painted after the body, covering its outlined upper edge.
    rgb(cr, 150, 140, 128);
    box(cr, 567, 370, 52, 8);
    box(cr, 586, 366, 14, 4);
    rgb(cr, 240, 220, 160);
    text(cr, false, 9, 593, 405, "TRASH");
}

// Paints what both trading screens share. The wood fills the whole surface, so this has to run
// before a screen adds its own parts.
void market_common(cairo_t* cr) {
    wood(cr, 640, 480);
    panel(cr, 175, 7, 444, 340);  // the market
    rgb(cr, 200, 160, 70);
    box(cr, 396, 7, 1, 306);  // between the two columns of goods
    panel(cr, 15, 359, 544, 88);  // the warehouse
    // Two rows of 16 places, filled row by row: place 17 is at x 15 + 34 = 49, y 403. The last
    // column ends at 15 + 34 * 16 = 559, the right edge of the field.
    for (int s = 0; s < 32; ++s) recess(cr, 15 + 34 * (s % 16), s < 16 ? 359 : 403, 34, 34);
    trash_bin(cr);
    panel(cr, 16, 456, 512, 16);  // the status line
    rgb(cr, 240, 220, 160);
    text(cr, true, 10, 287, 352, "WAREHOUSE");
}

Bytes full_screen(const std::function<void(cairo_t*)>& draw) { return render(640, 480, draw); }

}  // namespace

// The pictures follow each other without a header, so at 32 by 32 pixels number i starts at byte i
// * 1024.
Bytes resource_pictures() {
    Bytes out;
    out.reserve(std::size_t(resource_picture_count) * 1024);
    for (int i = 0; i < resource_picture_count; ++i) {
        Bytes p = picture(i);
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

Bytes buysell_background() {
    Bytes px = full_screen([](cairo_t* cr) {
        market_common(cr);
        panel(cr, 16, 16, 144, 40);   // the city's name and the money
        recess(cr, 70, 66, 36, 36);   // the unit
        rgb(cr, 240, 220, 160);
        text(cr, true, 11, 83, 190, "CARGO HOLDS");
        panel(cr, 15, 203, 136, 88);  // the holds
        // The eight holds run down each column first, unlike the warehouse rows: hold 5 is in
        // column 2, row 1, at x 83, y 247.
        for (int h = 0; h < 8; ++h) recess(cr, 15 + 34 * (h / 2), 203 + 44 * (h % 2), 34, 34);
    });
    // The file carries the palette the quantiser matched against, so the indices show the colours
    // that were chosen.
    return pcx_file(px.data(), 640, 480, pirovane_palette().data());
}

Bytes warehouse_background() {
    Bytes px = full_screen([](cairo_t* cr) {
        market_common(cr);
        panel(cr, 16, 16, 144, 40);
        // A merchant's balance between the money and the list of cities.
        rgb(cr, 220, 180, 80);
        cairo_set_line_width(cr, 2.5);
        // Pole, beam and foot are separate subpaths, so the single stroke draws no lines between
        // them.
        cairo_move_to(cr, 88, 68);
        cairo_line_to(cr, 88, 108);
        cairo_move_to(cr, 56, 76);
        cairo_line_to(cr, 120, 76);
        cairo_move_to(cr, 74, 110);
        cairo_line_to(cr, 102, 110);
        cairo_stroke(cr);
        // The step of 2 gives the sides -1 and 1 only, hanging the pans at x 60 and 116.
        for (int side = -1; side <= 1; side += 2) {
            double cx = 88 + side * 28;
            cairo_move_to(cr, cx, 76);
            cairo_line_to(cr, cx - 10, 94);
            cairo_move_to(cr, cx, 76);
            cairo_line_to(cr, cx + 10, 94);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            // From 0 to pi is the lower half of the circle. The fill closes the open arc by
            // itself, but the stroke follows only the curve, so the pan has no line across its
            // top.
            cairo_arc(cr, cx, 94, 11, 0, pi);
            fill_outline(cr, 220, 180, 80);
        }
        panel(cr, 16, 140, 144, 128);  // the list of cities
    });
    return pcx_file(px.data(), 640, 480, pirovane_palette().data());
}

Bytes endturn_background() {
    // These must remain compile-time constants, because the lambda below reads them without
    // capturing them.
    const int w = 576, h = 320;
    Bytes px = render(w, h, [](cairo_t* cr) {
        // A ledger's parchment in a dark frame.
        rgb(cr, 70, 44, 26);
        box(cr, 0, 0, w, h);
        rgb(cr, 226, 206, 160);
        box(cr, 6, 6, w - 12, h - 12);
        // Faint streaks whose start and length come from y: at y 8 the start is 8 + 296 % 61 = 60
        // and the length 40 + 104 % 90 = 54.
        for (int y = 8; y < h - 8; y += 3) {
            rgb(cr, 214, 192, 146);
            box(cr, 8 + (y * 37) % 61, y, 40 + (y * 13) % 90, 1);
        }
        rgb(cr, 150, 110, 60);
        cairo_set_line_width(cr, 1.5);
        cairo_rectangle(cr, 10.5, 10.5, w - 21, h - 21);
        cairo_stroke(cr);
        rgb(cr, 90, 50, 24);
        text(cr, true, 22, w / 2.0, 34, "Accounts of the Turn");
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, 150, 52.5);
        cairo_line_to(cr, w - 150, 52.5);
        cairo_stroke(cr);
        // A wax seal on each side of the title.
        for (double cx : {60.0, w - 60.0}) {
            // The V of the first seal leaves a current point, and without a new path cairo would
            // join it to the second seal's arc by a line.
            cairo_new_path(cr);
            cairo_arc(cr, cx, 32, 14, 0, 2 * pi);
            fill_outline(cr, 170, 30, 30, 1.5);
            rgb(cr, 230, 180, 150);
            text(cr, true, 14, cx, 32, "V");
        }
        // The list's place: black, as the list box paints it.
        rgb(cr, 0, 0, 0);
        // The field keeps 14 pixels clear on either side and ends at y 260, above the band for the
        // buttons.
        box(cr, 14, 62, w - 28, 198);
        // The row of buttons on a darker band.
        rgb(cr, 90, 60, 34);
        box(cr, 14, 282, w - 28, 28);
    });
    return pcx_file(px.data(), w, h, pirovane_palette().data());
}

// Returns two square pictures, the silver coin first and then the larger gold one, 2 * size * size
// bytes in all. At size 16 the radii are 5.76 and 7.52 with an outline 1 wide; at size 8 all of
// these are halved.
Bytes coin_pictures(int size) {
    Bytes out;
    for (int which = 0; which < 2; ++which) {
        Bytes p = render(size, size, [size, which](cairo_t* cr) {
            double c = size / 2.0, r = which == 0 ? size * 0.36 : size * 0.47;
            cairo_arc(cr, c, c, r, 0, 2 * pi);
            if (which == 0) fill_outline(cr, 200, 204, 214, size / 16.0);
            else fill_outline(cr, 240, 190, 40, size / 16.0);
            // Below 16 pixels the letter is left out, as its font sizes are fixed and would not
            // shrink with the coin.
            if (size >= 16) {
                rgb(cr, which == 0 ? 120 : 150, which == 0 ? 124 : 100, which == 0 ? 134 : 20);
                text(cr, true, which == 0 ? 7 : 10, c, c, "F");
            }
        });
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Paints everything afresh on each call and returns names with contents; nothing is written to
// disk here. The two coin files differ only in the side of their pictures.
std::vector<NamedFile> market_files() {
    return {
        {"RESOURCE.BIN", resource_pictures()},
        {"SCRN/BUYSELL.PCX", buysell_background()},
        {"SCRN/WAREHOUS.PCX", warehouse_background()},
        {"SCRN/ENDTURN.PCX", endturn_background()},
        {"coins.bin", coin_pictures(16)},
        {"coin.bin", coin_pictures(8)},
    };
}

}  // namespace pvdata
