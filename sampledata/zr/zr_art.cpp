/*
 * Draws the game's pictures from formulas and fixed seeds and returns each finished file as bytes.
 * A picture is painted on a Canvas in true colour, then matched to palette indices. Sprites go
 * into a BobFile at the offsets the manifest gives, so they have to be placed in rising order;
 * full screens become GIFs that carry the palette they were matched with. Where the game cycles or
 * fades particular entries, indices are written by hand after the matching. The ordering texts are
 * returned as plain bytes.
 */
#include "sampledata/zr/zr_art.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sampledata/zr/art.h"
#include "sampledata/zr/picture_writer.h"
#include "zr/game/data_manifest.h"

namespace zrdata {

namespace {

namespace d = zr::data;

const char* const bold = "DejaVuSans-Bold.ttf";
// Equal letter widths suit the narrow fixed boxes of the small font, the menu font and the status
// digits.
const char* const mono_bold = "DejaVuSansMono-Bold.ttf";

// All sprite files share this one palette, built on the first call. The full-screen pictures make
// their own copy with level_palette because they also write it to the file.
const Palette& pal() {
    static const Palette p = level_palette();
    return p;
}

Rgb rgb(double r, double g, double b) { return {r, g, b}; }
// A t of 0 gives a and 1 gives b: going from 0.2 to 1 with t = 0.55 yields 0.64. t is not clamped,
// so callers keep it between 0 and 1.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Places an image at the offset the manifest gives it.
void place(BobFile& file, std::int32_t offset, const Picture8& picture, HotSpots hot = {}) {
    // An offset equal to the current size is fine: the image then follows the last one directly. A
    // larger one leaves a gap of zeros, and a smaller one means that the previous image was too
    // big or the calls are out of order.
    if (file.bytes.size() > static_cast<std::size_t>(offset)) throw std::runtime_error("zr art: images overlap");
    file.bytes.resize(static_cast<std::size_t>(offset), 0);
    file.add(bob_image(picture, 1, hot));
}

// The edges are drawn light first, dark last, so the right column owns both right corners and the
// bottom row the lower left one.
void bevel(Canvas& c, double x, double y, double w, double h, Rgb base) {
    c.rect(x, y, w, h, base);
    c.rect(x, y, w, 1, mix(base, rgb(1, 1, 1), 0.55));
    c.rect(x, y, 1, h, mix(base, rgb(1, 1, 1), 0.35));
    c.rect(x, y + h - 1, w, 1, mix(base, rgb(0, 0, 0), 0.55));
    c.rect(x + w - 1, y, 1, h, mix(base, rgb(0, 0, 0), 0.45));
}

Picture8 brick_picture(int type) {
    Canvas c(16, 8);
    cairo_t* cr = c.cr;
    // The number less 1 is group * 48 + strength * 16 + hue. Type 70 gives 69: hue 5, strength 1
    // and group 1, a brick that carries a spell. Types start at 1; 0 would give a negative hue.
    if (type <= 144) {
        int hue = (type - 1) % 16;
        int strength = ((type - 1) / 16) % 3;  // hits left beyond this one
        int group = (type - 1) / 48;           // 0 plain, 1 carrying a spell, 2 striped
        Rgb base = hue_rgb(hue, 0.55 + 0.1 * strength);
        bevel(c, 0, 0, 16, 8, base);
        if (group == 2)
            for (int x = 2; x < 14; x += 4) c.rect(x, 2, 2, 4, mix(base, rgb(1, 1, 1), 0.3));
        // Stronger bricks show an inner frame per hit they still take.
        for (int k = 0; k < strength; ++k) {
            c.colour(mix(base, rgb(0, 0, 0), 0.45));
            cairo_set_line_width(cr, 1);
            cairo_rectangle(cr, 2.5 + 2 * k, 1.5 + k, 11 - 4 * k, 5 - 2 * k);
            cairo_stroke(cr);
        }
        if (group == 1) {  // a glowing gem: a spell inside
            // Drawn after the inner frames so that the gem stays whole on the stronger bricks.
            c.rect(6, 2, 4, 4, rgb(1, 1, 0.75));
            c.rect(7, 3, 2, 2, rgb(1, 1, 1));
        }
    } else if (type <= 244) {
        // Stone: grey or gold slabs with speckles.
        bool gold = (type - 145) % 10 == 9;
        Rgb base = gold ? rgb(0.85, 0.68, 0.2) : rgb(0.52, 0.52, 0.56);
        bevel(c, 0, 0, 16, 8, base);
        for (int i = 0; i < 5; ++i) {
            // The remainders keep speckles in columns 1 to 13 and rows 1 to 5, off the bevel's
            // edges, and tie them to the type so that neighbouring types differ. Type 145 has its
            // first one at (2, 1).
            int x = (type * 7 + i * 5) % 13 + 1, y = (type * 3 + i * 3) % 5 + 1;
            c.rect(x, y, 1, 1, mix(base, rgb(0, 0, 0), 0.4));
        }
    } else if (type <= 247) {
        // Cracked red stone: it shrinks the racket.
        Rgb base = rgb(0.6, 0.12, 0.1);
        bevel(c, 0, 0, 16, 8, base);
        c.colour(rgb(0.05, 0.02, 0.02));
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, 2, 1);
        cairo_line_to(cr, 6, 4);
        cairo_line_to(cr, 5, 7);
        // The second branch starts again at (6, 4), where the first one bends, so a single stroke
        // draws a forked crack.
        cairo_move_to(cr, 6, 4);
        cairo_line_to(cr, 11, 3);
        cairo_line_to(cr, 14, 7);
        cairo_stroke(cr);
    } else if (type <= 249) {
        // Teleport ends: a bright ring on black.
        Rgb ring = type == 248 ? rgb(0.2, 1, 1) : rgb(1, 0.3, 1);
        c.rect(0, 0, 16, 8, rgb(0.04, 0.04, 0.1));
        c.colour(ring);
        cairo_set_line_width(cr, 1.6);
        // The circle is stretched to twice its width, but the scale is undone before the stroke,
        // so the ring's line is equally thick all round.
        cairo_save(cr);
        cairo_translate(cr, 8, 4);
        cairo_scale(cr, 2.0, 1.0);
        cairo_arc(cr, 0, 0, 2.6, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_stroke(cr);
        c.rect(7, 3, 2, 2, rgb(1, 1, 1));
    } else {
        // Riveted metal: takes several hits and comes back.
        double shade = 0.45 + (type - 250) * 0.06;
        Rgb base = rgb(shade * 0.8, shade * 0.85, shade);
        bevel(c, 0, 0, 16, 8, base);
        for (int x : {2, 13})
            for (int y : {2, 5}) c.rect(x, y, 1, 1, rgb(0.95, 0.95, 1));
        c.rect(5, 3, 6, 2, mix(base, rgb(0, 0, 0), 0.35));
    }
    return c.picture(pal());
}

Picture8 pattern_picture(int i) {
    Canvas c(32, 32);
    cairo_t* cr = c.cr;
    // Steps of 5 visit all 16 hues before repeating. Together with the six motifs, a pair of hue
    // and motif returns only after 48 patterns.
    int hue = (i * 5) % 16;
    Rgb dark = mix(hue_rgb(hue, 0.4), rgb(0.1, 0.1, 0.1), 0.45), mid = mix(hue_rgb(hue, 0.55), rgb(0.2, 0.2, 0.2), 0.3);
    c.rect(0, 0, 32, 32, dark);
    c.colour(mid);
    cairo_set_line_width(cr, 1);
    switch (i % 6) {
    case 0:  // bricks of a wall
        for (int y = 0; y < 32; y += 8) {
            c.rect(0, y, 32, 1, mid);
            // Odd courses start 8 pixels further in. Courses of 8 and joints 16 apart both divide
            // 32, so the wall continues across neighbouring tiles.
            for (int x = (y / 8 % 2) * 8; x < 32; x += 16) c.rect(x, y, 1, 8, mid);
        }
        break;
    case 1:  // diamonds
        // Starting 32 pixels left of the tile and ending beyond it lets the diagonals that enter
        // from outside fill the corners.
        for (int k = -32; k < 64; k += 16) {
            cairo_move_to(cr, k, 0);
            cairo_line_to(cr, k + 32, 32);
            cairo_move_to(cr, k + 32, 0);
            cairo_line_to(cr, k, 32);
        }
        cairo_stroke(cr);
        break;
    case 2:  // circles
        cairo_arc(cr, 16, 16, 10, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_arc(cr, 0, 0, 6, 0, 2 * M_PI);
        cairo_arc(cr, 32, 32, 6, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case 3:  // checks
        for (int y = 0; y < 32; y += 8)
            for (int x = (y / 8 % 2) * 8; x < 32; x += 16) c.rect(x, y, 8, 8, mid);
        break;
    case 4:  // waves
        for (int y = 4; y < 32; y += 8) {
            cairo_move_to(cr, 0, y);
            // Each curve bends up and then down and ends at the height where it began, so the
            // waves join both inside the tile and at its edges.
            cairo_curve_to(cr, 8, y - 4, 8, y + 4, 16, y);
            cairo_curve_to(cr, 24, y - 4, 24, y + 4, 32, y);
        }
        cairo_stroke(cr);
        break;
    default:  // rivets and plates
        c.rect(1, 1, 30, 30, mid);
        c.rect(2, 2, 28, 28, dark);
        for (int x : {4, 27})
            for (int y : {4, 27}) c.rect(x, y, 2, 2, mid);
        break;
    }
    return c.picture(pal());
}

void status_bar(Canvas& c, int w, int h) {
    // Dividing as a double matters: with two integers y / h would be 0 on each row and the
    // gradient would vanish.
    for (int y = 0; y < h; ++y) c.rect(0, y, w, 1, mix(rgb(0.15, 0.2, 0.45), rgb(0.05, 0.07, 0.2), y / double(h)));
    c.rect(0, h - 1, w, 1, rgb(0.5, 0.6, 0.9));
}

// The digits' background must match the bar behind them.
const Rgb status_ink = rgb(1, 0.9, 0.35);
// The number boxes in the score strip and the digit cells of digit_file are both filled with this
// colour and matched against the same palette, so a digit's cell does not stand out. Change it
// only here.
const Rgb status_back = rgb(0.1, 0.13, 0.32);

// The order of the six pictures is a contract with fill_file, which pairs them with frame_offsets
// by index and gives number 3, the top wall, a hot spot of its own.
std::vector<Picture8> frame_pictures() {
    std::vector<Picture8> out;
    {
        Canvas c(320, 16);
        status_bar(c, 320, 16);
        c.text("SCORE", bold, 9, 8, 11, rgb(0.75, 0.85, 1));
        c.rect(54, 3, 50, 10, status_back);
        c.rect(151, 3, 17, 10, status_back);
        c.rect(262, 3, 50, 10, status_back);
        out.push_back(c.picture(pal()));
    }
    {
        Canvas c(28, 16);
        status_bar(c, 28, 16);
        // A small racket: the lives.
        c.rect(6, 9, 16, 3, rgb(0.85, 0.85, 0.95));
        c.rect(12, 5, 4, 4, rgb(1, 1, 1));
        out.push_back(c.picture(pal()));
    }
    {
        Canvas c(76, 16);
        status_bar(c, 76, 16);
        c.text("BEST", bold, 9, 44, 11, rgb(1, 0.75, 0.4));
        out.push_back(c.picture(pal()));
    }
    {
        Canvas c(320, 8);
        c.rect(0, 0, 320, 8, rgb(0.45, 0.5, 0.6));
        for (int x = 0; x < 320; x += 16) c.rect(x, 0, 1, 8, rgb(0.25, 0.28, 0.35));
        c.rect(0, 0, 320, 1, rgb(0.8, 0.85, 0.95));
        c.rect(0, 7, 320, 1, rgb(0.15, 0.15, 0.2));
        // The enemies' door.
        c.rect(144, 1, 32, 7, rgb(0.1, 0.1, 0.15));
        c.rect(145, 2, 30, 5, rgb(0.35, 0.2, 0.1));
        c.rect(159, 2, 2, 5, rgb(0.15, 0.08, 0.04));
        out.push_back(c.picture(pal()));
    }
    for (int h : {176, 184}) {
        Canvas c(16, h);
        for (int x = 0; x < 16; ++x) {
            // Half a sine wave across the 16 columns leaves the sides dark and the middle light,
            // which makes the side walls look like round pillars.
            double t = std::sin((x + 0.5) / 16.0 * M_PI);
            c.rect(x, 0, 1, h, mix(rgb(0.2, 0.22, 0.3), rgb(0.75, 0.8, 0.95), t));
        }
        for (int y = 4; y < h; y += 24) c.rect(3, y, 10, 2, rgb(0.3, 0.32, 0.4));
        out.push_back(c.picture(pal()));
    }
    return out;
}

// A glyph in its box: light letters with a dark outline so that they read
// on any background.
Picture8 glyph_picture(char ch, int w, int h, const char* face, double size, double baseline, Rgb top, Rgb bottom) {
    Canvas c(w, h);
    std::string s(1, ch);
    double width = c.text_width(s, face, size);
    // Rounding down puts the letter on a whole pixel, which keeps small glyphs sharp. A letter
    // wider than its box starts left of it and is cut.
    double x = std::floor((w - width) / 2);
    cairo_t* cr = c.cr;
    // The outline, then the fill with a gradient.
    c.colour(rgb(0.05, 0.03, 0.1));
    // The letter is first drawn in the dark colour at its eight neighbouring positions; the fill
    // then covers the middle and leaves an outline 1 pixel wide.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy) c.text(s, face, size, x + dx, baseline + dy, rgb(0.05, 0.03, 0.1));
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(grad, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(grad, 1, bottom.r, bottom.g, bottom.b);
    // The width is not needed again. cairo_text_path takes no face or size and uses the font the
    // context has, so this call belongs right before it with the same face and size.
    c.text_width(s, face, size);
    cairo_move_to(cr, x, baseline);
    cairo_set_source(cr, grad);
    cairo_text_path(cr, s.c_str());
    cairo_fill(cr);
    cairo_pattern_destroy(grad);
    return c.picture(pal());
}

Picture8 word_picture(const std::string& word, int w, int h, double size, Rgb top, Rgb bottom, bool plate) {
    Canvas c(w, h);
    cairo_t* cr = c.cr;
    if (plate) {
        c.colour(rgb(0.05, 0.05, 0.15), 0.95);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_fill(cr);
        c.colour(rgb(1, 0.85, 0.3));
        cairo_set_line_width(cr, 2);
        cairo_rectangle(cr, 1, 1, w - 2, h - 2);
        cairo_stroke(cr);
    }
    double width = c.text_width(word, bold, size);
    // The baseline lies 0.36 of the size below the middle, which centres capitals and digits by
    // eye, as they have nothing under the line.
    double x = (w - width) / 2, baseline = h / 2.0 + size * 0.36;
    // The limit of 5 on the squared distance drops the four corners of the 5 by 5 square, leaving
    // 20 copies and a rounded outline.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (dx * dx + dy * dy <= 5 && (dx || dy)) c.text(word, bold, size, x + dx, baseline + dy, rgb(0.06, 0.02, 0.12));
    // The gradient spans the height of the capitals rather than the box, so both colours show
    // fully in a word smaller than its picture.
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, baseline - size * 0.75, 0, baseline);
    cairo_pattern_add_color_stop_rgb(grad, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(grad, 1, bottom.r, bottom.g, bottom.b);
    c.text_width(word, bold, size);
    cairo_move_to(cr, x, baseline);
    cairo_set_source(cr, grad);
    cairo_text_path(cr, word.c_str());
    cairo_fill(cr);
    cairo_pattern_destroy(grad);
    return c.picture(pal());
}

Picture8 racket_picture(int w, bool gun, Rgb body) {
    Canvas c(w, d::racket_height);
    cairo_t* cr = c.cr;
    // Three rows of glow over the bar.
    c.colour(mix(body, rgb(1, 1, 1), 0.6), 0.6);
    cairo_rectangle(cr, 3, 2, w - 6, 1);
    cairo_fill(cr);
    // The bar: rounded, shaded, with red end caps.
    for (int y = 0; y < 8; ++y) {
        // The distance from 2.5 puts the highlight above the bar's middle: t is about 0.09 on rows
        // 2 and 3, 0.45 on the top row and 0.82 on the bottom one, so the underside is darkest.
        double t = std::fabs(y - 2.5) / 5.5;
        c.rect(4, 3 + y, w - 8, 1, mix(mix(body, rgb(1, 1, 1), 0.35), mix(body, rgb(0, 0, 0), 0.6), t));
    }
    for (int side : {0, 1}) {
        double x = side ? w - 5 : 0;
        for (int y = 0; y < 8; ++y) {
            double t = std::fabs(y - 2.5) / 5.5;
            c.rect(x + 1 - (y == 0 || y == 7 ? -1 : 0), 3 + y, 4 - (y == 0 || y == 7 ? 1 : 0), 1,
                   mix(rgb(1, 0.3, 0.2), rgb(0.35, 0.02, 0.02), t));
        }
    }
    if (gun) {
        // The gun goes on last because its lowest row overlaps the bar.
        c.rect(w / 2 - 2, 0, 4, 4, rgb(0.9, 0.9, 0.3));
        c.rect(w / 2 - 1, 0, 2, 1, rgb(1, 1, 1));
    }
    return c.picture(pal());
}

Picture8 ball_picture(int dia, int look) {
    Canvas c(dia, dia);
    cairo_t* cr = c.cr;
    double r = dia / 2.0;
    // The light starts up and left of the centre and the outer circle is the ball's own edge, so
    // the darkest colour falls on the rim.
    cairo_pattern_t* grad = cairo_pattern_create_radial(r * 0.7, r * 0.6, 0.2, r, r, r);
    Rgb light = look == 0 ? rgb(1, 1, 1) : look == 1 ? rgb(1, 0.9, 0.5) : rgb(0.7, 0.9, 1);
    Rgb dark = look == 0 ? rgb(0.45, 0.5, 0.6) : look == 1 ? rgb(0.9, 0.3, 0.05) : rgb(0.2, 0.35, 0.6);
    cairo_pattern_add_color_stop_rgb(grad, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(grad, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, grad);
    cairo_arc(cr, r, r, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(grad);
    Picture8 p = c.picture(pal());
    // The pattern is cut after the matching, by setting indices to 0. Doing it on the canvas would
    // bring blended edges into the result.
    if (look == 2)  // a ghost: every other pixel
        for (int y = 0; y < dia; ++y)
            for (int x = 0; x < dia; ++x)
                if ((x + y) % 2) p.at(x, y) = 0;
    return p;
}

Picture8 star_picture(int size, double t, Rgb colour, int points) {
    Canvas c(size, size);
    cairo_t* cr = c.cr;
    double r = size / 2.0;
    c.colour(colour);
    for (int i = 0; i < points * 2; ++i) {
        // Corners alternate between the outer radius and 0.35 of it, so a star with 5 points has
        // 10 corners, 36 degrees apart. t turns the whole star.
        double a = t + i * M_PI / points;
        double rr = i % 2 ? r * 0.35 : r * 0.98;
        double x = r + std::cos(a) * rr, y = r + std::sin(a) * rr;
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
    c.rect(std::floor(r) - 0.5, std::floor(r) - 0.5, 1, 1, rgb(1, 1, 1));
    return c.picture(pal());
}

// A capsule: a pill in its spell's colour (red for the harmful ones, gold
// for the guns, blue for the rest) with the spell's mark.
Picture8 capsule_picture(int n) {
    bool is_gun = n == 16 || n == 20 || (n >= 23 && n <= 26);
    // The harmful test comes first, so a gun spell marked harmful would still be red. n indexes
    // both this table and capsule_marks, so it has to be a valid spell number.
    Rgb body = d::harmful_spells[std::size_t(n)] ? rgb(0.85, 0.12, 0.1) : is_gun ? rgb(0.9, 0.7, 0.1) : rgb(0.15, 0.4, 0.95);
    const int w = d::capsule_size.w, h = d::capsule_size.h;
    Canvas c(w, h);
    cairo_t* cr = c.cr;
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 0, h);
    Rgb light = mix(body, rgb(1, 1, 1), 0.55), dark = mix(body, rgb(0, 0, 0), 0.55);
    cairo_pattern_add_color_stop_rgb(grad, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(grad, 0.45, body.r, body.g, body.b);
    cairo_pattern_add_color_stop_rgb(grad, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, grad);
    double rr = h / 2.0;
    // Cairo joins an arc to any point the path already has. Starting empty avoids a stray line,
    // and the same joining then draws the pill's straight sides between the two half circles.
    cairo_new_path(cr);
    cairo_arc(cr, rr, rr, rr, M_PI / 2, 3 * M_PI / 2);
    cairo_arc(cr, w - rr, rr, rr, -M_PI / 2, M_PI / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_pattern_destroy(grad);
    std::string mark(1, d::capsule_marks[n]);
    double tw = c.text_width(mark, bold, 9);
    // The black copy, 1 pixel right and half a pixel lower, goes first and shows as a shadow
    // behind the white mark.
    c.text(mark, bold, 9, std::floor((w - tw) / 2 + 0.5) + 1, 8, rgb(0, 0, 0));
    c.text(mark, bold, 9, std::floor((w - tw) / 2 + 0.5), 7.5, rgb(1, 1, 1));
    return c.picture(pal());
}

// The shots: a yellow spark, a red laser, a blue fire bolt.
Picture8 shot_picture(int kind) {
    d::Size sz = d::shot_size[std::size_t(kind)];
    Canvas c(sz.w, sz.h);
    cairo_t* cr = c.cr;
    Rgb core = kind == 0 ? rgb(1, 1, 0.6) : kind == 1 ? rgb(1, 0.6, 0.5) : rgb(0.8, 0.95, 1);
    Rgb edge = kind == 0 ? rgb(1, 0.7, 0.1) : kind == 1 ? rgb(0.9, 0.05, 0.05) : rgb(0.2, 0.4, 1);
    c.colour(edge);
    // The outline is given in fractions of the shot's size, so one shape serves all kinds: a point
    // on top, widest at 35 percent of the height, narrower at the foot.
    cairo_move_to(cr, sz.w / 2.0, 0);
    cairo_line_to(cr, sz.w, sz.h * 0.35);
    cairo_line_to(cr, sz.w * 0.75, sz.h);
    cairo_line_to(cr, sz.w * 0.25, sz.h);
    cairo_line_to(cr, 0, sz.h * 0.35);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The core leaves the first and last rows in the edge colour. The size has to exceed 2 rows
    // for it to show.
    c.rect(std::floor(sz.w / 2.0), 1, 1, sz.h - 2, core);
    return c.picture(pal());
}

// The glue: green drops spreading along the racket, frame by frame.
Picture8 glue_picture(int k) {
    const int w = d::glue_size.w, h = d::glue_size.h;
    Canvas c(w, h);
    cairo_t* cr = c.cr;
    // The spread grows evenly from 4 in the first frame to half the width in the last, where the
    // band covers the whole picture.
    double spread = 4 + k * (w / 2.0 - 4) / (d::glue_frames - 1);
    for (int i = 0; i < 7; ++i) {
        // The outermost drops lie at 3 / 3.2 of the spread, just inside the ends of the band drawn
        // below.
        double x = w / 2.0 + (i - 3) * spread / 3.2;
        double drop = 2 + ((i * 5 + k) % 4) * (0.6 + k * 0.25);
        c.colour(i % 2 ? rgb(0.3, 0.95, 0.25) : rgb(0.15, 0.7, 0.15));
        cairo_arc(cr, x, 4, 2.4, 0, 2 * M_PI);
        cairo_fill(cr);
        // The drop starts on row 4 and is capped at h - 5, so it ends at least one row above the
        // picture's lower edge.
        cairo_rectangle(cr, x - 1, 4, 2, std::min(drop, h - 5.0));
        cairo_fill(cr);
    }
    c.rect(w / 2.0 - spread, 3, 2 * spread, 2, rgb(0.5, 1, 0.4));
    return c.picture(pal());
}

// The eight enemies, each turning or pulsing over its four frames: a
// spinning cube, an orb, the red spiked mine (the dangerous one), a blob,
// a pyramid, a saucer, a ring and an eye.
Picture8 enemy_picture(int kind, int k) {
    Canvas c(d::enemy_size.w, d::enemy_size.h);
    cairo_t* cr = c.cr;
    // A quarter turn per frame makes sin(t) run 0, 1, 0, -1 over four frames, so motions built on
    // it close without a jump.
    const double t = k * M_PI / 2;
    const double phase = k / 4.0;
    auto eyes = [&](double y) {
        c.rect(5, y, 2, 2, rgb(1, 1, 1));
        c.rect(9, y, 2, 2, rgb(1, 1, 1));
        c.rect(6, y + 1, 1, 1, rgb(0, 0, 0));
        c.rect(10, y + 1, 1, 1, rgb(0, 0, 0));
    };
    switch (kind) {
        case 0: {  // a cube turning on its corner
            // A square looks the same after 90 degrees. At 22.5 degrees a frame, the step after
            // the fourth frame lands on the first again.
            double a = t / 4 + M_PI / 4;
            c.colour(rgb(1, 0.55, 0.1));
            for (int i = 0; i < 4; ++i) {
                double x = 8 + std::cos(a + i * M_PI / 2) * 7, y = 8 + std::sin(a + i * M_PI / 2) * 7;
                if (i == 0) cairo_move_to(cr, x, y);
                else cairo_line_to(cr, x, y);
            }
            cairo_close_path(cr);
            cairo_fill(cr);
            c.rect(7, 7, 2, 2, rgb(1, 1, 0.6));
            break;
        }
        case 1: {  // an orb that pulses
            // The radius runs 5.5, 7, 5.5, 4, which keeps the orb within its 16 pixels.
            double r = 5.5 + 1.5 * std::sin(t);
            cairo_pattern_t* g = cairo_pattern_create_radial(6, 6, 0.5, 8, 8, r);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.8, 0.95, 1);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.1, 0.25, 0.9);
            cairo_set_source(cr, g);
            cairo_arc(cr, 8, 8, r, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            break;
        }
        case 2: {  // the mine: a red core with turning spikes
            c.colour(rgb(0.95, 0.1, 0.05));
            for (int i = 0; i < 16; ++i) {
                // The spikes stand 45 degrees apart and turn 22.5 degrees a frame, so the outline
                // repeats after two frames; the yellow core changes between radius 2 and 3 in step
                // with it.
                double a = t / 4 + i * M_PI / 8, rr = i % 2 ? 4 : 7.8;
                double x = 8 + std::cos(a) * rr, y = 8 + std::sin(a) * rr;
                if (i == 0) cairo_move_to(cr, x, y);
                else cairo_line_to(cr, x, y);
            }
            cairo_close_path(cr);
            cairo_fill(cr);
            c.colour(rgb(1, 0.9, 0.2));
            cairo_arc(cr, 8, 8, 2 + (k % 2), 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        }
        case 3: {  // a blob that wobbles
            c.colour(rgb(0.25, 0.85, 0.2));
            cairo_save(cr);
            cairo_translate(cr, 8, 9);
            // Width and height change in opposite directions by 15 percent, so the blob seems to
            // keep its mass while it squashes.
            cairo_scale(cr, 1 + 0.15 * std::sin(t), 1 - 0.15 * std::sin(t));
            cairo_arc(cr, 0, 0, 6.5, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_fill(cr);
            eyes(6);
            break;
        }
        case 4: {  // a pyramid with a turning light
            c.colour(rgb(0.6, 0.2, 0.85));
            cairo_move_to(cr, 8, 1);
            cairo_line_to(cr, 15, 14);
            cairo_line_to(cr, 1, 14);
            cairo_close_path(cr);
            cairo_fill(cr);
            // The light moves 3 pixels to the right per frame, from column 3 to column 12, along
            // the foot of the pyramid.
            c.rect(3 + k * 3, 11, 2, 2, rgb(1, 0.8, 1));
            break;
        }
        case 5: {  // a saucer with blinking lights
            c.colour(rgb(0.7, 0.9, 1));
            cairo_arc(cr, 8, 7, 4, M_PI, 2 * M_PI);
            cairo_fill(cr);
            c.colour(rgb(0.9, 0.8, 0.15));
            cairo_save(cr);
            cairo_translate(cr, 8, 9);
            cairo_scale(cr, 7.5, 3);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_fill(cr);
            for (int i = 0; i < 4; ++i) c.rect(2 + i * 3.5, 9, 1, 1, (i + k) % 2 ? rgb(1, 0.2, 0.2) : rgb(1, 1, 1));
            break;
        }
        case 6: {  // a ring that turns edge-on
            c.colour(rgb(0.2, 0.95, 0.95));
            cairo_save(cr);
            cairo_translate(cr, 8, 8);
            // The factor runs 1, 0.81, 0.35, 0.81. The floor of 0.35 keeps the edge-on ring
            // visible, and a scale of 0 would put cairo's context into an error state. Restoring
            // before the stroke keeps the line evenly thick.
            cairo_scale(cr, 0.35 + 0.65 * std::fabs(std::cos(t / 2)), 1);
            cairo_arc(cr, 0, 0, 6.5, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
            break;
        }
        default: {  // an eye that looks round
            c.colour(rgb(1, 0.55, 0.75));
            cairo_arc(cr, 8, 8, 7, 0, 2 * M_PI);
            cairo_fill(cr);
            c.colour(rgb(1, 1, 1));
            cairo_arc(cr, 8, 8, 4.5, 0, 2 * M_PI);
            cairo_fill(cr);
            double a = phase * 2 * M_PI;
            c.colour(rgb(0.1, 0.1, 0.3));
            // The pupil circles the centre at a distance of 2, a quarter turn per frame, and so
            // stays inside the white of radius 4.5.
            cairo_arc(cr, 8 + std::cos(a) * 2, 8 + std::sin(a) * 2, 2, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        }
    }
    return c.picture(pal());
}

// An explosion growing and fading into sparks.
Picture8 blast_picture(int k) {
    Canvas c(d::blast_size.w, d::blast_size.h);
    cairo_t* cr = c.cr;
    double r = 3 + k * 0.9;
    double fade = 1.0 - k / 13.0;
    cairo_pattern_t* g = cairo_pattern_create_radial(12, 12, 0, 12, 12, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.8, fade);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 0.55, 0.1, fade);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.7, 0.1, 0, 0.3 * fade);
    cairo_set_source(cr, g);
    cairo_arc(cr, 12, 12, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    for (int i = 0; i < 6; ++i) {
        // Six sparks, 60 degrees apart, fly 1.5 pixels outside the disc and turn by a quarter
        // radian per frame. Unlike the disc they are drawn at full strength.
        double a = i * M_PI / 3 + k * 0.25, rr = r + 1.5;
        c.rect(std::round(12 + std::cos(a) * rr), std::round(12 + std::sin(a) * rr), 1, 1, rgb(1, 0.85, 0.3));
    }
    return c.picture(pal());
}

}  // namespace

std::vector<std::uint8_t> palette_file() {
    Palette level = level_palette();
    // The order in the file is the level palette, its variants and then the menu strip, with
    // nothing in between, so the strip's place depends on the number of palettes.
    std::vector<std::uint8_t> out = level.bytes6();
    // Four more palettes: warmer, cooler, darker and lighter variants.
    for (int k = 1; k < d::palettes; ++k) {
        // Each variant starts from the level palette, not from the one before, so the changes do
        // not add up.
        Palette p = level;
        for (auto& c : p.colours)
            for (int ch = 0; ch < 3; ++ch) {
                double v = c[std::size_t(ch)];
                if (k == 1) v *= ch == 0 ? 1.1 : 0.95;
                if (k == 2) v *= ch == 2 ? 1.1 : 0.95;
                if (k == 3) v *= 0.7;
                if (k == 4) v = v * 0.8 + 50;
                // The limit is 252, which is 63 * 4, the top of the 6-bit range. Red 240 in the
                // warm variant comes to 264 and is cut to 252; in the light one 200 becomes 210.
                c[std::size_t(ch)] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 252.0));
            }
        auto b = p.bytes6();
        out.insert(out.end(), b.begin(), b.end());
    }
    // The menu strip: a rainbow that cycles.
    for (int i = 0; i < d::strip_colours; ++i) {
        // The integer division spreads the 16 hues evenly along the strip while the sine moves the
        // brightness between 0.4 and 1. The components are then scaled straight to 6 bits.
        Rgb c = hue_rgb(i * 16 / d::strip_colours, 0.7 + 0.3 * std::sin(i * 0.2));
        out.push_back(static_cast<std::uint8_t>(c.r * 63));
        out.push_back(static_cast<std::uint8_t>(c.g * 63));
        out.push_back(static_cast<std::uint8_t>(c.b * 63));
    }
    return out;
}

std::vector<std::uint8_t> brick_file() {
    BobFile f;
    // Type 0 gets no picture, as brick_picture's arithmetic starts at 1. The offsets have to rise
    // with the type.
    for (int t = 1; t < 256; ++t) place(f, d::brick_offset(t), brick_picture(t));
    return f.bytes;
}

std::vector<std::uint8_t> fill_file() {
    BobFile f;
    for (int i = 0; i < d::pattern_count; ++i) place(f, d::pattern_offset(i), pattern_picture(i));
    auto frames = frame_pictures();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        HotSpots hot{};
        // A negative y moves a picture up, and the wall is 8 high, so its lower edge meets the
        // position it is drawn at.
        if (i == 3) hot.y1 = -8;  // the top wall stands above its position
        place(f, d::frame_offsets[i], frames[i], hot);
    }
    return f.bytes;
}

std::vector<std::uint8_t> font_file() {
    BobFile f;
    // The whole large font is placed before the small one. Interleaving the two loops would break
    // the rising order that place insists on.
    for (int c = d::font_first; c < d::font_first + d::font_count; ++c)
        place(f, d::large_glyph_offset(c),
              glyph_picture(static_cast<char>(c), d::large_glyph.w, d::large_glyph.h, bold, 18, 16, rgb(1, 1, 0.6),
                            rgb(1, 0.45, 0.1)));
    for (int c = d::font_first; c < d::font_first + d::font_count; ++c)
        place(f, d::small_glyph_offset(c),
              glyph_picture(static_cast<char>(c), d::small_glyph.w, d::small_glyph.h, mono_bold, 11, 9,
                            rgb(0.85, 1, 1), rgb(0.4, 0.8, 1)));
    // Minus half the size centres a picture on its position. The casts are needed because braces
    // do not accept narrowing from int; odd sizes round towards 0, so 9 gives -4.
    auto hot_centre = [](d::Size s) { return HotSpots{static_cast<std::int16_t>(-s.w / 2), static_cast<std::int16_t>(-s.h / 2)}; };
    place(f, d::pause_offset,
          word_picture("PAUSE", d::pause_size.w, d::pause_size.h, 44, rgb(1, 1, 0.7), rgb(1, 0.5, 0.1), true),
          hot_centre(d::pause_size));
    place(f, d::level_word_offset,
          word_picture("LEVEL", d::level_word_size.w, d::level_word_size.h, 22, rgb(0.8, 1, 1), rgb(0.2, 0.6, 1), false),
          HotSpots{-56, -32});
    for (int digit = 0; digit < 10; ++digit)
        place(f, d::big_digit_offset(digit),
              word_picture(std::string(1, static_cast<char>('0' + digit)), d::big_digit_size.w, d::big_digit_size.h, 40,
                           rgb(1, 1, 0.6), rgb(1, 0.4, 0.1), false),
              HotSpots{2, 0});
    // GAME and OVER share the same x and lie 48 rows apart, -44 and 4, so drawing both at one
    // position stacks them as two lines.
    place(f, d::game_word_offset,
          word_picture("GAME", d::over_word_size.w, d::over_word_size.h, 38, rgb(1, 0.8, 0.8), rgb(0.9, 0.1, 0.1), false),
          HotSpots{-84, -44});
    place(f, d::over_word_offset,
          word_picture("OVER", d::over_word_size.w, d::over_word_size.h, 38, rgb(1, 0.8, 0.8), rgb(0.9, 0.1, 0.1), false),
          HotSpots{-84, 4});
    return f.bytes;
}

std::vector<std::uint8_t> digit_file() {
    BobFile f;
    for (int digit = 0; digit < 10; ++digit) {
        Canvas c(8, 8);
        // Filling the whole cell leaves no transparent pixel, so a new digit fully covers the old
        // one.
        c.rect(0, 0, 8, 8, status_back);
        std::string s(1, static_cast<char>('0' + digit));
        double w = c.text_width(s, mono_bold, 10);
        c.text(s, mono_bold, 10, std::floor((8 - w) / 2 + 0.5), 8, status_ink);
        place(f, d::status_digit_offset(digit), c.picture(pal()));
    }
    return f.bytes;
}

std::vector<std::uint8_t> rack_file() {
    BobFile f;
    // The racket's bar starts on row 3 of its picture, so -3 puts the bar's top on the position
    // and lets the glow and the gun stand above it. The appearing, glue and frozen pictures use
    // the same hot spot to line up with it.
    auto racket_hot = [](int w) { return HotSpots{static_cast<std::int16_t>(-w / 2), -3}; };
    // All sizes without the gun come first, then all sizes with it; gun also serves as the flag
    // for racket_picture.
    for (int gun = 0; gun < 2; ++gun)
        for (int s = 0; s < d::racket_sizes; ++s)
            place(f, d::racket_offset(s, gun), racket_picture(d::racket_width(s), gun, rgb(0.7, 0.75, 0.9)),
                  racket_hot(d::racket_width(s)));
    for (int k = 0; k < d::appear_frames; ++k) {
        Canvas c(d::appear_size.w, d::appear_size.h);
        double spread = 2 + k * 2.3;
        for (int i = 0; i < 10; ++i) {
            // The steps of 2.3 and 1.7 radians scatter the ten sparks without a random generator,
            // and adding k swirls them from frame to frame.
            double x = 20 + std::cos(i * 2.3 + k) * spread, y = 6 + std::sin(i * 1.7 + k) * (1 + k * 0.5);
            // The clamp keeps sparks of the wide late frames between rows 0 and 10 instead of
            // losing them outside the picture.
            c.rect(std::round(x), std::clamp(std::round(y), 0.0, 10.0), 1, 1, hue_rgb(9 + i % 4, 0.9));
        }
        place(f, d::appear_offset(k), c.picture(pal()), racket_hot(d::appear_size.w));
    }
    for (int k = 0; k < d::explosion_frames; ++k) {
        Canvas c(d::explosion_size.w, d::explosion_size.h);
        cairo_t* cr = c.cr;
        double r = 4 + k * 2.6;
        cairo_pattern_t* grad = cairo_pattern_create_radial(24, 18, 0, 24, 18, r);
        double fade = 1.0 - k / 9.0;
        cairo_pattern_add_color_stop_rgba(grad, 0, 1, 1, 0.7, fade);
        cairo_pattern_add_color_stop_rgba(grad, 0.5, 1, 0.6, 0.1, fade);
        cairo_pattern_add_color_stop_rgba(grad, 1, 0.6, 0.05, 0.0, 0.2 * fade);
        cairo_set_source(cr, grad);
        cairo_arc(cr, 24, 18, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(grad);
        for (int i = 0; i < 8; ++i) {
            double a = i * M_PI / 4 + k * 0.3, rr = r + 3;
            // The ring of sparks is flattened to 0.7 of its height, so it spreads more sideways
            // than up and down.
            c.rect(std::round(24 + std::cos(a) * rr), std::round(18 + std::sin(a) * rr * 0.7), 2, 2, rgb(1, 0.8, 0.3));
        }
        place(f, d::explosion_offset(k), c.picture(pal()), HotSpots{-24, -15});
    }
    for (int s = 0; s < d::racket_sizes; ++s) {
        int w = d::racket_width(s);
        Canvas c(w, d::racket_height);
        // x / 5 alternates between odd and even, so the dashes switch between rows 3 and 2.
        for (int x = 5; x < w - 5; x += 5) c.rect(x, 2 + (x / 5) % 2, 3, 2, rgb(0.3, 1, 0.3));
        place(f, d::glue_offset(s), c.picture(pal()), racket_hot(w));
    }
    for (int s = 0; s < d::racket_sizes; ++s) {
        int w = d::racket_width(s);
        Canvas c(w, d::racket_height);
        // x starts at 3 and grows by 4, so x / 4 counts 0, 1, 2 and the crystals step down over
        // rows 4, 5 and 6 before starting again.
        for (int x = 3; x < w - 3; x += 4) c.rect(x, 4 + (x / 4) % 3, 2, 2, rgb(0.8, 0.95, 1));
        place(f, d::freeze_offset(s), c.picture(pal()), racket_hot(w));
    }
    place(f, d::second_racket_offset, racket_picture(d::second_racket_size.w, false, rgb(0.5, 0.9, 0.6)),
          racket_hot(d::second_racket_size.w));
    return f.bytes;
}

std::vector<std::uint8_t> spell_file() {
    BobFile f;
    for (int look = 0; look < 3; ++look)
        for (int s = 0; s < d::ball_sizes; ++s) {
            // The hot spot is half the diameter across but the full diameter up, so a ball of any
            // size rests with its lower edge on its position.
            int dia = d::ball_diameter[std::size_t(s)];
            place(f, d::ball_offset(look, s), ball_picture(dia, look),
                  HotSpots{static_cast<std::int16_t>(-dia / 2), static_cast<std::int16_t>(-dia)});
        }
    for (int bright = 0; bright < 2; ++bright)
        for (int k = 0; k < d::spark_frames; ++k) {
            Rgb colour = bright ? rgb(1, 1, 0.6) : hue_rgb(8, 0.9);
            // The first three frames are 9 wide; after that each loses 2, so frame 3 is 7 and
            // frame 4 is 5. Frame 6 would be the last with a size above 0.
            Picture8 p = star_picture(9 - (k > 2 ? (k - 2) * 2 : 0), k * 0.4, colour, 4);
            // The smaller stars are copied to the middle of a 9 by 9 picture, so all frames share
            // one size and hot spot. A star 7 wide is moved in by 1.
            Picture8 sized(9, 9);
            int o = (9 - p.width) / 2;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) sized.at(x + o, y + o) = p.at(x, y);
            place(f, d::spark_offset(bright, k), sized, HotSpots{-4, -4});
        }
    // The star turns 18 degrees a frame. One with five points looks the same after 72 degrees, so
    // it repeats after four frames.
    for (int more = 0; more < 2; ++more)
        for (int k = 0; k < d::shield_frames; ++k)
            place(f, d::shield_offset(more, k),
                  star_picture(9, k * M_PI / 10, more ? rgb(1, 0.8, 0.2) : rgb(0.4, 1, 0.5), more ? 6 : 5),
                  HotSpots{-4, -4});
    for (int k = 0; k < 2; ++k) {
        Canvas c(d::lift_size.w, d::lift_size.h);
        cairo_t* cr = c.cr;
        c.colour(k ? rgb(1, 1, 0.4) : rgb(0.4, 1, 1));
        cairo_move_to(cr, 6, 0);
        cairo_line_to(cr, 12, 6);
        cairo_line_to(cr, 0, 6);
        cairo_close_path(cr);
        cairo_fill(cr);
        place(f, d::lift_offset(k), c.picture(pal()), HotSpots{-6, 0});
    }
    for (int n = 0; n < d::spell_count; ++n) place(f, d::capsule_offset(n), capsule_picture(n), HotSpots{-9, -4});
    for (int k = 0; k < d::shot_kinds; ++k) {
        d::Size sz = d::shot_size[std::size_t(k)];
        // The full height in the hot spot puts the shot's foot on its position, so it stands on
        // the point it is fired from.
        place(f, d::shot_offset(k), shot_picture(k),
              HotSpots{static_cast<std::int16_t>(-sz.w / 2), static_cast<std::int16_t>(-sz.h)});
    }
    for (int k = 0; k < d::glue_frames; ++k)
        place(f, d::glue_frame_offset(k), glue_picture(k),
              HotSpots{static_cast<std::int16_t>(-d::glue_size.w / 2), -6});
    return f.bytes;
}

std::vector<std::uint8_t> enemy_file() {
    BobFile f;
    for (int k = 0; k < d::door_frames; ++k) {
        Canvas c(d::door_size.w, d::door_size.h);
        // Each half of the door gives up 5 of its 16 pixels per frame, leaving 16, 11, 6 and 1. A
        // fifth frame would make the width negative.
        int open = k * 5;
        c.rect(0, 0, 32, 8, rgb(0.05, 0.05, 0.08));
        c.rect(0, 0, 16 - open, 8, rgb(0.35, 0.2, 0.1));
        c.rect(16 + open, 0, 16 - open, 8, rgb(0.35, 0.2, 0.1));
        place(f, d::door_offset(k), c.picture(pal()));
    }
    for (int kind = 0; kind < d::enemy_kinds; ++kind)
        for (int k = 0; k < d::enemy_frames; ++k)
            place(f, d::enemy_offset(kind, k), enemy_picture(kind, k), HotSpots{-8, -8});
    // The blast is centred on row 12 but moved up by 17, so it appears 5 pixels above the
    // position, unlike the enemies, whose hot spot is the middle of their picture.
    for (int k = 0; k < d::blast_frames; ++k) place(f, d::blast_offset(k), blast_picture(k), HotSpots{-12, -17});
    return f.bytes;
}

}  // namespace zrdata

namespace zrdata {

std::vector<std::uint8_t> score_picture() {
    // A night-blue hall with a gold frame, one lighter band per rank so the
    // names read across, and the space for the titles left dark.
    Palette palette = level_palette();
    Canvas c(320, 200);
    for (int y = 0; y < 200; ++y) c.rect(0, y, 320, 1, rgb(0.05, 0.04 + 0.1 * y / 200.0, 0.18 + 0.2 * y / 200.0));
    // The bands are 21 high and 23 apart, from row 48 to row 160, which fits between the gold
    // lines at 42 and 166.
    for (int i = 0; i < 5; ++i) c.rect(8, 48 + 23 * i, 304, 21, rgb(0.1, 0.12 + 0.03 * (i % 2), 0.32));
    Rgb gold = rgb(0.85, 0.65, 0.15), dark_gold = rgb(0.5, 0.35, 0.05);
    c.rect(2, 2, 316, 3, gold);
    c.rect(2, 195, 316, 3, gold);
    c.rect(2, 2, 3, 196, gold);
    c.rect(315, 2, 3, 196, gold);
    c.rect(6, 6, 308, 1, dark_gold);
    c.rect(6, 193, 308, 1, dark_gold);
    c.rect(6, 6, 1, 188, dark_gold);
    c.rect(313, 6, 1, 188, dark_gold);
    c.rect(8, 42, 304, 2, gold);
    c.rect(8, 166, 304, 2, gold);
    // Stars in the corners of the title's band.
    for (int k = 0; k < 14; ++k) {
        double x = 12 + (k * 53) % 296, y = 9 + (k * 17) % 30;
        // The remainders spread the stars over rows 9 to 38; those between columns 40 and 270 are
        // dropped to keep the title's space free.
        if (x > 40 && x < 270) continue;
        c.rect(x, y, 1, 1, rgb(1, 1, 0.9));
    }
    // The GIF has to carry the same palette that the pixels are matched against, since the indices
    // mean nothing without it.
    Picture8 p = c.picture(palette);
    Bytes colours;
    for (const auto& col : palette.colours) colours.insert(colours.end(), col.begin(), col.end());
    return gif_file(p, colours);
}

}  // namespace zrdata

namespace zrdata {

namespace {

// A starry night sky over a dark floor.
void night_sky(Canvas& c, int w, int h, unsigned seed) {
    for (int y = 0; y < h; ++y) c.rect(0, y, w, 1, rgb(0.02, 0.02 + 0.08 * y / h, 0.1 + 0.22 * y / h));
    unsigned r = seed;
    // One star per 400 pixels: 320 by 400 gets 320 of them, 320 by 240 gets 192.
    for (int k = 0; k < w * h / 400; ++k) {
        r = r * 1103515245u + 12345u;
        // Each coordinate and the brightness use different bits of r. The row has only the top 12
        // bits to draw on, enough for heights up to 4096.
        double x = (r >> 8) % static_cast<unsigned>(w), y = (r >> 20) % static_cast<unsigned>(h);
        double v = 0.5 + 0.5 * ((r >> 4) % 100) / 100.0;
        c.rect(x, y, 1, 1, rgb(v, v, 0.85 * v + 0.15));
    }
}

// A row of bricks such as the game's, for the pictures' floors.
void brick_row(Canvas& c, double y, int w) {
    // Starting at -8 cuts the first brick in half at the left edge. Each brick paints 14 of its 16
    // columns, which leaves a joint 2 wide, and the hues take the eight even numbers in turn.
    for (int x = -8, k = 0; x < w; x += 16, ++k) {
        Rgb base = hue_rgb(k % 8 * 2, 0.75);
        c.rect(x + 1, y + 1, 14, 6, base);
        c.rect(x + 1, y + 1, 14, 1, mix(base, rgb(1, 1, 1), 0.5));
        c.rect(x + 1, y + 6, 14, 1, mix(base, rgb(0, 0, 0), 0.5));
    }
}

Bytes palette_bytes(const Palette& p) {
    Bytes colours;
    for (const auto& col : p.colours) colours.insert(colours.end(), col.begin(), col.end());
    return colours;
}

// The big title word: dark outline, then a gold gradient.
void title_word(Canvas& c, const std::string& word, double size, double cx, double baseline) {
    // Unlike word_picture, this draws on a canvas that already has a background, centred on cx.
    // The outline reaches 3 pixels out, so the word needs that much room around it.
    double width = c.text_width(word, bold, size), x = cx - width / 2;
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy)
            if (dx * dx + dy * dy <= 10 && (dx || dy)) c.text(word, bold, size, x + dx, baseline + dy, rgb(0.08, 0.02, 0.15));
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, baseline - size * 0.75, 0, baseline);
    cairo_pattern_add_color_stop_rgb(grad, 0, 1, 0.95, 0.6);
    cairo_pattern_add_color_stop_rgb(grad, 1, 1, 0.45, 0.05);
    // Sets the same face and size again for cairo_text_path, as in glyph_picture, after the
    // outline's text calls.
    c.text_width(word, bold, size);
    cairo_move_to(c.cr, x, baseline);
    cairo_set_source(c.cr, grad);
    cairo_text_path(c.cr, word.c_str());
    cairo_fill(c.cr);
    cairo_pattern_destroy(grad);
}

}  // namespace

std::vector<std::uint8_t> title_picture() {
    // 320 by 400 (shown at double height): the name over a wall of bricks,
    // a racket and a ball on its way.
    Palette palette = level_palette();
    Canvas c(320, 400);
    night_sky(c, 320, 400, 7);
    title_word(c, "ZARNOLITH", 46, 160, 120);
    double w = c.text_width("the wall breaker", bold, 20);
    c.text("the wall breaker", bold, 20, 160 - w / 2, 165, rgb(0.7, 0.85, 1));
    // Rows are 9 apart and bricks 6 high, so 3 pixels of sky show between the rows, which cover
    // 231 to 272.
    for (int row = 0; row < 5; ++row) brick_row(c, 230 + row * 9, 320);
    c.rect(140, 356, 40, 8, rgb(0.75, 0.75, 0.8));
    // The red ends are drawn after the bar and overlap it by 2 pixels, so no gap shows between
    // them.
    c.rect(136, 356, 6, 8, rgb(0.9, 0.2, 0.15));
    c.rect(178, 356, 6, 8, rgb(0.9, 0.2, 0.15));
    c.colour(rgb(1, 1, 1));
    cairo_arc(c.cr, 175, 300, 4, 0, 2 * M_PI);
    cairo_fill(c.cr);
    w = c.text_width("Press SPACE", bold, 14);
    c.text("Press SPACE", bold, 14, 160 - w / 2, 392, rgb(1, 1, 0.7));
    return gif_file(c.picture(palette), palette_bytes(palette));
}

std::vector<std::uint8_t> menu_picture() {
    // 320 by 240: the name at the top, the four choices in the boxes the
    // menu answers to, the quit corner, and a dark strip for the help line.
    Palette palette = level_palette();
    Canvas c(320, 240);
    night_sky(c, 320, 240, 11);
    title_word(c, "ZARNOLITH", 30, 160, 42);
    static const char* const labels[4] = {"PLAY", "HALL OF FAME", "INFORMATION", "ORDERING"};
    // The tops place both the filled boxes here and the frames below. They are not evenly spaced,
    // so each has its own entry.
    static const int tops[4] = {70, 111, 151, 191};
    for (int i = 0; i < 4; ++i) {
        c.rect(92, tops[i] + 1, 130, 22, rgb(0.12, 0.1, 0.35));
        double w = c.text_width(labels[i], bold, 13);
        c.text(labels[i], bold, 13, 157 - w / 2, tops[i] + 17, rgb(1, 1, 1));
    }
    c.rect(0, 0, 14, 12, rgb(0.5, 0.08, 0.08));
    c.text("x", bold, 10, 4, 9, rgb(1, 1, 1));
    c.rect(0, 214, 320, 26, rgb(0.02, 0.02, 0.08));
    Picture8 p = c.picture(palette);
    // The boxes' frames take the colours the menu cycles (192-223).
    for (int i = 0; i < 4; ++i)
        for (int x = 90; x <= 223; ++x)
            for (int y = tops[i]; y <= tops[i] + 24; ++y) {
                // The frame is 2 pixels wide: columns 90, 91, 222 and 223, and the first and last
                // two rows of the 25.
                bool edge = x <= 91 || x >= 222 || y <= tops[i] + 1 || y >= tops[i] + 23;
                // Matching by colour cannot choose an index, so the frame is written directly.
                // Pixel (90, 70) gives 160 / 3 = 53, then 21, so index 213. Equal sums of x and y
                // share a colour, which makes slanted stripes that run as the colours cycle.
                if (edge) p.at(x, y) = static_cast<std::uint8_t>(192 + (x + y) / 3 % 32);
            }
    return gif_file(p, palette_bytes(palette));
}

std::vector<std::uint8_t> menu_file() {
    BobFile f;
    for (int ch = d::menu_first; ch < d::menu_first + d::menu_count; ++ch)
        place(f, d::menu_glyph_offset(ch),
              glyph_picture(static_cast<char>(ch), d::menu_glyph.w, d::menu_glyph.h, mono_bold, 12, 10,
                            rgb(1, 1, 1), rgb(0.6, 0.85, 1)));
    for (int k = 0; k < d::pointer_frames; ++k) {
        Canvas c(d::pointer_size.w, d::pointer_size.h);
        // The sine has a period of eight frames, so the outline's glow swings between 0.2 and 1
        // and closes smoothly when there are eight.
        double glow = 0.6 + 0.4 * std::sin(k * M_PI / 4);
        c.colour(rgb(0.05, 0.05, 0.1));
        cairo_move_to(c.cr, 0.5, 0.5);
        cairo_line_to(c.cr, 12, 7.5);
        cairo_line_to(c.cr, 7, 8);
        cairo_line_to(c.cr, 4.5, 12.5);
        cairo_close_path(c.cr);
        // Preserving the path lets the stroke follow the same arrow; a plain fill would clear it
        // and nothing would be outlined.
        cairo_fill_preserve(c.cr);
        c.colour(rgb(1, glow, 0.2 + 0.3 * glow));
        cairo_set_line_width(c.cr, 1.2);
        cairo_stroke(c.cr);
        place(f, d::pointer_offset(k), c.picture(pal()));
    }
    return f.bytes;
}

}  // namespace zrdata

namespace zrdata {

std::vector<std::uint8_t> exit_picture(int n) {
    // Three pictures of the exit show (320x200). The first keeps its art in
    // colours 128-255 and its palette's first half holds the same colours,
    // so that the show can brighten them from black; its words use colour 1,
    // which the show takes from black to white.
    Palette shown = level_palette();
    Canvas c(320, 200);
    // n picks the sky here and, less 1, the lines further down, so it has to be 0, 1 or 2.
    static const Rgb skies[3] = {{0.05, 0.02, 0.12}, {0.02, 0.08, 0.12}, {0.1, 0.03, 0.05}};
    for (int y = 0; y < 200; ++y) c.rect(0, y, 320, 1, mix(skies[n], rgb(0.3, 0.15, 0.4), y / 200.0));
    if (n == 0) {
        for (int row = 0; row < 6; ++row) brick_row(c, 120 + row * 9, 320);
        c.colour(rgb(1, 0.9, 0.4));
        cairo_arc(c.cr, 160, 60, 30, 0, 2 * M_PI);
        cairo_fill(c.cr);
        Palette art;
        for (int k = 0; k < 128; ++k) {
            // The first 96 entries are 16 hues at six brightness levels: k = 40 is hue 8 at 0.35 +
            // 0.65 * 2 / 5 = 0.61. The last 32 are greys whose blue rises more slowly, to 0.775,
            // which gives them a warm tint.
            Rgb col = k < 96 ? hue_rgb(k % 16, 0.35 + 0.65 * (k / 16) / 5.0) : rgb((k - 96) / 31.0, (k - 96) / 31.0, (k - 96) / 40.0);
            std::array<std::uint8_t, 3> b = {static_cast<std::uint8_t>(std::clamp(col.r, 0.0, 1.0) * 252),
                                             static_cast<std::uint8_t>(std::clamp(col.g, 0.0, 1.0) * 252),
                                             static_cast<std::uint8_t>(std::clamp(std::min(col.b, 1.0), 0.0, 1.0) * 252)};
            art.colours[std::size_t(k)] = b;
            art.colours[std::size_t(128 + k)] = b;
        }
        // Only colours 128-255 take the art.
        Palette pick = art;
        // Both halves hold the same colours, so a match could land in the lower one. Filling it
        // with magenta, far from the art's colours, sends the matching to the upper half.
        for (int k = 1; k < 128; ++k) pick.colours[std::size_t(k)] = {255, 0, 255};
        pick.colours[1] = {255, 0, 255};
        Picture8 p = c.picture(pick);
        Canvas words(320, 200);
        double w = words.text_width("Thank you for playing", bold, 22);
        words.text("Thank you for playing", bold, 22, 160 - w / 2, 110, rgb(1, 1, 1));
        w = words.text_width("ZARNOLITH", bold, 30);
        words.text("ZARNOLITH", bold, 30, 160 - w / 2, 190, rgb(1, 1, 1));
        // With all entries white it does not matter which index the words match. Only whether a
        // pixel is inked counts, and the loop below turns each inked one into colour 1.
        Palette white;
        for (auto& col : white.colours) col = {255, 255, 255};
        Picture8 text = words.picture(white);
        for (std::size_t i = 0; i < p.pixels.size(); ++i)
            if (text.pixels[i]) p.pixels[i] = 1;
        // The file gets the palette with both halves filled, not the one with magenta, which
        // served the matching only.
        Bytes colours = palette_bytes(art);
        // Bytes 3 to 5 are the red, green and blue of entry 1; the art's own colour there is given
        // up for the words.
        colours[3] = colours[4] = colours[5] = 0;  // colour 1 starts black
        return gif_file(p, colours);
    }
    static const char* const lines[2][3] = {
        {"Coming soon:", "ZARNOLITH II", "The monsters strike back"},
        {"See you soon", "in the walls!", "The Zarnolith team"},
    };
    // The first picture has returned by now, so n - 1 is 0 or 1. The middle line is the large one.
    title_word(c, lines[n - 1][1], 30, 160, 110);
    double w = c.text_width(lines[n - 1][0], bold, 18);
    c.text(lines[n - 1][0], bold, 18, 160 - w / 2, 50, rgb(0.8, 0.9, 1));
    w = c.text_width(lines[n - 1][2], bold, 14);
    c.text(lines[n - 1][2], bold, 14, 160 - w / 2, 160, rgb(1, 1, 0.8));
    brick_row(c, 184, 320);
    return gif_file(c.picture(shown), palette_bytes(shown));
}

// The names count from 1, while exit_picture counts from 0.
std::vector<std::uint8_t> exit_picture_1() { return exit_picture(0); }
std::vector<std::uint8_t> exit_picture_2() { return exit_picture(1); }
std::vector<std::uint8_t> exit_picture_3() { return exit_picture(2); }

}  // namespace zrdata

namespace zrdata {

std::vector<std::uint8_t> order_picture() {
    // 320x240: a dark page in a gold frame for the ordering text, and a band
    // at the bottom in colours 192-255, which the page cycles through its
    // colour ramps.
    Palette palette = level_palette();
    Canvas c(320, 240);
    for (int y = 0; y < 240; ++y) c.rect(0, y, 320, 1, rgb(0.04, 0.03, 0.14 + 0.1 * y / 240.0));
    Rgb gold = rgb(0.85, 0.65, 0.15);
    c.rect(2, 2, 316, 2, gold);
    c.rect(2, 236, 316, 2, gold);
    c.rect(2, 2, 2, 236, gold);
    c.rect(316, 2, 2, 236, gold);
    Picture8 p = c.picture(palette);
    for (int y = 210; y < 232; ++y)
        for (int x = 8; x < 312; ++x) p.at(x, y) = static_cast<std::uint8_t>(192 + (x / 5 + (y - 210) / 2) % 64);
    return gif_file(p, palette_bytes(palette));
}

std::vector<std::uint8_t> order_batch() {
    // Lines end in carriage return and line feed, as DOS batch files expect. Sending the text to
    // PRN prints it, so the form has to be stored under the name used here.
    std::string text = "@echo off\r\ntype zr_order.txt > prn\r\n";
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> order_form() {
    std::string text =
        "ZARNOLITH - ORDER FORM\r\n"
        "======================\r\n\r\n"
        "Send to: Brickworks Software, 12 Mortar Lane, Wallington 4410\r\n"
        "Telephone 1-555-0137 (9 to 5)    Fax 1-555-0138\r\n\r\n"
        "[ ] ZARNOLITH full edition, 60 levels ............. $29\r\n"
        "[ ] ZARNOLITH full edition with the hint book ..... $39\r\n\r\n"
        "Name    : ______________________________________\r\n"
        "Address : ______________________________________\r\n"
        "          ______________________________________\r\n"
        "Card    : ____ ____ ____ ____   Expires: __/__\r\n\r\n"
        "Signature: _____________________   Thank you!\r\n\f";
    // The iterators copy the characters without a terminating zero. The form feed at the end of
    // the text makes a printer eject the page.
    return {text.begin(), text.end()};
}

}  // namespace zrdata
