// The thing sprites and the animation table: every animation number the
// game names gets frames here. The sprite bank starts with the people's
// blocks (one a look: 47 recolourable poses and two seated ones), then
// everything else.
#include <cmath>
#include <functional>

#include "sampledata/wendmoor/park_art.h"
#include "sampledata/wendmoor/park_figures.h"
#include "wendmoor/sim/visitors/person_look.h"
#include "wendmoor/view/anim.h"

namespace sampledata::wendmoor {

namespace {

using Part = AnimWriter::Part;
// The flag used as the fourth field of a part to mark it as a visitor's place. Parts without it
// are plain sprites and carry 0 there.
constexpr std::uint16_t seat = ::wendmoor::element_seat;
// Both people, which fills the bank, and look_entry, which indexes it, use this stride, as do the
// counts written at the end of thing_art. Valid columns run from 0 to 48.
constexpr int block_size = 49;  // poses a look

// Computes a bank entry instead of remembering it. This holds only while the bank starts with one
// blank image followed by the blocks in look order, each in column order. Look 2, column 31 gives
// 1 + 98 + 31 = 130.
int look_entry(int look, int column) { return 1 + block_size * look + column; }

// A thin layer over the art being built. It keeps a reference, so the ThingArt must outlive it,
// and sprites and animations land in that object as the calls are made.
struct Builder {
    ThingArt& art;

    // Returns the entry under which a part can name the image. Callers that show one image in
    // several frames keep this number rather than adding the image again.
    int add(const Image& img) { return art.bank.add(img); }
    // A frame of one sprite whose point (ax, ay) lands on the draw position.
    std::uint16_t one(const Image& img, int ax, int ay) {
        // The part's offset is the negated point, so a larger ax moves the sprite left and a
        // larger ay moves it up. A negative ax places the whole sprite to the right of the draw
        // position.
        const int e = add(img);
        return art.anims.frame({{e, -ax, -ay, 0}}, img.width, img.height);
    }
    // Centres the image and stands its lower edge on the draw position. A positive lift raises it
    // and a negative one sinks it: a 24 x 40 tree with lift -2 uses the point (12, 38), so its top
    // is 38 pixels up and its last two rows lie at or below the draw position.
    std::uint16_t bottom(const Image& img, int lift = 0) { return one(img, img.width / 2, img.height + lift); }
    std::uint16_t frame(const std::vector<Part>& parts, int w, int h) { return art.anims.frame(parts, w, h); }
    // Frames must already exist, since the list holds the numbers that frame returned. The order
    // of the list is the order of the animation.
    void anim(int number, const std::vector<std::uint16_t>& frames) { art.anims.animation(number, frames); }
};

// A sprite drawn with cairo on a w x h canvas.
Image drawn(int w, int h, const std::function<void(Canvas&)>& draw) {
    // The callback runs to its end before drawn returns, which is why callers may capture loop
    // variables by reference and may fill outside lists, such as a ride's seats, while painting.
    Canvas c(w, h);
    draw(c);
    return c.image();
}

// Only adds the outline to the current path, leaving the caller to fill or stroke it. A unit
// circle is stretched by the scale, and the restore comes before any stroke so that the pen is not
// stretched too; cairo keeps the path across a restore. Neither radius may be zero, because cairo
// cannot use a scale of zero.
void ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// The fill also clears the path, so the next shape starts fresh. A leftover point would otherwise
// be joined to the next arc by a straight line.
void fill_ellipse(Canvas& c, double x, double y, double rx, double ry, Rgb col) {
    ellipse(c.cr, x, y, rx, ry);
    c.colour(col);
    cairo_fill(c.cr);
}

// Points are joined in the order given and the last is joined back to the first, so they have to
// be listed around the outline. Anything beyond the canvas edge is clipped.
void poly(Canvas& c, std::initializer_list<std::pair<double, double>> pts, Rgb col) {
    bool first = true;
    for (auto [x, y] : pts) {
        if (first) cairo_move_to(c.cr, x, y);
        else cairo_line_to(c.cr, x, y);
        // Only the first point may start a new subpath; moving to each point instead would leave
        // nothing to fill.
        first = false;
    }
    cairo_close_path(c.cr);
    c.colour(col);
    cairo_fill(c.cr);
}

// The width is in the current user units and stays set on the context afterwards, as does the
// colour. Code that strokes its own path therefore sets both before stroking.
void line(Canvas& c, double x0, double y0, double x1, double y1, double w, Rgb col) {
    c.colour(col);
    cairo_set_line_width(c.cr, w);
    cairo_move_to(c.cr, x0, y0);
    cairo_line_to(c.cr, x1, y1);
    cairo_stroke(c.cr);
}

// ---- people ----

constexpr std::array<int, 8> walking_bases = {0, 18, 36, 54, 219, 237, 255, 273};

// Adds 8 x 49 = 392 images, which take entries 1 to 392 after the blank one. The returned entries
// are dropped because look_entry works them out again, so the look must stay the outer loop and
// the column the inner one.
void people(Builder& b) {
    // The recolourable blocks come first so that their entries are the look
    // table's.
    for (int look = 0; look < 8; ++look)
        for (int c = 0; c < block_size; ++c) {
            // The column number alone determines pose, direction and frame. person_frame makes the
            // same lookup, which keeps its measurements in step with the sprite stored here.
            const PoseColumn pc = pose_column(c);
            b.add(person_image(look_outfit(look), pc.pose, pc.direction, pc.frame));
        }
}

// Makes a frame from a sprite already in a look's block, with the feet centred on the draw
// position. The image is rendered a second time only to learn its size and is not added to the
// bank; adding it would use an entry outside the recolourable blocks.
std::uint16_t person_frame(Builder& b, int look, int column) {
    const PoseColumn pc = pose_column(column);
    const Image probe = person_image(look_outfit(look), pc.pose, pc.direction, pc.frame);
    return b.frame({{look_entry(look, column), -probe.width / 2, -probe.height, 0}}, probe.width, probe.height);
}

// Gives each look the same set of animations at its own base number, then adds those that exist
// only once and use look 0. It refers to block entries by number, so it counts on people having
// filled the bank.
void people_anims(Builder& b) {
    for (int look = 0; look < 8; ++look) {
        // Looks 0 to 3 start at multiples of 18, but looks 4 to 7 start again from 219, so the
        // base has to come from the table. Look 5 starts at 237.
        const int base = walking_bases[std::size_t(look)];
        auto f = [&](int column) { return person_frame(b, look, column); };
        // One animation for each direction, with the standing column between the two strides, like
        // the walk in staff_anims. Direction 1 uses columns 6, 1, 7, 1.
        for (int d = 0; d < 4; ++d) b.anim(base + d, {f(4 + 2 * d), f(d), f(5 + 2 * d), f(d)});
        b.anim(base + 4, {f(26), f(27), f(28), f(29)});
        // A repeated column holds a pose longer: here column 12 fills three of the four steps and
        // column 13 flashes up once.
        b.anim(base + 5, {f(12), f(12), f(13), f(12)});
        b.anim(base + 6, {f(16), f(16), f(17), f(17)});
        b.anim(base + 7, {f(14), f(15), f(14), f(15)});
        b.anim(base + 8, {f(16), f(12), f(16), f(13)});
        b.anim(base + 9, {f(14), f(13), f(14), f(12)});
        b.anim(base + 10, {f(35), f(36), f(35), f(36)});
        b.anim(base + 11, {f(22), f(23), f(22), f(23)});
        // This cycle has six steps: columns 39 and 40 pass once, then 20 and 21 are shown twice.
        // Offset 16 below uses 39 and 40 by themselves.
        b.anim(base + 12, {f(39), f(40), f(20), f(21), f(20), f(21)});
        b.anim(base + 13, {f(18), f(19), f(18), f(19)});
        // Offset 14 is skipped in this loop. For look 5 that number is 251, which is given to the
        // shared boat ride further down.
        b.anim(base + 15, {f(37), f(38), f(37), f(38)});
        b.anim(base + 16, {f(39), f(40), f(39), f(40)});
        b.anim(base + 17, {f(24), f(25), f(24), f(25)});
    }
    // Shared by every look: riding a little boat (the visitor in it drawn in
    // look 0's colours), riding scared, bouncing and flying.
    const Image boat = drawn(22, 10, [](Canvas& c) {
        poly(c, {{0, 2}, {22, 2}, {18, 9}, {4, 9}}, {150, 90, 40});
        poly(c, {{2, 2}, {20, 2}, {19, 4}, {3, 4}}, {200, 140, 70});
        line(c, 0, 2, 22, 2, 1, {90, 50, 20});
    });
    // Added once and named by both frames of both boat animations, so the hull takes a single
    // entry.
    const int boat_entry = b.add(boat);
    // The two numbers differ only in the rider's column, 31 for 251 and 33 for 328.
    for (int n : {251, 328}) {
        const int column = n == 251 ? 31 : 33;
        std::vector<std::uint16_t> frames;
        // The second frame puts rider and boat one pixel lower together, the rider's top going
        // from -22 to -21 and the boat's from -9 to -8. Moving just one of them would make the
        // rider slide in the hull.
        for (int k = 0; k < 2; ++k)
            frames.push_back(b.frame({{look_entry(0, column), -5, -22 + k, seat}, {boat_entry, -11, -9 + k, 0}}, 22, 22));
        b.anim(n, frames);
    }
    auto f0 = [&](int column) { return person_frame(b, 0, column); };
    // The same columns as offset 4 of a look, but always from look 0's block.
    b.anim(521, {f0(26), f0(27), f0(28), f0(29)});
    // Keeps columns 27 and 29 of the animation above and swaps 26 and 28 for 41 and 42.
    b.anim(522, {f0(41), f0(27), f0(42), f0(29)});
}

// ---- staff and thugs ----

std::uint16_t figure_frame(Builder& b, const Image& img) { return b.bottom(img); }

// Unlike visitors, staff and thugs have no blocks to refer to: every figure is rendered here in
// its fixed outfit and added to the bank as it is needed. Tools are painted straight onto the
// figure's pixels before it is added.
void staff_anims(Builder& b) {
    const Outfit mascot = staff_outfit(0), mechanic = staff_outfit(1), handyman = staff_outfit(2);
    // Fills the four numbers from base to base + 3, one for each direction, as stride, stand,
    // other stride, stand. The extra callback gets the finished figure and the direction, so that
    // a tool can change sides.
    auto walk = [&](const Outfit& o, int base, const std::function<void(Image&, int)>& extra) {
        for (int d = 0; d < 4; ++d) {
            std::vector<std::uint16_t> frames;
            for (Pose p : {Pose::walk_a, Pose::stand, Pose::walk_b, Pose::stand}) {
                Image img = person_image(o, p, d);
                // The mascot passes nullptr for extra, and calling an empty std::function throws,
                // hence the test.
                if (extra) extra(img, d);
                frames.push_back(figure_frame(b, img));
            }
            b.anim(base + d, frames);
        }
    };
    // The entertainer, a mascot: walking, juggling, waving.
    walk(mascot, 72, nullptr);
    {
        std::vector<std::uint16_t> frames;
        for (int k = 0; k < 4; ++k) {
            Image img = person_image(mascot, k % 2 ? Pose::cheer_a : Pose::wave_a, 2);
            // Both balls follow the same four points, the second two steps behind the first. At k
            // = 0 red is at (1, 3) and blue at (9, 3); at k = 1 they pass in the middle at (5, 0)
            // and (5, 1). The differing heights 0 and 1 keep one from hiding the other there.
            const int bx[4] = {1, 5, 9, 5}, by[4] = {3, 0, 3, 1};
            img.set(bx[k], by[k], palette_nearest({250, 60, 60}));
            img.set(bx[(k + 2) % 4], by[(k + 2) % 4], palette_nearest({60, 120, 250}));
            frames.push_back(figure_frame(b, img));
        }
        b.anim(76, frames);
    }
    // Only direction 2 really waves. In the other three directions both frames show the standing
    // pose, so the figure looks still.
    for (int d = 0; d < 4; ++d)
        b.anim(336 + d, {figure_frame(b, person_image(mascot, Pose::stand, d)),
                         figure_frame(b, person_image(mascot, d == 2 ? Pose::wave_a : Pose::stand, d))});

    // The mechanic with his spanner.
    auto spanner = [](Image& img, int d) {
        // Direction 3 holds the tool at column 1 and the others hold it at column 9. The broom
        // below uses the same rule.
        const int x = d == 3 ? 1 : 9;
        img.set(x, 12, palette_nearest({180, 180, 190}));
        img.set(x, 13, palette_nearest({180, 180, 190}));
    };
    walk(mechanic, 186, spanner);
    {
        // Two pictures alternate twice. Each is rendered once here, though figure_frame passes it
        // to the bank on every call.
        Image a = person_image(mechanic, Pose::wave_a, 2), c = person_image(mechanic, Pose::cheer_b, 2);
        b.anim(190, {figure_frame(b, a), figure_frame(b, c), figure_frame(b, a), figure_frame(b, c)});
    }
    // Each pair gives one idle animation, numbered 199 to 204 in this order, shown as first,
    // second, first. The fifth pair has the same pose twice and so does not move.
    const Pose idle[6][2] = {{Pose::stand, Pose::think_a}, {Pose::cheer_a, Pose::stand}, {Pose::wait_a, Pose::wait_b},
                             {Pose::think_b, Pose::think_a}, {Pose::sit_ground, Pose::sit_ground}, {Pose::sit_ground, Pose::stand}};
    for (int i = 0; i < 6; ++i)
        b.anim(199 + i, {figure_frame(b, person_image(mechanic, idle[i][0], 2)),
                         figure_frame(b, person_image(mechanic, idle[i][1], 2)),
                         figure_frame(b, person_image(mechanic, idle[i][0], 2))});
    {
        std::vector<std::uint16_t> frames;
        // The carrying pose separates the two working poses. The red patch at row 15 is painted on
        // all four frames so that it does not flicker.
        for (Pose p : {Pose::work_a, Pose::carry_tool, Pose::work_b, Pose::carry_tool}) {
            Image img = person_image(mechanic, p, 2);
            for (int x = 1; x < 4; ++x) img.set(x, 15, palette_nearest({200, 40, 40}));
            frames.push_back(figure_frame(b, img));
        }
        b.anim(205, frames);
    }
    // Repair marks: a striped cone.
    for (int n : {206, 207}) {
        // The stripe changes between pale yellow and white from frame to frame. Number 207 draws
        // it half a pixel further right than 206, at 2.0 instead of 1.5.
        std::vector<std::uint16_t> frames;
        for (int k = 0; k < 2; ++k)
            frames.push_back(b.bottom(drawn(7, 9, [&](Canvas& c) {
                poly(c, {{3.5, 0}, {6, 8}, {1, 8}}, {250, 120, 20});
                c.fill_rect(1.5 + (n == 207 ? 0.5 : 0), 4, 4, 1.5, k ? Rgb{250, 250, 250} : Rgb{250, 240, 120});
                c.fill_rect(0, 8, 7, 1, {60, 60, 60});
            })));
        b.anim(n, frames);
    }

    // The handyman: walking with his broom, mowing, sweeping.
    auto broom = [](Image& img, int d) {
        const int x = d == 3 ? 1 : 9;
        // The handle fills rows 8 to 17 and the head is the single pixel at row 18. The head has
        // to stay directly below the last handle row if either is moved.
        for (int y = 8; y < 18; ++y) img.set(x, y, palette_nearest({150, 100, 50}));
        img.set(x, 18, palette_nearest({220, 190, 90}));
    };
    walk(handyman, 191, broom);
    // Mowing takes numbers 195 to 198. Man and mower are separate sprites in one frame, so the
    // mower can be placed around him according to the direction.
    for (int d = 0; d < 4; ++d) {
        std::vector<std::uint16_t> frames;
        for (int k = 0; k < 2; ++k) {
            const Image man = person_image(handyman, k ? Pose::work_b : Pose::work_a, d);
            const Image mower = drawn(12, 8, [&](Canvas& c) {
                c.fill_rect(1, 2, 10, 4, {200, 40, 40});
                c.fill_rect(2, 1, 8, 1, {230, 80, 70});
                fill_ellipse(c, 3, 6, 1.6, 1.6, {30, 30, 30});
                fill_ellipse(c, 9, 6, 1.6, 1.6, {30, 30, 30});
                // A single green pixel above the mower on the second frame only, so that clippings
                // seem to fly.
                if (k) c.fill_rect(4, 0, 1, 1, {120, 200, 80});
            });
            const int me = b.add(man), we = b.add(mower);
            // Places the mower on the side he faces. It is 12 pixels wide, so direction 1 covers 4
            // to 16 to the right and direction 3 covers -16 to -4 to the left, a mirror image.
            // Directions 0 and 2 centre it at -6 and differ in height, -12 against -6.
            const int mx = d == 1 ? 4 : d == 3 ? -16 : -6, my = d == 0 ? -12 : d == 2 ? -6 : -8;
            // For direction 0 the mower is further up the screen than the man and is listed before
            // him; in the other directions it is listed after him. The offsets belong to the part,
            // so swapping the order does not move anything.
            const std::vector<Part> parts = d == 0 ? std::vector<Part>{{we, mx, my, 0}, {me, -5, -20, 0}}
                                                   : std::vector<Part>{{me, -5, -20, 0}, {we, mx, my, 0}};
            frames.push_back(b.frame(parts, 20, 20));
        }
        b.anim(195 + d, frames);
    }
    {
        std::vector<std::uint16_t> frames;
        for (int k = 0; k < 4; ++k) {
            Image img = person_image(handyman, k % 2 ? Pose::work_a : Pose::work_b, 2);
            // The broom's head jumps between columns 8 to 10 and 1 to 3 in time with the working
            // pose. One handle pixel sits over the middle of the three.
            const int x0 = k % 2 ? 1 : 8;
            for (int i = 0; i < 3; ++i) img.set(x0 + i, 18, palette_nearest({220, 190, 90}));
            img.set(x0 + 1, 17, palette_nearest({150, 100, 50}));
            frames.push_back(figure_frame(b, img));
        }
        b.anim(300, frames);
    }
    // Off duty: a snooze above the head.
    {
        std::vector<std::uint16_t> frames;
        for (int k = 0; k < 3; ++k)
            frames.push_back(b.one(drawn(9, 9, [&](Canvas& c) {
                                       // The side of the Z grows from 4 to 6 pixels while its
                                       // lower left corner stays at (1, 8). At k = 2 the stroke
                                       // runs (1, 2), (7, 2), (1, 8), (7, 8). The anchor below
                                       // also climbs from 30 to 32, so the letter rises as it
                                       // grows.
                                       const double s = 4 + k;
                                       cairo_set_line_width(c.cr, 1.2);
                                       c.colour({250, 250, 250});
                                       cairo_move_to(c.cr, 1, 8 - s);
                                       cairo_line_to(c.cr, 1 + s, 8 - s);
                                       cairo_line_to(c.cr, 1, 8);
                                       cairo_line_to(c.cr, 1 + s, 8);
                                       cairo_stroke(c.cr);
                                   }),
                                   -3, 30 + k));
        b.anim(592, frames);
    }

    // Thugs: walking per look, thrown out, sitting dazed.
    const int walks[4] = {411, 415, 491, 421};
    for (int look = 0; look < 4; ++look) {
        const Outfit o = thug_outfit(look);
        for (int d = 0; d < 4; ++d)
            b.anim(walks[look] + d, {figure_frame(b, person_image(o, Pose::walk_a, d)),
                                     figure_frame(b, person_image(o, Pose::stand, d)),
                                     figure_frame(b, person_image(o, Pose::walk_b, d)),
                                     figure_frame(b, person_image(o, Pose::stand, d))});
    }
    // A fifth outfit that appears only here, walking in direction 3 with two frames.
    const Outfit rough = thug_outfit(4);
    b.anim(457, {figure_frame(b, person_image(rough, Pose::walk_a, 3)), figure_frame(b, person_image(rough, Pose::stand, 3))});
    // The numbers do not follow the looks: look 0 has 499 and 503, look 2 has 498 and 501. Only
    // the first three looks have these two animations.
    const int thrown[3] = {499, 500, 498}, dazed[3] = {503, 502, 501};
    for (int look = 0; look < 3; ++look) {
        const Outfit o = thug_outfit(look);
        // Goes from the throw through two steps of the tumble to sitting on the ground in
        // direction 1. The dazed animation opens with that same sitting pose, so one can follow
        // the other without a jump.
        b.anim(thrown[look], {figure_frame(b, person_image(o, Pose::thrown, 2)),
                              figure_frame(b, person_image(o, Pose::tumble, 2, 1)),
                              figure_frame(b, person_image(o, Pose::tumble, 2, 2)),
                              figure_frame(b, person_image(o, Pose::sit_ground, 1))});
        b.anim(dazed[look], {figure_frame(b, person_image(o, Pose::sit_ground, 1)),
                             figure_frame(b, person_image(o, Pose::sick_a, 2))});
    }
}

// ---- small overlays and marks ----

void overlays(Builder& b) {
    // Carried items, held in the hand (balloons float above).
    struct Item {
        int number;
        std::function<void(Canvas&, int)> draw;
        int w, h, ax, ay;
    };
    const Item items[] = {
        {454, [](Canvas& c, int k) {
             // The string's lower end swings one pixel to the right on odd frames while the
             // balloon above moves by half a pixel. The red also changes slightly for the last two
             // frames.
             line(c, 3, 8, 3 + (k % 2), 18, 1, {220, 220, 220});
             fill_ellipse(c, 3 + (k % 2) * 0.5, 4, 3, 4, k < 2 ? Rgb{240, 40, 60} : Rgb{240, 60, 80});
             c.fill_rect(2, 2, 1, 1, {255, 200, 200});
         }, 7, 19, -6, 28},
        {453, [](Canvas& c, int) {
             poly(c, {{0, 0}, {4, 0}, {3.5, 5}, {0.5, 5}}, {230, 60, 60});
             c.fill_rect(0, 0, 4, 1, {250, 250, 250});
             // The straw starts above the canvas at y = -1, and the part outside is clipped.
             line(c, 2.5, -1, 3.5, 1, 1, {250, 250, 250});
         }, 4, 5, -7, 13},
        {455, [](Canvas& c, int) {
             poly(c, {{0, 3}, {4, 3}, {2, 8}}, {210, 160, 90});
             fill_ellipse(c, 2, 2.5, 2.2, 2.2, {250, 220, 230});
         }, 4, 8, -7, 16},
        {456, [](Canvas& c, int) {
             fill_ellipse(c, 2.5, 1.5, 2.5, 1.4, {210, 150, 70});
             c.fill_rect(0, 2, 5, 1, {90, 50, 30});
             c.fill_rect(0, 3, 5, 1, {100, 190, 60});
             fill_ellipse(c, 2.5, 4, 2.5, 1, {200, 140, 60});
         }, 5, 5, -7, 13},
        {636, [](Canvas& c, int k) {
             poly(c, {{0, 6}, {6, 6}, {3, 0}}, k % 2 ? Rgb{60, 120, 240} : Rgb{240, 200, 40});
             c.fill_rect(2, 0, 2, 1, {250, 80, 80});
         }, 6, 7, 3, 26},
    };
    // Every item gets four frames, even those whose drawing ignores k and so repeats the same
    // picture. Only number 454 also moves its anchor, from 28 to 27 on odd frames, which lowers it
    // by one pixel.
    for (const Item& it : items) {
        std::vector<std::uint16_t> frames;
        for (int k = 0; k < 4; ++k)
            frames.push_back(b.one(drawn(it.w, it.h, [&](Canvas& c) { it.draw(c, k); }), it.ax, it.ay - (it.number == 454 ? k % 2 : 0)));
        b.anim(it.number, frames);
    }
    // The selected thing's marker: a bobbing arrow.
    {
        std::vector<std::uint16_t> frames;
        // The anchor heights run 10, 12, 12, 10, so the arrow is two pixels higher for the middle
        // half of the cycle.
        for (int k = 0; k < 4; ++k)
            frames.push_back(b.one(drawn(9, 8, [](Canvas& c) {
                                       poly(c, {{0, 0}, {9, 0}, {4.5, 7}}, {250, 220, 30});
                                       poly(c, {{2, 1}, {7, 1}, {4.5, 5}}, {255, 250, 150});
                                   }),
                                   4, 10 + (k == 1 || k == 2 ? 2 : 0)));
        b.anim(322, frames);
    }
    // An umbrella for a visitor sheltering from the weather.
    b.anim(566, {b.one(drawn(15, 12, [](Canvas& c) {
                          // With y growing downwards, the arc from pi to 2 pi is the upper half of
                          // the circle, so this fills a dome.
                          cairo_arc(c.cr, 7.5, 7, 7, M_PI, 2 * M_PI);
                          c.colour({60, 100, 220});
                          cairo_fill(c.cr);
                          // A yellow panel over the first part of the dome. The line to the centre
                          // turns the arc into a wedge; without it the fill would close straight
                          // across the arc's ends.
                          cairo_arc(c.cr, 7.5, 7, 7, M_PI, 1.3 * M_PI);
                          cairo_line_to(c.cr, 7.5, 7);
                          c.colour({240, 240, 80});
                          cairo_fill(c.cr);
                          line(c, 7.5, 7, 7.5, 12, 1, {60, 40, 30});
                      }),
                      7, 25)});
    // Litter: paper and a can.
    b.anim(298, {b.one(drawn(4, 3, [](Canvas& c) {
                          c.fill_rect(0, 0, 3, 2, {245, 245, 235});
                          c.fill_rect(1, 2, 3, 1, {210, 210, 200});
                      }),
                      2, 2)});
    b.anim(299, {b.one(drawn(4, 3, [](Canvas& c) {
                          c.fill_rect(0, 1, 3, 2, {200, 40, 40});
                          c.fill_rect(3, 1, 1, 2, {200, 200, 200});
                          c.fill_rect(0, 0, 2, 1, {250, 220, 60});
                      }),
                      2, 2)});
    // One-way arrows painted on the path.
    for (int d = 0; d < 4; ++d) {
        const Image arrow = drawn(13, 9, [&](Canvas& c) {
            // Where each direction's arrow ends, with the matching starts below. Directions 0 and
            // 2 use the same slanted line in opposite senses, and 1 and 3 the same level one. Tip
            // and tail never coincide, so the length used as a divisor is not zero.
            static const double tip[4][2] = {{8.5, 0.5}, {12.5, 4.5}, {4.5, 8.5}, {0.5, 4.5}};
            static const double tail[4][2] = {{4.5, 8.5}, {0.5, 4.5}, {8.5, 0.5}, {12.5, 4.5}};
            const double tx = tip[d][0], ty = tip[d][1], sx = tail[d][0], sy = tail[d][1];
            line(c, sx, sy, tx, ty, 2, {250, 250, 250});
            const double dx = tx - sx, dy = ty - sy, len = std::hypot(dx, dy);
            const double ux = dx / len, uy = dy / len;
            // The head reaches one pixel beyond the tip, and its base lies four pixels back and
            // three to each side, found by turning the unit vector a quarter. For direction 1 that
            // gives (13.5, 4.5), (8.5, 7.5) and (8.5, 1.5).
            poly(c, {{tx + ux, ty + uy}, {tx - 4 * ux - 3 * uy, ty - 4 * uy + 3 * ux}, {tx - 4 * ux + 3 * uy, ty - 4 * uy - 3 * ux}},
                 {250, 250, 250});
        });
        b.anim(599 + d, {b.one(arrow, 6, 5)});
    }
    // A puff of smoke.
    {
        std::vector<std::uint16_t> frames;
        for (int k = 0; k < 3; ++k)
            frames.push_back(b.bottom(drawn(12, 10, [&](Canvas& c) {
                // Four overlapping blobs side by side, alternately at height 6 and 4, with a shade
                // factor falling from 1 to 0.76. Their radius grows with the frame from 2.5 to
                // 3.3, which makes the puff swell.
                for (int i = 0; i < 4; ++i)
                    fill_ellipse(c, 3 + 2 * i, 6 - (i % 2) * 2, 2.5 + k * 0.4, 2.5 + k * 0.4, shade({200, 200, 200}, 1 - 0.08 * i));
            })));
        b.anim(587, frames);
    }
    // Smoke from a worn ride.
    {
        std::vector<std::uint16_t> frames;
        for (int k = 0; k < 4; ++k)
            frames.push_back(b.one(drawn(16, 24, [&](Canvas& c) {
                                       for (int i = 0; i < 3; ++i) {
                                           // Each blob climbs 6 pixels a frame and wraps after 24,
                                           // which is exactly four frames, so the heights repeat
                                           // from cycle to cycle. The first blob passes 20, 14, 8
                                           // and 2. The radii below grow from at least 2 as the
                                           // blob rises, so they never reach zero.
                                           const double y = 20 - ((k * 6 + i * 8) % 24);
                                           fill_ellipse(c, 6 + 3 * std::sin(i + k), y, 2 + (20 - y) / 6, 2 + (20 - y) / 7,
                                                        shade({150, 150, 150}, 0.8 + 0.1 * i));
                                       }
                                   }),
                                   8, 70));
        b.anim(359, frames);
    }
    // A shop out of stock: a red sign.
    b.anim(590, {b.one(drawn(7, 9, [](Canvas& c) {
                          fill_ellipse(c, 3.5, 3.5, 3.5, 3.5, {220, 30, 30});
                          c.fill_rect(3, 1, 1, 4, {250, 250, 250});
                          c.fill_rect(3, 6, 1, 1, {250, 250, 250});
                      }),
                      3, 44)});
    // Menu marks, a globe flag and marker, and the advisor's class symbols.
    b.anim(209, {b.one(drawn(8, 8, [](Canvas& c) { poly(c, {{0, 4}, {3, 7}, {8, 0}, {3, 5}}, {40, 160, 40}); }), 0, 0)});
    // Like the mark before it, this is anchored at its top left corner instead of a foot or
    // centre.
    b.anim(210, {b.one(drawn(6, 8, [](Canvas& c) { poly(c, {{0, 0}, {6, 4}, {0, 8}}, {40, 40, 40}); }), 0, 0)});
    // Anchored at the foot of the pole, so the flag stands on the draw position and flies to its
    // right.
    b.anim(662, {b.one(drawn(9, 12, [](Canvas& c) {
                          c.fill_rect(0, 0, 1, 12, {60, 40, 30});
                          poly(c, {{1, 0}, {9, 2}, {1, 5}}, {220, 30, 30});
                      }),
                      0, 12)});
    b.anim(663, {b.one(drawn(7, 7, [](Canvas& c) {
                          fill_ellipse(c, 3.5, 3.5, 3, 3, {250, 250, 250});
                          fill_ellipse(c, 3.5, 3.5, 1.5, 1.5, {40, 40, 40});
                      }),
                      3, 3)});
    // The four marks are the same ring and differ only in colour.
    const std::pair<int, Rgb> symbols[] = {{536, {60, 70, 180}}, {537, {240, 80, 160}}, {538, {40, 140, 60}}, {626, {240, 160, 30}}};
    for (const auto& [n, colour] : symbols) {
        const Rgb col = colour;  // a lambda may not capture a structured binding in every compiler
        b.anim(n, {b.one(drawn(12, 12, [&](Canvas& c) {
                             fill_ellipse(c, 6, 6, 5.5, 5.5, col);
                             fill_ellipse(c, 6, 6, 3, 3, {250, 250, 250});
                         }),
                         6, 12)});
    }
}

// ---- scenery ----

Image tree(int kind) {
    // Each kind's trunk ends after row 38 of the 40. With the lift of -2 used in scenery, that row
    // falls exactly on the draw position, so a new kind should end its trunk there too.
    return drawn(24, 40, [kind](Canvas& c) {
        const Rgb trunk{110, 70, 40};
        switch (kind) {
        case 0:  // an oak
            c.fill_rect(10, 24, 4, 15, trunk);
            fill_ellipse(c, 12, 16, 11, 11, {40, 110, 40});
            fill_ellipse(c, 8, 12, 6, 6, {70, 150, 60});
            fill_ellipse(c, 15, 19, 5, 4, {30, 90, 30});
            break;
        case 1:  // a pine
            c.fill_rect(11, 32, 3, 7, trunk);
            // Three layers from top to bottom, each lighter and two pixels narrower than the one
            // before and overlapping it. Their tips are at 2, 10 and 18 and their bases at 18, 25
            // and 32, the last meeting the top of the trunk.
            for (int i = 0; i < 3; ++i) poly(c, {{12, 2.0 + i * 8}, {22 - i, 18.0 + i * 7}, {2 + i, 18.0 + i * 7}}, shade({30, 100, 50}, 1 + 0.12 * i));
            break;
        case 2:  // a birch
            c.fill_rect(11, 18, 2, 21, {230, 230, 220});
            for (int y = 20; y < 38; y += 4) c.fill_rect(11, y, 1, 1, {40, 40, 40});
            fill_ellipse(c, 12, 12, 8, 11, {110, 180, 60});
            fill_ellipse(c, 9, 9, 4, 5, {150, 210, 90});
            break;
        // Any kind other than 0, 1 or 2 ends up here; scenery passes 3.
        default:  // a weeping willow
            c.fill_rect(10, 22, 4, 17, trunk);
            fill_ellipse(c, 12, 15, 12, 10, {90, 150, 60});
            // Strands stand three pixels apart from 2 to 20, and the remainder makes them end
            // alternately at 28 and 25, which gives a ragged edge.
            for (int x = 2; x < 23; x += 3) line(c, x, 15, x + 0.5, 30 - (x % 6), 1.5, {70, 130, 50});
            break;
        }
    });
}

Image bush(Rgb leaf, Rgb bloom) {
    return drawn(16, 14, [&](Canvas& c) {
        // A darker ellipse lies below the two leaf ellipses as their shadow, so it has to be
        // painted first.
        fill_ellipse(c, 8, 8, 7.5, 5.5, shade(leaf, 0.8));
        fill_ellipse(c, 6, 6, 4, 4, leaf);
        fill_ellipse(c, 11, 7, 4, 3.5, leaf);
        // The remainders scatter six blooms without random numbers, so every build gives the same
        // picture. The offsets are (0, 0), (5, 3), (10, 6), (4, 2), (9, 5) and (3, 1), all of
        // which fall inside the canvas.
        for (int i = 0; i < 6; ++i) c.fill_rect(3 + (i * 5) % 11, 4 + (i * 3) % 7, 2, 1, bloom);
    });
}

// Objects that stand in the park use a negative lift so that their base sits slightly below the
// draw position. The catalogue pictures and path pieces use none and end exactly on it.
void scenery(Builder& b) {
    b.anim(110, {b.bottom(tree(0), -2)});
    b.anim(111, {b.bottom(tree(1), -2)});
    b.anim(112, {b.bottom(tree(2), -2)});
    b.anim(534, {b.bottom(tree(3), -2)});
    b.anim(313, {b.bottom(bush({60, 140, 60}, {240, 120, 180}), -3)});
    b.anim(314, {b.bottom(drawn(12, 20, [](Canvas& c) {
                               c.fill_rect(5, 15, 2, 5, {110, 70, 40});
                               fill_ellipse(c, 6, 12, 5, 4, {40, 120, 50});
                               fill_ellipse(c, 6, 5, 4, 4, {50, 140, 60});
                           }),
                           -3)});
    b.anim(315, {b.bottom(bush({50, 120, 50}, {220, 30, 50}), -3)});
    b.anim(113, {b.bottom(drawn(7, 26, [](Canvas& c) {
                               c.fill_rect(3, 4, 1, 21, {40, 44, 50});
                               c.fill_rect(1, 25, 5, 1, {40, 44, 50});
                               c.fill_rect(1, 1, 5, 3, {255, 240, 160});
                               c.fill_rect(0, 0, 7, 1, {40, 44, 50});
                           }),
                           -3)});
    b.anim(114, {b.bottom(drawn(16, 9, [](Canvas& c) {
                               c.fill_rect(1, 2, 14, 2, {150, 100, 60});
                               c.fill_rect(0, 5, 16, 2, {170, 120, 70});
                               c.fill_rect(2, 7, 1, 2, {60, 60, 60});
                               c.fill_rect(13, 7, 1, 2, {60, 60, 60});
                           }),
                           -3)});
    b.anim(115, {b.bottom(drawn(7, 10, [](Canvas& c) {
                               c.fill_rect(1, 1, 5, 9, {40, 110, 60});
                               c.fill_rect(0, 0, 7, 2, {30, 80, 40});
                               c.fill_rect(2, 3, 3, 1, {200, 200, 200});
                           }),
                           -3)});
    b.anim(103, {b.bottom(drawn(12, 26, [](Canvas& c) {
                               c.fill_rect(1, 18, 10, 8, {180, 176, 168});
                               c.fill_rect(0, 17, 12, 2, {200, 196, 190});
                               fill_ellipse(c, 6, 6, 3, 3, {140, 150, 160});
                               c.fill_rect(4, 9, 4, 8, {140, 150, 160});
                               c.fill_rect(2, 9, 2, 5, {140, 150, 160});
                           }),
                           -3)});
    // Catalogue pictures of the ground pieces: a pond, a tall hedge, a wall.
    b.anim(431, {b.bottom(drawn(28, 14, [](Canvas& c) {
                     fill_ellipse(c, 14, 7, 13.5, 6.5, {176, 164, 120});
                     fill_ellipse(c, 14, 7, 12, 5.5, {36, 92, 170});
                     c.fill_rect(8, 5, 4, 1, {96, 160, 220});
                 }))});
    b.anim(428, {b.bottom(drawn(30, 18, [](Canvas& c) {
                     // Three faces share their corners: the shaded front, the top, and a lighter
                     // upper band of the front. The band is painted last because it covers the
                     // join between the other two.
                     poly(c, {{0, 6}, {22, 6}, {30, 10}, {30, 18}, {8, 18}, {0, 14}}, {30, 84, 30});
                     poly(c, {{0, 0}, {22, 0}, {30, 4}, {8, 4}}, {60, 132, 50});
                     poly(c, {{0, 0}, {8, 4}, {30, 4}, {30, 10}, {8, 10}, {0, 6}}, {48, 116, 40});
                 }))});
    b.anim(429, {b.bottom(drawn(30, 14, [](Canvas& c) {
                     poly(c, {{0, 0}, {22, 0}, {30, 4}, {30, 14}, {8, 14}, {0, 10}}, {150, 146, 140});
                     // The half pixel centres a line of width 1 on a pixel row, so the joints stay
                     // sharp instead of spreading over two rows.
                     for (int y = 3; y < 14; y += 3) line(c, 0, y + 0.5, 30, y + 0.5, 1, {110, 106, 100});
                 }))});
    // Path pieces: a paving slab and a signpost.
    b.anim(430, {b.bottom(drawn(30, 14, [](Canvas& c) {
                     poly(c, {{0, 0}, {22, 0}, {30, 14}, {8, 14}}, {214, 190, 140});
                     line(c, 11, 0, 19, 14, 1, {188, 164, 116});
                 }))});
    // Three boards of height 4 at rows 2, 8 and 14. The arrows of animation 173 are placed from
    // the same start and the same spacing of 6, so a change here has to be made there as well.
    auto signpost = [](Canvas& c) {
        c.fill_rect(7, 4, 2, 22, {120, 80, 40});
        c.fill_rect(1, 2, 14, 4, {230, 220, 190});
        c.fill_rect(1, 8, 14, 4, {230, 220, 190});
        c.fill_rect(1, 14, 14, 4, {230, 220, 190});
    };
    b.anim(433, {b.bottom(drawn(16, 26, signpost))});
    b.anim(172, {b.bottom(drawn(16, 26, signpost))});
    // The signpost's arrows: four directions for each kind of target (rides
    // red, shops blue, other places green), each on its board.
    {
        // Collects twelve parts into one frame, by target kind and then by direction, so the arrow
        // for kind k and direction d is part 4 * k + d.
        std::vector<Part> parts;
        const Rgb colours[3] = {{210, 40, 40}, {40, 90, 210}, {40, 150, 60}};
        for (int k = 0; k < 3; ++k)
            for (int d = 0; d < 4; ++d) {
                const Image arrow = drawn(10, 4, [&](Canvas& c) {
                    switch (d) {
                    case 0: poly(c, {{5, 0}, {8, 4}, {2, 4}}, colours[k]); break;
                    case 1: poly(c, {{0, 1}, {7, 1}, {7, 0}, {10, 2}, {7, 4}, {7, 3}, {0, 3}}, colours[k]); break;
                    case 2: poly(c, {{2, 0}, {8, 0}, {5, 4}}, colours[k]); break;
                    default: poly(c, {{10, 1}, {3, 1}, {3, 0}, {0, 2}, {3, 4}, {3, 3}, {10, 3}}, colours[k]); break;
                    }
                });
                // The post is 26 high, so a board at row 2 + 6 * k is at -26 + 2 + 6 * k from its
                // foot: -24, -18 and -12. The four directions of one board share the same place
                // and are told apart only by their index.
                parts.push_back({b.add(arrow), -5, -26 + 2 + 6 * k, 0});
            }
        b.anim(173, {b.frame(parts, 16, 26)});
    }
}

// Fountains and the bandstand, animated.
void features(Builder& b) {
    // The two animations have four frames each and are built in one loop, but share nothing beyond
    // the frame number.
    std::vector<std::uint16_t> fountain, stand;
    for (int k = 0; k < 4; ++k) {
        fountain.push_back(b.bottom(drawn(26, 26, [k](Canvas& c) {
            fill_ellipse(c, 13, 20, 12.5, 5.5, {170, 166, 160});
            fill_ellipse(c, 13, 19, 11, 4.5, {60, 130, 200});
            c.fill_rect(12, 10, 3, 9, {180, 176, 170});
            for (int i = 0; i < 5; ++i) {
                // Each jet's angle advances 0.6 radians a frame, and neighbouring jets are 1.2
                // apart. The sign in the next line sends even and odd jets to opposite sides of
                // the basin.
                const double a = (i * 2 + k) * 0.6;
                line(c, 13.5, 9, 13.5 + 7 * std::cos(a) * (i % 2 ? 1 : -1), 16 + 2 * std::sin(a), 1, {170, 215, 250});
            }
            fill_ellipse(c, 13.5, 6 + (k % 2), 2, 3, {200, 230, 255});
        })));
        stand.push_back(b.bottom(drawn(28, 30, [k](Canvas& c) {
            poly(c, {{1, 22}, {27, 22}, {24, 28}, {4, 28}}, {200, 190, 170});
            for (int x : {4, 11, 17, 23}) c.fill_rect(x, 8, 2, 15, {250, 250, 245});
            poly(c, {{14, 0}, {28, 9}, {0, 9}}, {200, 50, 50});
            poly(c, {{14, 2}, {24, 8}, {4, 8}}, {230, 90, 80});
            for (int i = 0; i < 4; ++i)
                c.fill_rect(3 + i * 7, 9, 2, 1, (i + k) % 2 ? Rgb{255, 240, 120} : Rgb{255, 150, 60});
        })));
    }
    b.anim(593, fountain);
    b.anim(632, stand);
}

// ---- shops, entrances, gate, bus ----

Image stall(Rgb awning, Rgb stripe, Rgb sign, int kind) {
    // Shared by the three stalls: the colours and the sign picture vary while the outline stays
    // the same. The awning is six panels of 4.7 pixels, from 1 to 29.2, alternating between the
    // two colours.
    return drawn(30, 34, [&](Canvas& c) {
        // Counter and body.
        poly(c, {{3, 16}, {27, 16}, {27, 33}, {3, 33}}, {200, 170, 120});
        poly(c, {{3, 24}, {27, 24}, {27, 26}, {3, 26}}, {160, 120, 80});
        c.fill_rect(5, 18, 20, 6, {60, 40, 30});
        // Striped awning.
        for (int i = 0; i < 6; ++i) poly(c, {{1.0 + i * 4.7, 10}, {5.7 + i * 4.7, 10}, {5.7 + i * 4.7, 16}, {1.0 + i * 4.7, 16}}, i % 2 ? stripe : awning);
        poly(c, {{3, 6}, {27, 6}, {29, 10}, {1, 10}}, shade(awning, 0.8));
        // Sign on the roof.
        c.fill_rect(8, 0, 14, 6, sign);
        // The kind affects only the picture on the sign, and any value other than 0 or 1 gives the
        // drink.
        switch (kind) {
        case 0:  // a burger
            fill_ellipse(c, 15, 2, 4, 1.3, {210, 150, 70});
            c.fill_rect(11, 3, 8, 1, {100, 60, 30});
            fill_ellipse(c, 15, 4.5, 4, 1, {200, 140, 60});
            break;
        case 1:  // an ice cream
            poly(c, {{13, 3}, {17, 3}, {15, 6}}, {210, 160, 90});
            fill_ellipse(c, 15, 2.5, 2.5, 2, {250, 200, 220});
            break;
        default:  // a drink
            poly(c, {{12.5, 1}, {17.5, 1}, {17, 5.5}, {13, 5.5}}, {230, 240, 250});
            c.fill_rect(13, 3, 4, 2, {250, 200, 40});
            break;
        }
    });
}

void shops(Builder& b) {
    b.anim(294, {b.bottom(stall({220, 40, 40}, {250, 250, 250}, {250, 220, 60}, 0))});
    b.anim(295, {b.bottom(stall({240, 130, 190}, {250, 250, 250}, {120, 200, 250}, 1))});
    b.anim(104, {b.bottom(stall({250, 200, 40}, {60, 170, 80}, {250, 250, 250}, 2))});
    b.anim(426, {b.bottom(drawn(30, 34, [](Canvas& c) {
                     poly(c, {{2, 8}, {28, 8}, {28, 33}, {2, 33}}, {200, 210, 220});
                     poly(c, {{0, 8}, {15, 0}, {30, 8}}, {60, 100, 160});
                     c.fill_rect(6, 18, 6, 15, {80, 120, 200});
                     c.fill_rect(18, 18, 6, 15, {220, 90, 140});
                     fill_ellipse(c, 9, 13, 1.5, 1.5, {80, 120, 200});
                     fill_ellipse(c, 21, 13, 1.5, 1.5, {220, 90, 140});
                 }))});
    // Serving: the vendor leaning out (over any stall), then the customer
    // at the counter (a seat showing the visitor being served).
    const Image vendor = person_image(staff_outfit(2), Pose::wave_a, 2);
    const Image counter = drawn(30, 20, [](Canvas& c) {
        poly(c, {{3, 0}, {27, 0}, {27, 19}, {3, 19}}, {200, 170, 120});
        poly(c, {{3, 8}, {27, 8}, {27, 10}, {3, 10}}, {160, 120, 80});
        c.fill_rect(5, 2, 20, 6, {60, 40, 30});
    });
    // Vendor and counter are added once and used by number in the serving frames.
    const int ve = b.add(vendor), ce = b.add(counter);
    std::vector<std::uint16_t> serve;
    // The first frame is the vendor alone, to be laid over whichever stall is there. The three
    // that follow bring their own counter, because they show the scene from the customer's side.
    serve.push_back(b.frame({{ve, -5, -34, 0}}, 30, 34));
    // The vendor dips by one pixel in the middle frame, going -34, -33, -34. The customer is look
    // 0's column 43, marked as a seat, and stays still.
    for (int k = 0; k < 3; ++k)
        serve.push_back(b.frame({{ce, -15, -20, 0}, {ve, -5, -34 + (k % 2), 0}, {look_entry(0, 43 + 0), -5, -18, seat}}, 30, 34));
    b.anim(185, serve);

    // Ride entrances: a little booth with a flag, facing each way.
    const int numbers[4] = {106, 105, 109, 213};
    for (int d = 0; d < 4; ++d) {
        std::vector<std::uint16_t> frames;
        for (int k = 0; k < 2; ++k)
            frames.push_back(b.bottom(drawn(20, 30, [&](Canvas& c) {
                poly(c, {{3, 12}, {17, 12}, {17, 29}, {3, 29}}, {230, 210, 170});
                poly(c, {{1, 12}, {10, 6}, {19, 12}}, {180, 40, 40});
                c.fill_rect(9, 0, 1, 8, {60, 60, 60});
                // The flag's tip moves from 1.5 to 2.5 in the second frame while its two corners
                // on the pole stay fixed, which makes it flutter.
                poly(c, {{10, 0}, {16, 1.5 + k}, {10, 3}}, {250, 220, 40});
                // The door on the side the entrance faces.
                const double dx = d == 1 ? 12 : d == 3 ? 4 : 8;
                c.fill_rect(dx, 18, 4, 11, d == 0 ? Rgb{120, 90, 60} : Rgb{60, 40, 30});
                c.fill_rect(5, 14, 10, 2, {250, 250, 250});
            })));
        b.anim(numbers[d], frames);
    }

    // The park gate: the sign post with its banner, the other post, the
    // ticket booth in the middle.
    auto post = [](Canvas& c, double x, Rgb light) {
        c.fill_rect(x, 10, 8, 40, {200, 190, 170});
        c.fill_rect(x - 1, 8, 10, 3, {170, 160, 140});
        c.fill_rect(x + 2, 4, 4, 4, light);
    };
    // Open and closed differ only in colour. Because the shape and the anchor are the same,
    // changing from 317 to 319 does not shift the gate.
    auto banner = [&](bool open) {
        return drawn(110, 52, [open, post](Canvas& c) {
            post(c, 2, open ? Rgb{120, 250, 120} : Rgb{250, 80, 80});
            poly(c, {{6, 6}, {104, 6}, {104, 22}, {6, 22}}, open ? Rgb{30, 90, 170} : Rgb{110, 30, 30});
            poly(c, {{8, 8}, {102, 8}, {102, 20}, {8, 20}}, open ? Rgb{60, 130, 220} : Rgb{160, 50, 50});
            for (int i = 0; i < 8; ++i) fill_ellipse(c, 12 + i * 12.5, 5, 1.5, 1.5, open ? Rgb{255, 240, 120} : Rgb{120, 100, 90});
        });
    };
    const Image open_banner = banner(true), closed_banner = banner(false);
    // The left post starts at 2, so its centre is 6, the anchor used here. The right post starts
    // at 1 and is anchored at 5 for the same reason.
    b.anim(317, {b.one(open_banner, 6, 50)});
    b.anim(319, {b.one(closed_banner, 6, 50)});
    const auto right_post = [&](bool open) {
        return drawn(10, 52, [open, post](Canvas& c) { post(c, 1, open ? Rgb{120, 250, 120} : Rgb{250, 80, 80}); });
    };
    b.anim(318, {b.one(right_post(true), 5, 50)});
    b.anim(544, {b.one(right_post(false), 5, 50)});
    b.anim(543, {b.bottom(drawn(22, 26, [](Canvas& c) {
                     poly(c, {{2, 8}, {20, 8}, {20, 25}, {2, 25}}, {230, 220, 200});
                     poly(c, {{0, 8}, {11, 1}, {22, 8}}, {40, 110, 180});
                     c.fill_rect(6, 12, 10, 6, {150, 200, 240});
                     c.fill_rect(8, 19, 6, 6, {120, 90, 60});
                 }))});

    // The bus, facing left: front, middle sections, back; two liveries.
    const Rgb liveries[2] = {{230, 190, 40}, {60, 140, 220}};
    // Front, middle and back for each livery. The second livery's back is 212 and does not
    // continue from 180, so the numbers have to be looked up.
    const int parts[2][3] = {{176, 177, 178}, {179, 180, 212}};
    for (int v = 0; v < 2; ++v) {
        const Rgb body = liveries[v];
        // All sections are 18 high and anchored at their left edge on row 17, so sections set side
        // by side keep roof and wheels level. Their widths are 14, 12 and 10, which is the
        // distance from one section to the next.
        b.anim(parts[v][0], {b.one(drawn(14, 18, [&](Canvas& c) {
                                     poly(c, {{4, 0}, {14, 0}, {14, 15}, {0, 15}, {0, 5}}, body);
                                     poly(c, {{5, 2}, {13, 2}, {13, 7}, {2, 7}}, {150, 200, 240});
                                     c.fill_rect(0, 11, 2, 2, {250, 240, 180});
                                     fill_ellipse(c, 6, 15, 2.5, 2.5, {30, 30, 30});
                                 }),
                                 0, 17)});
        b.anim(parts[v][1], {b.one(drawn(12, 18, [&](Canvas& c) {
                                     c.fill_rect(0, 0, 12, 15, body);
                                     c.fill_rect(1, 2, 10, 5, {150, 200, 240});
                                     c.fill_rect(0, 9, 12, 1, shade(body, 0.7));
                                 }),
                                 0, 17)});
        b.anim(parts[v][2], {b.one(drawn(10, 18, [&](Canvas& c) {
                                     poly(c, {{0, 0}, {9, 0}, {10, 3}, {10, 15}, {0, 15}}, body);
                                     c.fill_rect(1, 2, 6, 5, {150, 200, 240});
                                     fill_ellipse(c, 5, 15, 2.5, 2.5, {30, 30, 30});
                                     c.fill_rect(9, 11, 1, 2, {220, 40, 40});
                                 }),
                                 0, 17)});
    }
}

// ---- rides ----

// The four by four rides stand on their platform; a ride thing is drawn
// from a point 5 pixels left of and 15 below the platform's middle.
constexpr int ride_dx = 5, ride_dy = -15;

struct RideArt {
    int width, height;
    std::function<void(Canvas&, int frame)> draw;
    std::vector<std::pair<int, int>> seats;  // per frame the seats' feet, in canvas pixels
};

// Builds one ride frame from its picture and seat places. The point (cx, by) is the platform's
// middle in canvas pixels, and the seats' feet are measured on the same canvas. The picture is
// part 0 and seat i is part i + 1, so every frame has to list the seats in the same order for
// riders to keep their places.
std::uint16_t ride_frame(Builder& b, const Image& body, const std::vector<std::pair<int, int>>& seats, int cx, int by) {
    std::vector<Part> parts;
    // Shifts canvas pixels to draw coordinates. The carousel's middle (48, 72) gives x0 = 5 - 48 =
    // -43 and y0 = -15 - 72 = -87.
    const int x0 = ride_dx - cx, y0 = ride_dy - by;
    parts.push_back({b.add(body), x0, y0, 0});
    // Moves from the feet to the figure's top left corner, 5 left and 20 up. With the carousel's
    // offsets, a seat at (82, 54) gives the part (34, -53). The figure itself is look 0's column
    // 31.
    for (auto [sx, sy] : seats) parts.push_back({look_entry(0, 31), x0 + sx - 5, y0 + sy - 20, seat});
    return b.frame(parts, body.width, body.height);
}

// A carousel: a striped canopy over horses going round.
std::vector<std::uint16_t> carousel(Builder& b, int frames, int seats, Rgb canopy) {
    std::vector<std::uint16_t> out;
    for (int k = 0; k < frames; ++k) {
        // Filled by the callback while the picture is painted, so it is complete only once drawn
        // has returned. ride_frame must therefore be called after it, as the other ride builders
        // also do.
        std::vector<std::pair<int, int>> places;
        const Image img = drawn(96, 80, [&](Canvas& c) {
            fill_ellipse(c, 48, 68, 44, 11, {150, 120, 90});
            fill_ellipse(c, 48, 66, 42, 9.5, {200, 170, 120});
            c.fill_rect(46, 20, 4, 46, {220, 200, 60});
            for (int i = 0; i < seats; ++i) {
                // A horse covers one seat spacing over the whole animation. With 4 seats and 8
                // frames that is 90 / 8 = 11.25 degrees a frame.
                const double a = 2 * M_PI * (i + k / double(frames)) / seats;
                const double x = 48 + 34 * std::cos(a), y = 60 + 7 * std::sin(a);
                // A negative sine means the far side of the platform. Those horses are painted
                // before the canopy so that it covers them, and in less detail.
                if (std::sin(a) < 0) {
                    c.fill_rect(x, 24, 1, y - 24, {230, 220, 120});
                    fill_ellipse(c, x, y - 6, 5, 3, {250, 250, 250});
                }
            }
            for (int i = 0; i < 12; ++i) {
                // Twelve wedges fan out from the tip at (48, 4), and each starts at the angle
                // where the previous one ended, so no gaps show between them.
                const double a0 = 2 * M_PI * i / 12, a1 = 2 * M_PI * (i + 1) / 12;
                poly(c, {{48, 4}, {48 + 46 * std::cos(a0), 22 + 9 * std::sin(a0)}, {48 + 46 * std::cos(a1), 22 + 9 * std::sin(a1)}},
                     i % 2 ? canopy : Rgb{250, 250, 240});
            }
            poly(c, {{46, 0}, {50, 0}, {48, 6}}, {250, 220, 40});
            for (int i = 0; i < seats; ++i) {
                const double a = 2 * M_PI * (i + k / double(frames)) / seats;
                const double x = 48 + 34 * std::cos(a), y = 60 + 7 * std::sin(a);
                // The near side, painted after the canopy. This test is the exact opposite of the
                // one in the first pass, so each horse is painted once, even at a sine of zero.
                if (std::sin(a) >= 0) {
                    c.fill_rect(x, 26, 1, y - 26, {230, 220, 120});
                    fill_ellipse(c, x, y - 6 + (i + k) % 2, 5.5, 3.5, i % 2 ? Rgb{250, 250, 250} : Rgb{110, 70, 40});
                    c.fill_rect(x + 3, y - 10 + (i + k) % 2, 2, 4, i % 2 ? Rgb{250, 250, 250} : Rgb{110, 70, 40});
                }
                // Stays outside the test so that horses on the far side also record a seat. Inside
                // it, the number of seats would change from frame to frame and the riders would be
                // given the wrong horses.
                places.push_back({int(x), int(y - 6 + (i + k) % 2)});
            }
        });
        out.push_back(ride_frame(b, img, places, 48, 72));
    }
    return out;
}

// A big wheel turning.
std::vector<std::uint16_t> wheel(Builder& b, int frames, int seats, double speed) {
    std::vector<std::uint16_t> out;
    for (int k = 0; k < frames; ++k) {
        std::vector<std::pair<int, int>> places;
        const Image img = drawn(90, 110, [&](Canvas& c) {
            poly(c, {{20, 108}, {45, 50}, {70, 108}, {64, 108}, {45, 60}, {26, 108}}, {120, 120, 140});
            cairo_set_line_width(c.cr, 2);
            c.colour({200, 60, 60});
            cairo_arc(c.cr, 45, 50, 38, 0, 2 * M_PI);
            cairo_stroke(c.cr);
            for (int i = 0; i < 10; ++i) {
                // The spokes turn by the same angle a frame as the cabins below, so the two keep
                // together. The speed is in radians, and a negative one reverses the wheel.
                const double a = 2 * M_PI * i / 10 + k * speed;
                line(c, 45, 50, 45 + 38 * std::cos(a), 50 + 38 * std::sin(a), 1, {230, 230, 240});
            }
            fill_ellipse(c, 45, 50, 4, 4, {250, 220, 60});
            for (int i = 0; i < seats; ++i) {
                const double a = 2 * M_PI * i / seats + k * speed;
                const double x = 45 + 38 * std::cos(a), y = 50 + 38 * std::sin(a);
                // Cabins are built around a point on the rim without rotating the canvas, which
                // keeps them upright all the way round.
                poly(c, {{x - 6, y + 3}, {x + 6, y + 3}, {x + 5, y + 11}, {x - 5, y + 11}}, i % 2 ? Rgb{60, 140, 230} : Rgb{250, 200, 40});
                line(c, x, y, x, y + 3, 1, {80, 80, 80});
                places.push_back({int(x), int(y + 9)});
            }
        });
        out.push_back(ride_frame(b, img, places, 45, 104));
    }
    return out;
}

// A swinging boat on its frame.
std::vector<std::uint16_t> swing_boat(Builder& b, int frames, double amplitude) {
    std::vector<std::uint16_t> out;
    for (int k = 0; k < frames; ++k) {
        std::vector<std::pair<int, int>> places;
        // One full swing over the animation. With 8 frames and amplitude 0.5 the boat is level at
        // k = 0 and 4, and at its extremes of 0.5 and -0.5 radians at k = 2 and 6.
        const double swing = amplitude * std::sin(2 * M_PI * k / std::max(1, frames));
        const Image img = drawn(100, 76, [&](Canvas& c) {
            poly(c, {{16, 74}, {48, 6}, {52, 6}, {84, 74}, {78, 74}, {50, 14}, {22, 74}}, {110, 80, 60});
            cairo_save(c.cr);
            // Moves the origin to the pivot before turning, so that the ropes and hull below can
            // use coordinates measured from it.
            cairo_translate(c.cr, 50, 8);
            cairo_rotate(c.cr, swing);
            line(c, -10, 0, -14, 44, 2, {90, 70, 50});
            line(c, 10, 0, 14, 44, 2, {90, 70, 50});
            poly(c, {{-38, 40}, {38, 40}, {30, 58}, {-30, 58}}, {150, 70, 40});
            poly(c, {{-38, 40}, {38, 40}, {36, 44}, {-36, 44}}, {220, 180, 60});
            for (int i = 0; i < 4; ++i) {
                const double sx = -24 + i * 16;
                // Seats are wanted in canvas pixels, so the pivot and rotation that cairo applies
                // to the hull are repeated by hand for the point (sx, 46). For the first seat, a
                // level boat gives (26, 54), and a swing of 0.5 radians gives (6, 36) after
                // truncation. Changing the pivot means changing it in both places.
                double wx = 50 + sx * std::cos(swing) - 46 * std::sin(swing);
                double wy = 8 + sx * std::sin(swing) + 46 * std::cos(swing);
                places.push_back({int(wx), int(wy)});
            }
            // Ends the rotation so that the cap over the pivot stays level.
            cairo_restore(c.cr);
            poly(c, {{46, 4}, {54, 4}, {54, 10}, {46, 10}}, {250, 220, 40});
        });
        out.push_back(ride_frame(b, img, places, 50, 74));
    }
    return out;
}

// Teacups spinning on a turntable.
std::vector<std::uint16_t> teacups(Builder& b, int frames, int seats) {
    std::vector<std::uint16_t> out;
    for (int k = 0; k < frames; ++k) {
        std::vector<std::pair<int, int>> places;
        const Image img = drawn(100, 50, [&](Canvas& c) {
            fill_ellipse(c, 50, 32, 48, 15, {120, 80, 150});
            fill_ellipse(c, 50, 31, 46, 13.5, {200, 160, 230});
            for (int i = 0; i < seats; ++i) {
                // The same step as on the carousel: with 6 cups and 8 frames, 60 / 8 = 7.5 degrees
                // a frame.
                const double a = 2 * M_PI * (i + k / double(frames)) / seats;
                const double x = 50 + 32 * std::cos(a), y = 30 + 9 * std::sin(a);
                // Colours repeat every third cup and depend on the seat number, not the position,
                // so a cup keeps its colour as it travels.
                const Rgb cup = i % 3 == 0 ? Rgb{240, 100, 140} : i % 3 == 1 ? Rgb{100, 180, 240} : Rgb{250, 210, 60};
                fill_ellipse(c, x, y + 4, 8, 4, shade(cup, 0.75));
                poly(c, {{x - 8, y + 4}, {x + 8, y + 4}, {x + 6, y - 3}, {x - 6, y - 3}}, cup);
                fill_ellipse(c, x, y - 3, 6, 2, shade(cup, 1.15));
                places.push_back({int(x), int(y + 2)});
            }
        });
        out.push_back(ride_frame(b, img, places, 50, 44));
    }
    return out;
}

// A hot-air balloon tethered over its platform, rising while it runs.
std::vector<std::uint16_t> balloon(Builder& b, int frames, double rise, bool collapsed) {
    std::vector<std::uint16_t> out;
    for (int k = 0; k < frames; ++k) {
        std::vector<std::pair<int, int>> places;
        // Rises slowly, then faster, then slowly again, from 0 in the first frame to the full
        // height in the last. With 8 frames and a rise of 40, frame 3 is at about 15.5. The max
        // prevents a division by zero when there is a single frame.
        const double lift = collapsed ? 0 : rise * (0.5 - 0.5 * std::cos(M_PI * k / std::max(1, frames - 1)));
        const Image img = drawn(80, 120, [&](Canvas& c) {
            fill_ellipse(c, 40, 112, 30, 7, {150, 140, 120});
            line(c, 40, 112, 40, 96 - lift, 1, {80, 80, 80});
            // The top of the basket. Basket, envelope and rider are all placed relative to it, so
            // they rise as one, while the platform and the lower end of the tether stay at 112.
            const double by = 92 - lift;
            c.fill_rect(32, by, 16, 9, {160, 110, 60});
            c.fill_rect(32, by, 16, 2, {200, 150, 90});
            if (collapsed) {
                poly(c, {{20, 112}, {60, 112}, {52, 100}, {30, 98}}, {220, 60, 60});
            } else {
                for (int i = 0; i < 6; ++i) {
                    const double x0 = 16 + i * 8;
                    poly(c, {{40, by - 8}, {x0, by - 38}, {x0 + 8, by - 38}}, i % 2 ? Rgb{240, 60, 60} : Rgb{250, 210, 40});
                }
                fill_ellipse(c, 40, by - 48, 25, 22, {240, 60, 60});
                // Three outlines of the same height and radii 25, 16 and 7 suggest the seams of a
                // round envelope. The colour and pen width are set after the outline, which is
                // fine because cairo reads them only when stroking.
                for (int i = 0; i < 3; ++i) {
                    cairo_save(c.cr);
                    ellipse(c.cr, 40, by - 48, 25 - i * 9, 22);
                    cairo_restore(c.cr);
                    c.colour({250, 210, 40});
                    cairo_set_line_width(c.cr, 3);
                    cairo_stroke(c.cr);
                }
            }
            // One seat in every frame, also when the balloon has collapsed, so the number of parts
            // stays the same.
            places.push_back({40, int(by + 5)});
        });
        out.push_back(ride_frame(b, img, places, 40, 114));
    }
    return out;
}

// A plain machine for the ride kinds the shipped park does not offer.
std::vector<std::uint16_t> machine(Builder& b, int frames, Rgb colour, int seats) {
    std::vector<std::uint16_t> out;
    for (int k = 0; k < frames; ++k) {
        std::vector<std::pair<int, int>> places;
        const Image img = drawn(80, 60, [&](Canvas& c) {
            fill_ellipse(c, 40, 48, 38, 10, shade(colour, 0.6));
            c.fill_rect(36, 10, 8, 38, {180, 180, 190});
            // The arm rocks through one full cycle, up to 0.6 radians either way. No division by
            // zero can occur, since with zero frames the loop body is never entered.
            const double a = 0.6 * std::sin(2 * M_PI * k / frames);
            cairo_save(c.cr);
            cairo_translate(c.cr, 40, 12);
            cairo_rotate(c.cr, a);
            c.fill_rect(-30, -3, 60, 6, colour);
            // The cars below are placed in canvas coordinates, so the rotation has to end here.
            cairo_restore(c.cr);
            for (int i = 0; i < seats; ++i) {
                // Spreads the seats evenly about the centre, 12 pixels apart along the tilted arm.
                // Four seats on a level arm are at 22, 34, 46 and 58, and a single seat would be
                // at 40.
                const double x = 40 + (i - (seats - 1) / 2.0) * 12 * std::cos(a);
                const double y = 20 + (i - (seats - 1) / 2.0) * 12 * std::sin(a);
                poly(c, {{x - 5, y}, {x + 5, y}, {x + 4, y + 7}, {x - 4, y + 7}}, shade(colour, 1.2));
                places.push_back({int(x), int(y + 6)});
            }
        });
        out.push_back(ride_frame(b, img, places, 40, 54));
    }
    return out;
}

// The boat ride's station: a landing stage with a boat.
std::uint16_t boat_station(Builder& b) {
    // Drawn without a seat place, since this is the station and not a boat carrying visitors.
    return b.bottom(drawn(30, 18, [](Canvas& c) {
        poly(c, {{0, 8}, {22, 8}, {30, 17}, {8, 17}}, {150, 110, 70});
        poly(c, {{6, 2}, {24, 2}, {21, 8}, {9, 8}}, {200, 140, 70});
        c.fill_rect(14, 0, 1, 4, {90, 60, 40});
    }));
}

void rides(Builder& b) {
    // The balloon (one seat), the big wheel (five), the boat ride's station,
    // the carousel (four), the swinging boat (four), the teacups (six).
    b.anim(355, balloon(b, 2, 0, false));
    // The running balloon climbs 40 pixels. The versions around it pass a rise of 0 and so stay on
    // the ground, and number 615 also shows the envelope lying flat.
    b.anim(385, balloon(b, 8, 40, false));
    b.anim(615, balloon(b, 2, 0, true));
    b.anim(325, wheel(b, 2, 5, 0.05));
    // Turns 2 pi / 80, or 4.5 degrees, a frame. That makes 36 degrees over the 8 frames, the gap
    // between two of the ten spokes.
    b.anim(333, wheel(b, 8, 5, 2 * M_PI / 80));
    b.anim(392, wheel(b, 4, 5, 2 * M_PI / 160));
    // Runs backwards at 9 degrees a frame, 72 degrees in all, which is the gap between two of the
    // five cabins.
    b.anim(613, wheel(b, 8, 5, -2 * M_PI / 40));
    b.anim(316, {boat_station(b)});
    b.anim(95, carousel(b, 8, 4, {220, 50, 60}));
    b.anim(96, swing_boat(b, 8, 0.5));
    // The boat barely moves here: four frames with an amplitude of 0.15 instead of 0.5.
    b.anim(463, swing_boat(b, 4, 0.15));
    b.anim(363, teacups(b, 8, 6));
    // Rides of the fuller game: running, broken down, scripted sequences and
    // a performer's tricks.
    b.anim(610, machine(b, 6, {200, 80, 200}, 4));
    b.anim(611, machine(b, 6, {80, 200, 120}, 4));
    b.anim(612, machine(b, 2, {120, 120, 120}, 4));
    // Each number gets the same machine in its own colour, going from {60, 100, 220} to {228, 100,
    // 80}. The red channel stays within 255 up to i = 16, so a longer list needs a smaller step.
    const int scripted[] = {388, 389, 390, 391, 396, 397, 398, 399, 401, 402, 403, 406, 407, 408, 409};
    for (int i = 0; i < int(std::size(scripted)); ++i)
        b.anim(scripted[i], machine(b, 4, Rgb{60 + 12 * i, 100, 220 - 10 * i}, 2));
    // The performer is rendered afresh in look 0's outfit and added as ordinary sprites, and does
    // not refer to the recolourable block.
    const Outfit acrobat = look_outfit(0);
    b.anim(377, {b.bottom(person_image(acrobat, Pose::cheer_a, 2)), b.bottom(person_image(acrobat, Pose::tumble, 2, 2))});
    b.anim(379, {b.bottom(person_image(acrobat, Pose::tumble, 2, 1)), b.bottom(person_image(acrobat, Pose::tumble, 2, 3))});
    b.anim(380, {b.bottom(person_image(acrobat, Pose::wave_a, 2)), b.bottom(person_image(acrobat, Pose::cheer_b, 2))});
}

// ---- roller coasters ----

void coasters(Builder& b) {
    // Track pieces of the three styles (animation base + piece state 1..22).
    const Rgb rails[3] = {{200, 40, 40}, {60, 60, 200}, {120, 80, 40}};
    const int bases[3] = {139, 116, 136};
    for (int s = 0; s < 3; ++s)
        for (int state = 1; state <= 22; ++state) {
            // The state is added to the style's base and starts at 1, so the base number itself is
            // not written for that style. Style 1 in state 5 gives 121.
            const int n = bases[s] + state;
            const Image piece = drawn(26, 10, [&](Canvas& c) {
                // The five states listed get slanting rails and all the others level ones. The
                // sleepers below are painted in the same places for both.
                const bool vertical = (state == 5 || state == 21 || state == 22 || state == 9 || state == 10);
                if (vertical) {
                    line(c, 9, 0, 17, 10, 1.5, rails[s]);
                    line(c, 13, 0, 21, 10, 1.5, rails[s]);
                } else {
                    line(c, 0, 3, 26, 3, 1.5, rails[s]);
                    line(c, 0, 7, 26, 7, 1.5, rails[s]);
                }
                for (int i = 2; i < 24; i += 5) c.fill_rect(i, 3, 1, 5, {90, 70, 50});
            });
            // Anchored at the centre of the 26 x 10 piece, whichever way the rails run.
            b.anim(n, {b.one(piece, 13, 5)});
        }
    // Feet and supports (authored for the renderer's coaster families).
    for (int f = 0; f < 3; ++f) {
        // Each style has a pair of numbers: 700, 702 and 704 for the feet and the odd ones after
        // them for the supports. The cars carry on from 706, so a fourth style would run into
        // them.
        b.anim(700 + 2 * f, {b.one(drawn(8, 4, [](Canvas& c) { c.fill_rect(0, 0, 8, 4, {150, 150, 150}); }), 4, 2)});
        // Anchored at its lower end, so the support reaches 12 pixels up from the draw position.
        // It takes the style's rail colour, darkened.
        b.anim(701 + 2 * f, {b.one(drawn(3, 12, [&](Canvas& c) { c.fill_rect(0, 0, 3, 12, shade(rails[f], 0.7)); }), 1, 12)});
    }
    for (int d = 0; d < 4; ++d) {
        const Image car = drawn(16, 10, [&](Canvas& c) {
            poly(c, {{0, 3}, {16, 3}, {14, 9}, {2, 9}}, {230, 60, 60});
            // The yellow block is on the left for odd directions and on the right for even ones,
            // so directions 0 and 2 look the same, as do 1 and 3.
            c.fill_rect(d % 2 ? 2 : 10, 0, 4, 3, {250, 220, 40});
        });
        const int e = b.add(car);
        // The car is the first part and the rider's seat the second. The seat shows look 0's
        // column 31, like the seats in ride_frame.
        b.anim(706 + d, {b.frame({{e, -8, -10, 0}, {look_entry(0, 31), -5, -24, seat}}, 16, 24)});
    }
    const Image empty_car = drawn(16, 10, [](Canvas& c) { poly(c, {{0, 3}, {16, 3}, {14, 9}, {2, 9}}, {230, 60, 60}); });
    // The anchor (8, 10) matches the offset (-8, -10) of the cars with a rider, so the hull stays
    // put when one replaces the other.
    b.anim(481, {b.one(empty_car, 8, 10)});
    b.anim(163, {b.one(drawn(14, 9, [](Canvas& c) { poly(c, {{0, 2}, {14, 2}, {12, 8}, {2, 8}}, {60, 120, 220}); }), 7, 9)});
    b.anim(469, {b.one(drawn(8, 5, [](Canvas& c) { c.fill_rect(0, 0, 8, 5, {120, 100, 80}); }), 4, 3)});
    b.anim(366, {b.one(drawn(24, 12, [](Canvas& c) {
                          c.fill_rect(0, 4, 24, 8, {200, 190, 170});
                          poly(c, {{0, 4}, {12, 0}, {24, 4}}, {200, 40, 40});
                      }),
                      12, 12)});
}

}  // namespace

// Builds all the art in one pass. The blank sprite and then people must come first, because
// look_entry assumes their entries; the groups after them use the entries that add returns for
// their own sprites.
ThingArt thing_art() {
    ThingArt art;
    // Works on the local art by reference, so every step below fills the object that is returned.
    Builder b{art};
    b.add(Image(1, 1));  // entry 0: none
    people(b);
    people_anims(b);
    staff_anims(b);
    overlays(b);
    scenery(b);
    features(b);
    shops(b);
    rides(b);
    coasters(b);
    // Sprite counts before each look's block, in the records the look
    // adjustment reads.
    art.sprite_info.assign(23 * 4, 0);
    // Starts at look 1, because look 0's block has no other block before it.
    for (int r = 1; r < 8; ++r) {
        const int record = ::wendmoor::look_info_records[std::size_t(r - 1)];
        // This is also the distance from a look 0 entry to the same column of look r. For look 7
        // it is 343, and look_entry(0, 31) + 343 = 32 + 343 = 375, which equals look_entry(7, 31).
        const int count = block_size * r;
        // The count is stored low byte first, because from look 6 on it no longer fits in one
        // byte: look 7's 343 becomes 87 and 1. The other two bytes of the 4 byte record stay zero.
        // The record index must be below 23, the number of records reserved above.
        art.sprite_info[std::size_t(record * 4)] = std::uint8_t(count);
        art.sprite_info[std::size_t(record * 4 + 1)] = std::uint8_t(count >> 8);
    }
    return art;
}

}  // namespace sampledata::wendmoor
