/*
 * Draws the park's people as small palette images, built from filled rectangles instead of stored
 * pictures. An Outfit supplies the colours and build, and a Pose is turned into a view, an arm
 * position and a leg position, which one drawing routine paints from the legs up to the hat.
 * Left-facing people are mirrored right-facing ones, and tumbling or lying ones are turned copies
 * of an upright figure. A separate mapping turns a sheet column into the pose, direction and frame
 * needed to draw it. Nothing changes between calls, so equal arguments give equal pictures.
 */
#include "sampledata/wendmoor/park_figures.h"

#include <array>
#include <functional>

namespace sampledata::wendmoor {

namespace {

// The rows that stop after four colours leave the shoes and everything after them to Outfit's own
// defaults, so a change to those defaults alters these looks too. look_outfit's mask of 7 depends
// on there being exactly eight rows.
const std::array<Outfit, 8> looks = {{
    {{240, 196, 160}, {110, 70, 40}, {210, 40, 40}, {50, 80, 160}},
    {{250, 210, 180}, {230, 200, 90}, {50, 110, 220}, {120, 120, 130}},
    {{130, 86, 56}, {30, 24, 20}, {40, 160, 70}, {120, 84, 50}},
    {{245, 200, 170}, {200, 80, 30}, {240, 200, 40}, {40, 50, 110}, {40, 30, 26}, true, {230, 60, 60}},
    {{200, 150, 110}, {30, 24, 20}, {160, 70, 190}, {110, 50, 140}, {40, 30, 26}, false, {}, false, true},
    {{110, 70, 44}, {60, 40, 24}, {240, 140, 30}, {170, 150, 100}},
    {{235, 195, 165}, {200, 200, 200}, {240, 240, 240}, {40, 40, 48}, {20, 20, 20}, true, {80, 60, 40}},
    {{250, 215, 185}, {240, 210, 100}, {30, 170, 170}, {70, 100, 180}, {200, 60, 60}, false, {}, true, true},
}};

struct Painter {
    Image img;
    explicit Painter(int w, int h) : img(w, h) {}
    // Colours are given as RGB and matched to the palette here, so shaded or mixed colours need
    // not be palette entries themselves. Two close shades can end up as the same index.
    void px(int x, int y, Rgb c) { img.set(x, y, palette_nearest(c)); }
    void rect(int x, int y, int w, int h, Rgb c) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) px(x + i, y + j, c);
    }
};

Image mirror(const Image& in) {
    Image out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) out.set(in.width - 1 - x, y, in.at(x, y));
    return out;
}

// Turns clockwise in quarter steps. The mask wraps the count, so 5 acts as 1 and -1 as 3. Odd
// turns swap the sides: an 11 by 20 figure becomes 20 by 11, and with one quarter its top left
// pixel (0, 0) lands at (19, 0), the top right, which puts the head on the right.
Image turn(const Image& in, int quarters) {
    quarters &= 3;
    if (quarters == 0) return in;
    if (quarters == 2) {
        Image out(in.width, in.height);
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x) out.set(in.width - 1 - x, in.height - 1 - y, in.at(x, y));
        return out;
    }
    Image out(in.height, in.width);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            if (quarters == 1) out.set(in.height - 1 - y, x, in.at(x, y));
            else out.set(y, in.width - 1 - x, in.at(x, y));
        }
    return out;
}

// Arms: where each hand goes.
enum class Arms { down, swing_a, swing_b, up, left_up, right_out, chin, out, mouth, crossed, forward };
enum class Legs { together, stride_a, stride_b, tap, seated, seated_back, ground };

// A figure facing the viewer (front), away (back) or to the right (side).
Image figure(const Outfit& o, int view, Arms arms, Legs legs, int lower = 0, bool queasy = false, Rgb held = {}) {
    Painter p(11, 20);
    // The head and body hang from top while the feet stay on row 19, so lowering a figure shortens
    // its legs and does not move it down. An ordinary upright figure has its hips at row 13; a
    // small one has them at row 18, leaving one row of trousers above the shoes. Poses use a lower
    // of 1 or 2 for a crouch, and more for sitting.
    const int top = (o.small ? 5 : 0) + lower;
    // Face, neck and hands all take this colour, so one mix with green makes the whole person look
    // ill.
    const Rgb skin = queasy ? mix(o.skin, Rgb{120, 200, 90}, 0.5) : o.skin;
    const Rgb shirt_dark = shade(o.shirt, 0.7);
    const bool side = view == 1, back = view == 0;
    // Legs and shoes.
    const int hip = top + 13, foot = 19;
    // Here `to` is the shoe row and the trousers stop just above it: from 13 to 19 paints trousers
    // on rows 13 to 18 and shoes on 19. When `from` is not above `to`, the trouser loop draws
    // nothing and only the shoes appear, as happens with a small figure's lifted foot.
    auto leg = [&](int x, int from, int to) {
        p.rect(x, from, 2, to - from, o.trousers);
        p.rect(x, to, 2, 1, o.shoes);
    };
    switch (legs) {
    case Legs::together:
        // From the side the two legs overlap by one column and read as a single block three pixels
        // wide; from the front, columns 3 and 6 leave a gap between them.
        if (side) leg(4, hip, foot), leg(5, hip, foot);
        else leg(3, hip, foot), leg(6, hip, foot);
        break;
    case Legs::stride_a:
        if (side) leg(3, hip, foot), leg(6, hip, foot - 1);
        else leg(3, hip, foot), leg(6, hip, foot - 1);
        break;
    case Legs::stride_b:
        if (side) leg(6, hip, foot), leg(3, hip, foot - 1);
        else leg(3, hip, foot - 1), leg(6, hip, foot);
        break;
    case Legs::tap:
        leg(3, hip, foot), leg(6, hip, foot - 2);
        break;
    case Legs::seated:
        // The lap takes two rows, the shins two and the shoes one. With the lower of 2 that the
        // seated poses pass, an ordinary figure's hips are at row 15, so the shoes fall on row 19,
        // the last one.
        p.rect(3, hip, 5, 2, o.trousers);
        p.rect(3, hip + 2, 2, 2, o.trousers), p.rect(6, hip + 2, 2, 2, o.trousers);
        p.rect(3, hip + 4, 2, 1, o.shoes), p.rect(6, hip + 4, 2, 1, o.shoes);
        break;
    case Legs::seated_back: p.rect(3, hip, 5, 2, o.trousers); break;
    case Legs::ground:
        // These legs lie flat along row 18 whatever the hip height. The caller's lower of 5 brings
        // an ordinary figure's hips to that same row, so the body rests directly on them.
        p.rect(2, foot - 1, 8, 1, o.trousers);
        p.rect(9, foot - 1, 2, 1, o.shoes);
        break;
    }
    // Body.
    const int shoulder = top + 7;
    if (side) p.rect(4, shoulder, 4, 6, o.shirt), p.rect(4, shoulder + 5, 4, 1, shirt_dark);
    else p.rect(3, shoulder, 5, 6, o.shirt), p.rect(3, shoulder + 5, 5, 1, shirt_dark);
    // Arms: a sleeve and a hand.
    auto arm = [&](int x, int y, int len, bool up) {
        // For a raised arm y is the row just below the sleeve, and for a hanging one it is the
        // sleeve's first row. With y 8 and len 4, a hanging arm covers rows 8 to 11 with the hand
        // on 12; raised, it covers rows 4 to 7 with the hand on 3.
        if (up) {
            p.rect(x, y - len, 1, len, o.shirt);
            p.px(x, y - len - 1, skin);
        } else {
            p.rect(x, y, 1, len, o.shirt);
            p.px(x, y + len, skin);
        }
    };
    const int lx = side ? 5 : 2, rx = side ? 6 : 8;
    switch (arms) {
    case Arms::down:
        if (side) arm(5, shoulder + 1, 4, false);
        else arm(lx, shoulder + 1, 4, false), arm(rx, shoulder + 1, 4, false);
        break;
    case Arms::swing_a:
        // In side view the sleeve has the shirt's colour and disappears against the body, so the
        // swing shows in the hand, drawn two pixels wide: at columns 3 and 4, behind, for this
        // step, and at 6 and 7, ahead, for the other.
        if (side) arm(4, shoulder + 1, 3, false), p.px(3, shoulder + 4, skin);
        else arm(lx, shoulder, 4, false), arm(rx, shoulder + 1, 3, false);
        break;
    case Arms::swing_b:
        if (side) arm(6, shoulder + 1, 3, false), p.px(7, shoulder + 4, skin);
        else arm(lx, shoulder + 1, 3, false), arm(rx, shoulder, 4, false);
        break;
    case Arms::up:
        arm(side ? 5 : 2, shoulder + 1, 5, true);
        if (!side) arm(8, shoulder + 1, 5, true);
        break;
    case Arms::left_up:
        arm(side ? 6 : 8, shoulder + 1, 5, true);
        if (!side) arm(2, shoulder + 1, 4, false);
        break;
    case Arms::right_out:
        p.rect(side ? 8 : 8, shoulder + 1, 2, 1, o.shirt), p.px(10, shoulder + 1, skin);
        if (!side) arm(2, shoulder + 1, 4, false);
        break;
    case Arms::chin:
        if (!side) arm(2, shoulder + 1, 4, false);
        p.rect(side ? 7 : 6, shoulder, 1, 1, o.shirt), p.px(side ? 7 : 6, shoulder - 1, skin);
        break;
    case Arms::out:
        p.rect(1, shoulder + 1, 2, 1, o.shirt), p.rect(8, shoulder + 1, 2, 1, o.shirt);
        p.px(0, shoulder, skin), p.px(10, shoulder, skin);
        break;
    case Arms::mouth:
        if (!side) arm(2, shoulder + 1, 4, false);
        p.rect(side ? 7 : 6, shoulder - 1, 1, 2, o.shirt);
        // The held colour is used by this arm position alone; the others ignore it.
        p.rect(side ? 8 : 7, shoulder - 2, 2, 2, held);
        break;
    case Arms::crossed: p.rect(3, shoulder + 2, 5, 1, shade(o.shirt, 0.85)); break;
    case Arms::forward:
        p.rect(side ? 7 : 2, shoulder + 2, side ? 3 : 1, 1, o.shirt);
        if (!side) p.rect(8, shoulder + 2, 1, 1, o.shirt);
        p.px(side ? 10 : 2, shoulder + 3, skin);
        if (!side) p.px(8, shoulder + 3, skin);
        break;
    }
    // Head.
    const int head = top + 2;
    const int hx = side ? 4 : 3, hw = side ? 4 : 5;
    p.rect(hx, head, hw, 5, skin);
    p.rect(hx, head - 1, hw, 2, o.hair);
    // From behind, hair covers four of the five head rows and leaves the lowest as the neck. From
    // the side, the single skin pixel at column 8 sticks out past the head as a nose.
    if (back) p.rect(hx, head, hw, 4, o.hair);
    else if (side) p.rect(hx, head, 2, 3, o.hair), p.px(8, head + 2, skin), p.px(7, head + 2, Rgb{30, 30, 30});
    else p.px(4, head + 2, Rgb{30, 30, 30}), p.px(6, head + 2, Rgb{30, 30, 30}), p.px(5, head + 4, shade(skin, 0.75));
    if (o.long_hair && !side) p.rect(hx - 1, head, 1, 5, o.hair), p.rect(hx + hw, head, 1, 5, o.hair);
    if (o.long_hair && side) p.rect(hx - 1, head, 1, 5, o.hair);
    // The brim replaces the top row of hair and reaches one pixel past the head on both sides; the
    // darker shade separates it from the crown.
    if (o.hat) p.rect(hx - 1, head - 1, hw + 2, 1, shade(o.hat_colour, 0.8)), p.rect(hx, head - 2, hw, 1, o.hat_colour);
    return p.img;
}

// view: front for facing down the map, back for up, side for right (and
// mirrored for left).
Image facing(int direction, const std::function<Image(int view)>& draw) {
    // The mask wraps any direction, so 6 is drawn as 2, the front view, and only 3 reaches the
    // default, where the right-facing view is mirrored.
    switch (direction & 3) {
    case 0: return draw(0);
    case 1: return draw(1);
    case 2: return draw(2);
    default: return mirror(draw(1));
    }
}

}  // namespace

// Looks repeat every eight, so 9 gives the same outfit as 1. The reference is to the constant
// table and stays good.
const Outfit& look_outfit(int look) { return looks[std::size_t(look & 7)]; }

// Any kind other than 0 and 1 gets the last outfit, so a new kind needs its own case to look
// different.
Outfit staff_outfit(int kind) {
    switch (kind) {
    case 0: return {{250, 220, 60}, {240, 120, 20}, {240, 80, 160}, {80, 200, 240}, {240, 240, 240}, true, {240, 60, 60}};
    case 1: return {{235, 195, 165}, {80, 50, 30}, {40, 70, 170}, {40, 70, 170}, {30, 30, 30}, true, {250, 200, 30}};
    default: return {{220, 175, 140}, {60, 40, 24}, {40, 140, 60}, {40, 140, 60}, {30, 30, 30}, true, {40, 100, 40}};
    }
}

// The jacket repeats every five looks and the hat every two, so looks 0 to 9 are all different and
// 10 repeats 0. Look 7, for example, has jacket 2 and a hat. The look must not be negative, as the
// remainder is used directly as an index.
Outfit thug_outfit(int look) {
    static const Rgb jackets[5] = {{30, 30, 36}, {80, 20, 20}, {40, 40, 80}, {60, 60, 60}, {90, 60, 20}};
    return {{210, 170, 140}, {20, 20, 20}, jackets[look % 5], {30, 30, 40}, {10, 10, 10}, look % 2 == 1, {20, 20, 20}};
}

// Direction matters only to the poses drawn through facing, and frame only to the tumble; the
// others have a fixed view. The second picture of a pair usually changes just the arms, a foot or
// the height, which keeps the person in place when the two alternate.
Image person_image(const Outfit& o, Pose pose, int direction, int frame) {
    const Rgb ice{250, 240, 220}, cup{220, 60, 60};
    switch (pose) {
    case Pose::stand: return facing(direction, [&](int v) { return figure(o, v, Arms::down, Legs::together); });
    case Pose::walk_a: return facing(direction, [&](int v) { return figure(o, v, Arms::swing_a, Legs::stride_a); });
    case Pose::walk_b: return facing(direction, [&](int v) { return figure(o, v, Arms::swing_b, Legs::stride_b); });
    case Pose::queue: return facing(direction, [&](int v) { return figure(o, v, Arms::crossed, Legs::together); });
    case Pose::wait_a: return figure(o, 2, Arms::crossed, Legs::together);
    case Pose::wait_b: return figure(o, 2, Arms::crossed, Legs::tap);
    case Pose::sick_a: return figure(o, 2, Arms::crossed, Legs::together, 1, true);
    case Pose::sick_b: return figure(o, 2, Arms::forward, Legs::together, 2, true);
    case Pose::think_a: return figure(o, 2, Arms::chin, Legs::together);
    case Pose::think_b: return figure(o, 1, Arms::chin, Legs::together);
    case Pose::cheer_a: return figure(o, 2, Arms::up, Legs::together);
    case Pose::cheer_b: return figure(o, 2, Arms::up, Legs::tap, 1);
    case Pose::wave_a: return figure(o, 2, Arms::left_up, Legs::together);
    case Pose::wave_b: return figure(o, 2, Arms::down, Legs::together);
    case Pose::point_a: return figure(o, 2, Arms::right_out, Legs::together);
    case Pose::point_b: return figure(o, 1, Arms::right_out, Legs::together);
    case Pose::shrug_a: return figure(o, 2, Arms::out, Legs::together);
    case Pose::shrug_b: return figure(o, 2, Arms::out, Legs::tap);
    // The frame is the number of quarter turns, so four frames make a full roll. Frames 1 and 3
    // are 20 wide and 11 tall, unlike the upright ones.
    case Pose::tumble: return turn(figure(o, 2, Arms::out, Legs::stride_a), frame);
    case Pose::lying: return turn(figure(o, 2, Arms::out, Legs::together), 1);
    case Pose::seated: return figure(o, 2, Arms::forward, Legs::seated, 2);
    case Pose::seated_back: return figure(o, 0, Arms::down, Legs::seated_back, 2);
    case Pose::ride_up: return figure(o, 2, Arms::up, Legs::seated, 2);
    // At this depth an ordinary figure's lap is on rows 17 and 18, and the shoes of the full
    // seated legs would fall below the picture, so the shorter leg shape is used.
    case Pose::seated_low: return figure(o, 2, Arms::forward, Legs::seated_back, 4);
    case Pose::seated_wave: return figure(o, 2, Arms::left_up, Legs::seated, 2);
    case Pose::eat: return figure(o, 2, Arms::mouth, Legs::together, 0, false, ice);
    case Pose::drink: return figure(o, 1, Arms::mouth, Legs::together, 0, false, cup);
    case Pose::sit_ground: return figure(o, 1, Arms::down, Legs::ground, 5);
    case Pose::thrown: return figure(o, 2, Arms::up, Legs::stride_a);
    case Pose::carry_tool: return facing(direction, [&](int v) { return figure(o, v, Arms::forward, Legs::together); });
    case Pose::work_a: return facing(direction, [&](int v) { return figure(o, v, Arms::forward, Legs::stride_a); });
    case Pose::work_b: return facing(direction, [&](int v) { return figure(o, v, Arms::forward, Legs::stride_b); });
    }
    // Reached only by a value that is none of the named poses, which is drawn standing and facing
    // the viewer.
    return figure(o, 2, Arms::down, Legs::together);
}

// The column ranges are tested in rising order, so each test relies on the ones before it having
// returned. The lists are indexed by distance from the start of their range and must keep exactly
// its length: 14 poses for columns 12 to 25 and 13 for 30 to 42.
PoseColumn pose_column(int c) {
    if (c < 4) return {Pose::stand, c, 0};
    // Walking columns come in pairs, one pair a direction: column 7 is 3 past the start, which
    // gives the second step, walk_b, in direction 1.
    if (c < 12) return {(c - 4) % 2 ? Pose::walk_b : Pose::walk_a, (c - 4) / 2, 0};
    static const Pose singles[] = {Pose::wait_a,  Pose::wait_b,  Pose::sick_a,  Pose::sick_b,   Pose::think_a,
                                   Pose::think_b, Pose::cheer_a, Pose::cheer_b, Pose::wave_a,   Pose::wave_b,
                                   Pose::point_a, Pose::point_b, Pose::shrug_a, Pose::shrug_b};
    if (c < 26) return {singles[c - 12], 2, 0};
    if (c < 30) return {Pose::tumble, 2, c - 26};
    static const Pose rest[] = {Pose::lying, Pose::seated, Pose::seated_back, Pose::ride_up, Pose::seated_wave,
                                Pose::eat,   Pose::eat,    Pose::drink,       Pose::drink,   Pose::sit_ground,
                                Pose::sit_ground, Pose::thrown, Pose::thrown};
    // Neighbouring columns may name the same pose: 35 and 36 are both eat, so an animation running
    // over them holds the picture.
    if (c < 43) return {rest[c - 30], (c == 40 || c == 42) ? 1 : 2, 0};
    if (c < 47) return {Pose::queue, c - 43, 0};
    // Column 47 is the low seat; every later column gives the raised-arm ride pose, so there is no
    // upper limit to check.
    return {c == 47 ? Pose::seated_low : Pose::ride_up, 2, 0};
}

}  // namespace sampledata::wendmoor
