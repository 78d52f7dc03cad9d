/*
 * Draws the calamity pictures with cairo, synthesizes their sounds sample by sample, and gathers
 * both as named files. calamity_files is the top: it gets pixels from the drawing functions, run
 * through cairo_picture, and wraps the sounds' sample lists with wave_file. Pictures are painted
 * back to front, so the order of calls inside a scene decides what hides what. Chance comes from
 * Noise objects local to each function, with seeds set by the code, so a repeated call draws the
 * same shapes. Sounds are mixed first and scaled by normalise at the end.
 */
#include "sampledata/pirovane/calamity_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace pvdata {

namespace {

void rgb(cairo_t* cr, double r, double g, double b) { cairo_set_source_rgb(cr, r, g, b); }

// A scene's sky: the whole picture shaded from one colour at y0 to another
// at y1 (the ground is drawn over its foot).
void sky(cairo_t* cr, double y0, double y1, double r0, double g0, double b0, double r1, double g1, double b1) {
    // Outside y0 to y1 the gradient goes on in its end colours, so a sky that ends at 130 still
    // fills the picture below.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, r0, g0, b0);
    cairo_pattern_add_color_stop_rgb(p, 1, r1, g1, b1);
    cairo_set_source(cr, p);
    // The context keeps its own reference to the pattern, so this one can go before the paint.
    cairo_pattern_destroy(p);
    cairo_paint(cr);
}

// A step of an outline: a line to (x, y), or a curve to it past two
// control points.
struct Step {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x, y;
    bool curve = false;
    // Neither constructor is explicit, so in a braced outline {x, y} becomes a line and six
    // numbers become a curve.
    Step(double to_x, double to_y) : x(to_x), y(to_y) {}
    Step(double c1x, double c1y, double c2x, double c2y, double to_x, double to_y)
        : x1(c1x), y1(c1y), x2(c2x), y2(c2y), x(to_x), y(to_y), curve(true) {}
};

// A closed outline from its first point, filled with one colour.
void fill_shape(cairo_t* cr, std::initializer_list<Step> outline, double r, double g, double b) {
    // The first step only gives the starting point; control points on it would be ignored. The
    // outline needs at least one step.
    const Step* s = outline.begin();
    cairo_move_to(cr, s->x, s->y);
    for (++s; s != outline.end(); ++s) {
        if (s->curve)
            cairo_curve_to(cr, s->x1, s->y1, s->x2, s->y2, s->x, s->y);
        else
            cairo_line_to(cr, s->x, s->y);
    }
    cairo_close_path(cr);
    rgb(cr, r, g, b);
    cairo_fill(cr);
}

// A hull with a mast and a square sail, its keel centre at (x, y), leaning
// by angle (radians).
void ship(cairo_t* cr, double x, double y, double size, double angle, double sail_r, double sail_g, double sail_b,
          bool flag) {
    // The ship is drawn in its own units, with negative y upwards: the hull runs from about -1 to
    // 1 and the mast stands 1.7 high. By the order of these calls a point is scaled first, then
    // turned, then moved. At size 48 the mast top is 81.6 above (x, y) before the turn, and the
    // 0.04 outline is 1.92 wide. A negative angle lifts the right-hand end.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_scale(cr, size, size);
    cairo_move_to(cr, -1.0, -0.35);
    cairo_line_to(cr, 1.05, -0.42);
    cairo_curve_to(cr, 0.8, 0.1, 0.5, 0.15, 0, 0.15);
    cairo_curve_to(cr, -0.5, 0.15, -0.8, 0.1, -1.0, -0.35);
    cairo_close_path(cr);
    rgb(cr, 0.32, 0.18, 0.08);
    // Preserve keeps the path, so that the same outline can be stroked in a darker tone.
    cairo_fill_preserve(cr);
    rgb(cr, 0.12, 0.06, 0.02);
    cairo_set_line_width(cr, 0.04);
    cairo_stroke(cr);
    cairo_rectangle(cr, -0.04, -1.7, 0.08, 1.35);
    rgb(cr, 0.25, 0.14, 0.06);
    cairo_fill(cr);
    cairo_move_to(cr, -0.55, -1.5);
    cairo_curve_to(cr, -0.35, -1.1, -0.35, -0.8, -0.55, -0.55);
    cairo_line_to(cr, 0.55, -0.55);
    cairo_curve_to(cr, 0.75, -0.8, 0.75, -1.1, 0.55, -1.5);
    cairo_close_path(cr);
    rgb(cr, sail_r, sail_g, sail_b);
    cairo_fill_preserve(cr);
    rgb(cr, sail_r * 0.5, sail_g * 0.5, sail_b * 0.5);
    cairo_stroke(cr);
    if (flag) {
        cairo_rectangle(cr, 0.04, -1.95, 0.45, 0.28);
        rgb(cr, 0.05, 0.05, 0.05);
        cairo_fill(cr);
        // Crossed bones on the black flag.
        cairo_set_line_width(cr, 0.05);
        rgb(cr, 0.95, 0.93, 0.85);
        cairo_move_to(cr, 0.12, -1.9);
        cairo_line_to(cr, 0.41, -1.72);
        cairo_move_to(cr, 0.41, -1.9);
        cairo_line_to(cr, 0.12, -1.72);
        // Stroking also clears the path; otherwise a line would join the last bone to the disc
        // that follows.
        cairo_stroke(cr);
        cairo_arc(cr, 0.265, -1.83, 0.06, 0, tau);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// A rolling band of waves along y with crests of the given height.
void waves(cairo_t* cr, double width, double y, double height, double phase, double r, double g, double b,
           double bottom) {
    // The outline starts at the bottom left, follows the crests every 2 units and drops to the
    // bottom right. The two sines together reach at most 1.35 times height: with y 150 and height
    // 10 no crest rises above 136.5.
    cairo_move_to(cr, 0, bottom);
    for (double x = 0; x <= width; x += 2) {
        double w = std::sin(x / 23.0 + phase) * height + std::sin(x / 9.0 + phase * 1.7) * height * 0.35;
        cairo_line_to(cr, x, y - w);
    }
    cairo_line_to(cr, width, bottom);
    cairo_close_path(cr);
    rgb(cr, r, g, b);
    cairo_fill(cr);
}

// Drawn in the current source colour, which the caller sets first, and in units of s around the
// belly line: feet 0.8 below y, head 1.3 above. At s 22 that is 17.6 and 28.6.
void camel(cairo_t* cr, double x, double y, double s) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    cairo_move_to(cr, -1.0, 0);
    cairo_curve_to(cr, -1.0, -0.6, -0.7, -0.9, -0.4, -0.8);
    cairo_curve_to(cr, -0.2, -1.2, 0.1, -1.2, 0.25, -0.85);
    cairo_curve_to(cr, 0.5, -0.8, 0.6, -0.9, 0.75, -1.3);
    cairo_line_to(cr, 1.05, -1.3);
    cairo_line_to(cr, 1.05, -1.15);
    cairo_line_to(cr, 0.9, -1.15);
    cairo_curve_to(cr, 0.8, -0.6, 0.6, -0.3, 0.6, 0);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.12);
    for (double lx : {-0.85, -0.6, 0.35, 0.55}) {
        cairo_move_to(cr, lx, -0.05);
        cairo_line_to(cr, lx + 0.03, 0.8);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A cloaked figure with a raised blade.
void brigand(cairo_t* cr, double x, double y, double s, bool blade_left) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    fill_shape(cr, {{-0.45, 0}, {-0.4, -0.8, -0.3, -1.3, 0, -1.35}, {0.3, -1.3, 0.4, -0.8, 0.45, 0}}, 0.16, 0.12, 0.10);
    cairo_arc(cr, 0, -1.55, 0.22, 0, tau);
    rgb(cr, 0.10, 0.08, 0.07);
    cairo_fill(cr);
    // A mask's eye slit.
    cairo_rectangle(cr, -0.14, -1.6, 0.28, 0.05);
    rgb(cr, 0.85, 0.3, 0.15);
    cairo_fill(cr);
    // Mirrors the blade and hilt by the sign of their x; the body is symmetric.
    double d = blade_left ? -1 : 1;
    cairo_set_line_width(cr, 0.07);
    rgb(cr, 0.82, 0.84, 0.88);
    cairo_move_to(cr, d * 0.35, -1.0);
    cairo_line_to(cr, d * 0.95, -2.0);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 0.09);
    rgb(cr, 0.5, 0.35, 0.1);
    cairo_move_to(cr, d * 0.28, -1.05);
    cairo_line_to(cr, d * 0.5, -0.88);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A seven-cornered outline: the first corner lies at r, the others between half of r and r, such
// as 0.94 r for k = 1 and 0.50 r for k = 2. The shape is the same each time; boulders differ by
// size, turn and shade. Nothing is scaled, so the line is 1.2 wide at every size.
void boulder(cairo_t* cr, double x, double y, double r, double turn, double shade) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turn);
    cairo_move_to(cr, r, 0);
    for (int k = 1; k < 7; ++k) {
        double a = tau * k / 7, rr = r * (0.75 + 0.25 * std::sin(k * 2.3));
        cairo_line_to(cr, rr * std::cos(a), rr * std::sin(a));
    }
    cairo_close_path(cr);
    rgb(cr, 0.45 * shade, 0.42 * shade, 0.38 * shade);
    cairo_fill_preserve(cr);
    rgb(cr, 0.18, 0.16, 0.14);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The ship stands between two wave bands: the one at 172 is painted over whatever part of the hull
// it reaches. The last band, at 205, also covers the rain.
void sea_storm(cairo_t* cr) {
    const double w = scene_width, h = scene_height;
    sky(cr, 0, h * 0.6, 0.10, 0.11, 0.16, 0.30, 0.33, 0.38);
    // Heavy clouds.
    Noise n{7};
    // Each cloud is filled by itself, so the 0.8 opacity builds up where clouds overlap. Four
    // draws per cloud make 104, and the rain goes on with the same stream: a change to the number
    // of clouds also moves the rain.
    for (int i = 0; i < 26; ++i) {
        double x = n.next() * w, y = n.next() * 60, r = 20 + n.next() * 30;
        cairo_arc(cr, x, y, r, 0, tau);
        double g = 0.12 + n.next() * 0.12;
        cairo_set_source_rgba(cr, g, g, g + 0.03, 0.8);
        cairo_fill(cr);
    }
    // Lightning.
    fill_shape(cr, {{230, 0}, {214, 40}, {226, 44}, {204, 96}, {236, 38}, {224, 34}, {240, 0}}, 1.0, 0.97, 0.7);
    waves(cr, w, 150, 10, 0.5, 0.10, 0.22, 0.32, h);
    ship(cr, 120, 150, 48, -0.35, 0.85, 0.80, 0.65, false);
    waves(cr, w, 172, 14, 2.0, 0.06, 0.16, 0.26, h);
    // Spray on the crests and slanting rain.
    cairo_set_line_width(cr, 1);
    // Starts reach 60 beyond the right edge, since the drops slant to the left. All 160 lines are
    // one path with one stroke, so crossings do not get denser.
    for (int i = 0; i < 160; ++i) {
        double x = n.next() * (w + 60), y = n.next() * h;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 10, y + 18);
    }
    cairo_set_source_rgba(cr, 0.75, 0.8, 0.85, 0.55);
    cairo_stroke(cr);
    waves(cr, w, 205, 9, 4.0, 0.05, 0.12, 0.20, h);
}

void sandstorm(cairo_t* cr) {
    const double w = scene_width, h = scene_height;
    sky(cr, 0, h, 0.55, 0.30, 0.12, 0.85, 0.60, 0.30);
    // A dim sun through the dust.
    cairo_arc(cr, 250, 50, 22, 0, tau);
    cairo_set_source_rgba(cr, 1.0, 0.85, 0.55, 0.6);
    cairo_fill(cr);
    // Dunes.
    fill_shape(cr, {{0, 170}, {80, 130, 150, 150, 210, 165}, {260, 150, 300, 140, w, 150}, {w, h}, {0, h}}, 0.78, 0.58,
               0.30);
    // A caravan bent against the wind.
    rgb(cr, 0.30, 0.18, 0.08);
    camel(cr, 110, 178, 22);
    camel(cr, 165, 183, 20);
    camel(cr, 215, 187, 18);
    // Whirls of sand blowing in from the right.
    Noise n{11};
    cairo_set_line_width(cr, 2.5);
    // Stroked one by one, so crossing streaks thicken. A streak runs 40 to 120 to the left of its
    // start.
    for (int i = 0; i < 40; ++i) {
        double y = n.next() * h, x = n.next() * w, len = 40 + n.next() * 80;
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x - len / 3, y - 8, x - 2 * len / 3, y + 8, x - len, y);
        cairo_set_source_rgba(cr, 0.95, 0.78, 0.45, 0.45);
        cairo_stroke(cr);
    }
    // One path and one fill: overlapping grains keep the opacity of 0.7.
    for (int i = 0; i < 500; ++i) {
        cairo_rectangle(cr, n.next() * w, n.next() * h, 1.5, 1.5);
    }
    cairo_set_source_rgba(cr, 1.0, 0.9, 0.6, 0.7);
    cairo_fill(cr);
}

void rock_fall(cairo_t* cr) {
    const double w = scene_width, h = scene_height;
    sky(cr, 0, h, 0.45, 0.55, 0.70, 0.75, 0.72, 0.62);
    // Peaks behind, the cliff on the left.
    fill_shape(cr, {{0, 120}, {90, 40}, {150, 90}, {220, 30}, {320, 110}, {320, h}, {0, h}}, 0.42, 0.40, 0.42);
    fill_shape(cr, {{220, 30}, {240, 46}, {205, 44}}, 0.95, 0.95, 0.97);
    fill_shape(cr, {{0, 0}, {70, 0}, {110, 80}, {95, 150}, {130, h}, {0, h}}, 0.30, 0.27, 0.25);
    // The mountain path and a laden donkey on it.
    fill_shape(cr, {{100, 200}, {180, 190, 250, 196, w, 186}, {w, 206}, {250, 214, 180, 212, 100, 220}}, 0.55, 0.46,
               0.34);
    rgb(cr, 0.28, 0.22, 0.18);
    camel(cr, 220, 198, 14);
    // Boulders tumbling from the cliff, with their dust.
    Noise n{3};
    // Centres fall in x 100 to 250 and y 40 to 170. Each puff sits up and to the left of its
    // boulder and is painted after it, so it can veil part of the stone.
    for (int i = 0; i < 9; ++i) {
        double x = 100 + n.next() * 150, y = 40 + n.next() * 130;
        boulder(cr, x, y, 6 + n.next() * 10, n.next() * tau, 0.8 + n.next() * 0.5);
        cairo_arc(cr, x - 8, y - 10, 8, 0, tau);
        cairo_set_source_rgba(cr, 0.8, 0.75, 0.65, 0.35);
        cairo_fill(cr);
    }
}

// Far to near: sun, sea, the small ship, the large one, its oars, then the front waves. Those
// crests rise at most 6.75 above 200, to 193.25, so the oars, which end at 196, can dip under
// them.
void pirates(cairo_t* cr) {
    const double w = scene_width, h = scene_height;
    sky(cr, 0, 130, 0.95, 0.55, 0.25, 0.55, 0.35, 0.45);
    cairo_arc(cr, 60, 110, 26, 0, tau);
    rgb(cr, 1.0, 0.8, 0.4);
    cairo_fill(cr);
    waves(cr, w, 130, 3, 0, 0.15, 0.30, 0.45, h);
    // A merchant cog far off, the pirate galley close with its black flag.
    ship(cr, 80, 138, 22, 0.05, 0.90, 0.88, 0.78, false);
    ship(cr, 210, 170, 60, -0.08, 0.25, 0.08, 0.08, true);
    // Oars.
    cairo_set_line_width(cr, 2);
    rgb(cr, 0.35, 0.22, 0.10);
    for (int i = 0; i < 7; ++i) {
        double x = 170 + i * 12;
        cairo_move_to(cr, x, 176);
        cairo_line_to(cr, x - 10, 196);
    }
    cairo_stroke(cr);
    waves(cr, w, 200, 5, 1.5, 0.08, 0.20, 0.33, h);
}

void brigands(cairo_t* cr) {
    const double w = scene_width, h = scene_height;
    sky(cr, 0, 140, 0.35, 0.25, 0.45, 0.85, 0.50, 0.30);
    // Dark hills and trees at dusk.
    fill_shape(cr, {{0, 120}, {80, 90, 160, 110, 220, 100}, {270, 92, 300, 104, w, 100}, {w, h}, {0, h}}, 0.18, 0.22,
               0.14);
    Noise n{5};
    // A tree is a triangle three times r high and twice r wide, so 30 to 54 high.
    for (int i = 0; i < 12; ++i) {
        double x = n.next() * w, y = 100 + n.next() * 20, r = 10 + n.next() * 8;
        fill_shape(cr, {{x, y - 3 * r}, {x + r, y}, {x - r, y}}, 0.08, 0.15, 0.08);
    }
    // The road.
    fill_shape(cr, {{130, h}, {150, 170, 190, 140, 200, 118}, {212, 118}, {215, 150, 230, 180, 260, h}}, 0.50, 0.40,
               0.28);
    // Three men with blades waiting by it.
    brigand(cr, 80, 210, 42, false);
    brigand(cr, 130, 200, 36, true);
    brigand(cr, 285, 212, 44, true);
}

void calamity_back(cairo_t* cr) {
    const double w = calamity_back_width, h = calamity_back_height;
    // Old dark wood with a deep sea chart's rhumb lines over it.
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, 40, w / 2, h / 2, 300);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.22, 0.14, 0.08);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.08, 0.05, 0.03);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    Noise n{17};
    cairo_set_line_width(cr, 1);
    // One line of grain: both ends share a height, and the two control points between stray up to
    // 3 from it.
    for (int i = 0; i < 70; ++i) {
        double y = n.next() * h;
        cairo_move_to(cr, 0, y);
        cairo_curve_to(cr, w / 3, y + n.next() * 6 - 3, 2 * w / 3, y + n.next() * 6 - 3, w, y);
        cairo_set_source_rgba(cr, 0.35, 0.22, 0.12, 0.35);
        cairo_stroke(cr);
    }
    // The common centre of the lines and the rose, at (264, 292).
    const double cx = 408 - 144, cy = 340 - 48;
    for (int k = 0; k < 16; ++k) {
        double a = tau * k / 16;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + 500 * std::cos(a), cy + 500 * std::sin(a));
    }
    cairo_set_source_rgba(cr, 0.55, 0.42, 0.22, 0.25);
    cairo_stroke(cr);
    // A compass rose behind the titles.
    for (int k = 0; k < 8; ++k) {
        // Less a quarter turn, so that k = 0 points up. Even points are 44 long and odd ones 26;
        // each is a sliver with corners 7 to either side of the centre, at right angles to its
        // direction.
        double a = tau * k / 8 - tau / 4, r = k % 2 ? 26 : 44;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + 7 * std::cos(a - tau / 4), cy + 7 * std::sin(a - tau / 4));
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        cairo_line_to(cr, cx + 7 * std::cos(a + tau / 4), cy + 7 * std::sin(a + tau / 4));
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.50, 0.36, 0.16, 0.5);
        cairo_fill(cr);
    }
    // A dark frame where the scene and the group stand.
    cairo_rectangle(cr, 12, 12, 328, 232);
    cairo_rectangle(cr, 12, 248, 168, 124);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.35);
    cairo_fill(cr);
}

// The storm's weather over a 160 by 96 grid: frame n (1 to 5) shows it
// having crossed n fifths of the way.
void storm_frame(cairo_t* cr, Storm storm, int frame) {
    const double w = storm_frame_width, h = storm_frame_height;
    const double reach = frame / 5.0;
    // Frames set seeds at most 28 apart and storms at least 31, so no two of these pictures share
    // a seed. Each frame is scattered anew; its shapes are not those of the frame before, moved
    // on.
    Noise n{std::uint32_t(100 + frame * 7 + int(storm) * 31)};
    switch (storm) {
        case Storm::sea: {
            // Rain and a breaking wave moving in from the left.
            const double front = w * reach;
            // In frame 2 front is at 64 of 160, and the rain starts between there and 70 behind
            // it. The storm frames are painted opaque because cairo_picture drops pixels under
            // half coverage: at an opacity of 0.4 a shape would vanish whole.
            cairo_set_line_width(cr, 1.5);
            for (int i = 0; i < 90; ++i) {
                double x = front - n.next() * 70, y = n.next() * h;
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x - 6, y + 14);
            }
            cairo_set_source_rgba(cr, 0.7, 0.8, 0.95, 1);
            cairo_stroke(cr);
            fill_shape(cr,
                       {{front - 60, h},
                        {front - 40, h - 50, front - 5, h - 70, front + 10, h - 40},
                        {front - 5, h - 48, front - 20, h - 30, front - 15, h}},
                       0.15, 0.35, 0.55);
            for (int i = 0; i < 25; ++i) {
                cairo_arc(cr, front - 20 + n.next() * 35, h - 45 - n.next() * 25, 2 + n.next() * 3, 0, tau);
            }
            rgb(cr, 0.9, 0.95, 1.0);
            cairo_fill(cr);
            break;
        }
        case Storm::sand: {
            // A wall of sand from the right.
            const double front = w - w * reach;
            // Here front runs the other way: 96 in frame 2 and 0 in frame 5. The cloud's centres
            // lie up to 60 to the right of it, the streaks start up to 80.
            for (int i = 0; i < 30; ++i) {
                double x = front + n.next() * 60, y = n.next() * h, r = 6 + n.next() * 12;
                cairo_arc(cr, x, y, r, 0, tau);
                cairo_set_source_rgba(cr, 0.85, 0.62, 0.30, 1);
                cairo_fill(cr);
            }
            cairo_set_line_width(cr, 2);
            for (int i = 0; i < 40; ++i) {
                double x = front + n.next() * 80, y = n.next() * h;
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + 25, y - 3);
            }
            cairo_set_source_rgba(cr, 0.98, 0.85, 0.55, 1);
            cairo_stroke(cr);
            break;
        }
        case Storm::stone: {
            // Rocks falling in from the top, the lowest row n fifths down.
            const double floor = h * reach;
            // With a height of 96, floor is 19.2 in frame 1 and 96 in frame 5. Centres lie up to
            // 50 above it, so in frame 1 they can be 30.8 beyond the top edge, where the surface
            // cuts them off.
            for (int i = 0; i < 14; ++i) {
                double x = n.next() * w, y = floor - n.next() * 50;
                boulder(cr, x, y, 5 + n.next() * 7, n.next() * tau, 0.9 + n.next() * 0.4);
            }
            for (int i = 0; i < 10; ++i) {
                cairo_arc(cr, n.next() * w, floor - 4 + n.next() * 8, 6 + n.next() * 6, 0, tau);
                cairo_set_source_rgba(cr, 0.75, 0.70, 0.62, 1);
                cairo_fill(cr);
            }
            break;
        }
    }
}

// ---- sounds ----

std::vector<double> silence(double seconds) { return std::vector<double>(std::size_t(seconds * wave_rate), 0.0); }

// Two-pole resonant band-pass over a signal, centre frequency per sample.
struct Resonator {
    // The last two outputs. They carry the ringing from sample to sample, so every voice needs a
    // Resonator of its own and must feed it in order.
    double y1 = 0, y2 = 0;
    // w is the turn per sample and r how much of the ringing survives it; 900 Hz with q 2 gives w
    // 0.513 and r 0.880. A higher q brings r nearer 1: a narrower band that rings longer. Loudness
    // still varies with freq and q, so callers set their own factors. freq has to stay under half
    // of wave_rate.
    double step(double x, double freq, double q) {
        double w = tau * freq / wave_rate, r = std::exp(-w / (2 * q));
        double y = (1 - r) * x + 2 * r * std::cos(w) * y1 - r * r * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

void normalise(std::vector<double>& s, double peak) {
    double m = 0;
    for (double v : s) m = std::max(m, std::fabs(v));
    // An all-zero signal stays as it is, where scaling would divide by zero. A largest value of
    // 2.5 and a peak of 0.9 give a factor of 0.36; with a peak below 1, wave_file has nothing to
    // clip.
    if (m > 0)
        for (double& v : s) v *= peak / m;
}

// A howling wind and a roll of thunder over the crash of waves.
std::vector<double> storm_sound() {
    auto s = silence(1.8);
    Noise n{21};
    Resonator wind, low;
    double brown = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / wave_rate, white = n.next() * 2 - 1;
        // A leaky average of the noise: it keeps the slow swings and loses the hiss. The factor of
        // 5 below makes up for its small size.
        brown = 0.98 * brown + 0.02 * white;
        double howl = wind.step(white, 500 + 250 * std::sin(t * 3.1) + 120 * std::sin(t * 7.7), 8) * 0.6;
        // Rises over the first 0.05 s so that it does not start with a click, then dies away.
        double thunder = low.step(white, 70, 1.5) * std::exp(-t * 1.6) * 4 * (t < 0.05 ? t / 0.05 : 1);
        double surge = brown * 5 * (0.6 + 0.4 * std::sin(t * 4.0));
        // Fades out from about 1.47 s, a third of a second before the end.
        s[i] = (howl + thunder + surge) * std::min(1.0, (1.8 - t) * 3);
    }
    normalise(s, 0.9);
    return s;
}

// Hissing sand driven in gusts.
std::vector<double> sand_sound() {
    auto s = silence(1.5);
    Noise n{22};
    double last = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / wave_rate, white = n.next() * 2 - 1;
        double hiss = white - last;  // the high part of the noise
        last = white;
        // Stays between 0 and 1, as the product of the sines lies within -1 to 1.
        double gust = 0.5 + 0.5 * std::sin(t * 9.0) * std::sin(t * 2.3 + 1);
        s[i] = hiss * gust * std::min(1.0, t * 6) * std::min(1.0, (1.5 - t) * 4);
    }
    normalise(s, 0.7);
    return s;
}

// A heavy thud: a low knock with a burst of grit.
void thud(std::vector<double>& s, double at, double pitch, double loud, std::uint32_t seed) {
    // Adds to what s holds, so thuds may overlap. It stops after 0.5 s, when the body has sunk to
    // about 1 percent, or at the end of s; a start beyond the end adds nothing.
    Noise n{seed};
    Resonator grit;
    std::size_t start = std::size_t(at * wave_rate);
    for (std::size_t i = start; i < s.size() && i < start + std::size_t(0.5 * wave_rate); ++i) {
        double t = double(i - start) / wave_rate;
        // The pitch falls as it sounds: 55 Hz is down to 38.5 after 0.5 s.
        double body = std::sin(tau * pitch * t * (1 - 0.3 * t)) * std::exp(-t * 9);
        double dust = grit.step(n.next() * 2 - 1, 900, 2) * std::exp(-t * 14) * 3;
        s[i] += loud * (body + dust);
    }
}

// Rocks crashing down a slope, one after the other, with a rumble.
std::vector<double> rock_sound() {
    auto s = silence(1.4);
    const double times[] = {0.0, 0.16, 0.27, 0.45, 0.58, 0.8};
    // Each rock knocks higher and softer than the one before, from 55 Hz at full loudness to 125
    // Hz at half. The seeds 30 to 35 give each its own grit.
    for (int k = 0; k < 6; ++k) thud(s, times[k], 55 + k * 14, 1.0 - k * 0.1, std::uint32_t(30 + k));
    Noise n{23};
    Resonator rumble;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / wave_rate;
        s[i] += rumble.step(n.next() * 2 - 1, 90, 1) * 2.5 * std::exp(-t * 1.5);
    }
    // Only now, since the overlapping thuds and the rumble can add up beyond 1.
    normalise(s, 0.9);
    return s;
}

// A blade scraping out of (or into) its scabbard: metal noise sweeping in
// pitch, with a bright ring at the end of the draw.
std::vector<double> blade_sound(bool drawing) {
    const double length = drawing ? 0.55 : 0.45;
    auto s = silence(length);
    Noise n{drawing ? 24u : 25u};
    Resonator scrape;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / wave_rate, u = t / length;
        // Rises from 1500 to 4000 Hz when drawn, falls from 3500 to 1300 when put back.
        double f = drawing ? 1500 + 2500 * u : 3500 - 2200 * u;
        // Full up to 0.7 of the length, then down to about 1 percent at the end.
        double rub = scrape.step(n.next() * 2 - 1, f, 6) * (u < 0.7 ? 1.0 : std::exp(-(u - 0.7) * 15));
        double ring = 0;
        double at = drawing ? 0.32 : 0.38;
        if (t > at) {
            double r = t - at;
            ring = drawing ? (std::sin(tau * 3150 * r) + 0.6 * std::sin(tau * 4720 * r)) * std::exp(-r * 12) * 0.5
                           : (n.next() * 2 - 1) * std::exp(-r * 80);  // the hilt's click home
        }
        s[i] = rub * 2 + ring;
    }
    normalise(s, 0.8);
    return s;
}

// A sick man's groan: a low voice falling in pitch, shaken, with a cough.
std::vector<double> sick_sound() {
    auto s = silence(1.2);
    Resonator f1, f2;
    Noise n{26};
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / wave_rate;
        double pitch = 140 - 40 * t + 4 * std::sin(t * 30);
        // Counts cycles sample by sample, as the pitch changes on the way; its fraction makes a
        // sawtooth from -1 to 1.
        phase += pitch / wave_rate;
        double saw = 2 * (phase - std::floor(phase)) - 1;
        double voice = f1.step(saw, 600 - 150 * t, 5) + 0.6 * f2.step(saw, 1000, 6);
        // The voice swells over 0.125 s and ends at 0.8 s, so the cough has the time from 0.85 to
        // 1.0 to itself.
        double env = t < 0.8 ? std::min(1.0, t * 8) * (1 - t / 1.0) : 0;
        double cough = 0;
        if (t > 0.85 && t < 1.0) cough = (n.next() * 2 - 1) * std::exp(-(t - 0.85) * 30) * 0.8;
        s[i] = voice * env + cough;
    }
    normalise(s, 0.8);
    return s;
}

// A cannon: a deep boom and its echo.
std::vector<double> cannon_sound() {
    auto s = silence(1.0);
    Noise n{27};
    Resonator low;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / wave_rate, white = n.next() * 2 - 1;
        // The blast is under 5 percent after 0.1 s and leaves the 60 Hz boom, filtered from the
        // same noise, and a plain 48 Hz tone.
        double blast = white * std::exp(-t * 30);
        double boom = low.step(white, 60, 2) * 6 * std::exp(-t * 4);
        double body = std::sin(tau * 48 * t) * std::exp(-t * 6) * 0.8;
        s[i] = blast + boom + body;
    }
    normalise(s, 0.95);
    return s;
}

// A musket: a sharp crack, a short echo.
std::vector<double> musket_sound() {
    auto s = silence(0.5);
    Noise n{28};
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / wave_rate, white = n.next() * 2 - 1;
        double crack = white * std::exp(-t * 60);
        // By 0.12 s the crack is below a thousandth, so this comes as a second, softer hit with a
        // slower decay.
        double echo = t > 0.12 ? white * 0.3 * std::exp(-(t - 0.12) * 18) : 0;
        s[i] = crack + echo;
    }
    normalise(s, 0.9);
    return s;
}

// A bow: the string's twang and the arrow's whistle.
std::vector<double> arrow_sound() {
    auto s = silence(0.45);
    Noise n{29};
    Resonator whistle;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / wave_rate;
        // The inner sine swings the 180 Hz by up to 18 either way, 3 times 6, for the string's
        // wobble.
        double twang = std::sin(tau * 180 * t + 3 * std::sin(tau * 6 * t)) * std::exp(-t * 18);
        // The whistle drops from 2510 to about 1790 Hz and is loudest around 0.2 s, a quarter of
        // the 0.8 s cycle.
        double air = t > 0.05 ? whistle.step(n.next() * 2 - 1, 2600 - 1800 * t, 10) * 3 * std::sin(tau * t / 0.8)
                              : 0;
        s[i] = twang + air;
    }
    normalise(s, 0.8);
    return s;
}

// Swords meeting: a clang of inharmonic partials.
std::vector<double> clang_sound(double pitch, std::uint32_t seed) {
    auto s = silence(0.4);
    Noise n{seed};
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / wave_rate;
        // The upper partials are no whole multiples of the pitch, which makes the sound metal
        // rather than a note: 820 has 2263 and 4428 Hz beside it. They decay faster than the base,
        // so the clang dulls as it dies.
        double metal = std::sin(tau * pitch * t) + 0.7 * std::sin(tau * pitch * 2.76 * t) * std::exp(-t * 6) +
                       0.4 * std::sin(tau * pitch * 5.4 * t) * std::exp(-t * 10);
        double hit = (n.next() * 2 - 1) * std::exp(-t * 120);
        s[i] = metal * std::exp(-t * 9) * 0.6 + hit;
    }
    normalise(s, 0.85);
    return s;
}

}  // namespace

Bytes scene_pixels(Scene scene) {
    return cairo_picture(scene_width, scene_height, false, [&](cairo_t* cr) {
        switch (scene) {
            case Scene::sandstorm: sandstorm(cr); break;
            case Scene::sea_storm: sea_storm(cr); break;
            case Scene::rock_fall: rock_fall(cr); break;
            case Scene::pirates: pirates(cr); break;
            case Scene::brigands: brigands(cr); break;
        }
        // A thin gilt frame.
        cairo_rectangle(cr, 1, 1, scene_width - 2, scene_height - 2);
        cairo_set_line_width(cr, 2);
        cairo_set_source_rgb(cr, 0.75, 0.6, 0.3);
        cairo_stroke(cr);
    });
}

Bytes storm_frame_pixels(Storm storm, int frame) {
    return cairo_picture(storm_frame_width, storm_frame_height, true,
                         [&](cairo_t* cr) { storm_frame(cr, storm, frame); });
}

Bytes dust_burst_frames() {
    Bytes all;
    // Four frames of 32 by 32, 1024 bytes each and 4096 in all, one after the other with no
    // header.
    for (int f = 0; f < 4; ++f) {
        Bytes one = cairo_picture(32, 32, true, [&](cairo_t* cr) {
            Noise n{std::uint32_t(40 + f)};
            // The ring of puffs widens by frame: 5, 8.5, 12, 15.5. Puffs sit between half of r and
            // r from the centre and have a radius of 4 to 7.6, so in the last frame they can run
            // off the edge.
            const double r = 5 + f * 3.5;
            for (int i = 0; i < 9; ++i) {
                double a = tau * i / 9 + n.next() * 0.4, d = r * (0.5 + 0.5 * n.next());
                cairo_arc(cr, 16 + d * std::cos(a), 16 + d * std::sin(a), 3 + f * 1.2 * n.next() + 1, 0, tau);
                double shade = 0.85 - f * 0.12;
                cairo_set_source_rgb(cr, shade, shade * 0.85, shade * 0.6);
                cairo_fill(cr);
            }
            if (f < 2) {
                // The flash of the blow at its heart.
                cairo_arc(cr, 16, 16, 4 - f, 0, tau);
                cairo_set_source_rgb(cr, 1.0, 0.95, 0.6);
                cairo_fill(cr);
            }
        });
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

std::vector<NamedFile> calamity_files() {
    std::vector<NamedFile> files;
    // Pictures share the remembered colours of cairo_picture, so changing the order here can alter
    // single pixels in them.
    files.push_back({"SCRN/CALAMITY.PCX",
                     game_pcx(cairo_picture(calamity_back_width, calamity_back_height, false, calamity_back),
                              calamity_back_width, calamity_back_height)});
    const struct {
        const char* name;
        Scene scene;
    } scenes[] = {{"EVESND.PCX", Scene::sandstorm},
                  {"EVESTM.PCX", Scene::sea_storm},
                  {"EVESTN.PCX", Scene::rock_fall},
                  {"EVEPAI.PCX", Scene::pirates},
                  {"EVEMNM.PCX", Scene::brigands}};
    for (const auto& s : scenes) files.push_back({s.name, game_pcx(scene_pixels(s.scene), scene_width, scene_height)});
    const struct {
        const char* set;
        Storm storm;
    } storms[] = {{"SEA", Storm::sea}, {"SND", Storm::sand}, {"STN", Storm::stone}};
    // Fifteen files, ANISEA1.PCX to ANISTN5.PCX; a name takes 12 of the 16 bytes with its closing
    // zero.
    for (const auto& s : storms)
        for (int frame = 1; frame <= 5; ++frame) {
            char name[16];
            std::snprintf(name, sizeof name, "ANI%s%d.PCX", s.set, frame);
            files.push_back({name, game_pcx(storm_frame_pixels(s.storm, frame), storm_frame_width, storm_frame_height)});
        }
    files.push_back({"Blurgs.bin", dust_burst_frames()});
    files.push_back({"s/STORM.WAV", wave_file(storm_sound())});
    files.push_back({"s/SAND.WAV", wave_file(sand_sound())});
    files.push_back({"s/ROCK.WAV", wave_file(rock_sound())});
    files.push_back({"s/SWDOUT.WAV", wave_file(blade_sound(true))});
    files.push_back({"s/SWDIN.WAV", wave_file(blade_sound(false))});
    files.push_back({"s/SICK.WAV", wave_file(sick_sound())});
    files.push_back({"s/cannon.wav", wave_file(cannon_sound())});
    files.push_back({"s/musket.wav", wave_file(musket_sound())});
    files.push_back({"s/archer.wav", wave_file(arrow_sound())});
    files.push_back({"s/swdhit1.wav", wave_file(clang_sound(820, 31))});
    files.push_back({"s/swdhit2.wav", wave_file(clang_sound(1040, 32))});
    return files;
}

}  // namespace pvdata
