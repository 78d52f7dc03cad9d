/*
 * Turns a tree of parts into the text of a model script, and builds boxes to put in such a tree.
 * msx_write sets down the version line and hands the root to write_part, which appends to one
 * shared string and calls itself for each child, one level deeper. msx_add_box works earlier, on
 * the tree: it appends to whatever a part already holds.
 */
#include "sampledata/kit3d/msx_writer.h"

#include <cstdio>

namespace kit3d_data {

namespace {

// Six significant digits: 0.1234567 becomes 0.123457 and 1234567 becomes 1.23457e+06.
std::string num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

void write_part(const MsxPart& p, int depth, std::string& out) {
    std::string ind(std::size_t(depth) * 2, ' ');
    out += ind + "part " + std::to_string(p.tag) + "\n";
    std::string in = ind + "  ";
    if (p.has_transform) {
        out += in + "transform";
        for (double v : p.transform) out += " " + num(v);
        out += "\n";
    }
    if (p.hints) out += in + "hints " + std::to_string(p.hints) + "\n";
    for (const MsxVertex& v : p.vertices) {
        out += in + "vertex " + num(v.x) + " " + num(v.y) + " " + num(v.z);
        if (v.has_uv) out += " uv " + num(v.u) + " " + num(v.v);
        out += "\n";
    }
    // The first polygon states every attribute, so that a part does not lean on a reader's
    // defaults or on the part before it. Tags do not carry over: each tagged polygon bears its
    // own.
    MsxFace current;  // what a part starts with
    bool first = true;
    for (const MsxFace& f : p.faces) {
        if (first || f.r != current.r || f.g != current.g || f.b != current.b)
            out += in + "colour " + num(f.r) + " " + num(f.g) + " " + num(f.b) + "\n";
        if (first || f.ambient != current.ambient || f.diffuse != current.diffuse)
            out += in + "surface " + num(f.ambient) + " " + num(f.diffuse) + "\n";
        if (first || f.texture != current.texture) out += in + "texture " + (f.texture.empty() ? "none" : f.texture) + "\n";
        if (first || f.lit != current.lit) out += in + "shading " + (f.lit ? "lit" : "flat") + "\n";
        if (first || f.two_sided != current.two_sided) out += in + "sides " + (f.two_sided ? "2" : "1") + "\n";
        current = f;
        first = false;
        out += in + "polygon";
        for (int v : f.vertices) out += " " + std::to_string(v);
        if (f.tagged) out += " tag " + std::to_string(f.tag);
        out += "\n";
    }
    for (const MsxPart& c : p.children) write_part(c, depth + 1, out);
    out += ind + "end\n";
}

}  // namespace

std::string msx_write(const MsxPart& root) {
    std::string out = "msx 1\n";
    write_part(root, 0, out);
    return out;
}

// x0, y0 and z0 must be the lower bounds: swapping one pair mirrors the box and turns its faces
// inward.
void msx_add_box(MsxPart& part, double x0, double y0, double z0, double x1, double y1, double z1, const MsxFace& paint) {
    // Each face's corners counter-clockwise seen from outside.
    const double c[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                            {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    const int faces[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {5, 1, 2, 6}, {0, 4, 7, 3}, {7, 6, 2, 3}, {0, 1, 5, 4}};
    const double uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const auto& f : faces) {
        MsxFace face = paint;
        face.vertices.clear();
        for (int k = 0; k < 4; ++k) {
            const double* p = c[f[k]];
            part.vertices.push_back({p[0], p[1], p[2], true, uv[k][0], uv[k][1]});
            // Taken after the push, so numbers count from 1: in an empty part the first face gets
            // 1 2 3 4, the second 5 6 7 8, and a second box starts at 25.
            face.vertices.push_back(int(part.vertices.size()));
        }
        part.faces.push_back(face);
    }
}

}  // namespace kit3d_data
