// The final monster's picture and sprites. The picture has a palette of its
// own in which the monster's body has colours nothing else uses (the game
// finds the body's outline by them): greens at 24-39, reds at 80-88 and
// purples at 144-167. The sprites are drawn against the same palette.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sampledata/zr/art.h"
#include "sampledata/zr/picture_writer.h"
#include "sampledata/zr/zr_art.h"
#include "zr/game/data_manifest.h"

namespace zrdata {

namespace {

namespace d = zr::data;

// Clamping comes first because converting an out-of-range double to a byte is undefined; adding
// 0.5 rounds to nearest, so 0.5 becomes 128.
std::uint8_t byte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

// The ramps and colour cubes fill entries 1 to 255 without a gap, so changing the length of one
// moves or overwrites the next. Entry 0 is left at its default because map_colours uses index 0
// for transparent pixels.
Palette monster_palette() {
    Palette p;
    auto set = [&](int i, double r, double g, double b) { p.colours[std::size_t(i)] = {byte(r), byte(g), byte(b)}; };
    for (int i = 1; i <= 20; ++i) set(i, 0.02 * i / 20, 0.04 + 0.1 * i / 20, 0.12 + 0.35 * i / 20);  // night sky
    set(21, 0.7, 0.75, 0.9);
    set(22, 0.9, 0.9, 1);
    set(23, 1, 1, 0.8);
    for (int i = 0; i < 16; ++i) set(24 + i, 0.05 + 0.35 * i / 15, 0.2 + 0.75 * i / 15, 0.05 + 0.25 * i / 15);  // scales
    for (int i = 0; i < 16; ++i) set(40 + i, 0.1 + 0.6 * i / 15, 0.1 + 0.6 * i / 15, 0.12 + 0.62 * i / 15);  // panel
    for (int i = 0; i < 12; ++i) set(56 + i, 0.05 + 0.3 * i / 11, 0.3 + 0.7 * i / 11, 0.05 + 0.3 * i / 11);  // ship bar
    for (int i = 0; i < 12; ++i) set(68 + i, 0.35 + 0.65 * i / 11, 0.03 + 0.35 * i / 11, 0.03 + 0.2 * i / 11);  // its bar
    // Green grows with the square of i, so the middle of the ramp stays red: at i = 4 it is 0.02 +
    // 0.125 = 0.145, and only the last entry reaches 0.52.
    for (int i = 0; i < 9; ++i) set(80 + i, 0.4 + 0.6 * i / 8, 0.02 + 0.5 * i / 8 * i / 8, 0.02);  // eyes and maw
    // A coarse cube of 4 by 4 by 3 colours takes 48 entries, 89 to 136, and ends just before the
    // fire ramp at 137.
    int i = 89;
    for (int r = 0; r < 4; ++r)
        for (int g = 0; g < 4; ++g)
            for (int b = 0; b < 3; ++b) set(i++, r / 3.0, g / 3.0, b / 2.0);
    for (int k = 0; k < 7; ++k) set(137 + k, 1, 0.45 + 0.5 * k / 6, 0.1 + 0.3 * k / 6);  // fire
    for (int k = 0; k < 24; ++k) set(144 + k, 0.12 + 0.55 * k / 23, 0.04 + 0.25 * k / 23, 0.2 + 0.6 * k / 23);  // hide
    // A second cube with four levels of blue takes 64 entries, 168 to 231, and leaves the last 24
    // for greys.
    i = 168;
    for (int r = 0; r < 4; ++r)
        for (int g = 0; g < 4; ++g)
            for (int b = 0; b < 4; ++b) set(i++, r / 3.0, g / 3.0, b / 3.0);
    for (int k = 0; k < 24; ++k) set(232 + k, (k + 1) / 24.0, (k + 1) / 24.0, (k + 1) / 24.0);
    return p;
}

// Built on the first call and kept for the rest of the program, so the pixel loop in map_colours
// can ask for it repeatedly at little cost.
const Palette& mpal() {
    static const Palette p = monster_palette();
    return p;
}

// The pixels of a drawing mapped to the nearest of the allowed colours
// (those for which `allowed` is true); transparent ones stay 0.
template <class Allowed>
Picture8 map_colours(const Canvas& c, Allowed allowed) {
    // Cairo may still hold unfinished drawing, so the surface has to be flushed before its memory
    // is read directly.
    cairo_surface_flush(c.surface);
    const unsigned char* data = cairo_image_surface_get_data(c.surface);
    int stride = cairo_image_surface_get_stride(c.surface);
    Picture8 out(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // Rows are stepped by the stride, which may be larger than four times the width. The
            // bytes are taken as blue, green, red, alpha, the layout of cairo's 32-bit ARGB on a
            // little-endian machine.
            const unsigned char* px = data + y * stride + x * 4;
            unsigned a = px[3];
            // Pixels less than half covered are skipped. This also keeps an alpha of 0 away from
            // the division below.
            if (a < 128) continue;
            // Cairo stores colours multiplied by alpha, so they are divided back before matching:
            // a stored 64 at alpha 128 gives 64 * 255 / 128 = 127. The cap keeps rounding from
            // going past 255.
            auto un = [a](unsigned v) { return long(std::min(255u, v * 255u / a)); };
            long r = un(px[2]), g = un(px[1]), b = un(px[0]);
            int best = 1;
            // A negative distance means that nothing has been tried yet, so the first allowed
            // colour is accepted whatever its distance. If none is allowed, index 1 is written.
            long best_d = -1;
            for (int i = 1; i < 256; ++i) {
                if (!allowed(i)) continue;
                const auto& col = mpal().colours[std::size_t(i)];
                long dr = col[0] - r, dg = col[1] - g, db = col[2] - b;
                // A squared distance weighted towards green, then red, then blue. The comparison
                // below is strict, so of two equal colours the lower index wins: black goes to 89
                // rather than 168 when both are allowed.
                long dist = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                if (best_d < 0 || dist < best_d) {
                    best_d = dist;
                    best = i;
                }
            }
            out.at(x, y) = static_cast<std::uint8_t>(best);
        }
    return out;
}

Rgb rgb(double r, double g, double b) { return {r, g, b}; }

// Where the body begins on a row: shoulders above, a neck set back behind
// the head, and claws below.
double body_edge(double y) {
    // The slope pulls the edge from about 258 on row 0 to the neck near 250, and the sine roughens
    // it. The three branches do not meet smoothly: at row 116 the edge jumps from the neck to 186.
    if (y < 56) return 196 + (56 - y) * 1.1 + 6 * std::sin(y * 0.4);
    if (y < 116) return 252 + 4 * std::sin(y * 0.3);
    // The absolute sine makes bulges up to 30 pixels wide on top of 186, the furthest left that
    // the hide reaches.
    return 186 + std::fabs(std::sin((y - 116) * 0.09)) * 30;
}

// The body: hide in purples, scales in greens, spines, eyes in reds.
void draw_body(Canvas& c) {
    // Hide, scales and claws all take their position from body_edge, so a change there moves them
    // together, while the eyes have fixed places. Later parts paint over earlier ones.
    cairo_t* cr = c.cr;
    for (int y = 0; y < 166; ++y) {
        double e = body_edge(y);
        // Rounding up starts each row on the first whole pixel inside the edge, so the outline is
        // hard and has no half-covered pixels.
        for (int x = static_cast<int>(std::ceil(e)); x < 320; ++x) {
            double t = std::clamp((x - e) / 60.0, 0.0, 1.0);
            double shade = 0.45 + 0.5 * t + 0.08 * std::sin(x * 0.35 + y * 0.2);
            c.rect(x, y, 1, 1, rgb(0.67 * shade, 0.3 * shade, 0.8 * shade));
        }
    }
    // Scales along the edge.
    for (int y = 4; y < 166; y += 7)
        for (int k = 0; k < 4; ++k) {
            // Row spacing is 7, so y / 7 counts the rows and odd ones shift by 5 to interlock: row
            // y = 11 gives 1 and is shifted, y = 18 gives 2 and is not.
            double x = body_edge(y) + 6 + k * 11 + (y / 7 % 2) * 5;
            if (x > 316) continue;
            c.colour(rgb(0.2 + 0.05 * k, 0.55 + 0.1 * k, 0.15));
            // With y growing downwards, the angles 0 to pi give the lower half of the circle, so
            // each scale hangs from a flat top.
            cairo_arc(cr, x, y, 2.6, 0, M_PI);
            cairo_fill(cr);
        }
    // Eyes high on the shoulders, glowing.
    for (int k = 0; k < 3; ++k) {
        double x = 262 + k * 18, y = 22 + k * 6;
        cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, 5);
        cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.95, 0.2);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.6, 0.05, 0.02);
        cairo_set_source(cr, g);
        cairo_arc(cr, x, y, 5, 0, 2 * M_PI);
        cairo_fill(cr);
        // The context holds its own reference to the source, so ours is dropped here; without this
        // each eye would leak a pattern.
        cairo_pattern_destroy(g);
    }
    // Claws on the lower body.
    for (int k = 0; k < 4; ++k) {
        double y = 126 + k * 10, x = body_edge(y);
        c.colour(rgb(0.4, 0.9, 0.3));
        // The base lies 2 pixels inside the hide so that no gap shows, and the tip reaches 12
        // pixels out over the sky.
        cairo_move_to(cr, x + 2, y - 3);
        cairo_line_to(cr, x - 12, y + 2);
        cairo_line_to(cr, x + 2, y + 4);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

void draw_sky(Canvas& c) {
    for (int y = 0; y < 166; ++y) c.rect(0, y, 320, 1, rgb(0.01, 0.03 + 0.08 * y / 166.0, 0.1 + 0.3 * y / 166.0));
    // The fixed seed makes the stars fall in the same places on each run. The unsigned arithmetic
    // wraps, which is well defined.
    unsigned seed = 77;
    for (int i = 0; i < 70; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The two coordinates use different bits of the same number. Stars stay left of column 230
        // and above row 160.
        int x = static_cast<int>((seed >> 8) % 230), y = static_cast<int>((seed >> 20) % 160);
        c.rect(x, y, 1, 1, (i % 5) ? rgb(0.7, 0.75, 0.9) : rgb(1, 1, 0.8));
    }
    // A far planet.
    cairo_pattern_t* g = cairo_pattern_create_radial(60, 40, 2, 70, 50, 26);
    // The gradient starts from a small circle up and left of the disc's centre, which lights the
    // planet from that side. Its outer radius of 26 exceeds the disc's 24, so the darkest colour
    // is not quite reached.
    cairo_pattern_add_color_stop_rgb(g, 0, 0.3, 0.5, 0.9);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.05, 0.08, 0.25);
    cairo_set_source(c.cr, g);
    cairo_arc(c.cr, 70, 50, 24, 0, 2 * M_PI);
    cairo_fill(c.cr);
    cairo_pattern_destroy(g);
}

// The panel under the fight: the two energy bars and their names.
void draw_panel(Canvas& c) {
    // The panel begins on row 166, where draw_sky and the hide's rows stop. Moving it means
    // changing those loops and the copy in monster_picture as well.
    c.rect(0, 166, 320, 34, rgb(0.18, 0.18, 0.22));
    c.rect(0, 166, 320, 1, rgb(0.6, 0.6, 0.65));
    for (int side = 0; side < 2; ++side) {
        // Each bar is 112 pixels long, columns 28 to 139 and 180 to 291, inside a dark frame 2
        // pixels wider at either end.
        int x0 = side ? 180 : 28;
        c.rect(x0 - 2, 177, 116, 11, rgb(0.05, 0.05, 0.06));
        for (int x = 0; x < 112; ++x) {
            double t = x / 111.0;
            Rgb col = side ? rgb(0.4 + 0.6 * t, 0.05 + 0.3 * t, 0.05) : rgb(0.1 + 0.3 * t, 0.4 + 0.6 * t, 0.1 + 0.2 * t);
            for (int y = 179; y <= 185; ++y) {
                // Brightness peaks between rows 181 and 182: lift is 0.9 there, giving a factor of
                // 0.96, and falls to 0.3 and 0.72 on row 185, so the bar looks round.
                double lift = 1 - std::fabs(y - 181.5) / 5.0;
                c.rect(x0 + x, y, 1, 1, rgb(col.r * (0.6 + 0.4 * lift), col.g * (0.6 + 0.4 * lift), col.b * (0.6 + 0.4 * lift)));
            }
        }
        c.text(side ? "MONSTER" : "SHIP", "DejaVuSans-Bold.ttf", 8, x0, 175.5, rgb(0.85, 0.85, 0.9));
    }
}

// Images have to be placed in rising order of offset. The gap before each is filled with zeros,
// and an image that ran past the next one's offset is noticed when that next one is placed.
void place(BobFile& file, std::int32_t offset, const Picture8& picture, HotSpots hot) {
    if (file.bytes.size() > static_cast<std::size_t>(offset)) throw std::runtime_error("zr art: images overlap");
    file.bytes.resize(static_cast<std::size_t>(offset), 0);
    file.add(bob_image(picture, 1, hot));
}

bool any_colour(int) { return true; }

Picture8 ship_picture() {
    Canvas c(d::ship_size.w, d::ship_size.h);
    cairo_t* cr = c.cr;
    c.colour(rgb(0.75, 0.8, 0.9));
    cairo_move_to(cr, 27, 8);
    cairo_line_to(cr, 8, 2);
    cairo_line_to(cr, 2, 0);
    cairo_line_to(cr, 5, 8);
    cairo_line_to(cr, 2, 15);
    cairo_line_to(cr, 8, 13);
    cairo_close_path(cr);
    cairo_fill(cr);
    c.rect(12, 6, 6, 4, rgb(0.3, 0.7, 1));
    c.rect(0, 6, 3, 4, rgb(1, 0.6, 0.1));
    c.rect(5, 7, 20, 1, rgb(1, 1, 1));
    return map_colours(c, any_colour);
}

// The head: a horned skull in the body's colours; its jaw shut, its eyes
// flaring before a burst, its maw open while it fires.
Picture8 head_picture(int pose) {
    Canvas c(d::head_size.w, d::head_size.h);
    cairo_t* cr = c.cr;
    c.colour(rgb(0.55, 0.25, 0.7));
    // The scale applies only while the path is built: restoring before the fill leaves an ellipse
    // 21.25 by 17 in radius and ordinary coordinates for the horns.
    cairo_save(cr);
    cairo_translate(cr, 28, 20);
    cairo_scale(cr, 1.25, 1);
    cairo_arc(cr, 0, 0, 17, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
    c.colour(rgb(0.3, 0.85, 0.3));
    for (int side : {-1, 1}) {
        cairo_move_to(cr, 28 + side * 14, 8);
        cairo_line_to(cr, 28 + side * 27, 0);
        cairo_line_to(cr, 28 + side * 18, 14);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    Rgb eye = pose == d::head_pose::normal ? rgb(0.7, 0.1, 0.02) : rgb(1, 0.9, 0.2);
    c.colour(eye);
    cairo_arc(cr, 18, 16, pose == d::head_pose::warning ? 5 : 4, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, 38, 16, pose == d::head_pose::warning ? 5 : 4, 0, 2 * M_PI);
    cairo_fill(cr);
    // The jaw and the maw both grow with this value: shut, the maw covers rows 28 to 30; firing,
    // it reaches row 39. The teeth are 3 high, so they just fill the shut maw.
    double open = pose == d::head_pose::firing ? 12 : 3;
    c.colour(rgb(0.5, 0.2, 0.65));
    cairo_rectangle(cr, 10, 26, 36, 6 + open);
    cairo_fill(cr);
    c.colour(rgb(0.55, 0.05, 0.02));
    cairo_rectangle(cr, 14, 28, 28, open);
    cairo_fill(cr);
    c.colour(rgb(0.95, 0.95, 0.6));
    for (int k = 0; k < 5; ++k) {
        cairo_move_to(cr, 15 + k * 6, 28);
        cairo_line_to(cr, 18 + k * 6, 28);
        cairo_line_to(cr, 16.5 + k * 6, 31);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    // Besides the body's colours only the fire ramp is allowed, which gives the yellow of the eyes
    // and teeth something close to match.
    return map_colours(c, [](int i) { return d::monster_body_colour(i) || (i >= 137 && i <= 143); });
}

Picture8 bolt_picture(int k, d::Size s, Rgb core, Rgb glow) {
    Canvas c(s.w, s.h);
    c.colour(glow);
    cairo_save(c.cr);
    cairo_translate(c.cr, s.w / 2.0, s.h / 2.0);
    // The second frame is 0.6 pixels lower in height than the first, which makes the bolt flicker.
    // The unit circle is scaled to fill the picture's width.
    cairo_scale(c.cr, s.w / 2.0, s.h / 2.0 - k * 0.3);
    cairo_arc(c.cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(c.cr);
    cairo_fill(c.cr);
    c.rect(s.w / 2.0 - 1, std::floor(s.h / 2.0), s.w / 2.0, 1, core);
    return map_colours(c, any_colour);
}

Picture8 orb_picture(int k) {
    Canvas c(d::orb_size.w, d::orb_size.h);
    cairo_pattern_t* g = cairo_pattern_create_radial(5, 5, 0, 5, 5, 4.5 + k * 0.5);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 0.7);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 1, 0.4, 0.1);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.6, 0.05, 0.3);
    cairo_set_source(c.cr, g);
    cairo_arc(c.cr, 5, 5, 4.5 + k * 0.5, 0, 2 * M_PI);
    cairo_fill(c.cr);
    cairo_pattern_destroy(g);
    // The body's colours are barred here, so the purple rim of an orb takes the nearest other
    // entry.
    return map_colours(c, [](int i) { return !d::monster_body_colour(i); });
}

Picture8 boom_picture(int k) {
    Canvas c(d::boom_size.w, d::boom_size.h);
    double r = 3 + k * 1.2, fade = 1 - k / 9.0;
    cairo_pattern_t* g = cairo_pattern_create_radial(12, 12, 0, 12, 12, r);
    // The stop at the rim has at most 0.3 alpha, below the half that map_colours keeps, so the
    // visible disc is smaller than r.
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.8, fade);
    cairo_pattern_add_color_stop_rgba(g, 0.6, 1, 0.5, 0.1, fade);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.6, 0.1, 0, 0.3 * fade);
    cairo_set_source(c.cr, g);
    cairo_arc(c.cr, 12, 12, r, 0, 2 * M_PI);
    cairo_fill(c.cr);
    cairo_pattern_destroy(g);
    return map_colours(c, [](int i) { return !d::monster_body_colour(i); });
}

}  // namespace

// Backdrop and body are drawn on separate canvases because each is matched against a different set
// of colours. One pass over a joint canvas could give the sky a body colour or the hide a sky
// colour.
std::vector<std::uint8_t> monster_picture() {
    Canvas sky(320, 200);
    draw_sky(sky);
    draw_panel(sky);
    Picture8 p = map_colours(sky, [](int i) { return !d::monster_body_colour(i); });
    Canvas body(320, 200);
    draw_body(body);
    Picture8 b = map_colours(body, d::monster_body_colour);
    // Pixels with index 0 let the sky through. The body stays right of column 160, and stopping at
    // row 166 cuts off the lowest scales, centred on row 165, before they reach the panel.
    for (int y = 0; y < 166; ++y)
        for (int x = 160; x < 320; ++x)
            if (b.at(x, y)) p.at(x, y) = b.at(x, y);
    Bytes colours;
    for (const auto& col : mpal().colours) colours.insert(colours.end(), col.begin(), col.end());
    return gif_file(p, colours);
}

// The calls follow the offsets upwards, as place requires. The hot spots of orbs and explosions
// equal the centres their gradients use, 5 and 12, so those pictures sit centred on their
// position.
std::vector<std::uint8_t> monster_file() {
    BobFile f;
    place(f, d::ship_offset, ship_picture(), HotSpots{0, 0});
    for (int pose = 0; pose < d::head_poses; ++pose) place(f, d::head_offset(pose), head_picture(pose), HotSpots{-28, -8});
    for (int k = 0; k < 2; ++k)
        place(f, d::bolt_offset(k), bolt_picture(k, d::bolt_size, rgb(1, 1, 1), rgb(0.3, 0.8, 1)), HotSpots{-6, -2});
    place(f, d::pellet_offset, bolt_picture(0, d::pellet_size, rgb(1, 1, 0.8), rgb(1, 0.8, 0.2)), HotSpots{-4, -1});
    for (int k = 0; k < 2; ++k) place(f, d::orb_offset(k), orb_picture(k), HotSpots{-5, -5});
    for (int k = 0; k < d::boom_frames; ++k) place(f, d::boom_offset(k), boom_picture(k), HotSpots{-12, -12});
    return f.bytes;
}

}  // namespace zrdata
