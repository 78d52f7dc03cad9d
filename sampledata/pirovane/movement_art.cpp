/*
 * Paints the movement screen, two badges and a pointer with cairo, turns them into palette
 * indices, and computes two sounds sample by sample. Each picture passes through painted, which
 * hands a cairo context to a drawing function and maps the colours through one shared lookup
 * table. Later shapes cover earlier ones, so the backdrop goes from wood to frames to button
 * pictures. movement_files collects the results and stores the screen with the palette the table
 * was built from, which keeps indices and colours in step. Grain and noise start from fixed seeds
 * and so repeat from run to run.
 */
#include "sampledata/pirovane/movement_art.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "sampledata/pirovane/art_kit.h"
#include "sampledata/pirovane/picture_writer.h"

namespace pvdata {

namespace {

// The nearest game colour to every 15-bit colour, built once a picture.
struct Quantiser {
    std::vector<std::uint8_t> lut = std::vector<std::uint8_t>(32768);
    // Tries 240 palette entries for each of the 32768 keys, nearly eight million comparisons,
    // which is why the table is shared and not rebuilt for each picture. On a tie the lower index
    // wins.
    Quantiser() {
        const Bytes pal = pirovane_palette();
        for (int key = 0; key < 32768; ++key) {
            // Five bits are stretched to 0 to 255, so 31 becomes 255 and 9 becomes 74. The
            // palette's six-bit values are multiplied by 4 below to compare on nearly the same
            // scale.
            int r = ((key >> 10) & 31) * 255 / 31, g = ((key >> 5) & 31) * 255 / 31, b = (key & 31) * 255 / 31;
            int best = 0, best_d = 1 << 30;
            // 0 stays the transparent black of masks; 1 to 15 are the
            // garish basic colours.
            for (int i = 16; i < 256; ++i) {
                int dr = pal[std::size_t(i) * 3] * 4 - r, dg = pal[std::size_t(i) * 3 + 1] * 4 - g,
                    db = pal[std::size_t(i) * 3 + 2] * 4 - b;
                // Squared distance with green weighted most and red least. It cannot pass 9 * 255
                // * 255 = 585225, well below the starting best_d, so the first entry tried is
                // always accepted.
                int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
                if (d < best_d) best = i, best_d = d;
            }
            lut[std::size_t(key)] = std::uint8_t(best);
        }
    }
    // Keeps the top five bits of each channel and packs them as red, green, blue. For 74, 44, 24
    // these are 9, 5 and 3, so the key is 9 * 1024 + 5 * 32 + 3 = 9379. The masks hold the key
    // below 32768 whatever the top byte contains.
    std::uint8_t at(std::uint32_t rgb) const {
        return lut[((rgb >> 9) & 0x7C00) | ((rgb >> 6) & 0x3E0) | ((rgb >> 3) & 0x1F)];
    }
};

const Quantiser& quantiser() {
    // Built on the first call and kept until the program ends, so the reference that painted
    // captures stays valid.
    static const Quantiser q;
    return q;
}

// Draws with cairo on a surface of the given size (black where nothing is
// painted) and quantises it; pixels cairo left pure black stay 0.
Bytes painted(int width, int height, const std::function<void(cairo_t*)>& draw) {
    const Quantiser& q = quantiser();
    return cairo_pixels(width, height, draw, [&q](std::uint32_t v) {
        // Index 0 has no partial cover, so a soft edge is cut at half: pixels with alpha below 128
        // become transparent and the rest take a full colour.
        if ((v >> 24) < 128) return std::uint8_t(0);
        // Black wells stay the true black the screen's texts are drawn on.
        if ((v & 0xF8F8F8) == 0) return std::uint8_t(0);
        // Colours with all three channels below 8 were sent to 0 above, so a dark tone meant to be
        // seen needs at least one channel of 8 or more.
        return q.at(v & 0xFFFFFF);
    });
}

void rgb(cairo_t* cr, int r, int g, int b) { cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0); }

// Walnut: bands of grain running across, a little lighter in the middle of
// each board, the boards' seams dark.
void walnut(cairo_t* cr, double x, double y, double w, double h) {
    // The clip holds back a last board that would reach below the rectangle; the restore at the
    // end lifts it again.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    rgb(cr, 74, 44, 24);
    cairo_paint(cr);
    std::uint32_t seed = 7;
    auto rnd = [&seed] {
        // Unsigned arithmetic wraps by definition. The upper bits are used because the low bits of
        // such a generator repeat quickly; the result is at least 0 and below 1. Every call moves
        // the seed on, so adding or reordering calls changes all the grain after it.
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 16) & 0x7FFF) / 32768.0;
    };
    for (double by = y; by < y + h; by += 40) {
        cairo_pattern_t* board = cairo_pattern_create_linear(0, by, 0, by + 40);
        cairo_pattern_add_color_stop_rgb(board, 0, 0.26, 0.15, 0.08);
        cairo_pattern_add_color_stop_rgb(board, 0.5, 0.38, 0.23, 0.12);
        cairo_pattern_add_color_stop_rgb(board, 1, 0.25, 0.14, 0.07);
        cairo_rectangle(cr, x, by, w, 40);
        cairo_set_source(cr, board);
        cairo_fill(cr);
        cairo_pattern_destroy(board);
        for (int i = 0; i < 7; ++i) {
            // The line's middle lies 4 to 36 below the board's top and it swings by at most 3.5,
            // so the grain stays within its own board of 40.
            double gy = by + 4 + rnd() * 32, amp = 1 + rnd() * 2.5, phase = rnd() * tau;
            cairo_move_to(cr, x, gy);
            // A new random wavelength is drawn at every step of 8, which makes the line waver
            // unevenly instead of following a clean sine.
            for (double gx = x; gx <= x + w; gx += 8)
                cairo_line_to(cr, gx, gy + amp * std::sin(gx / (30 + 20 * rnd()) + phase));
            cairo_set_source_rgba(cr, 0.16, 0.08, 0.03, 0.55);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        cairo_rectangle(cr, x, by + 39, w, 1);
        rgb(cr, 34, 18, 8);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// A gilt frame just outside a rectangle (wide around the maps, narrow
// around the small wells), with a black well inside it.
void gilt_well(cairo_t* cr, double x, double y, double w, double h, bool wide = false) {
    // How far the frame stands out from the rectangle. Neighbouring wells are spaced by it: the
    // overview ends at y 136 + 5 = 141, just where the unit picture's frame begins at 144 - 3.
    double o = wide ? 5 : 3;
    rgb(cr, 120, 84, 26);
    cairo_rectangle(cr, x - o, y - o, w + 2 * o, h + 2 * o);
    cairo_fill(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(x - o, y - o, x + w + o, y + h + o);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.98, 0.86, 0.45);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.80, 0.60, 0.20);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.55, 0.38, 0.10);
    // The wide line is centred 3.5 outside the rectangle and 3 thick, so it covers 2 to 5 outside
    // and leaves a dark rim between it and the well.
    cairo_rectangle(cr, x - o + 1.5, y - o + 1.5, w + 2 * o - 3, h + 2 * o - 3);
    cairo_set_source(cr, g);
    cairo_set_line_width(cr, wide ? 3 : 1.5);
    cairo_stroke(cr);
    cairo_pattern_destroy(g);
    // Pure black turns into index 0 in painted.
    rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, x - 1, y - 1, w + 2, h + 2);
    cairo_fill(cr);
}

// A sunken plate for a picture button: dark blue, light lower right edge.
void plate(cairo_t* cr, double x, double y, double w, double h) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.10, 0.14, 0.30);
    // Even this darkest shade comes to about 10, 15, 41 in bytes, above the limit of 8 under which
    // painted would turn it into index 0.
    cairo_pattern_add_color_stop_rgb(g, 1, 0.04, 0.06, 0.16);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// Venice: the campanile, the domes of the basilica and a gondola on the
// lagoon, in gold against a dusk sky.
void venice_picture(cairo_t* cr, double x, double y) {
    plate(cr, x, y, 48, 28);
    rgb(cr, 40, 70, 120);
    cairo_rectangle(cr, x, y + 21, 48, 7);
    cairo_fill(cr);
    rgb(cr, 230, 180, 70);
    cairo_rectangle(cr, x + 8, y + 5, 5, 17);  // the tower
    cairo_fill(cr);
    cairo_move_to(cr, x + 7, y + 6);
    cairo_line_to(cr, x + 10.5, y + 1);
    cairo_line_to(cr, x + 14, y + 6);
    cairo_fill(cr);
    rgb(cr, 210, 160, 60);
    cairo_rectangle(cr, x + 17, y + 14, 26, 8);  // the basilica
    cairo_fill(cr);
    for (double cx : {22.0, 30.0, 38.0}) {
        // With y growing downwards, half a turn to a full turn passes over the top, so this is the
        // upper half of a circle; the fill closes it along the roof.
        cairo_arc(cr, x + cx, y + 14, 3.6, tau / 2, tau);
        cairo_fill(cr);
    }
    rgb(cr, 20, 16, 12);
    cairo_move_to(cr, x + 6, y + 24);  // the gondola
    cairo_curve_to(cr, x + 14, y + 27, x + 28, y + 27, x + 36, y + 23);
    cairo_line_to(cr, x + 34, y + 25.5);
    cairo_curve_to(cr, x + 26, y + 27.5, x + 14, y + 27.5, x + 6, y + 24);
    cairo_fill(cr);
}

// Trade orders: a sealed scroll with written lines.
void orders_picture(cairo_t* cr, double x, double y) {
    plate(cr, x, y, 48, 28);
    rgb(cr, 236, 222, 180);
    cairo_rectangle(cr, x + 10, y + 4, 28, 20);
    cairo_fill(cr);
    rgb(cr, 200, 180, 130);
    for (double ex : {8.0, 37.0}) {
        cairo_rectangle(cr, x + ex, y + 3, 3, 22);
        cairo_fill(cr);
    }
    rgb(cr, 70, 50, 30);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 4; ++i) {
        // The half pixel puts a line of width 1 squarely on one row of pixels instead of smearing
        // it over two.
        cairo_move_to(cr, x + 14, y + 8.5 + 4 * i);
        // The last line stops at 26 to leave room for the seal, whose left edge is at 31 - 3.5 =
        // 27.5.
        cairo_line_to(cr, x + (i == 3 ? 26 : 34), y + 8.5 + 4 * i);
        cairo_stroke(cr);
    }
    rgb(cr, 180, 30, 24);  // the seal
    cairo_arc(cr, x + 31, y + 21, 3.5, 0, tau);
    cairo_fill(cr);
}

// The library: books on a shelf.
void library_picture(cairo_t* cr, double x, double y) {
    plate(cr, x, y, 48, 28);
    static const int colours[][3] = {{150, 40, 30}, {40, 90, 50}, {170, 130, 50}, {50, 60, 130}, {120, 60, 30}, {140, 40, 90}};
    double bx = x + 6;
    for (int i = 0; i < 6; ++i) {
        double w = i % 2 ? 5 : 6, h = 17 + (i * 5) % 5;
        rgb(cr, colours[i][0], colours[i][1], colours[i][2]);
        // The top is worked out from the height, so the foot stands at y + 24, the shelf's upper
        // edge.
        cairo_rectangle(cr, bx, y + 24 - h, w, h);
        cairo_fill(cr);
        rgb(cr, 230, 190, 90);
        cairo_rectangle(cr, bx, y + 27 - h, w, 1);
        cairo_fill(cr);
        // Widths of 6 and 5 take turns with a gap of 1, so the six books run from x + 6 to x + 44,
        // just inside the shelf's end at x + 45.
        bx += w + 1;
    }
    rgb(cr, 230, 190, 90);  // a book lying down
    cairo_rectangle(cr, x + 31, y + 20, 12, 4);
    cairo_fill(cr);
    rgb(cr, 90, 56, 28);
    cairo_rectangle(cr, x + 3, y + 24, 42, 3);
    cairo_fill(cr);
}

// The world map: a parchment chart with a coast and a compass rose.
void world_picture(cairo_t* cr, double x, double y) {
    plate(cr, x, y, 48, 28);
    rgb(cr, 226, 206, 150);
    cairo_rectangle(cr, x + 4, y + 3, 40, 22);
    cairo_fill(cr);
    rgb(cr, 90, 140, 90);
    cairo_move_to(cr, x + 4, y + 3);
    cairo_curve_to(cr, x + 16, y + 8, x + 12, y + 16, x + 24, y + 14);
    cairo_curve_to(cr, x + 30, y + 13, x + 28, y + 22, x + 20, y + 25);
    cairo_line_to(cr, x + 4, y + 25);
    cairo_close_path(cr);
    cairo_fill(cr);
    rgb(cr, 120, 40, 30);
    double cx = x + 36, cy = y + 11;
    for (int i = 0; i < 4; ++i) {
        // Each point of the rose is a triangle with its tip 7 from the centre and its base corners
        // 1.6 out, an eighth of a turn to either side. Neighbouring triangles share a corner, so
        // the four close up into a star.
        double a = i * tau / 4;
        cairo_move_to(cr, cx + 7 * std::cos(a), cy + 7 * std::sin(a));
        cairo_line_to(cr, cx + 1.6 * std::cos(a + tau / 8), cy + 1.6 * std::sin(a + tau / 8));
        cairo_line_to(cr, cx + 1.6 * std::cos(a - tau / 8), cy + 1.6 * std::sin(a - tau / 8));
        cairo_fill(cr);
    }
}

// A shovel from its handle's grip at the far end to the blade's tip at the
// origin, along the direction (dx, dy), scale s pixels a unit.
void shovel(cairo_t* cr, double ox, double oy, double angle, double length) {
    cairo_save(cr);
    cairo_translate(cr, ox, oy);
    cairo_rotate(cr, angle);
    // Along +x from the tip: blade 0..0.3, shaft 0.3..0.88, grip beyond.
    double l = length;
    cairo_pattern_t* steel = cairo_pattern_create_linear(0, -l * 0.1, 0, l * 0.1);
    cairo_pattern_add_color_stop_rgb(steel, 0, 0.82, 0.84, 0.88);
    cairo_pattern_add_color_stop_rgb(steel, 1, 0.42, 0.44, 0.50);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, l * 0.05, -l * 0.11, l * 0.2, -l * 0.12, l * 0.3, -l * 0.07);
    cairo_line_to(cr, l * 0.3, l * 0.07);
    cairo_curve_to(cr, l * 0.2, l * 0.12, l * 0.05, l * 0.11, 0, 0);
    // The gradient is set after the rotation, so its light side follows the blade's edge at any
    // angle. The context holds its own reference, which lets the pattern be destroyed while still
    // in use.
    cairo_set_source(cr, steel);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(steel);
    rgb(cr, 30, 30, 36);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    rgb(cr, 150, 96, 44);
    cairo_rectangle(cr, l * 0.3, -l * 0.025, l * 0.58, l * 0.05);
    cairo_fill_preserve(cr);
    rgb(cr, 60, 34, 14);
    cairo_stroke(cr);
    cairo_move_to(cr, l * 0.88, -l * 0.07);
    cairo_line_to(cr, l * 0.98, -l * 0.07);
    cairo_line_to(cr, l * 0.98, l * 0.07);
    cairo_line_to(cr, l * 0.88, l * 0.07);
    cairo_close_path(cr);
    rgb(cr, 120, 74, 30);
    cairo_fill_preserve(cr);
    rgb(cr, 60, 34, 14);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace

Bytes movement_screen_pixels() {
    return painted(movement_width, movement_height, [](cairo_t* cr) {
        walnut(cr, 0, 0, movement_width, movement_height);
        gilt_well(cr, 16, 16, 160, 120, true);   // the overview
        // The two map frames overlap, as the overview's ends at x 181 and this one begins at 179,
        // so the one drawn later lies on top.
        gilt_well(cr, 184, 16, 448, 416, true);  // the main map
        gilt_well(cr, 64, 144, 64, 42);     // the unit picture
        gilt_well(cr, 16, 192, 160, 32);    // the cargo strip
        gilt_well(cr, 208, 456, 384, 16);   // the status line
        venice_picture(cr, 16, 368);
        orders_picture(cr, 80, 368);
        library_picture(cr, 16, 408);
        world_picture(cr, 80, 408);
        plate(cr, 144, 368, 30, 68);
        // The grip ends 0.98 * 60 = 58.8 from the tip, at about (166, 431), which is inside the
        // plate that reaches to (174, 436).
        shovel(cr, 152, 374, std::atan2(58.0, 14.0), 60);
    });
}

Bytes guard_badges() {
    Bytes out;
    // The red shield must come first, since the badges are joined without a header and only their
    // order tells them apart.
    for (int which = 0; which < 2; ++which) {
        Bytes badge = painted(16, 16, [which](cairo_t* cr) {
            // A heater shield.
            cairo_move_to(cr, 2, 1.5);
            cairo_line_to(cr, 14, 1.5);
            cairo_line_to(cr, 14, 8);
            cairo_curve_to(cr, 14, 12, 10, 14, 8, 15);
            cairo_curve_to(cr, 6, 14, 2, 12, 2, 8);
            cairo_close_path(cr);
            if (which == 0) rgb(cr, 190, 30, 26);
            else rgb(cr, 40, 130, 50);
            cairo_fill_preserve(cr);
            rgb(cr, 240, 200, 80);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
            if (which == 0) {  // a steel helmet
                rgb(cr, 220, 224, 232);
                // The upper half circle is the dome, and the flat bar below it the rim.
                cairo_arc(cr, 8, 8.5, 3.6, tau / 2, tau);
                cairo_fill(cr);
                cairo_rectangle(cr, 4, 8.5, 8, 1.6);
                cairo_fill(cr);
            } else {  // a spear
                rgb(cr, 230, 220, 190);
                cairo_set_line_width(cr, 1.4);
                cairo_move_to(cr, 8, 13);
                cairo_line_to(cr, 8, 6);
                cairo_stroke(cr);
                cairo_move_to(cr, 8, 3);
                cairo_line_to(cr, 10, 6.5);
                cairo_line_to(cr, 6, 6.5);
                cairo_fill(cr);
            }
        });
        out.insert(out.end(), badge.begin(), badge.end());
    }
    return out;
}

Bytes shovel_pointer() {
    // At an eighth of a turn the grip ends at about 0.5 + 0.98 * 42 * 0.707 = 29.6 both across and
    // down, so the shovel fills the square of 32.
    return painted(32, 32, [](cairo_t* cr) { shovel(cr, 0.5, 0.5, tau / 8, 42); });
}

Bytes bonk_sound() {
    std::vector<double> s(std::size_t(0.18 * wave_rate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / wave_rate;
        // The formula goes from 150 to 90, but as it is multiplied by t inside the sine, the tone
        // heard falls twice as fast, from 150 down to 30 hertz at the end.
        double pitch = 150 - 60 * t / 0.18;
        // The overtone at 2.7 times the pitch is no whole multiple, which makes it a knock more
        // than a note. The decay leaves about 2 percent at the end, so the sound stops without a
        // click.
        s[i] = 0.9 * std::exp(-t * 22) * (std::sin(tau * pitch * t) + 0.3 * std::sin(tau * 2.7 * pitch * t));
    }
    return wave_file(s);
}

Bytes road_sound() {
    std::vector<double> s(std::size_t(0.9 * wave_rate), 0.0);
    // The seed runs on through the three hits, so each has different noise.
    std::uint32_t seed = 99;
    for (int hit = 0; hit < 3; ++hit) {
        std::size_t start = std::size_t(hit * 0.28 * wave_rate);
        double low = 0;
        // Hits start at 0, 0.28 and 0.56 seconds and last 0.22, so the last ends at 0.78 and the
        // rest stays silent. The second condition guards the buffer's end if these times are
        // changed.
        for (std::size_t i = 0; i < std::size_t(0.22 * wave_rate) && start + i < s.size(); ++i) {
            double t = double(i) / wave_rate;
            seed = seed * 1103515245u + 12345u;
            double noise = double((seed >> 16) & 0x7FFF) / 16384.0 - 1.0;
            // A running average whose weights add up to 1, so it stays within the noise's range of
            // -1 to 1.
            low = low * 0.7 + noise * 0.3;  // gravel: noise with its top cut
            double ring = std::sin(tau * 820 * t) * std::exp(-t * 60);  // the blade's clink
            // Written, not added, which is right only while a hit is shorter than the 0.28 seconds
            // between two starts.
            s[start + i] = std::exp(-t * 14) * (0.8 * low + 0.35 * ring);
        }
    }
    return wave_file(s);
}

std::vector<NamedFile> movement_files() {
    const Bytes pal = pirovane_palette();
    const Bytes screen = movement_screen_pixels();
    return {
        {"SCRN/MOVEMENT.PCX", pcx_file(screen.data(), movement_width, movement_height, pal.data())},
        {"Guard.bin", guard_badges()},
        {"SShovel.msk", shovel_pointer()},
        {"s/bonk.wav", bonk_sound()},
        {"s/ROAD.WAV", road_sound()},
    };
}

}  // namespace pvdata
