// The map's tiles, the unit pictures and the flags. Each
// picture is painted at 32 by 32 (16 by 16) in full colour, its ground
// pixel by pixel (supersampled) and its symbols with cairo, and then
// matched to the game palette; pixels left clear become 0, transparent.
//
// Tiles of one kind meet seamlessly: every coast, river and road reaches
// an edge at a place fixed by that edge alone (a river crosses an edge at
// its middle, a coast meets a corner at a depth fixed by the corner's
// other side), so neighbours agree whatever their own variant.
#include "sampledata/pirovane/map_art.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "pirovane/world/tiles.h"
#include "sampledata/pirovane/picture_writer.h"

namespace pvdata {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int side = map_tile_side;

// Channels run nominally from 0 to 1. Nothing is clamped here, so a value outside that range is
// cut only when Canvas::ground turns it into a byte.
struct Rgb {
    double r, g, b;
};

// Straight blend, a at t = 0 and b at t = 1. Because t is clamped, callers may pass a raw ramp
// such as (d - 1.4) / 3.6 without checking its ends.
Rgb mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The painted map.
constexpr Rgb land{0.46, 0.60, 0.30};
constexpr Rgb land_dark{0.34, 0.47, 0.22};
constexpr Rgb land_light{0.58, 0.70, 0.38};
constexpr Rgb sea{0.20, 0.40, 0.66};
constexpr Rgb shallows{0.32, 0.56, 0.76};
constexpr Rgb sand{0.88, 0.79, 0.54};
constexpr Rgb sand_dark{0.72, 0.60, 0.36};
constexpr Rgb river{0.26, 0.50, 0.80};
constexpr Rgb bank{0.22, 0.34, 0.20};
// The chart: sepia ink on parchment.
constexpr Rgb parchment{0.90, 0.83, 0.64};
constexpr Rgb parchment_dark{0.80, 0.71, 0.50};
constexpr Rgb chart_sea{0.55, 0.70, 0.76};
constexpr Rgb ink{0.36, 0.24, 0.13};

// The nearest palette colour (0 left out) of every 15-bit colour.
struct Quantiser {
    // One entry for each 5-5-5 key, red in the top five bits, then green, then blue. The member is
    // sized before the constructor body fills it.
    std::vector<std::uint8_t> lut = std::vector<std::uint8_t>(32768);
    Quantiser() {
        Bytes pal = pirovane_palette();
        for (int key = 0; key < 32768; ++key) {
            // Stretches each five-bit channel to 0..63, the scale in which the palette bytes are
            // compared: 31 gives 63 and 16 gives 32.
            int r = ((key >> 10) & 31) * 63 / 31, g = ((key >> 5) & 31) * 63 / 31, b = (key & 31) * 63 / 31;
            int best = 1, best_d = 1 << 30;
            // Index 255 is left out along with 0, so no painted pixel is ever matched to either.
            // The strict comparison below lets the lowest index win a tie.
            for (int i = 1; i < 255; ++i) {
                int dr = pal[std::size_t(i) * 3] - r, dg = pal[std::size_t(i) * 3 + 1] - g,
                    db = pal[std::size_t(i) * 3 + 2] - b;
                // Squared distance with green weighted most and red least. Even the largest
                // possible sum stays far below the starting 1 << 30, so the first colour tried
                // always replaces it.
                int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
                if (d < best_d) best = i, best_d = d;
            }
            lut[std::size_t(key)] = std::uint8_t(best);
        }
    }
    // Takes channels of 0 to 255 and drops the low three bits of each. (70, 52, 34) becomes 8, 6,
    // 4, which is key 8 * 1024 + 6 * 32 + 4 = 8388. A channel outside 0 to 255 would index the
    // wrong entry or run off the table, so callers clamp first.
    std::uint8_t at(int r, int g, int b) const {
        return lut[std::size_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))];
    }
};

// Built on first use and then shared by every picture. Filling the table compares 32768 keys with
// 254 colours each, so it must not be rebuilt for each canvas.
const Quantiser& quantiser() {
    static const Quantiser q;
    return q;
}

// One picture being painted.
struct Canvas {
    // Width and height in pixels. The field functions and symbols work in these same units, with y
    // growing downwards.
    int size;
    cairo_surface_t* surface;
    cairo_t* cr;
    explicit Canvas(int s = side) : size(s) {
        // A new image surface starts fully transparent, which is why pictures that skip ground(),
        // such as roads and units, keep a clear background.
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s, s);
        cr = cairo_create(surface);
    }
    // The canvas owns one reference to the context and one to the surface, and both must be
    // dropped here. Copying is deleted below because a copy would release them twice.
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The ground: every pixel from the colour field, 4 by 4 samples a pixel.
    void ground(const std::function<Rgb(double, double)>& field) {
        // Pending cairo drawing has to reach memory before the bytes are touched directly;
        // cairo_surface_mark_dirty afterwards tells cairo that they changed behind its back.
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                Rgb sum{0, 0, 0};
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) {
                        // Samples sit at 0.125, 0.375, 0.625 and 0.875 within the pixel on both
                        // axes, so the field is never asked about the exact edge of the tile.
                        Rgb c = field(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
                        sum.r += c.r;
                        sum.g += c.g;
                        sum.b += c.b;
                    }
                // v is the sum of 16 samples, so v / 16 is their mean, and adding 0.5 rounds it. A
                // plain land pixel has a red sum of 7.36, a mean of 0.46 and thus byte 117.
                auto byte = [](double v) { return std::uint32_t(std::clamp(v / 16, 0.0, 1.0) * 255 + 0.5); };
                // ARGB32 holds one native-endian 32-bit word a pixel with premultiplied colour. At
                // alpha 255 premultiplied and plain values are the same, so no scaling is needed.
                std::uint32_t px = 0xFF000000u | byte(sum.r) << 16 | byte(sum.g) << 8 | byte(sum.b);
                std::memcpy(data + y * stride + x * 4, &px, 4);
            }
        cairo_surface_mark_dirty(surface);
    }

    void colour(Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

    // Returns size * size palette indices, row by row from the top. The vector starts at zero, so
    // a skipped pixel is already transparent.
    Bytes pixels() {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        Bytes out(std::size_t(size) * std::size_t(size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                std::uint32_t v;
                std::memcpy(&v, data + y * stride + x * 4, 4);
                int a = int(v >> 24);
                // Palette pixels cannot be half transparent, so soft cairo edges are cut at half
                // coverage. The test also keeps a zero alpha away from the division below.
                if (a < 128) continue;
                // Undoes the premultiplied alpha so that an edge pixel keeps its true hue instead
                // of darkening: 64 at alpha 128 becomes 127. The cap at 255 keeps the result
                // within what Quantiser::at accepts.
                auto un = [&](int c) { return std::min(255, c * 255 / a); };
                out[std::size_t(y * size + x)] =
                    quantiser().at(un(int((v >> 16) & 255)), un(int((v >> 8) & 255)), un(int(v & 255)));
            }
        return out;
    }
};

// Sides of a tile as the neighbour masks number them: 1 north, 2 east,
// 4 south, 8 west.
constexpr int north = 1, east = 2, south = 4, west = 8;

// Distance of (x, y) from a side's edge and its place t (0 to 1) along it.
void edge_frame(int s, double x, double y, double* distance, double* t) {
    switch (s) {
        case north: *distance = y, *t = x / side; break;
        case east: *distance = side - x, *t = y / side; break;
        case south: *distance = side - y, *t = x / side; break;
        default: *distance = x, *t = y / side; break;
    }
}

// The two sides that meet a side at its start (t = 0) and end (t = 1).
void corner_sides(int s, int* start, int* end) {
    switch (s) {
        case north: *start = west, *end = east; break;
        case east: *start = north, *end = south; break;
        case south: *start = west, *end = east; break;
        default: *start = north, *end = south; break;
    }
}

// How deep the land reaches in from a coast side at t: shallow at a
// corner whose other side is water (the next tile's coast starts there
// too), deep where both sides are land; a gentle wobble between.
double coast_depth(int s, int land_sides, double t, double wobble_phase) {
    int a, b;
    corner_sides(s, &a, &b);
    double e0 = (land_sides & a) ? 6 : 3, e1 = (land_sides & b) ? 6 : 3;
    return e0 + (e1 - e0) * t + 3.5 * std::sin(pi * t) + 1.4 * std::sin(3 * pi * t + wobble_phase) * std::sin(pi * t);
}

// Signed distance to the coast: positive in the water.
double coast_distance(int land_sides, double x, double y, double phase) {
    // This start value is also the answer when no side has land: everything counts as far out at
    // sea.
    double best = 1e9;
    for (int s : {north, east, south, west}) {
        if (!(land_sides & s)) continue;
        double d, t;
        edge_frame(s, x, y, &d, &t);
        // The smallest value wins, so the land strips of several sides merge into one shore.
        // Adding s to the phase gives each side its own wobble. With land on the north only and
        // phase 0.7, the point (16, 20) has a depth of about 6.7 and so lies about 13.3 out in the
        // water.
        best = std::min(best, d - coast_depth(s, land_sides, t, phase + s));
    }
    return best;
}

// The colour of the painted sea with land on the given sides.
Rgb painted_coast(int land_sides, double x, double y) {
    // The phase 0.7 must equal the one in waves(), which tests its places against this same
    // shoreline.
    double d = coast_distance(land_sides, x, y, 0.7);
    if (d < -1.2) return land;
    if (d < 0) return mix(land, bank, (d + 1.2) / 1.2);
    if (d < 1.4) return sand;
    // Shallows fade into open sea over 3.6 pixels: at d = 3.2 the blend is (3.2 - 1.4) / 3.6,
    // exactly half way.
    if (d < 5) return mix(shallows, sea, (d - 1.4) / 3.6);
    return sea;
}

Rgb chart_coast(int land_sides, double x, double y) {
    double d = coast_distance(land_sides, x, y, 2.1);
    if (d < -0.6) return parchment;
    if (d < 0.6) return ink;
    // Ink hatching along the shore, fading out to sea.
    if (d < 7 && std::fmod(d, 2.6) < 0.8) return mix(ink, chart_sea, d / 7);
    return chart_sea;
}

// Waves: little arcs at fixed places well inside a tile.
void waves(Canvas& c, int land_sides, Rgb colour, double clearance) {
    const double spots[][2] = {{9, 10}, {22, 8}, {15, 20}, {25, 24}, {7, 26}};
    c.colour(colour);
    cairo_set_line_width(c.cr, 0.9);
    for (const auto& p : spots) {
        if (land_sides && coast_distance(land_sides, p[0], p[1], 0.7) < clearance) continue;
        cairo_new_path(c.cr);
        cairo_arc(c.cr, p[0] - 2, p[1] + 1.5, 2.2, pi * 1.15, pi * 1.85);
        // Cairo joins this arc to the end of the last one with a straight line. The two ends lie
        // within a tenth of a pixel of each other, so the pair reads as one wavelet.
        cairo_arc(c.cr, p[0] + 2, p[1] + 1.5, 2.2, pi * 1.15, pi * 1.85);
        cairo_stroke(c.cr);
    }
}

// Grass tufts at fixed places inside a land tile.
Rgb grass(double x, double y) {
    const double tufts[][2] = {{6, 7}, {19, 5}, {27, 14}, {12, 17}, {23, 25}, {6, 27}, {15, 29}};
    for (const auto& t : tufts) {
        double dx = x - t[0], dy = y - t[1];
        if (dx * dx + dy * dy < 1.1) return land_dark;
        if ((dx - 1.2) * (dx - 1.2) + (dy + 1) * (dy + 1) < 0.8) return land_light;
    }
    return land;
}

// Whether a point lies within a margin of a side that differs.
double margin_from(int differ, double x, double y) {
    double m = 1e9;
    if (differ & north) m = std::min(m, y);
    if (differ & south) m = std::min(m, side - y);
    if (differ & west) m = std::min(m, x);
    if (differ & east) m = std::min(m, side - x);
    return m;
}

// Symbol places on a jittered grid, kept clear of the differing sides.
std::vector<std::pair<double, double>> places(int differ, double spacing, double margin, unsigned seed) {
    std::vector<std::pair<double, double>> out;
    // A small generator seeded by the caller, so the same arguments give the same picture in each
    // run. The unsigned arithmetic wraps by definition, and rnd() yields 0 to 1 inclusive.
    unsigned s = seed;
    auto rnd = [&]() {
        s = s * 1103515245u + 12345u;
        return double((s >> 16) & 0x7FFF) / 32767.0;
    };
    for (double y = spacing / 2; y < side; y += spacing)
        for (double x = spacing / 2; x < side; x += spacing) {
            // Jitter moves a place by up to a fifth of the spacing each way. Both numbers are
            // drawn before the margin test, so a rejected place does not shift the ones after it:
            // with one seed, masks differ only in which places survive.
            double px = x + (rnd() - 0.5) * spacing * 0.4, py = y + (rnd() - 0.5) * spacing * 0.4;
            // Keeps centres at least 4 pixels inside the tile, because a symbol that crossed the
            // edge would be cut off and not continued by the neighbour.
            px = std::clamp(px, 4.0, side - 4.0);
            py = std::clamp(py, 4.0, side - 4.0);
            if (margin_from(differ, px, py) < margin) continue;
            out.emplace_back(px, py);
        }
    return out;
}

// (x, y) is the centre of the crown. The trunk is painted first and the crown covers its upper
// part, leaving 1.2 pixels showing below; a smaller light disc gives a highlight at the upper
// left.
void tree(Canvas& c, double x, double y, double r) {
    c.colour({0.22, 0.15, 0.08});
    cairo_rectangle(c.cr, x - 0.6, y, 1.2, r + 1.2);
    cairo_fill(c.cr);
    c.colour({0.10, 0.30, 0.10});
    cairo_arc(c.cr, x, y, r, 0, 2 * pi);
    cairo_fill(c.cr);
    c.colour({0.24, 0.50, 0.18});
    cairo_arc(c.cr, x - r * 0.3, y - r * 0.3, r * 0.5, 0, 2 * pi);
    cairo_fill(c.cr);
}

void hill(Canvas& c, double x, double y) {
    cairo_new_path(c.cr);
    // From pi to 2 pi is the upper half of the circle because y points down. Closing the path adds
    // the flat base.
    cairo_arc(c.cr, x, y + 3, 6, pi, 2 * pi);
    cairo_close_path(c.cr);
    c.colour({0.56, 0.58, 0.30});
    // The preserving fill keeps the path alive for the outline; a plain fill would clear it and
    // the stroke below would draw nothing.
    cairo_fill_preserve(c.cr);
    c.colour({0.30, 0.30, 0.14});
    cairo_set_line_width(c.cr, 1);
    cairo_stroke(c.cr);
    c.colour({0.42, 0.42, 0.20});
    cairo_new_path(c.cr);
    cairo_arc(c.cr, x + 1.5, y + 3, 3.5, 1.5 * pi, 2 * pi);
    cairo_stroke(c.cr);
}

// (x, y) is the middle of the height. The three shapes are laid over one another in order: the lit
// face, the shadow on the right, then the snow.
void peak(Canvas& c, double x, double y, double h) {
    double w = h * 0.8;
    cairo_new_path(c.cr);
    cairo_move_to(c.cr, x - w, y + h / 2);
    cairo_line_to(c.cr, x, y - h / 2);
    cairo_line_to(c.cr, x + w, y + h / 2);
    cairo_close_path(c.cr);
    c.colour({0.55, 0.50, 0.44});
    cairo_fill(c.cr);
    cairo_new_path(c.cr);  // the shadowed side
    cairo_move_to(c.cr, x, y - h / 2);
    cairo_line_to(c.cr, x + w, y + h / 2);
    cairo_line_to(c.cr, x + w * 0.2, y + h / 2);
    cairo_close_path(c.cr);
    c.colour({0.36, 0.32, 0.28});
    cairo_fill(c.cr);
    cairo_new_path(c.cr);  // snow
    // At this height the face reaches 0.4 w to each side, so snow of 0.32 w stays within the rock.
    // The lower edge rises to a notch in the middle.
    cairo_move_to(c.cr, x - w * 0.32, y - h * 0.1);
    cairo_line_to(c.cr, x, y - h / 2);
    cairo_line_to(c.cr, x + w * 0.32, y - h * 0.1);
    cairo_line_to(c.cr, x, y - h * 0.2);
    cairo_close_path(c.cr);
    c.colour({0.96, 0.96, 0.98});
    cairo_fill(c.cr);
}

void ink_peak(Canvas& c, double x, double y, double h) {
    double w = h * 0.75;
    c.colour(ink);
    cairo_set_line_width(c.cr, 1);
    cairo_new_path(c.cr);
    cairo_move_to(c.cr, x - w, y + h / 2);
    cairo_line_to(c.cr, x, y - h / 2);
    cairo_line_to(c.cr, x + w, y + h / 2);
    cairo_stroke(c.cr);
    for (double k = 0.25; k < 0.9; k += 0.25) {  // hatching on the shadowed side
        // Each hatch line starts half a pixel under the right slope and drops to the base. For h =
        // 12, w is 9; at k = 0.5 the line stands at x + 2.25, where the slope is at y - 3, and
        // starts at y - 2.5.
        cairo_move_to(c.cr, x + w * k * 0.5, y - h / 2 + h * k * 0.5 + 0.5);
        cairo_line_to(c.cr, x + w * k * 0.5, y + h / 2);
    }
    cairo_stroke(c.cr);
}

void ink_tree(Canvas& c, double x, double y) {
    c.colour(ink);
    cairo_set_line_width(c.cr, 0.9);
    cairo_new_path(c.cr);
    cairo_arc(c.cr, x, y - 1.5, 2.6, 0, 2 * pi);
    cairo_stroke(c.cr);
    // The crown's circle ends at y - 1.5 + 2.6 = y + 1.1, where the trunk begins.
    cairo_move_to(c.cr, x, y + 1.1);
    cairo_line_to(c.cr, x, y + 4);
    cairo_stroke(c.cr);
}

// A river's arm from the centre to a side's middle, bowing gently between
// (the bow vanishes at both ends, so arms meet their neighbours).
double arm_distance(int s, double x, double y) {
    double c = side / 2.0;
    double along, across;  // along: 0 at the centre, 1 at the edge
    // The sign of across turns with the side, so every arm bows the same way round the centre; a
    // river running straight through therefore makes a slight S.
    switch (s) {
        case north: along = (c - y) / c, across = x - c; break;
        case south: along = (y - c) / c, across = c - x; break;
        case east: along = (x - c) / c, across = y - c; break;
        default: along = (c - x) / c, across = c - y; break;
    }
    // Points behind the centre belong to other arms or to the pond. Without this cut the arm would
    // run on across the whole tile.
    if (along < 0) return 1e9;
    along = std::min(along, 1.0);
    double bow = 2.2 * std::sin(pi * along);
    return std::fabs(across - bow);
}

// Distance to the nearest arm or to a round pond at the centre, which fills the joint between
// arms. Inside the pond it is negative; with no arms the pond alone remains.
double river_distance(int arms, double x, double y, double pond) {
    double c = side / 2.0;
    double d = std::hypot(x - c, y - c) - pond;
    for (int s : {north, east, south, west})
        if (arms & s) d = std::min(d, arm_distance(s, x, y));
    return d;
}

Rgb painted_river(Rgb ground, int arms, double width, double x, double y, double pond) {
    // Half the width is taken off the pond's distance as well, so the pond looks larger than its
    // argument. With width 9 and pond 4.5, water reaches 3.7 from an arm's centre line but 8.2
    // from the tile's centre, with 1.4 of bank beyond.
    double d = river_distance(arms, x, y, pond) - width / 2;
    if (d < -0.8) return river;
    if (d < 0.6) return bank;
    return ground;
}

// ---- the tile kinds ----

Bytes open_land() {
    Canvas c;
    c.ground([](double x, double y) { return grass(x, y); });
    return c.pixels();
}

// Bits of differ name the sides where the neighbour is not desert. With none set the margin is 1e9
// and the tile is sand to its edges.
Bytes desert(int differ) {
    Canvas c;
    c.ground([&](double x, double y) {
        // A ragged edge where the sand meets other land.
        double m = margin_from(differ, x, y) + 1.2 * std::sin((x + 2 * y) * 0.7) * std::sin((2 * x - y) * 0.5);
        if (m < 3) return grass(x, y);
        if (m < 5.5) return mix(land, sand, (m - 3) / 2.5);
        return sand;
    });
    c.colour(sand_dark);
    cairo_set_line_width(c.cr, 1);
    // The seed is the same for every mask, so dunes keep their places and merely drop out near a
    // differing side. The margin of 7 exceeds 5.5 + 1.2, the farthest the ragged edge can reach,
    // so each dune's centre is on full sand.
    for (auto [x, y] : places(differ, 11, 7, 77u)) {
        cairo_new_path(c.cr);
        cairo_arc(c.cr, x, y + 3, 4.5, pi * 1.2, pi * 1.8);
        cairo_stroke(c.cr);
    }
    return c.pixels();
}

Bytes forest(int differ) {
    Canvas c;
    c.ground([](double x, double y) { return grass(x, y); });
    // The mask is part of the seed, so each variant scatters its trees differently; hills and
    // mountains do the same.
    for (auto [x, y] : places(differ, 7.5, 4.5, 11u + unsigned(differ))) tree(c, x, y - 1, 3.2);
    return c.pixels();
}

Bytes hills(int differ) {
    Canvas c;
    c.ground([](double x, double y) { return grass(x, y); });
    for (auto [x, y] : places(differ, 12, 6, 5u + unsigned(differ))) hill(c, x, y);
    return c.pixels();
}

Bytes mountains(int differ) {
    Canvas c;
    c.ground([](double x, double y) { return grass(x, y); });
    auto at = places(differ, 13, 7, 3u + unsigned(differ));
    if (at.empty()) at.emplace_back(16.0, 17.0);
    for (auto [x, y] : at) peak(c, x, y, 11);
    return c.pixels();
}

Bytes painted_sea(int land_sides) {
    Canvas c;
    c.ground([&](double x, double y) { return land_sides ? painted_coast(land_sides, x, y) : sea; });
    waves(c, land_sides, {0.45, 0.65, 0.85}, 4);
    return c.pixels();
}

// A tile without arms would be a pool, with the pond set to 6. Callers that pass at least one arm
// get a pond of half the river's width.
Bytes painted_river_tile(int arms, double width) {
    Canvas c;
    double pond = arms ? width / 2 : 6;
    c.ground([&](double x, double y) { return painted_river(grass(x, y), arms, width, x, y, pond); });
    return c.pixels();
}

// The sides of a mouth code: wide water (the sea, or the large river it
// joins) and the river arms.
void mouth_sides(int u, int* wide, int* arms) {
    *wide = (u & 1 ? north : 0) | (u & 2 ? east : 0) | (u & 4 ? south : 0) | (u & 8 ? west : 0);
    *arms = (u & 16 ? north : 0) | (u & 32 ? east : 0) | (u & 64 ? south : 0) | (u & 128 ? west : 0);
}

// Finds the neighbour code for a picture by running the game's own lookup over all 256 codes and
// keeping the lowest that yields this index. Indices 1 to 12 are mouths into the sea and higher
// ones are mouths into a large river.
Bytes painted_mouth(int index) {
    int u = -1;
    bool into_sea = index <= 12;
    for (int k = 0; k < 256 && u < 0; ++k)
        if (index > 0 && pirovane::mouth_index(into_sea, k) == index) u = k;
    int wide = 0, arms = 0;
    // The low four bits of the code are the wide sides and the high four the arms. Code 65, which
    // is 1 + 64, means wide water to the north and an arm to the south.
    if (u >= 0) mouth_sides(u, &wide, &arms);
    Canvas c;
    if (index == 0 || u < 0) {  // a mouth the tables do not name: a small estuary pool
        c.ground([](double x, double y) { return painted_river(grass(x, y), 0, 0, x, y, 7); });
        return c.pixels();
    }
    c.ground([&](double x, double y) {
        // Only the large-river case uses this grass; for the sea it is replaced by the coast. The
        // complement of wide turns water sides into land sides: wide = 1 gives land on the mask
        // 14, everything but north.
        Rgb g = grass(x, y);
        if (into_sea) {
            // The sea's sides are open water but for a short shore at
            // corners whose other side is land, where the next coast starts.
            g = painted_coast(~wide & 15, x, y);
            return painted_river(g, arms, 6, x, y, 3);
        }
        // Width 9 and pond 4.5 match the plain large-river tiles, so the broad arms join those at
        // the edge.
        g = painted_river(g, wide, 9, x, y, 4.5);
        double d = river_distance(arms, x, y, 3) - 3;
        // Bank is laid only where the ground is less blue than river water. Otherwise the joining
        // river's bank would draw a dark line across the large river it flows into.
        return d < -0.8 ? river : d < 0.6 && g.b < river.b - 0.01 ? bank : g;
    });
    if (into_sea) waves(c, ~wide & 15, {0.45, 0.65, 0.85}, 6);
    return c.pixels();
}

// The stipple stays clear of the rim, so the edges are plain parchment and any two of these tiles
// join. The mountain variant only adds two ink peaks on the same ground.
Bytes chart_land(bool mountain) {
    Canvas c;
    c.ground([](double x, double y) {
        // A faint stipple of aged paper at fixed places.
        const double spots[][2] = {{5, 9}, {21, 4}, {13, 23}, {27, 19}, {9, 30}};
        for (const auto& s : spots)
            if (std::hypot(x - s[0], y - s[1]) < 0.8) return parchment_dark;
        return parchment;
    });
    if (mountain) {
        ink_peak(c, 11, 17, 10);
        ink_peak(c, 21, 14, 12);
    }
    return c.pixels();
}

Bytes chart_forest() {
    Canvas c;
    c.ground([](double, double) { return parchment; });
    // An empty mask and a margin of 0 keep all 4 by 4 places.
    for (auto [x, y] : places(0, 9, 0, 9u)) ink_tree(c, x, y);
    return c.pixels();
}

Bytes chart_sea_tile(int land_sides) {
    Canvas c;
    c.ground([&](double x, double y) { return land_sides ? chart_coast(land_sides, x, y) : chart_sea; });
    if (!land_sides) {  // open sea: a wavelet of ink here and there
        c.colour(ink, 0.8);
        cairo_set_line_width(c.cr, 0.8);
        cairo_new_path(c.cr);
        cairo_arc(c.cr, 11, 12, 2, pi * 1.1, pi * 1.9);
        cairo_arc(c.cr, 15, 12, 2, pi * 1.1, pi * 1.9);
        cairo_stroke(c.cr);
    }
    return c.pixels();
}

// Unlike painted_river this has no width argument: water reaches 1.3 from the centre line and ink
// from there to 2.2. The pond's radius adds to both, so a pond of 1 gives water out to 2.3 from
// the centre.
Rgb chart_river_at(Rgb ground, int arms, double x, double y, double pond) {
    double d = river_distance(arms, x, y, pond);
    if (d < 1.3) return {0.42, 0.55, 0.62};
    if (d < 2.2) return ink;
    return ground;
}

Bytes chart_river_tile(int arms) {
    Canvas c;
    // Without arms the pond grows from 1 to 4, so that a lone river cell still shows as a pool.
    c.ground([&](double x, double y) { return chart_river_at(parchment, arms, x, y, arms ? 1 : 4); });
    return c.pixels();
}

// Searches the codes as painted_mouth does, with the chart's own lookup. Tile 0, or one that no
// code yields, keeps both masks empty and becomes parchment with a small pool.
Bytes chart_mouth_tile(int tile) {
    int u = -1;
    for (int k = 0; k < 256 && u < 0; ++k)
        if (tile > 0 && pirovane::chart_mouth_tile(k) == tile) u = k;
    int wide = 0, arms = 0;
    if (u >= 0) mouth_sides(u, &wide, &arms);
    Canvas c;
    c.ground([&](double x, double y) {
        // An empty wide mask has to be caught here: its complement would be 15, land on all four
        // sides, and chart_coast would draw a shore instead of plain parchment.
        Rgb g = wide ? chart_coast(~wide & 15, x, y) : parchment;
        return chart_river_at(g, arms, x, y, 1);
    });
    return c.pixels();
}

// Fog: a dither of shadow that thins away from the unexplored side.
Bytes fog(int s) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Bytes out(std::size_t(side) * side);
    std::uint8_t shade = quantiser().at(70, 52, 34);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double d, t;
            edge_frame(s, x + 0.5, y + 0.5, &d, &t);
            double density = 1 - d / 11;
            // Density falls from 1 at the edge to 0 at 11 pixels in. In row 5 from the north d is
            // 5.5 and the density 0.5, so of that row's thresholds 12, 4, 14 and 6 only 4 and 6
            // pass, shading half the pixels. The pattern repeats every 4 pixels, which divides 32,
            // so it runs on unbroken between tiles.
            if (density > (bayer[y & 3][x & 3] + 0.5) / 16) out[std::size_t(y * side + x)] = shade;
        }
    return out;
}

// Roads: a track from the centre to a side's middle or to a corner.
Bytes road(double ex, double ey) {
    Canvas c;
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    c.colour({0.30, 0.20, 0.10});
    cairo_set_line_width(c.cr, 4);
    cairo_move_to(c.cr, 16, 16);
    cairo_line_to(c.cr, ex, ey);
    cairo_stroke(c.cr);
    c.colour({0.70, 0.52, 0.28});
    // The lighter, narrower stroke follows the same line and leaves a dark rim of 0.9 on either
    // side.
    cairo_set_line_width(c.cr, 2.2);
    cairo_move_to(c.cr, 16, 16);
    cairo_line_to(c.cr, ex, ey);
    cairo_stroke(c.cr);
    return c.pixels();
}

// (x, y) is the top left of the walls; the roof rises another 0.7 h above it and overhangs by 1 on
// each side. Callers must leave room for both.
void roof_house(Canvas& c, double x, double y, double w, double h, Rgb roof) {
    c.colour({0.90, 0.84, 0.70});
    cairo_rectangle(c.cr, x, y, w, h);
    cairo_fill(c.cr);
    c.colour(roof);
    cairo_new_path(c.cr);
    cairo_move_to(c.cr, x - 1, y + 0.5);
    cairo_line_to(c.cr, x + w / 2, y - h * 0.7);
    cairo_line_to(c.cr, x + w + 1, y + 0.5);
    cairo_close_path(c.cr);
    cairo_fill(c.cr);
    c.colour({0.25, 0.16, 0.10});
    cairo_rectangle(c.cr, x + w / 2 - 0.6, y + h - 2.2, 1.2, 2.2);
    cairo_fill(c.cr);
}

// The town over a city's cell: a ring wall with towers and houses; open
// to the viewer its gate stands open under a green pennant, closed it is
// barred under a red one.
Bytes town(bool open) {
    // Parts are painted back to front: the wall, the houses, the keep, then the pennant and gate.
    // Moving the wall later would draw it across the houses.
    Canvas c;
    cairo_set_line_width(c.cr, 2.4);
    c.colour({0.62, 0.60, 0.56});
    cairo_new_path(c.cr);
    cairo_arc(c.cr, 16, 18, 11, 0, 2 * pi);
    cairo_stroke(c.cr);
    c.colour({0.30, 0.28, 0.26});
    cairo_set_line_width(c.cr, 0.8);
    cairo_new_path(c.cr);
    // The wall is 2.4 wide about radius 11, so its outer face is at 12.2; this thin dark ring at
    // 12.4 outlines it.
    cairo_arc(c.cr, 16, 18, 12.4, 0, 2 * pi);
    cairo_stroke(c.cr);
    roof_house(c, 8, 16, 6, 5, {0.75, 0.22, 0.14});
    roof_house(c, 17, 14, 7, 6, {0.70, 0.30, 0.12});
    roof_house(c, 12, 22, 6, 4, {0.78, 0.26, 0.16});
    // The keep.
    c.colour({0.70, 0.68, 0.62});
    cairo_rectangle(c.cr, 14, 5, 4, 10);
    cairo_fill(c.cr);
    c.colour({0.30, 0.28, 0.26});
    cairo_rectangle(c.cr, 13, 4, 6, 1.5);
    cairo_fill(c.cr);
    // The pennant.
    c.colour({0.20, 0.14, 0.10});
    cairo_move_to(c.cr, 16, 4.5);
    cairo_line_to(c.cr, 16, 0.5);
    cairo_set_line_width(c.cr, 0.8);
    cairo_stroke(c.cr);
    c.colour(open ? Rgb{0.20, 0.70, 0.25} : Rgb{0.85, 0.12, 0.10});
    cairo_new_path(c.cr);
    cairo_move_to(c.cr, 16.4, 0.5);
    cairo_line_to(c.cr, 22, 1.8);
    cairo_line_to(c.cr, 16.4, 3.4);
    cairo_close_path(c.cr);
    cairo_fill(c.cr);
    // The gate.
    c.colour(open ? Rgb{0.95, 0.80, 0.30} : Rgb{0.15, 0.10, 0.08});
    // The wall's southern point is at y = 29, so this rectangle, from 27 to 30.5, covers its full
    // thickness there and reads as an opening in it.
    cairo_rectangle(c.cr, 14.5, 27, 3, 3.5);
    cairo_fill(c.cr);
    if (!open) {
        c.colour({0.55, 0.55, 0.58});
        cairo_set_line_width(c.cr, 0.7);
        cairo_move_to(c.cr, 14.5, 28.5);
        cairo_line_to(c.cr, 17.5, 28.5);
        cairo_stroke(c.cr);
    }
    return c.pixels();
}

// The chart's towns: three styles of building, each in red or in ink.
Bytes chart_town(int picture) {
    Canvas c;
    int style = (picture - 1) % 3;
    bool red = picture <= 3;
    Rgb fill = red ? Rgb{0.78, 0.20, 0.14} : Rgb{0.62, 0.48, 0.30};
    // Strokes whatever path the preserving fill left behind and so clears it; every shape must be
    // outlined before the next is begun, or the two would merge.
    auto outline = [&] {
        c.colour(ink);
        cairo_set_line_width(c.cr, 0.9);
        cairo_stroke(c.cr);
    };
    cairo_new_path(c.cr);
    switch (style) {
        case 0:  // a church with a spire
            cairo_rectangle(c.cr, 10, 17, 12, 8);
            c.colour(fill);
            cairo_fill_preserve(c.cr);
            outline();
            cairo_move_to(c.cr, 13, 17);
            cairo_line_to(c.cr, 16, 6);
            cairo_line_to(c.cr, 19, 17);
            cairo_close_path(c.cr);
            c.colour(fill);
            cairo_fill_preserve(c.cr);
            outline();
            break;
        case 1:  // a dome and a minaret
            cairo_arc(c.cr, 15, 19, 6, pi, 2 * pi);
            cairo_close_path(c.cr);
            c.colour(fill);
            cairo_fill_preserve(c.cr);
            outline();
            cairo_rectangle(c.cr, 9, 19, 12, 6);
            c.colour(fill);
            cairo_fill_preserve(c.cr);
            outline();
            cairo_rectangle(c.cr, 22, 9, 3, 16);
            c.colour(fill);
            cairo_fill_preserve(c.cr);
            outline();
            break;
        default:  // a fortified tower
            cairo_rectangle(c.cr, 11, 10, 10, 15);
            c.colour(fill);
            cairo_fill_preserve(c.cr);
            outline();
            // Three battlements 2 wide at x = 11, 15 and 19, so the last ends at 21, flush with
            // the tower's right wall. They gather in one path and are filled together.
            for (int k = 0; k < 3; ++k) cairo_rectangle(c.cr, 11 + k * 4, 7.5, 2, 2.5);
            c.colour(fill);
            cairo_fill_preserve(c.cr);
            outline();
            break;
    }
    return c.pixels();
}

// Path arrows: pointing north (straight) or north-east (diagonal); a ring
// for a goal of a later turn, a stop sign for this turn's end. This turn's
// marks are gold, a later turn's pale.
Bytes marker(int which) {
    Canvas c;
    bool now = which >= 3;
    Rgb body = now ? Rgb{1.0, 0.74, 0.12} : Rgb{0.94, 0.92, 0.84};
    Rgb edge{0.16, 0.10, 0.04};
    int shape = which % 3;
    cairo_save(c.cr);
    // Turns the drawing by 45 degrees about the tile's centre, so the diagonal arrow is the
    // straight one rotated. With y pointing down a positive angle is clockwise, taking north to
    // north-east.
    if (shape == 1) {
        cairo_translate(c.cr, 16, 16);
        cairo_rotate(c.cr, pi / 4);
        cairo_translate(c.cr, -16, -16);
    }
    cairo_new_path(c.cr);
    if (shape == 2) {
        if (now) {  // a stop: an octagon with a bar
            for (int k = 0; k < 8; ++k) {
                // Starting at pi / 8 sets the octagon on a flat side. With no current point yet,
                // the first cairo_line_to acts as a move.
                double a = pi / 8 + k * pi / 4;
                cairo_line_to(c.cr, 16 + 8 * std::cos(a), 16 + 8 * std::sin(a));
            }
            cairo_close_path(c.cr);
        } else {
            cairo_arc(c.cr, 16, 16, 7, 0, 2 * pi);
            cairo_arc_negative(c.cr, 16, 16, 4, 2 * pi, 0);
        }
    } else {
        cairo_move_to(c.cr, 16, 5);
        cairo_line_to(c.cr, 23, 14);
        cairo_line_to(c.cr, 18.5, 14);
        cairo_line_to(c.cr, 18.5, 26);
        cairo_line_to(c.cr, 13.5, 26);
        cairo_line_to(c.cr, 13.5, 14);
        cairo_line_to(c.cr, 9, 14);
        cairo_close_path(c.cr);
    }
    c.colour(body);
    // The even-odd rule leaves the inner circle of the ring hollow. The arrow and the octagon do
    // not cross themselves and fill the same under either rule.
    cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill_preserve(c.cr);
    c.colour(edge);
    cairo_set_line_width(c.cr, 1.2);
    cairo_stroke(c.cr);
    if (shape == 2 && now) {
        c.colour(edge);
        cairo_rectangle(c.cr, 11.5, 14.8, 9, 2.4);
        cairo_fill(c.cr);
    }
    cairo_restore(c.cr);
    return c.pixels();
}

// Copies a tile into its slot, replacing what was there. There is no bounds check: the index must
// lie within the set and the tile must be side * side bytes, or it would spill into the next slot.
void place(Bytes& set, int index, const Bytes& tile) {
    std::copy(tile.begin(), tile.end(), set.begin() + std::ptrdiff_t(index) * side * side);
}

}  // namespace

// Slot numbers are fixed positions, so each picture must keep its index. The set starts at zero,
// so slots that nothing fills, such as 140 to 142, stay wholly transparent.
Bytes map_tiles() {
    Bytes set(std::size_t(map_tile_count) * side * side, 0);
    place(set, 0, open_land());
    // m is a mask of sides in the north 1, east 2, south 4, west 8 numbering. For the two seas it
    // names the sides with land; for the other kinds it names the sides that differ.
    for (int m = 0; m < 16; ++m) {
        place(set, 1 + m, desert(m));
        place(set, 17 + m, hills(m));
        place(set, 33 + m, mountains(m));
        place(set, 49 + m, painted_sea(m));
        // Mask 15 would land on slot 80, which is filled separately after the loop.
        if (m < 15) place(set, 65 + m, forest(m));
        place(set, 118 + m, chart_sea_tile(m));
    }
    // 80 is both a lone forest and a lone large river; lone woods are
    // common, a river of one cell is not.
    place(set, 80, forest(15));
    // Starts at 1 because a large river without arms would fall on slot 80 and overwrite the
    // forest there. The chart's rivers have no such slot and begin at 198 with arms = 1.
    for (int arms = 1; arms < 16; ++arms) {
        place(set, 80 + arms, painted_river_tile(arms, 9));
        place(set, 198 + arms - 1, chart_river_tile(arms));
    }
    // 95 is the large river's crossing; a small river always has an arm.
    for (int arms = 1; arms < 16; ++arms) place(set, 95 + arms, painted_river_tile(arms, 5));
    place(set, 111, chart_land(false));
    place(set, 112, chart_land(true));
    place(set, 113, chart_land(false));
    place(set, 114, fog(north));
    place(set, 115, fog(east));
    place(set, 116, fog(south));
    place(set, 117, fog(west));
    for (int n = 1; n <= 6; ++n) place(set, 133 + n, chart_town(n));
    place(set, 143, town(true));
    place(set, 144, town(false));
    // The order is north, east, south, west, then the corners north-west, north-east, south-east,
    // south-west; it decides which of slots 145 to 152 each track fills.
    const double ends[8][2] = {{16, 0}, {32, 16}, {16, 32}, {0, 16}, {0, 0}, {32, 0}, {32, 32}, {0, 32}};
    for (int k = 0; k < 8; ++k) place(set, 145 + k, road(ends[k][0], ends[k][1]));
    for (int i = 0; i <= 44; ++i) place(set, 153 + i, painted_mouth(i));
    for (int t = 0; t <= 12; ++t) place(set, 213 + t, chart_mouth_tile(t));
    place(set, 226, chart_forest());
    for (int k = 0; k < 6; ++k) place(set, 227 + k, marker(k));
    return set;
}

// ---- units and flags ----

namespace {

constexpr Rgb wood{0.45, 0.28, 0.14};
constexpr Rgb wood_dark{0.26, 0.15, 0.07};
constexpr Rgb canvas_white{0.94, 0.90, 0.80};
constexpr Rgb steel{0.72, 0.74, 0.78};
constexpr Rgb skin{0.86, 0.66, 0.50};

// The path is closed here, so the points must not repeat the first one. The outline is always 1
// wide and that width stays set on the context afterwards, so later strokes need to set their own.
void poly(Canvas& c, std::initializer_list<std::pair<double, double>> points, Rgb fill, Rgb edge) {
    cairo_new_path(c.cr);
    for (auto [x, y] : points) cairo_line_to(c.cr, x, y);
    cairo_close_path(c.cr);
    c.colour(fill);
    cairo_fill_preserve(c.cr);
    c.colour(edge);
    cairo_set_line_width(c.cr, 1);
    cairo_stroke(c.cr);
}

void disc(Canvas& c, double x, double y, double r, Rgb fill) {
    cairo_new_path(c.cr);
    cairo_arc(c.cr, x, y, r, 0, 2 * pi);
    c.colour(fill);
    cairo_fill(c.cr);
}

void line(Canvas& c, double x1, double y1, double x2, double y2, Rgb colour, double width) {
    cairo_new_path(c.cr);
    cairo_move_to(c.cr, x1, y1);
    cairo_line_to(c.cr, x2, y2);
    c.colour(colour);
    cairo_set_line_width(c.cr, width);
    // The round cap stays in force for later strokes on the same canvas, and it lengthens each
    // line by half its width at both ends.
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(c.cr);
}

// y is the deck line; the keel is 3 shorter at each end, which gives the sloping bow and stern.
void hull(Canvas& c, double x1, double x2, double y, double depth, Rgb colour) {
    poly(c, {{x1, y}, {x2, y}, {x2 - 3, y + depth}, {x1 + 3, y + depth}}, colour, wood_dark);
}

void ship(Canvas& c, bool large, Rgb sail, bool galley) {
    double left = large ? 3 : 6, right = large ? 29 : 26;
    if (galley) {
        // Oars are drawn before the hull, which covers their upper ends. A large galley gets 7,
        // from x = 7 to 25, and a small one 5.
        for (double x = left + 4; x < right - 3; x += 3) line(c, x, 22, x - 2, 28, wood_dark, 0.8);
        hull(c, left, right, 19, 4, wood);
        line(c, 16, 19, 16, 6, wood_dark, 1.2);
        poly(c, {{16, 5}, {large ? 26.0 : 23.0, 15}, {9, 15}}, sail, wood_dark);
    } else {
        hull(c, left, right, 20, 6, wood);
        line(c, 16, 20, 16, 4, wood_dark, 1.4);
        double w = large ? 9 : 6.5;
        poly(c, {{16 - w, 6}, {16 + w, 6}, {16 + w - 1, 17}, {16 - w + 1, 17}}, sail, wood_dark);
        // Only the large sailing ship has this raised deck, at its right-hand end.
        if (large) poly(c, {{right - 4, 20}, {right - 4, 16}, {right, 16}, {right, 20}}, wood, wood_dark);
    }
}

// The animal faces right. Legs come first so that the body hides their tops: the ellipse reaches
// down to 20.5 and the legs begin at 19.
void quadruped(Canvas& c, Rgb body, bool hump, bool long_ears) {
    for (double x : {8.0, 11.0, 20.0, 23.0}) line(c, x, 19, x, 27, body, 2);
    cairo_new_path(c.cr);
    cairo_save(c.cr);
    cairo_translate(c.cr, 15.5, 16);
    // The unit circle is stretched into an ellipse 18 wide and 9 high. The path keeps its shape
    // after the restore, so later lines and discs are drawn in plain pixels again.
    cairo_scale(c.cr, 9, 4.5);
    cairo_arc(c.cr, 0, 0, 1, 0, 2 * pi);
    cairo_restore(c.cr);
    c.colour(body);
    cairo_fill(c.cr);
    if (hump) disc(c, 14, 11.5, 4, body);
    line(c, 24, 14, 27, 7, body, 3);  // neck
    disc(c, 28, 7, 2.2, body);
    if (long_ears) line(c, 27.5, 5, 26.5, 1.5, body, 1.2);
}

// Made to go over a quadruped already painted: the coat reaches y = 15, below the top of the
// animal's back at 11.5. The weapon numbers are not those of footman, where 1 is an arquebus and
// the sword is the default.
void rider(Canvas& c, Rgb coat, int weapon) {
    disc(c, 15, 5, 2.2, skin);
    poly(c, {{12.5, 8}, {17.5, 8}, {17, 15}, {13, 15}}, coat, wood_dark);
    if (weapon == 0) line(c, 9, 14, 30, 3, steel, 1.2);            // a lance
    if (weapon == 1) line(c, 19, 10, 26, 6, wood_dark, 1.2);        // a sword
    if (weapon == 2) {                                             // a bow
        cairo_new_path(c.cr);
        cairo_arc(c.cr, 19, 10, 5, -pi / 2.2, pi / 2.2);
        c.colour(wood_dark);
        cairo_set_line_width(c.cr, 1.2);
        cairo_stroke(c.cr);
    }
}

// x is the figure's middle, so two can share a picture. The weapon is drawn last and reaches up to
// 11 to the right, which limits how far right an armed figure can stand.
void footman(Canvas& c, double x, Rgb coat, int weapon) {
    disc(c, x, 7, 2.6, skin);
    poly(c, {{x - 3.5, 10}, {x + 3.5, 10}, {x + 3, 20}, {x - 3, 20}}, coat, wood_dark);
    line(c, x - 1.5, 20, x - 2, 28, wood_dark, 1.8);
    line(c, x + 1.5, 20, x + 2, 28, wood_dark, 1.8);
    switch (weapon) {
        case 0:  // spear and shield
            line(c, x + 5, 2, x + 5, 27, wood, 1.2);
            poly(c, {{x - 7, 11}, {x - 2, 11}, {x - 2, 18}, {x - 4.5, 21}, {x - 7, 18}}, coat, wood_dark);
            break;
        case 1:  // an arquebus
            line(c, x - 2, 14, x + 11, 8, wood_dark, 1.8);
            line(c, x + 6, 10.2, x + 11, 8, steel, 1.2);
            break;
        case 2:  // a bow
            cairo_new_path(c.cr);
            cairo_arc(c.cr, x + 3, 14, 7, -pi / 2.4, pi / 2.4);
            c.colour(wood_dark);
            cairo_set_line_width(c.cr, 1.3);
            cairo_stroke(c.cr);
            break;
        default:  // sword and round shield
            line(c, x + 4, 16, x + 9, 5, steel, 1.4);
            disc(c, x - 4.5, 15, 3.8, coat);
            disc(c, x - 4.5, 15, 1.2, steel);
            break;
    }
}

// n is the picture's place in the output, so reordering the cases would change which unit gets
// which picture. Number 17 is the default case.
Bytes unit_picture(int n) {
    Canvas c;
    const Rgb red{0.72, 0.16, 0.12}, blue{0.20, 0.30, 0.70}, black{0.10, 0.09, 0.09}, green{0.20, 0.48, 0.22};
    switch (n) {
        case 0: quadruped(c, {0.78, 0.62, 0.36}, true, false); break;
        case 1:
            quadruped(c, {0.52, 0.50, 0.48}, false, true);
            // Painted after the animal so that the packs lie over its back.
            poly(c, {{10, 9}, {20, 9}, {20, 15}, {10, 15}}, wood, wood_dark);  // packs
            break;
        case 2: ship(c, true, canvas_white, false); break;
        case 3: ship(c, false, canvas_white, false); break;
        case 4: ship(c, true, canvas_white, true); break;
        case 5: ship(c, false, canvas_white, true); break;
        case 6:
            footman(c, 11, blue, 0);
            footman(c, 21, blue, 0);
            break;
        case 7:
            footman(c, 11, black, 3);
            footman(c, 21, red, 3);
            break;
        case 8: ship(c, true, {0.85, 0.25, 0.18}, false); break;
        case 9: ship(c, true, black, false); break;
        case 10:  // knights
            quadruped(c, {0.92, 0.90, 0.86}, false, false);
            rider(c, steel, 0);
            break;
        case 11:  // a siege train: a trebuchet on wheels
            poly(c, {{4, 20}, {26, 20}, {26, 23}, {4, 23}}, wood, wood_dark);
            disc(c, 8, 25, 3, wood_dark);
            disc(c, 22, 25, 3, wood_dark);
            line(c, 15, 20, 15, 9, wood, 2);
            line(c, 6, 14, 28, 4, wood_dark, 1.6);
            poly(c, {{4, 12}, {9, 12}, {9, 17}, {4, 17}}, steel, wood_dark);
            break;
        case 12:
            quadruped(c, {0.50, 0.32, 0.18}, false, false);
            rider(c, red, 1);
            break;
        case 13:
            quadruped(c, {0.68, 0.50, 0.30}, false, false);
            rider(c, green, 2);
            break;
        case 14:  // marines: a soldier in a boat
            hull(c, 3, 29, 21, 5, wood);
            footman(c, 16, blue, 3);
            break;
        case 15: footman(c, 14, {0.55, 0.20, 0.40}, 1); break;
        case 16: footman(c, 14, green, 2); break;
        default: footman(c, 14, red, 3); break;
    }
    return c.pixels();
}

// Numbers 0 to 15 are four players with four variants each; 16 is a pale flag and 17 a black one.
// Number 13 is player 13 / 4 = 3 with variant 13 % 4 = 1, a stripe on yellow.
Bytes flag(int n) {
    Canvas c(16);
    line(c, 2, 1, 2, 15, wood_dark, 1.4);
    const Rgb player[4] = {{0.82, 0.14, 0.10}, {0.16, 0.30, 0.82}, {0.14, 0.58, 0.20}, {0.92, 0.72, 0.10}};
    Rgb field = n < 16 ? player[n / 4] : n == 16 ? Rgb{0.92, 0.92, 0.90} : Rgb{0.08, 0.08, 0.08};
    // The fourth player's yellow field takes a dark mark, because the near-white one used for the
    // other three would hardly show on it.
    Rgb mark = n < 16 ? (n / 4 == 3 ? Rgb{0.40, 0.10, 0.08} : Rgb{0.98, 0.96, 0.90})
                      : n == 16 ? Rgb{0.45, 0.45, 0.48} : Rgb{0.98, 0.98, 0.98};
    poly(c, {{2.8, 1.5}, {14.5, 1.5}, {14.5, 10.5}, {2.8, 10.5}}, field, {0.10, 0.08, 0.06});
    int variant = n < 16 ? n % 4 : n == 16 ? 1 : 4;
    // Most cases below only lay a path, which the single fill after the switch paints in this
    // colour.
    c.colour(mark);
    switch (variant) {
        case 0: cairo_rectangle(c.cr, 7, 4, 4, 4); break;             // a square
        case 1: cairo_rectangle(c.cr, 3.3, 5, 10.7, 2); break;       // a stripe
        case 2:                                                       // a cross
            // The two bars overlap in one path. Under cairo's default winding rule the crossing
            // stays filled, where the even-odd rule would punch a hole in it.
            cairo_rectangle(c.cr, 7.5, 2, 2, 8);
            cairo_rectangle(c.cr, 3.3, 5, 10.7, 2);
            break;
        case 3:  // a diagonal half
            cairo_move_to(c.cr, 14, 2);
            cairo_line_to(c.cr, 14, 10);
            cairo_line_to(c.cr, 3.3, 10);
            cairo_close_path(c.cr);
            break;
        default:  // the pirates' skull
            cairo_arc(c.cr, 8.6, 5, 2.2, 0, 2 * pi);
            // The skull fills itself here because line() starts a new path and would discard the
            // circle. The final fill then finds an empty path and paints nothing.
            cairo_fill(c.cr);
            line(c, 5, 7, 12, 10, mark, 0.9);
            line(c, 12, 7, 5, 10, mark, 0.9);
            c.colour(mark);
            break;
    }
    cairo_fill(c.cr);
    return c.pixels();
}

}  // namespace

// Pictures are laid end to end with no header, 1024 bytes each, so picture n begins at n * 1024
// and the whole is 18432 bytes.
Bytes unit_pictures() {
    Bytes out;
    for (int n = 0; n < 18; ++n) {
        Bytes p = unit_picture(n);
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// The same layout at 16 by 16: 256 bytes a flag, 4608 in all.
Bytes flag_pictures() {
    Bytes out;
    for (int n = 0; n < 18; ++n) {
        Bytes p = flag(n);
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Paints everything afresh on each call and keeps nothing but the shared colour table, so a caller
// that needs the files twice should hold on to the result.
std::vector<NamedFile> map_art_files() {
    return {{"SVGATILE.BIN", map_tiles()},
            {"Units.bin", unit_pictures()},
            {"sm_flags.bin", flag_pictures()}};
}

}  // namespace pvdata
