/*
 * Draws four bust portraits with cairo, each from one row of a table of colours and headgear, and
 * packs them as PCX files in two sizes. merc_files asks for the pixels, merc_portrait_pixels opens
 * a picture of the right size, and portrait paints in it. Opaque layers go on from the banner to
 * the frame, so the order of drawing decides what is hidden. The helpers share cairo's current
 * path: a shape is built first, fill or stroke uses it up, and fill_keep leaves it for an outline.
 */
#include "sampledata/pirovane/merc_art.h"

#include <cmath>
#include <cstdio>

namespace pvdata {

namespace {

struct Rgb {
    double r, g, b;
};

void fill(cairo_t* cr, Rgb c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_fill(cr);
}

// The path stays after filling. A stroke or fill has to follow before the next shape is begun, or
// that shape would join this one and be painted with it.
void fill_keep(cairo_t* cr, Rgb c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_fill_preserve(cr);
}

// The width is measured in the current scale, so 2 comes out as one pixel in a half-size portrait.
void stroke(cairo_t* cr, Rgb c, double width) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Adds a unit circle under a stretched scale and takes the scale back before the caller strokes
// it, so the outline keeps an even width; cairo_restore does not drop the path. Neither radius may
// be 0. The path must be empty at the call, or cairo_arc ties the old point to the oval with a
// straight line.
void ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, tau);
    cairo_restore(cr);
}

struct Captain {
    Rgb back_top, back_bottom;  // the banner behind him
    Rgb skin;
    Rgb coat, trim;
    Rgb hair;
    // Decides more than the hat: 0 also adds the breastplate's lines, 1 lifts the brows and adds a
    // second moustache, 2 a blade and 3 a halberd. Another value would leave the head bare, as the
    // switch has no default.
    int headgear;  // 0 helmet, 1 fur hat, 2 turban, 3 plumed hat
    bool beard;
};

// The row is chosen with n & 3, so the table must keep exactly four rows.
const Captain captains[4] = {
    {{0.45, 0.08, 0.08}, {0.18, 0.03, 0.03}, {0.90, 0.72, 0.58}, {0.62, 0.64, 0.70}, {0.85, 0.70, 0.25}, {0.35, 0.22, 0.10}, 0, false},
    {{0.10, 0.35, 0.30}, {0.03, 0.14, 0.12}, {0.86, 0.68, 0.48}, {0.55, 0.20, 0.12}, {0.75, 0.60, 0.35}, {0.08, 0.06, 0.05}, 1, false},
    {{0.15, 0.30, 0.12}, {0.05, 0.12, 0.04}, {0.70, 0.50, 0.34}, {0.92, 0.90, 0.84}, {0.80, 0.65, 0.20}, {0.10, 0.08, 0.06}, 2, true},
    {{0.20, 0.20, 0.45}, {0.06, 0.06, 0.18}, {0.92, 0.75, 0.62}, {0.70, 0.45, 0.10}, {0.80, 0.10, 0.12}, {0.55, 0.35, 0.15}, 3, true},
};

// Works in full-size coordinates, 176 by 144 with y growing downwards and the middle at x 88. For
// the small picture the caller sets a scale first, so nothing here depends on the size wanted.
void portrait(cairo_t* cr, const Captain& c) {
    const double w = portrait_width, h = portrait_height;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, c.back_top.r, c.back_top.g, c.back_top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, c.back_bottom.r, c.back_bottom.g, c.back_bottom.b);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    const double cx = w / 2;

    // Shoulders and chest.
    cairo_move_to(cr, 14, h);
    cairo_curve_to(cr, 18, 110, 50, 98, cx, 96);
    cairo_curve_to(cr, w - 50, 98, w - 18, 110, w - 14, h);
    cairo_close_path(cr);
    fill_keep(cr, c.coat);
    stroke(cr, {c.coat.r * 0.4, c.coat.g * 0.4, c.coat.b * 0.4}, 2);
    if (c.headgear == 0) {
        // Plates of the cuirass.
        for (int k = 0; k < 3; ++k) {
            // Each plate is an open curve of its own, 9 lower than the last and 4 shorter at
            // either end: 30 to 146 at y 118, 34 to 142 at y 127, 38 to 138 at y 136. The one
            // stroke after the loop draws them together.
            cairo_move_to(cr, 30 + k * 4, 118 + k * 9);
            cairo_curve_to(cr, 60, 112 + k * 9, w - 60, 112 + k * 9, w - 30 - k * 4, 118 + k * 9);
        }
        stroke(cr, {0.30, 0.31, 0.36}, 2);
    }
    cairo_move_to(cr, cx - 30, 100);
    cairo_line_to(cr, cx, 124);
    cairo_line_to(cr, cx + 30, 100);
    stroke(cr, c.trim, 4);
    // Neck and face.
    cairo_rectangle(cr, cx - 11, 78, 22, 22);
    fill(cr, {c.skin.r * 0.85, c.skin.g * 0.85, c.skin.b * 0.85});
    // The face spans y 31 to 93 and so covers the upper part of the neck, which starts at y 78 and
    // must be drawn first.
    ellipse(cr, cx, 62, 25, 31);
    fill_keep(cr, c.skin);
    stroke(cr, {c.skin.r * 0.55, c.skin.g * 0.45, c.skin.b * 0.4}, 1.5);
    // Eyes, brows and nose.
    for (int s : {-1, 1}) {
        ellipse(cr, cx + s * 10, 58, 4.5, 2.6);
        fill(cr, {0.97, 0.95, 0.9});
        cairo_arc(cr, cx + s * 10, 58, 1.9, 0, tau);
        fill(cr, {0.15, 0.10, 0.05});
        cairo_move_to(cr, cx + s * 4, 51);
        // The inner end is at y 51. The outer end is also at 51, a level brow, except under the
        // fur hat, where 50 - 2 = 48 slants it upwards.
        cairo_line_to(cr, cx + s * 16, 50 + (c.headgear == 1 ? -2 : 1));
        stroke(cr, c.hair, 2.5);
    }
    cairo_move_to(cr, cx, 58);
    cairo_line_to(cr, cx - 4, 72);
    cairo_line_to(cr, cx + 1, 73);
    stroke(cr, {c.skin.r * 0.6, c.skin.g * 0.45, c.skin.b * 0.35}, 1.5);
    // Moustache or beard, and the mouth.
    if (c.beard) {
        cairo_move_to(cr, cx - 22, 66);
        // Goes down one side and returns by a shallower curve, leaving a crescent that spans about
        // y 75 to 88 in the middle. The mouth at y 83 lies inside it and is therefore drawn later.
        cairo_curve_to(cr, cx - 20, 95, cx + 20, 95, cx + 22, 66);
        cairo_curve_to(cr, cx + 12, 78, cx - 12, 78, cx - 22, 66);
        fill(cr, c.hair);
    }
    cairo_move_to(cr, cx - 13, 79);
    cairo_curve_to(cr, cx - 6, 73, cx + 6, 73, cx + 13, 79);
    cairo_curve_to(cr, cx + 5, 76, cx - 5, 76, cx - 13, 79);
    fill(cr, c.hair);
    cairo_move_to(cr, cx - 6, 83);
    cairo_line_to(cr, cx + 6, 83);
    stroke(cr, {0.45, 0.18, 0.15}, 1.5);

    switch (c.headgear) {
        case 0: {  // a steel helmet with a crest and a red plume
            cairo_move_to(cr, cx - 28, 58);
            cairo_curve_to(cr, cx - 30, 18, cx + 30, 18, cx + 28, 58);
            // The lower edge steps up from the cheek points at y 58 to y 50, which leaves the
            // brows and eyes uncovered.
            cairo_line_to(cr, cx + 22, 50);
            cairo_line_to(cr, cx - 22, 50);
            cairo_close_path(cr);
            fill_keep(cr, {0.70, 0.72, 0.78});
            stroke(cr, {0.25, 0.26, 0.30}, 1.5);
            cairo_move_to(cr, cx, 46);
            cairo_line_to(cr, cx, 74);
            stroke(cr, {0.55, 0.57, 0.62}, 4);  // the nasal
            cairo_move_to(cr, cx, 24);
            cairo_curve_to(cr, cx + 20, 2, cx + 50, 8, cx + 58, 30);
            cairo_curve_to(cr, cx + 40, 18, cx + 20, 20, cx + 4, 30);
            fill(cr, {0.85, 0.12, 0.10});
            break;
        }
        case 1: {  // a pointed hat with a fur brim
            cairo_move_to(cr, cx - 24, 42);
            cairo_curve_to(cr, cx - 14, 10, cx + 4, 2, cx + 12, 4);
            cairo_curve_to(cr, cx + 14, 18, cx + 22, 30, cx + 24, 42);
            cairo_close_path(cr);
            fill(cr, {0.65, 0.15, 0.10});
            ellipse(cr, cx, 44, 30, 9);
            fill(cr, {0.45, 0.32, 0.18});
            for (int k = -26; k <= 26; k += 6) {
                cairo_move_to(cr, cx + k, 38);
                cairo_line_to(cr, cx + k + 2, 50);
            }
            stroke(cr, {0.30, 0.20, 0.10}, 1);
            cairo_arc(cr, cx + 12, 4, 3, 0, tau);
            fill(cr, c.trim);
            // The long drooping moustache.
            cairo_move_to(cr, cx - 4, 76);
            cairo_curve_to(cr, cx - 16, 78, cx - 18, 88, cx - 16, 96);
            cairo_move_to(cr, cx + 4, 76);
            cairo_curve_to(cr, cx + 16, 78, cx + 18, 88, cx + 16, 96);
            stroke(cr, c.hair, 2.5);
            break;
        }
        case 2: {  // a turban with a jewel
            for (int k = 0; k < 4; ++k) {
                // Each winding sits 6 higher than the one before and is narrower, flatter and
                // slightly darker: the first is centred at y 38 with radii 32 and 13, the last at
                // y 20 with radii 23 and 10.
                ellipse(cr, cx, 38 - k * 6, 32 - k * 3, 13 - k);
                fill_keep(cr, {0.95 - k * 0.03, 0.93 - k * 0.03, 0.88 - k * 0.03});
                stroke(cr, {0.60, 0.58, 0.52}, 1);
            }
            cairo_arc(cr, cx, 34, 5, 0, tau);
            fill(cr, {0.10, 0.55, 0.25});
            cairo_arc(cr, cx, 34, 2, 0, tau);
            fill(cr, {0.9, 0.9, 0.6});
            // A scimitar's hilt over the shoulder.
            cairo_move_to(cr, w - 30, h);
            cairo_curve_to(cr, w - 26, 110, w - 22, 90, w - 8, 70);
            stroke(cr, {0.85, 0.86, 0.90}, 5);
            cairo_move_to(cr, w - 44, 120);
            cairo_line_to(cr, w - 14, 126);
            stroke(cr, c.trim, 4);
            break;
        }
        case 3: {  // a broad slashed hat with a feather
            // The brim comes first, because the crown stands on its middle line at y 36 and has to
            // hide the back half.
            ellipse(cr, cx, 36, 48, 11);
            fill_keep(cr, {0.20, 0.10, 0.25});
            stroke(cr, {0.08, 0.04, 0.10}, 1.5);
            cairo_move_to(cr, cx - 26, 36);
            cairo_curve_to(cr, cx - 26, 12, cx + 26, 12, cx + 26, 36);
            cairo_close_path(cr);
            fill(cr, {0.30, 0.15, 0.35});
            for (int k = -18; k <= 18; k += 9) {
                cairo_move_to(cr, cx + k, 20);
                cairo_line_to(cr, cx + k, 33);
            }
            stroke(cr, {0.95, 0.80, 0.30}, 2.5);
            cairo_move_to(cr, cx - 20, 26);
            cairo_curve_to(cr, cx - 50, 0, cx - 80, 10, cx - 78, 34);
            cairo_curve_to(cr, cx - 64, 16, cx - 44, 14, cx - 20, 30);
            fill(cr, {0.95, 0.95, 0.92});
            // A halberd beside him.
            cairo_move_to(cr, 24, h);
            // Drawn after the coat and the feather, so the shaft passes in front of both.
            cairo_line_to(cr, 24, 8);
            stroke(cr, {0.40, 0.25, 0.10}, 4);
            cairo_move_to(cr, 24, 12);
            cairo_line_to(cr, 8, 22);
            cairo_line_to(cr, 8, 34);
            cairo_line_to(cr, 24, 30);
            cairo_line_to(cr, 34, 24);
            cairo_close_path(cr);
            fill(cr, {0.78, 0.80, 0.85});
            break;
        }
    }
    // A thin gilt frame.
    cairo_rectangle(cr, 1, 1, w - 2, h - 2);
    stroke(cr, {0.80, 0.65, 0.30}, 2);
}

}  // namespace

Bytes merc_portrait_pixels(int n, bool small) {
    const int w = small ? portrait_width / 2 : portrait_width, h = small ? portrait_height / 2 : portrait_height;
    return cairo_picture(w, h, false, [&](cairo_t* cr) {
        if (small) cairo_scale(cr, 0.5, 0.5);
        // The mask keeps the index within the table for any n: 5 gives captain 1, and -1 gives
        // captain 3.
        portrait(cr, captains[n & 3]);
    });
}

std::vector<NamedFile> merc_files() {
    std::vector<NamedFile> files;
    for (int n = 0; n < 4; ++n) {
        char name[16];
        // The name with the S belongs to the full-size picture and the one without it to the
        // half-size picture. Both fit the buffer with room for the closing zero.
        std::snprintf(name, sizeof name, "MERC%02dS.PCX", n);
        files.push_back({name, game_pcx(merc_portrait_pixels(n, false), portrait_width, portrait_height)});
        std::snprintf(name, sizeof name, "MERC%02d.PCX", n);
        files.push_back(
            {name, game_pcx(merc_portrait_pixels(n, true), portrait_width / 2, portrait_height / 2)});
    }
    return files;
}

}  // namespace pvdata
