// The game's models: the street with its door, the hall and its pool, the
// walking figure, the rats' run cycle, the trophy, debris, the gun and its
// sights, the HUD rat and the props.
#include <algorithm>
#include <cmath>
#include <string>

#include "sampledata/dovrake/street_data.h"
#include "sampledata/kit3d/msx_writer.h"

namespace dovrake_data {

namespace {

using kit3d_data::MsxFace;
using kit3d_data::MsxPart;
using kit3d_data::MsxVertex;

constexpr double pi = 3.14159265358979323846;

struct P3 {
    double x, y, z;
};
P3 sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

MsxFace paint(double r, double g, double b) {
    MsxFace f;
    f.r = r, f.g = g, f.b = b;
    return f;
}
MsxFace textured(const char* name) {
    MsxFace f;
    f.texture = name;
    return f;
}

int vertex(MsxPart& part, P3 p, double u = 0, double v = 0, bool uv = false) {
    part.vertices.push_back({p.x, p.y, p.z, uv, u, v});
    return int(part.vertices.size());
}

// A polygon over corners given in order around it, turned so that its
// front faces `facing`; texture coordinates from uv (u, v per corner).
void face(MsxPart& part, std::vector<P3> corners, P3 facing, const MsxFace& how,
          std::vector<std::pair<double, double>> uv = {}) {
    P3 n = cross(sub(corners[1], corners[0]), sub(corners[2], corners[0]));
    if (dot(n, facing) < 0) {
        std::reverse(corners.begin(), corners.end());
        std::reverse(uv.begin(), uv.end());
    }
    MsxFace f = how;
    f.vertices.clear();
    for (std::size_t i = 0; i < corners.size(); ++i)
        f.vertices.push_back(uv.empty() ? vertex(part, corners[i])
                                        : vertex(part, corners[i], uv[i].first, uv[i].second, true));
    part.faces.push_back(f);
}

// A rectangle in a plane of constant x, y or z, textured with `repeat`
// units a tile.
void wall_x(MsxPart& p, double x, double y0, double y1, double z0, double z1, double facing, const MsxFace& how,
            double tile = 1) {
    face(p, {{x, y0, z0}, {x, y0, z1}, {x, y1, z1}, {x, y1, z0}}, {facing, 0, 0}, how,
         {{z0 / tile, -y0 / tile}, {z1 / tile, -y0 / tile}, {z1 / tile, -y1 / tile}, {z0 / tile, -y1 / tile}});
}
void wall_z(MsxPart& p, double z, double y0, double y1, double x0, double x1, double facing, const MsxFace& how,
            double tile = 1) {
    face(p, {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, {0, 0, facing}, how,
         {{x0 / tile, -y0 / tile}, {x1 / tile, -y0 / tile}, {x1 / tile, -y1 / tile}, {x0 / tile, -y1 / tile}});
}
void floor_y(MsxPart& p, double y, double x0, double x1, double z0, double z1, double facing, const MsxFace& how,
             double tile = 1) {
    face(p, {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, {0, facing, 0}, how,
         {{x0 / tile, z0 / tile}, {x1 / tile, z0 / tile}, {x1 / tile, z1 / tile}, {x0 / tile, z1 / tile}});
}

// A prism of n sides about a vertical axis.
void prism(MsxPart& p, double cx, double cz, double r, double y0, double y1, int n, const MsxFace& side,
           const MsxFace& top, bool bottom = false) {
    std::vector<P3> up, down;
    for (int i = 0; i < n; ++i) {
        double a = 2 * pi * i / n, b = 2 * pi * (i + 1) / n;
        P3 a0{cx + r * std::cos(a), y0, cz + r * std::sin(a)}, b0{cx + r * std::cos(b), y0, cz + r * std::sin(b)};
        P3 a1{a0.x, y1, a0.z}, b1{b0.x, y1, b0.z};
        double m = (a + b) / 2;
        face(p, {a0, b0, b1, a1}, {std::cos(m), 0, std::sin(m)}, side,
             {{double(i) / n, 1}, {double(i + 1) / n, 1}, {double(i + 1) / n, 0}, {double(i) / n, 0}});
        up.push_back(a1);
        down.push_back(a0);
    }
    std::vector<std::pair<double, double>> uv;
    for (int i = 0; i < n; ++i) uv.push_back({0.5 + 0.5 * std::cos(2 * pi * i / n), 0.5 + 0.5 * std::sin(2 * pi * i / n)});
    face(p, up, {0, 1, 0}, top, uv);
    if (bottom) face(p, down, {0, -1, 0}, top, uv);
}

void box(MsxPart& p, P3 a, P3 b, const MsxFace& how) { kit3d_data::msx_add_box(p, a.x, a.y, a.z, b.x, b.y, b.z, how); }

// An eight-sided diamond: the sight and the hit marker.
void diamond(MsxPart& p, double r, const MsxFace& how) {
    P3 top{0, r, 0}, bottom{0, -r, 0};
    for (int i = 0; i < 4; ++i) {
        double a = pi / 2 * i, b = pi / 2 * (i + 1);
        P3 e0{r * std::cos(a), 0, r * std::sin(a)}, e1{r * std::cos(b), 0, r * std::sin(b)};
        P3 mid{(e0.x + e1.x) / 2, 0, (e0.z + e1.z) / 2};
        face(p, {top, e0, e1}, {mid.x, r / 2, mid.z}, how);
        face(p, {bottom, e1, e0}, {mid.x, -r / 2, mid.z}, how);
    }
}

std::string write(const MsxPart& p) { return kit3d_data::msx_write(p); }

// ---- the street ----

// The door's two leaves, the city's vertices 1 to 18: each leaf a 3 x 3
// grid of vertices on the wall plane x = 2.0, 1-9 the near leaf (sliding
// towards -z as it opens), 10-18 the far one.
void door(MsxPart& p) {
    const double z0 = 3.08, z1 = 3.447, zm = (z0 + z1) / 2, y0 = 0.05, y1 = 0.66;
    MsxFace wood = textured("door");
    wood.two_sided = true;
    for (int leaf = 0; leaf < 2; ++leaf) {
        double a = leaf ? zm : z0, b = leaf ? z1 : zm;
        int first = int(p.vertices.size()) + 1;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                double z = a + (b - a) * col / 2, y = y0 + (y1 - y0) * row / 2;
                vertex(p, {2.0, y, z}, (leaf ? 0.5 : 0) + 0.5 * col / 2, 1 - double(row) / 2, true);
            }
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col) {
                MsxFace f = wood;
                int v = first + row * 3 + col;
                f.vertices = {v, v + 1, v + 4, v + 3};
                p.faces.push_back(f);
            }
    }
}

std::string city() {
    MsxPart p;
    p.hints = 2;  // the camera stands inside it
    door(p);
    MsxFace road = textured("road"), slabs = textured("pavement"), brick = textured("brick"),
            kerb = paint(0.55, 0.55, 0.5), dark = paint(0.12, 0.1, 0.1), frame = paint(0.35, 0.25, 0.15);
    floor_y(p, 0, -1.2, 1.2, 0, 12, 1, road, 2.4);
    floor_y(p, 0.05, -2.0, -1.2, 0, 12, 1, slabs, 0.4);
    floor_y(p, 0.05, 1.2, 2.0, 0, 12, 1, slabs, 0.4);
    wall_x(p, -1.2, 0, 0.05, 0, 12, 1, kerb, 0.5);
    wall_x(p, 1.2, 0, 0.05, 0, 12, -1, kerb, 0.5);
    // The left wall whole; the right one around the doorway.
    const double top = 2.2;
    wall_x(p, -2.0, 0.05, top, 0, 12, 1, brick, 0.8);
    wall_x(p, 2.0, 0.05, top, 0, 3.08, -1, brick, 0.8);
    wall_x(p, 2.0, 0.05, top, 3.447, 12, -1, brick, 0.8);
    wall_x(p, 2.0, 0.66, top, 3.08, 3.447, -1, brick, 0.8);
    // The doorway's frame, and the dark passage behind it.
    wall_z(p, 3.08, 0.05, 0.66, 1.98, 2.0, 1, frame);
    wall_z(p, 3.447, 0.05, 0.66, 1.98, 2.0, -1, frame);
    // The near end: a building across the street; the far end: a low wall.
    wall_z(p, 0, 0, top, -2.0, 2.0, 1, brick, 0.8);
    wall_z(p, 12, 0, 0.5, -2.0, 2.0, -1, brick, 0.8);
    floor_y(p, 0.5, -2.0, 2.0, 12, 12.15, 1, dark);
    // Window sills and a roof edge to break the walls' line.
    for (double z : {1.5, 5.0, 8.5}) {
        box(p, {-2.0, 1.2, z - 0.4}, {-1.96, 1.24, z + 0.4}, paint(0.6, 0.6, 0.55));
        box(p, {1.96, 1.2, z + 0.6}, {2.0, 1.24, z + 1.4}, paint(0.6, 0.6, 0.55));
    }
    box(p, {-2.05, top, 0}, {-1.9, top + 0.08, 12}, paint(0.3, 0.3, 0.32));
    box(p, {1.9, top, 0}, {2.05, top + 0.08, 12}, paint(0.3, 0.3, 0.32));
    // The two billboards, tagged 1 and 2: their light flickers.
    MsxFace left = textured("bbleft"), right = textured("bbrite");
    left.tagged = true, left.tag = 1;
    right.tagged = true, right.tag = 2;
    // Read from the street, the left wall's words run towards -z and the
    // right wall's towards +z.
    face(p, {{-1.98, 1.35, 6.7}, {-1.98, 1.35, 4.3}, {-1.98, 2.05, 4.3}, {-1.98, 2.05, 6.7}}, {1, 0, 0}, left,
         {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    face(p, {{1.98, 1.35, 6.3}, {1.98, 1.35, 8.7}, {1.98, 2.05, 8.7}, {1.98, 2.05, 6.3}}, {-1, 0, 0}, right,
         {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    box(p, {-2.0, 1.3, 4.25}, {-1.985, 1.35, 6.75}, frame);
    box(p, {1.985, 1.3, 6.25}, {2.0, 1.35, 8.75}, frame);
    return write(p);
}

// The hall beyond the door: the passage stepping down from the street, and
// the room around the pool, its floor at -0.355.
std::string hall() {
    MsxPart p;
    p.hints = 2;
    MsxFace tiles = textured("hallwall"), floor = textured("hallflr"), ceiling = paint(0.75, 0.72, 0.65),
            step = paint(0.4, 0.36, 0.3);
    const double z0 = 3.08, z1 = 3.447, f = -0.355, roof = 1.3;
    // The passage: ten steps of 0.14 down 0.045 each from x = 2.0.
    for (int n = 0; n < 10; ++n) {
        double x0 = 2.0 + 0.14 * n, x1 = n == 9 ? 3.5 : x0 + 0.14, y = 0.05 - 0.045 * n;
        floor_y(p, y, x0, x1, z0, z1, 1, step, 0.5);
        if (n > 0) wall_x(p, x0, y, y + 0.045, z0, z1, -1, step);
    }
    wall_z(p, z0, f, 0.66, 2.0, 3.5, 1, tiles, 0.6);
    wall_z(p, z1, f, 0.66, 2.0, 3.5, -1, tiles, 0.6);
    floor_y(p, 0.66, 2.0, 3.5, z0, z1, -1, ceiling);
    // The room.
    const double x0 = 3.45, x1 = 7.35, r0 = 3.13, r1 = 7.03;
    floor_y(p, f, x0, x1, r0, r1, 1, floor, 0.5);
    floor_y(p, roof, x0, x1, r0, r1, -1, ceiling);
    wall_x(p, x0, f, roof, r0, z0, 1, tiles, 0.6);
    wall_x(p, x0, f, roof, z1, r1, 1, tiles, 0.6);
    wall_x(p, x0, 0.66, roof, z0, z1, 1, tiles, 0.6);
    wall_x(p, x1, f, roof, r0, r1, -1, tiles, 0.6);
    wall_z(p, r0, f, roof, x0, x1, 1, tiles, 0.6);
    wall_z(p, r1, f, roof, x0, x1, -1, tiles, 0.6);
    // Lights along the ceiling.
    MsxFace lamp = paint(1, 0.95, 0.7);
    lamp.lit = false;
    for (double z : {4.2, 5.9})
        for (double x : {4.4, 6.2}) floor_y(p, roof - 0.01, x - 0.25, x + 0.25, z - 0.08, z + 0.08, -1, lamp);
    return write(p);
}

std::string pool() {
    MsxPart p;
    MsxFace water = textured("water"), rim = paint(0.85, 0.85, 0.8);
    const double y = -0.355;
    floor_y(p, y + 0.002, 4.6, 5.4, 4.6, 5.4, 1, water, 0.8);
    box(p, {4.5, y, 4.5}, {5.5, y + 0.04, 4.6}, rim);
    box(p, {4.5, y, 5.4}, {5.5, y + 0.04, 5.5}, rim);
    box(p, {4.5, y, 4.6}, {4.6, y + 0.04, 5.4}, rim);
    box(p, {5.4, y, 4.6}, {5.5, y + 0.04, 5.4}, rim);
    return write(p);
}

// The figure: a torso with a head, two arms and two legs, each limb a part
// of its own (tags 1 left leg, 2 right leg, 3 left arm, 4 right arm, 5
// head) hanging from its joint; facing +z, feet at -0.59.
std::string chappy() {
    MsxPart root;
    MsxFace shirt = paint(0.2, 0.45, 0.8), skin = paint(0.95, 0.78, 0.62), trousers = paint(0.25, 0.22, 0.3),
            hair = paint(0.35, 0.2, 0.1), shoe = paint(0.1, 0.1, 0.1);
    box(root, {-0.11, -0.2, -0.06}, {0.11, 0.08, 0.06}, shirt);
    auto limb = [&](int tag, double w, double len, const MsxFace& upper, const MsxFace& end, double end_len) {
        MsxPart part;
        part.tag = tag;
        box(part, {-w, -len, -w}, {w, 0, w}, upper);
        box(part, {-w - 0.005, -len - end_len, -w - 0.005}, {w + 0.005, -len, w + 0.03}, end);
        return part;
    };
    root.children.push_back(limb(1, 0.045, 0.33, trousers, shoe, 0.06));
    root.children.push_back(limb(2, 0.045, 0.33, trousers, shoe, 0.06));
    root.children.push_back(limb(3, 0.032, 0.22, shirt, skin, 0.06));
    root.children.push_back(limb(4, 0.032, 0.22, shirt, skin, 0.06));
    MsxPart head;
    head.tag = 5;
    box(head, {-0.06, 0, -0.06}, {0.06, 0.13, 0.06}, skin);
    box(head, {-0.065, 0.1, -0.065}, {0.065, 0.15, 0.065}, hair);
    box(head, {-0.035, 0.06, 0.06}, {-0.015, 0.08, 0.065}, shoe);
    box(head, {0.015, 0.06, 0.06}, {0.035, 0.08, 0.065}, shoe);
    root.children.push_back(head);
    return write(root);
}

// ---- rats ----

const MsxFace fur = paint(0.45, 0.38, 0.33), belly = paint(0.62, 0.55, 0.5), pink = paint(0.95, 0.6, 0.65),
              eye = paint(0.05, 0.02, 0.02);

// A rat about 0.3 long, nose to +z, standing on y = 0; `phase` (0..1)
// sets its legs and tail in the run cycle.
void rat_body(MsxPart& p, double phase, double scale = 1, const MsxFace& coat = fur,
              const MsxFace& under = belly) {
    auto s = [scale](P3 v) { return P3{v.x * scale, v.y * scale, v.z * scale}; };
    // The body: a tapered box.
    const P3 c[8] = {s({-0.05, 0.02, -0.1}), s({0.05, 0.02, -0.1}), s({0.06, 0.02, 0.05}), s({-0.06, 0.02, 0.05}),
                     s({-0.04, 0.09, -0.09}), s({0.04, 0.09, -0.09}), s({0.05, 0.1, 0.04}), s({-0.05, 0.1, 0.04})};
    face(p, {c[0], c[1], c[2], c[3]}, {0, -1, 0}, under);
    face(p, {c[4], c[5], c[6], c[7]}, {0, 1, 0}, coat);
    face(p, {c[0], c[3], c[7], c[4]}, {-1, 0, 0}, coat);
    face(p, {c[1], c[2], c[6], c[5]}, {1, 0, 0}, coat);
    face(p, {c[0], c[1], c[5], c[4]}, {0, 0, -1}, coat);
    // The head: a pyramid to the nose.
    const P3 nose = s({0, 0.05, 0.15});
    face(p, {c[3], c[2], nose}, {0, -1, 0.3}, under);
    face(p, {c[7], c[6], nose}, {0, 1, 0.5}, coat);
    face(p, {c[3], c[7], nose}, {-1, 0, 0.3}, coat);
    face(p, {c[2], c[6], nose}, {1, 0, 0.3}, coat);
    box(p, s({-0.006, 0.045, 0.148}), s({0.006, 0.057, 0.158}), pink);
    box(p, s({-0.035, 0.075, 0.075}), s({-0.022, 0.088, 0.085}), eye);
    box(p, s({0.022, 0.075, 0.075}), s({0.035, 0.088, 0.085}), eye);
    // Ears.
    MsxFace ear = pink;
    ear.two_sided = true;
    face(p, {s({-0.05, 0.09, 0.04}), s({-0.02, 0.1, 0.045}), s({-0.045, 0.135, 0.04})}, {0, 0, 1}, ear);
    face(p, {s({0.05, 0.09, 0.04}), s({0.02, 0.1, 0.045}), s({0.045, 0.135, 0.04})}, {0, 0, 1}, ear);
    // Legs, swinging in pairs.
    const double swing = 0.035 * std::sin(2 * pi * phase);
    const double lift = 0.012 * std::max(0.0, std::cos(2 * pi * phase));
    for (int i = 0; i < 4; ++i) {
        double x = i % 2 ? 0.04 : -0.04, z = i < 2 ? 0.04 : -0.07;
        double sw = (i == 0 || i == 3) ? swing : -swing, up = (i == 0 || i == 3) ? lift : 0.012 - lift;
        box(p, s({x - 0.012, up, z + sw - 0.012}), s({x + 0.012, 0.03 + up, z + sw + 0.012}), pink);
    }
    // The tail: three segments waving.
    P3 at = s({0, 0.05, -0.1});
    for (int k = 0; k < 3; ++k) {
        double wave = 0.03 * std::sin(2 * pi * phase + k * 1.2);
        P3 next = s({wave, 0.04 - 0.012 * k, -0.16 - 0.06 * k});
        box(p, {std::min(at.x, next.x) - 0.006 * scale, next.y - 0.006 * scale, next.z},
            {std::max(at.x, next.x) + 0.006 * scale, next.y + 0.006 * scale, at.z}, pink);
        at = next;
    }
}

// The game steps through the files in the order 1, 3, 5, 7, 2, 4, 6: file
// n is drawn at phase 4 (n - 1) / 7 of the cycle, so that order runs it
// smoothly.
std::string rat(int file) {
    MsxPart p;
    rat_body(p, ((file - 1) * 4 % 7) / 7.0);
    return write(p);
}

std::string flat_shadow(double rx, double rz, double y) {
    MsxPart p;
    MsxFace dark = paint(0.02, 0.02, 0.03);
    dark.lit = false;
    std::vector<P3> ring;
    for (int i = 0; i < 10; ++i) ring.push_back({rx * std::cos(2 * pi * i / 10), y, rz * std::sin(2 * pi * i / 10)});
    face(p, ring, {0, 1, 0}, dark);
    return write(p);
}

std::string collision() {
    MsxPart p;
    box(p, {-0.1, 0, -0.17}, {0.1, 0.14, 0.17}, paint(1, 0, 1));
    return write(p);
}

// The trophy: a golden cup on a dark plinth, about 0.6 high.
std::string trophy() {
    MsxPart p;
    MsxFace gold = paint(1.0, 0.8, 0.2), plinth = paint(0.15, 0.12, 0.1);
    gold.ambient = 0.5;
    box(p, {-0.18, 0, -0.18}, {0.18, 0.12, 0.18}, plinth);
    prism(p, 0, 0, 0.04, 0.12, 0.3, 6, gold, gold);
    prism(p, 0, 0, 0.1, 0.3, 0.34, 8, gold, gold);
    // The bowl: a cone widening upwards.
    const int n = 10;
    for (int i = 0; i < n; ++i) {
        double a = 2 * pi * i / n, b = 2 * pi * (i + 1) / n, m = (a + b) / 2;
        P3 a0{0.1 * std::cos(a), 0.34, 0.1 * std::sin(a)}, b0{0.1 * std::cos(b), 0.34, 0.1 * std::sin(b)};
        P3 a1{0.24 * std::cos(a), 0.6, 0.24 * std::sin(a)}, b1{0.24 * std::cos(b), 0.6, 0.24 * std::sin(b)};
        MsxFace g = gold;
        g.two_sided = true;
        face(p, {a0, b0, b1, a1}, {std::cos(m), -0.4, std::sin(m)}, g);
    }
    box(p, {-0.32, 0.42, -0.02}, {-0.22, 0.52, 0.02}, gold);
    box(p, {0.22, 0.42, -0.02}, {0.32, 0.52, 0.02}, gold);
    return write(p);
}

std::string piece() {
    MsxPart p;
    box(p, {-0.02, -0.015, -0.02}, {0.02, 0.015, 0.02}, paint(0.75, 0.12, 0.12));
    box(p, {-0.01, 0.015, -0.012}, {0.015, 0.025, 0.01}, fur);
    return write(p);
}

std::string spark() {
    MsxPart p;
    MsxFace hot = paint(1, 0.9, 0.35);
    hot.lit = false;
    diamond(p, 0.025, hot);
    return write(p);
}

// The gun: a drum with its muzzle on top, the same from every side (it is
// placed in front of the eye without turning).
std::string gun() {
    MsxPart p;
    MsxFace metal = paint(0.35, 0.38, 0.42), muzzle = textured("gun");
    muzzle.lit = false;
    prism(p, 0, 0, 0.07, -0.12, 0.0, 8, metal, muzzle);
    prism(p, 0, 0, 0.045, -0.16, -0.12, 8, paint(0.2, 0.2, 0.22), metal);
    return write(p);
}

std::string marker(double r, double g, double b, double size) {
    MsxPart p;
    MsxFace how = paint(r, g, b);
    how.lit = false;
    diamond(p, size, how);
    return write(p);
}

// The HUD's rat, pale and unlit so it shows against the night.
std::string hud_rat() {
    MsxPart p;
    MsxFace pale = paint(0.9, 0.88, 0.8), pale_belly = paint(1, 0.95, 0.9);
    pale.lit = pale_belly.lit = false;
    rat_body(p, 0.25, 0.9, pale, pale_belly);
    return write(p);
}

// ---- props ----

std::string bin() {
    MsxPart p;
    MsxFace green = paint(0.15, 0.35, 0.2), lid = paint(0.1, 0.25, 0.15);
    prism(p, 0, 0, 0.12, -0.1, 0.28, 10, green, lid);
    prism(p, 0, 0, 0.13, 0.28, 0.31, 10, lid, lid);
    box(p, {-0.03, 0.31, -0.015}, {0.03, 0.34, 0.015}, lid);
    return write(p);
}

std::string bin_boxes() {
    MsxPart p;
    MsxFace card = textured("cardbox");
    box(p, {-0.15, 0, -0.12}, {0.1, 0.2, 0.1}, card);
    box(p, {0.12, 0, -0.05}, {0.3, 0.14, 0.12}, card);
    box(p, {-0.08, 0.2, -0.08}, {0.08, 0.32, 0.06}, card);
    return write(p);
}

std::string rubbish() {
    MsxPart p;
    MsxFace bag = paint(0.08, 0.08, 0.1), paper = paint(0.85, 0.82, 0.7), can = paint(0.7, 0.1, 0.1);
    prism(p, 0, 0, 0.09, 0, 0.14, 7, bag, bag);
    prism(p, 0.13, 0.08, 0.07, 0, 0.1, 6, bag, bag);
    floor_y(p, 0.003, -0.2, -0.08, 0.05, 0.14, 1, paper);
    floor_y(p, 0.003, 0.1, 0.2, -0.15, -0.06, 1, paper);
    prism(p, -0.1, -0.1, 0.018, 0, 0.05, 6, can, can);
    return write(p);
}

std::string lamp_post() {
    MsxPart p;
    MsxFace iron = paint(0.15, 0.17, 0.2);
    prism(p, 0, 0, 0.035, -0.1, 0.08, 6, iron, iron);
    prism(p, 0, 0, 0.02, 0.08, 1.5, 6, iron, iron);
    return write(p);
}

std::string lamp_light() {
    MsxPart p;
    MsxFace glow = paint(1.0, 0.92, 0.6), iron = paint(0.15, 0.17, 0.2);
    glow.lit = false;
    box(p, {-0.07, -0.1, -0.07}, {0.07, 0.0, 0.07}, glow);
    box(p, {-0.09, 0.0, -0.09}, {0.09, 0.04, 0.09}, iron);
    return write(p);
}

}  // namespace

void add_models(Files& out) {
    auto put = [&](const std::string& name, const std::string& text) { out["SCRIPTS/" + name] = bytes(text); };
    put("CITY.MSX", city());
    put("HALL.MSX", hall());
    put("POOL.MSX", pool());
    put("CHAPPY.MSX", chappy());
    for (int n = 1; n <= 7; ++n) put("RAT" + std::to_string(n) + ".MSX", rat(n));
    put("RATSHAD.MSX", flat_shadow(0.09, 0.16, -0.045));
    put("COLLISIO.MSX", collision());
    put("TROPHY.MSX", trophy());
    put("TROPHYS.MSX", flat_shadow(0.3, 0.3, -0.045));
    put("BIT.MSX", piece());
    put("BITSHAD.MSX", flat_shadow(0.025, 0.025, 0.004));
    put("SPARK.MSX", spark());
    put("GUN.MSX", gun());
    put("SITE.MSX", marker(0.3, 1, 0.4, 0.05));
    put("HIT.MSX", marker(1, 0.2, 0.1, 0.08));
    put("RATSIMPL.MSX", hud_rat());
    put("BIN.MSX", bin());
    put("BINBOXES.MSX", bin_boxes());
    put("RUBBISH.MSX", rubbish());
    put("LAMPPOST.MSX", lamp_post());
    put("LAMPLITE.MSX", lamp_light());
}

}  // namespace dovrake_data
