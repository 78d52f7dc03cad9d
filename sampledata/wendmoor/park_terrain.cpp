// The terrain blocks. A cell is a parallelogram 24 pixels wide and 16 high,
// its bottom edge 8 pixels right of its top edge; a block is 32 pixels wide
// and stands on the cell's bottom edge, rising H pixels above the cell for
// hedges, fences, posts and rails. Cell coordinates (u east, v south, both
// 0..1) map to x = 24u + 8v, y = H + 16v.
#include <cmath>
#include <functional>
#include <random>

#include "sampledata/wendmoor/park_art.h"

namespace sampledata::wendmoor {

namespace {

// A block is as wide as the cell plus its slant, 24 + 8, so the shifted bottom edge still fits.
constexpr int cell_w = 24, cell_h = 16, slant = 8, block_w = 32;

// Connection bits.
constexpr int up = 1, right = 2, down = 4, left = 8;

// Connection bits by a tile's place in its group. The first sixteen entries hold each of the
// sixteen masks once: place 1 is 3, up and right.
constexpr int join16_mask[18] = {0, 3, 6, 12, 9, 10, 5, 14, 11, 7, 13, 15, 8, 2, 4, 1, 10, 5};
// The masks of at most two sides; the three-way and four-way joins are left out.
constexpr int join2_mask[11] = {0, 3, 6, 12, 9, 5, 10, 8, 2, 4, 1};
// Starts with the same eleven masks in the same order as join2_mask.
constexpr int queue_mask[13] = {0, 3, 6, 12, 9, 5, 10, 8, 2, 4, 1, 5, 10};

// The path tile for an 8-neighbour path mask (NW, N, NE, W, E, SW, S, SE in
// bits 0-7), as the building code lays them: the wide pieces' corners are
// read from it.
constexpr int path_rows[16][16] = {
    {85, 85, 100, 100, 85, 85, 100, 100, 97, 97, 89, 223, 97, 97, 89, 223},
    {98, 98, 86, 86, 98, 98, 224, 224, 90, 90, 93, 234, 90, 90, 233, 219},
    {85, 85, 100, 100, 85, 85, 100, 100, 97, 97, 89, 223, 97, 97, 89, 223},
    {98, 98, 86, 86, 98, 98, 224, 224, 90, 90, 93, 234, 90, 90, 233, 219},
    {99, 99, 91, 91, 99, 99, 91, 91, 88, 88, 95, 227, 88, 88, 95, 227},
    {87, 87, 94, 94, 87, 87, 228, 228, 92, 92, 96, 157, 92, 92, 156, 230},
    {99, 99, 91, 91, 99, 99, 91, 91, 222, 222, 226, 218, 222, 222, 226, 218},
    {87, 87, 94, 94, 87, 87, 228, 228, 236, 236, 155, 232, 236, 236, 137, 153},
    {85, 85, 100, 100, 85, 85, 100, 100, 97, 97, 89, 223, 97, 97, 89, 223},
    {98, 98, 86, 86, 98, 98, 224, 224, 90, 90, 93, 234, 90, 90, 233, 219},
    {85, 85, 100, 100, 85, 85, 100, 100, 97, 97, 89, 223, 97, 97, 89, 223},
    {98, 98, 86, 86, 98, 98, 224, 224, 90, 90, 93, 234, 90, 90, 233, 219},
    {99, 99, 91, 91, 99, 99, 91, 91, 88, 88, 95, 227, 88, 88, 95, 227},
    {221, 221, 225, 225, 221, 221, 220, 220, 235, 235, 154, 138, 235, 235, 229, 152},
    {99, 99, 91, 91, 99, 99, 91, 91, 222, 222, 226, 218, 222, 222, 226, 218},
    {221, 221, 225, 225, 221, 221, 220, 220, 217, 217, 231, 151, 217, 217, 150, 216},
};

// A path tile's paved parts: the sides it joins and the corners paved with
// them, from every neighbour mask that lays it.
struct PathShape {
    // Connection bits, up 1, right 2, down 4, left 8, not the bit order of the neighbour mask.
    int mask = 0;
    int corners = 0;  // bit 0 NW, 1 NE, 2 SW, 3 SE
};

// Reads path_rows backwards. A neighbour counts only if it is set in each mask that lays the tile,
// so neighbours that make no difference drop out. Tile 223 is laid for 0x0B, 0x0F, 0x2B and
// others; what they share is 0x0B, which gives the sides up and left and the corner NW.
PathShape path_shape(int tile) {
    int all = 0xFF, found = 0;
    for (int m = 0; m < 256; ++m)
        if (path_rows[m >> 4][m & 15] == tile) {
            all &= m;
            ++found;
        }
    PathShape s;
    // A tile that is not in the table would otherwise keep the starting 0xFF and come out fully
    // paved.
    if (!found) return s;
    s.mask = ((all >> 1) & 1 ? up : 0) | ((all >> 4) & 1 ? right : 0) | ((all >> 6) & 1 ? down : 0) | ((all >> 3) & 1 ? left : 0);
    // Renumbers neighbour bits 0, 2, 5 and 7 as corner bits 0 to 3, the numbering that path tests.
    s.corners = (all & 1 ? 1 : 0) | (all & 4 ? 2 : 0) | (all & 32 ? 4 : 0) | (all & 128 ? 8 : 0);
    return s;
}

// One block being drawn, in cell coordinates. The helpers below paint from the ground up, so later
// calls cover earlier ones.
struct Block {
    Canvas c;
    // Rows of pixels above the cell. It has to be at least the greatest lift or height drawn, or
    // the top is cut off by the surface.
    int raise;
    // Crisp edges: neighbouring blocks meet without a seam.
    Block(int h) : c(block_w, cell_h + h), raise(h) { cairo_set_antialias(c.cr, CAIRO_ANTIALIAS_NONE); }
    // The slant depends on v alone: the corner (1, 1) lands at 24 + 8 = 32, the right edge of the
    // block.
    double x(double u, double v) const { return cell_w * u + slant * v; }
    double y(double v) const { return raise + cell_h * v; }
    // The sub-parallelogram [u0, u1] x [v0, v1], lifted by lift pixels.
    void quad(double u0, double v0, double u1, double v1, double lift = 0) {
        // Only adds the outline to the current path and does not paint, so several quads can be
        // gathered and filled at once, as band_path does.
        cairo_t* cr = c.cr;
        cairo_move_to(cr, x(u0, v0), y(v0) - lift);
        cairo_line_to(cr, x(u1, v0), y(v0) - lift);
        cairo_line_to(cr, x(u1, v1), y(v1) - lift);
        cairo_line_to(cr, x(u0, v1), y(v1) - lift);
        cairo_close_path(cr);
    }
    void fill_quad(double u0, double v0, double u1, double v1, Rgb colour, double lift = 0) {
        quad(u0, v0, u1, v1, lift);
        c.colour(colour);
        cairo_fill(c.cr);
    }
    void dot(double u, double v, Rgb colour, double lift = 0, double w = 1, double h = 1) {
        // Rounds down to whole pixels. The position is in cell units, but w and h are pixels,
        // running right and down from it.
        c.fill_rect(std::floor(x(u, v)), std::floor(y(v) - lift), w, h, colour);
    }
};

const Rgb grass_light{110, 176, 64}, grass_mid{78, 148, 46}, grass_dark{46, 104, 30};
const Rgb paving{214, 190, 140}, paving_edge{150, 126, 86}, paving_joint{188, 164, 116};
const Rgb water_deep{36, 92, 170}, water_light{96, 160, 220}, bank{130, 120, 100};

// The seed comes from the tile number alone, so a tile gets the same speckles each time it is
// drawn. Callers add or multiply by a number of their own to get a different sequence from the
// grass beneath. The unsigned product wraps, which is harmless for a seed.
std::mt19937 rng_for(int tile) { return std::mt19937(unsigned(tile) * 2654435761u + 17u); }

// Grass: long in stage 0, shorter in stages 1 and 2, mown stripes in 3.
void grass(Block& b, int tile, int stage) {
    // Covers the whole cell, so the callers that start with grass have no transparent gaps on the
    // ground.
    b.fill_quad(0, 0, 1, 1, grass_mid);
    auto rng = rng_for(tile);
    std::uniform_real_distribution<double> r01(0.02, 0.98);
    if (stage >= 3) {
        // Four stripes an eighth of the cell deep, which is 2 pixels, with 2 pixels of the middle
        // green between them. No random numbers are used here.
        for (int i = 0; i < 4; ++i) b.fill_quad(0, i / 4.0, 1, i / 4.0 + 0.125, i % 2 ? grass_light : shade(grass_light, 0.9));
        return;
    }
    // Stages 0, 1 and 2 give 60, 45 and 30 blades, of length 3, 2 and 1.
    const int blades = 60 - stage * 15;
    const int length = 3 - stage;
    for (int i = 0; i < blades; ++i) {
        const double u = r01(rng), v = r01(rng);
        const Rgb col = i % 3 == 0 ? grass_light : grass_dark;
        // Odd blades are a pixel shorter; the max keeps the blades of stage 2 from reaching length
        // 0.
        b.dot(u, v, col, 0, 1, std::max(1, length - (i % 2)));
    }
}

// Flowers among the grass, more of them at each stage.
void flowers(Block& b, int tile, int stage, Rgb petal, Rgb centre) {
    grass(b, tile, 1);
    auto rng = rng_for(tile * 7);
    std::uniform_real_distribution<double> r01(0.08, 0.92);
    // 3, 7 and 11 flowers for stages 0, 1 and 2.
    for (int i = 0; i < 3 + stage * 4; ++i) {
        const double u = r01(rng), v = r01(rng);
        b.dot(u, v, petal, 1, 2, 1);
        // Painted after the petal, which is two pixels wide, so the centre takes the left one and
        // the petal shows on the right.
        b.dot(u, v, centre, 1, 1, 1);
    }
}

// A band joining the cell's centre to the sides of the mask: half width w.
void band(Block& b, int mask, double w, Rgb colour, double lift = 0) {
    // A middle square plus one arm for each joined side. The arms run right to the cell's edge so
    // that they meet the arm of the neighbouring block; mask 0 leaves just the square.
    const double a = 0.5 - w, z = 0.5 + w;
    b.fill_quad(a, a, z, z, colour, lift);
    if (mask & up) b.fill_quad(a, 0, z, a, colour, lift);
    if (mask & down) b.fill_quad(a, z, z, 1, colour, lift);
    if (mask & left) b.fill_quad(0, a, a, z, colour, lift);
    if (mask & right) b.fill_quad(z, a, 1, z, colour, lift);
}

void paving_texture(Block& b, int tile) {
    auto rng = rng_for(tile + 500);
    std::uniform_real_distribution<double> r01(0.05, 0.95);
    for (int i = 0; i < 14; ++i) b.dot(r01(rng), r01(rng), paving_joint);
}

// A path: a paved band with its edges darker; wide pieces pave the whole
// cell but for the corners not laid.
void path(Block& b, int tile, int mask, int corners) {
    grass(b, tile, 2);
    // The wider band goes first, and the narrower one over it leaves 0.06 of a cell showing as the
    // dark edge.
    band(b, mask, 0.36, paving_edge);
    band(b, mask, 0.3, paving);
    const double a = 0.2, z = 0.8;
    const struct {
        // The corner's bit and the two sides that must both be joined before it is paved.
        int bit, need;
        double u0, v0;
    } quarters[4] = {{1, up | left, 0, 0}, {2, up | right, z, 0}, {4, down | left, 0, z}, {8, down | right, z, z}};
    // At half width 0.3 the paving runs from 0.2 to 0.8, so a corner square of 0.2 fills exactly
    // the gap between two arms. Coming after the bands, it also hides their dark edges there.
    for (const auto& q : quarters)
        if ((corners & q.bit) && (mask & q.need) == q.need) b.fill_quad(q.u0, q.v0, q.u0 + a, q.v0 + a, paving);
    paving_texture(b, tile);
}

// A water channel: the band with stone banks.
void channel(Block& b, int tile, int mask) {
    grass(b, tile, 2);
    band(b, mask, 0.34, bank);
    band(b, mask, 0.26, water_deep);
    auto rng = rng_for(tile + 90);
    std::uniform_real_distribution<double> r01(0.3, 0.7);
    // Ripples start between 0.3 and 0.7, inside the middle square of water (0.24 to 0.76) that is
    // present for every mask.
    for (int i = 0; i < 5; ++i) b.dot(r01(rng), r01(rng), water_light, 0, 2, 1);
}

// A raised shape: its sides swept up in the side colour, then its top.
void extrude(Block& b, const std::function<void(double lift)>& shape, int height, Rgb side, Rgb top) {
    // The shape is filled again one pixel higher each time, from the ground up, and the stack of
    // copies forms the sides. The shade climbs from 0.8 towards 1: at height 8 the last side copy
    // has 0.975. The shape function must only add to the path, since the fill is done here.
    for (int k = 0; k < height; ++k) {
        shape(k);
        b.c.colour(shade(side, 0.8 + 0.2 * k / std::max(1, height)));
        cairo_fill(b.c.cr);
    }
    shape(height);
    b.c.colour(top);
    cairo_fill(b.c.cr);
}

// The same outline as band, but gathered into one path for extrude to fill. A change to the arms
// of one has to be made in the other too.
void band_path(Block& b, int mask, double w, double lift) {
    const double a = 0.5 - w, z = 0.5 + w;
    b.quad(a, a, z, z, lift);
    if (mask & up) b.quad(a, 0, z, a, lift);
    if (mask & down) b.quad(a, z, z, 1, lift);
    if (mask & left) b.quad(0, a, a, z, lift);
    if (mask & right) b.quad(z, a, 1, z, lift);
}

// A hedge, wall or flower bed along the connections.
void joined(Block& b, int tile, int mask, int kind) {
    grass(b, tile, 3);
    static const Rgb sides[4] = {{30, 84, 30}, {110, 70, 40}, {24, 70, 26}, {120, 116, 110}};
    static const Rgb tops[4] = {{60, 132, 50}, {90, 150, 60}, {48, 116, 40}, {170, 164, 150}};
    // Indexed by kind, 0 to 3. The tallest, 13, fits the 14 rows that block reserves for these
    // tiles.
    const int heights[4] = {8, 3, 13, 9};
    extrude(b, [&](double lift) { band_path(b, mask, 0.3, lift); }, heights[kind], sides[kind], tops[kind]);
    auto rng = rng_for(tile + 31);
    std::uniform_real_distribution<double> r01(0.25, 0.75);
    if (kind == 1) {
        static const Rgb petals[3] = {{240, 80, 80}, {250, 220, 70}, {240, 240, 250}};
        // The dots are lifted by the full height so that they lie on the top face; their range of
        // 0.25 to 0.75 starts them inside its middle square.
        for (int i = 0; i < 8; ++i) b.dot(r01(rng), r01(rng), petals[i % 3], heights[kind]);
    } else if (kind != 3) {
        for (int i = 0; i < 10; ++i) b.dot(r01(rng), r01(rng), shade(tops[kind], 1.3), heights[kind]);
    } else {
        for (int i = 0; i < 6; ++i) b.dot(r01(rng), r01(rng), shade(tops[kind], 0.75), heights[kind], 2, 1);
    }
}

// Posts and rails along the connections, lifted by height.
void rails(Block& b, int mask, double off, int height, Rgb post, Rgb rail) {
    cairo_t* cr = b.c.cr;
    cairo_set_line_width(cr, 1);
    // Draws one straight rail and a post at each of its ends, reaching from the rail down to the
    // ground.
    auto segment = [&](double u0, double v0, double u1, double v1) {
        b.c.colour(rail);
        // The half pixel puts a stroke one pixel wide on the middle of a pixel row.
        cairo_move_to(cr, b.x(u0, v0), b.y(v0) - height + 0.5);
        cairo_line_to(cr, b.x(u1, v1), b.y(v1) - height + 0.5);
        cairo_stroke(cr);
        for (double t : {0.0, 1.0}) {
            const double u = u0 + (u1 - u0) * t, v = v0 + (v1 - v0) * t;
            b.c.fill_rect(std::floor(b.x(u, v)), b.y(v) - height, 1, height, post);
        }
    };
    const double a = 0.5 - off, z = 0.5 + off;
    // Two rails on either side of the band's centre line.
    const bool vertical = (mask & (up | down)) && !(mask & (left | right));
    // Straight runs and dead ends are told apart from bends here; mask 0 joins the vertical case
    // and becomes a closed square.
    const bool horizontal = (mask & (left | right)) && !(mask & (up | down));
    if (vertical || mask == 0) {
        // A rail reaches the cell's edge on a joined side and stops at the square otherwise. Mask
        // 5 gives two full rails; mask 1 stops them at z, and the tests below close that end with
        // a cross rail.
        segment(a, (mask & up) ? 0 : a, a, (mask & down) ? 1 : z);
        segment(z, (mask & up) ? 0 : a, z, (mask & down) ? 1 : z);
        if (!(mask & up)) segment(a, a, z, a);
        if (!(mask & down)) segment(a, z, z, z);
    } else if (horizontal) {
        segment((mask & left) ? 0 : a, a, (mask & right) ? 1 : z, a);
        segment((mask & left) ? 0 : a, z, (mask & right) ? 1 : z, z);
        if (!(mask & left)) segment(a, a, a, z);
        if (!(mask & right)) segment(z, a, z, z);
    } else {
        // A corner: the outer rail round the bend, the inner one cut short.
        if (mask & up) segment(a, 0, a, a), segment(z, 0, z, a);
        // Each joined side gets a pair of rails from the cell's edge to the middle square.
        if (mask & down) segment(a, z, a, 1), segment(z, z, z, 1);
        if (mask & left) segment(0, a, a, a), segment(0, z, a, z);
        if (mask & right) segment(z, a, 1, a), segment(z, z, 1, z);
        // Sides that are not joined are closed off. For mask 3, up and right, that puts rails
        // along the bottom and the left of the square.
        if (!(mask & up)) segment(a, a, z, a);
        if (!(mask & down)) segment(a, z, z, z);
        if (!(mask & left)) segment(a, a, a, z);
        if (!(mask & right)) segment(z, a, z, z);
    }
}

// A fence along the cell's centre lines of the connections.
void fence(Block& b, int mask, int height, Rgb post, Rgb rail, bool iron) {
    cairo_t* cr = b.c.cr;
    auto line = [&](double u0, double v0, double u1, double v1) {
        const int steps = 6;
        for (int i = 0; i <= steps; ++i) {
            const double t = double(i) / steps, u = u0 + (u1 - u0) * t, v = v0 + (v1 - v0) * t;
            // Seven places along the line: iron fences have a post at each, wooden ones at every
            // second, which makes four.
            if (iron || i % 2 == 0) b.c.fill_rect(std::floor(b.x(u, v)), b.y(v) - height, 1, height, post);
        }
        b.c.colour(rail);
        cairo_set_line_width(cr, 1);
        // An upper rail just below the post tops and a lower one at 0.45 of the height; for height
        // 9 they are at 8 and 4.05.
        for (double h : {double(height) - 1, height * 0.45}) {
            cairo_move_to(cr, b.x(u0, v0), b.y(v0) - h + 0.5);
            cairo_line_to(cr, b.x(u1, v1), b.y(v1) - h + 0.5);
            cairo_stroke(cr);
        }
    };
    // Each arm runs between the cell's edge and its centre, so arms meet there and continue into
    // the next block.
    if (mask & up) line(0.5, 0, 0.5, 0.5);
    if (mask & down) line(0.5, 0.5, 0.5, 1);
    if (mask & left) line(0, 0.5, 0.5, 0.5);
    if (mask & right) line(0.5, 0.5, 1, 0.5);
    // With nothing joined, a short piece stands alone and does not touch the edges.
    if (mask == 0) line(0.3, 0.5, 0.7, 0.5);
}

void rubble(Block& b, int tile, int count) {
    grass(b, tile, 2);
    auto rng = rng_for(tile + 71);
    std::uniform_real_distribution<double> r01(0.1, 0.85);
    for (int i = 0; i < count; ++i) {
        const double u = r01(rng), v = r01(rng);
        // Values in braces are evaluated left to right, so red takes the first random number and
        // green the second.
        const Rgb grey{int(110 + 40 * r01(rng)), int(106 + 36 * r01(rng)), 100};
        const double x = b.x(u, v), y = b.y(v);
        // A darker, larger disc a little lower and to the right goes first and shows as the shaded
        // rim of the stone above it.
        b.c.colour(shade(grey, 0.7));
        cairo_arc(b.c.cr, x + 1, y - 0.5, 2.2, 0, 2 * M_PI);
        cairo_fill(b.c.cr);
        b.c.colour(grey);
        cairo_arc(b.c.cr, x + 0.5, y - 1.2, 1.8, 0, 2 * M_PI);
        cairo_fill(b.c.cr);
    }
}

// Flagstones with a kerb on the sides in kerb.
void flagstones(Block& b, int tile, Rgb face, Rgb joint, int kerb) {
    b.fill_quad(0, 0, 1, 1, face);
    cairo_t* cr = b.c.cr;
    b.c.colour(joint);
    cairo_set_line_width(cr, 1);
    // A single value, so one joint runs each way through the middle and splits the cell into four
    // slabs.
    for (double t : {0.5}) {
        cairo_move_to(cr, b.x(t, 0) + 0.5, b.y(0));
        cairo_line_to(cr, b.x(t, 1) + 0.5, b.y(1));
        cairo_stroke(cr);
        cairo_move_to(cr, b.x(0, t), b.y(t) + 0.5);
        cairo_line_to(cr, b.x(1, t), b.y(t) + 0.5);
        cairo_stroke(cr);
    }
    const Rgb edge = shade(face, 0.6);
    // The kerbs take connection bits, 15 being all round and 0 none. They are a little under 2
    // pixels wide and cover the ends of the joints.
    if (kerb & up) b.fill_quad(0, 0, 1, 0.1, edge);
    if (kerb & down) b.fill_quad(0, 0.9, 1, 1, edge);
    if (kerb & left) b.fill_quad(0, 0, 0.08, 1, edge);
    if (kerb & right) b.fill_quad(0.92, 0, 1, 1, edge);
    paving_texture(b, tile);
}

// An arrow on the ground pointing to a side.
void ground_arrow(Block& b, int side, Rgb colour) {
    // Indexed by side number, 0 up, 1 right, 2 down, 3 left, not by a connection bit.
    static const double tips[4][2] = {{0.5, 0.1}, {0.9, 0.5}, {0.5, 0.9}, {0.1, 0.5}};
    static const double tails[4][2] = {{0.5, 0.8}, {0.2, 0.5}, {0.5, 0.2}, {0.8, 0.5}};
    cairo_t* cr = b.c.cr;
    const double tu = tips[side][0], tv = tips[side][1], au = tails[side][0], av = tails[side][1];
    b.c.colour(colour);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, b.x(au, av), b.y(av));
    cairo_line_to(cr, b.x(tu, tv), b.y(tv));
    cairo_stroke(cr);
    // The head is built from the shaft's direction and its perpendicular. For side 1 the direction
    // is (0.7, 0): the point goes to u = 1.005, and the back corners to u = 0.655 with v at 0.29
    // and 0.71.
    const double du = tu - au, dv = tv - av;
    cairo_move_to(cr, b.x(tu + du * 0.15, tv + dv * 0.15), b.y(tv + dv * 0.15));
    cairo_line_to(cr, b.x(tu - du * 0.35 - dv * 0.3, tv - dv * 0.35 + du * 0.3), b.y(tv - dv * 0.35 + du * 0.3));
    cairo_line_to(cr, b.x(tu - du * 0.35 + dv * 0.3, tv - dv * 0.35 - du * 0.3), b.y(tv - dv * 0.35 - du * 0.3));
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A pond: water in the quadrants of the bits (1 NW, 2 NE, 4 SE, 8 SW; none
// set is all water). A lone quadrant is rounded, so a pond's corners are;
// a pale shore runs where water meets land inside the cell.
void pond(Block& b, int tile, int join) {
    grass(b, tile, 2);
    // Join 0 would draw nothing, so it stands for all four quadrants.
    const int water = join == 0 ? 15 : join;
    cairo_t* cr = b.c.cr;
    cairo_save(cr);
    cairo_matrix_t cell;
    // The mapping of Block's x and y as a matrix, so the shapes below are given in cell units and
    // a circle comes out slanted and flattened like the cell.
    cairo_matrix_init(&cell, cell_w, 0, slant, cell_h, 0, b.raise);
    cairo_transform(cr, &cell);
    static const struct {
        // These bits go round clockwise, 4 SE and 8 SW, whereas the corner bits of path have 4 SW
        // and 8 SE.
        int bit;
        double u, v, cu, cv;  // the quadrant's corner, and the cell corner it holds
    } q[4] = {{1, 0, 0, 0, 0}, {2, 0.5, 0, 1, 0}, {4, 0.5, 0.5, 1, 1}, {8, 0, 0.5, 0, 1}};
    const bool lone = water == 1 || water == 2 || water == 4 || water == 8;
    // Keeps the widened shore and the full circles from spilling out of the cell.
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_clip(cr);
    // The shore of all quadrants is painted before any water. Done quadrant by quadrant, the shore
    // of one would lie across the water of its neighbour.
    for (int pass = 0; pass < 2; ++pass) {
        const double grow = pass == 0 ? 0.07 : 0;
        b.c.colour(pass == 0 ? Rgb{186, 172, 124} : water_deep);
        for (const auto& s : q) {
            if (!(water & s.bit)) continue;
            if (lone) {
                cairo_move_to(cr, s.cu, s.cv);
                cairo_arc(cr, s.cu, s.cv, 0.55 + grow, 0, 2 * M_PI);
            } else {
                cairo_rectangle(cr, s.u - grow, s.v - grow, 0.5 + 2 * grow, 0.5 + 2 * grow);
            }
            cairo_fill(cr);
        }
    }
    // Drops the clip and the matrix together; the dots below work in pixels and would be misplaced
    // without it.
    cairo_restore(cr);
    auto rng = rng_for(tile + 3);
    std::uniform_real_distribution<double> r01(0.1, 0.9);
    for (int i = 0; i < 8; ++i) {
        const double u = r01(rng), v = r01(rng);
        const int bit = (u < 0.5 ? (v < 0.5 ? 1 : 8) : (v < 0.5 ? 2 : 4));
        // Ripples outside the water are dropped, and a lone quadrant gets none because its rounded
        // shape does not match the square test.
        if ((water & bit) && !lone) b.dot(u, v, water_light, 0, 2, 1);
    }
}

// A bridge across the channel: planks between low rails.
void bridge(Block& b, int tile, int line_mask, int path_mask, bool stone, bool railed) {
    // The channel goes down first, with the deck over it at lifts 1 and 2, so the planks hide the
    // water where the two cross.
    channel(b, tile, line_mask);
    const Rgb plank = stone ? Rgb{190, 184, 170} : Rgb{170, 120, 70};
    band(b, path_mask, 0.32, shade(plank, 0.7), 1);
    band(b, path_mask, 0.28, plank, 2);
    rails(b, path_mask, 0.3, 5, shade(plank, 0.5), railed ? Rgb{150, 40, 30} : shade(plank, 0.6));
}

Image block(int tile) {
    // Rows needed above the ground for what the tile draws, such as 14 for hedges up to 13 high
    // and 20 for the lamp post. The image is 16 rows plus this, so a taller shape needs a larger
    // number here.
    const int raised = [&] {
        if ((tile >= 6 && tile <= 37) || (tile >= 44 && tile <= 84)) return 14;
        if (tile >= 121 && tile <= 133) return 7;
        if (tile >= 199 && tile <= 215) return 10;
        if (tile == 238 || tile == 240) return 20;
        if (tile >= 101 && tile <= 102) return 7;
        if (tile >= 119 && tile <= 120) return 7;
        if (tile == 5) return 2;
        return 0;
    }();
    Block b(raised);
    // The tests run in rising order and each relies on those before it: tile <= 21 means 6 to 21
    // only because lower tiles are already taken. Tiles 172 to 183 are caught early, which leaves
    // 184 to 198 for the ponds.
    if (tile <= 3) grass(b, tile, tile);
    else if (tile == 4 || (tile >= 172 && tile <= 183)) flagstones(b, tile, {176, 172, 166}, {140, 136, 130}, 0);
    else if (tile == 5) {
        flagstones(b, tile, {200, 196, 186}, {150, 146, 140}, 15);
        // A plinth inset by 0.1, leaving the kerbed flagstones visible around its foot.
        extrude(b, [&](double lift) { b.quad(0.1, 0.1, 0.9, 0.9, lift); }, 2, {120, 116, 108}, {214, 210, 200});
    } else if (tile <= 21) joined(b, tile, join16_mask[tile - 6], 0);
    else if (tile <= 37) joined(b, tile, join16_mask[tile - 22], 1);
    else if (tile <= 40) rubble(b, tile, 3 + (40 - tile) * 3);
    else if (tile <= 43) flowers(b, tile, tile - 41, {250, 250, 250}, {250, 210, 60});
    else if (tile <= 52) rubble(b, tile, 3 + (tile - 44));
    else if (tile <= 68) joined(b, tile, join16_mask[tile - 53], 2);
    else if (tile <= 84) joined(b, tile, join16_mask[tile - 69], 3);
    else if (tile <= 100) path(b, tile, join16_mask[tile - 85], 0);
    else if (tile == 101 || tile == 119) bridge(b, tile, up | down, left | right, tile == 119, false);
    else if (tile == 102 || tile == 120) bridge(b, tile, left | right, up | down, tile == 120, false);
    else if (tile == 103) {
        flagstones(b, tile, {214, 204, 184}, {170, 160, 140}, 15);
        cairo_t* cr = b.c.cr;
        b.c.colour({160, 150, 130});
        cairo_set_line_width(cr, 1);
        cairo_save(cr);
        cairo_translate(cr, b.x(0.5, 0.5), b.y(0.5));
        cairo_scale(cr, 1.0, 0.6);
        cairo_arc(cr, 0, 0, 9, 0, 2 * M_PI);
        // The path survives the restore but the scaling does not, so the ring is flattened while
        // its line keeps an even width.
        cairo_restore(cr);
        cairo_stroke(cr);
    } else if (tile == 104) path(b, tile, join16_mask[1], 0);
    else if (tile <= 107) flowers(b, tile, tile - 105, {250, 250, 240}, {240, 200, 40});
    else if (tile <= 110) flowers(b, tile, tile - 108, {250, 220, 40}, {200, 150, 20});
    else if (tile <= 113) flowers(b, tile, tile - 111, {230, 120, 200}, {160, 60, 140});
    else if (tile <= 116) flowers(b, tile, tile - 114, {170, 110, 220}, {110, 60, 160});
    else if (tile <= 118) path(b, tile, tile == 117 ? down : up, 0);
    else if (tile <= 131) {
        // Places 0 to 10 of the table; the two tiles after them are drawn as bridges.
        const int mask = queue_mask[tile - 121];
        grass(b, tile, 3);
        band(b, mask, 0.3, {150, 70, 50});
        band(b, mask, 0.24, {196, 110, 80});
        rails(b, mask, 0.28, 6, {90, 30, 20}, {200, 40, 30});
    } else if (tile == 132 || tile == 133) bridge(b, tile, tile == 132 ? up | down : left | right,
                                                    tile == 132 ? left | right : up | down, false, true);
    else if (tile == 134) {
        flagstones(b, tile, {190, 60, 50}, {140, 40, 30}, 0);
    } else if (tile == 135) flagstones(b, tile, {220, 200, 60}, {170, 150, 40}, 0);
    else if (tile == 136) {
        path(b, tile, up | down, 0);
        ground_arrow(b, 2, {250, 250, 250});
    } else if (tile <= 138) {
        // These tiles are not in the order of join16_mask, so their shape is recovered from the
        // table that lays them.
        const PathShape s = path_shape(tile);
        path(b, tile, s.mask, s.corners);
    } else if (tile <= 149) channel(b, tile, join2_mask[tile - 139]);
    else if (tile <= 157) {
        const PathShape s = path_shape(tile);
        path(b, tile, s.mask, s.corners);
    } else if (tile == 158) flagstones(b, tile, {180, 100, 70}, {130, 70, 50}, 0);
    else if (tile <= 162) {
        flagstones(b, tile, {176, 172, 166}, {140, 136, 130}, 0);
        // Tiles 159 to 162 give sides 0 to 3: up, right, down, left.
        ground_arrow(b, tile - 159, {240, 210, 40});
    } else if (tile <= 171) {
        // For tiles 163 to 171: four corners, four single sides, and one without a kerb.
        static const int kerbs[9] = {down | left, up | left, up | right, down | right, right, down, left, up, 0};
        flagstones(b, tile, {176, 172, 166}, {140, 136, 130}, kerbs[tile - 163]);
    } else if (tile <= 198) pond(b, tile, tile - 184);
    else if (tile <= 204) {
        grass(b, tile, 3);
        // Tiles 199 to 204 take places 1 to 6, the four bends and two straights; the unjoined
        // place 0 is skipped.
        fence(b, join16_mask[tile - 198], 9, {40, 40, 48}, {70, 70, 80}, true);
    } else if (tile <= 215) {
        grass(b, tile, 3);
        fence(b, join2_mask[tile - 205], 7, {150, 100, 60}, {200, 150, 90}, false);
    } else if (tile <= 236) {
        const PathShape s = path_shape(tile);
        path(b, tile, s.mask, s.corners);
    } else if (tile == 237) flagstones(b, tile, {170, 170, 174}, {130, 130, 136}, down);
    else if (tile == 238 || tile == 239) {
        grass(b, tile, 3);
        // The bottom quarter of the cell, 4 pixels deep, is paved.
        b.fill_quad(0, 0.75, 1, 1, {150, 150, 156});
        if (tile == 238) {
            // A lamp post in the verge.
            const double x = b.x(0.5, 0.5), y = b.y(0.5);
            b.c.fill_rect(std::floor(x), y - 20, 1, 20, {50, 50, 60});
            b.c.fill_rect(std::floor(x) - 2, y - 21, 5, 2, {60, 60, 70});
            b.c.fill_rect(std::floor(x) - 1, y - 19, 3, 1, {255, 240, 150});
        }
    } else if (tile <= 242) {
        b.fill_quad(0, 0, 1, 1, {70, 72, 78});
        auto rng = rng_for(tile);
        std::uniform_real_distribution<double> r01(0.05, 0.95);
        for (int i = 0; i < 10; ++i) b.dot(r01(rng), r01(rng), {90, 92, 98});
        if (tile == 241) b.fill_quad(0.3, 0.92, 0.7, 1, {230, 230, 220});
        if (tile == 242) {
            b.fill_quad(0.1, 0.15, 0.9, 0.85, {230, 200, 40});
            // The inner part is painted back in the road's colour, which leaves the yellow as a
            // frame.
            b.fill_quad(0.2, 0.3, 0.8, 0.7, {70, 72, 78});
        }
        if (tile == 240) {
            // The bus stop's sign.
            const double x = b.x(0.2, 0.1), y = b.y(0.1);
            b.c.fill_rect(std::floor(x), y - 18, 1, 18, {60, 60, 70});
            b.c.fill_rect(std::floor(x) - 3, y - 22, 7, 6, {40, 120, 200});
            b.c.fill_rect(std::floor(x) - 1, y - 21, 3, 4, {250, 250, 250});
        }
    } else {
        // The remaining tiles, 243 to 255, become grass of stage 0, 1 or 2 in turn.
        grass(b, tile, tile % 3);
    }
    return b.c.image();
}

}  // namespace

// The high four bits choose the row and the low four the column; higher bits are ignored. Mask 2,
// north alone, gives tile 100, which block draws with one arm going up.
int path_tile_for_mask(int mask) { return path_rows[(mask >> 4) & 15][mask & 15]; }

std::vector<Image> terrain_blocks() {
    std::vector<Image> out;
    // Tile 0 is put in twice, so tile t is found at t + 1 and the list has 257 images.
    out.push_back(block(0));
    for (int tile = 0; tile < 256; ++tile) out.push_back(block(tile));
    return out;
}

}  // namespace sampledata::wendmoor
