// Writes the 3D kit's model scripts (".msx", docs/kit3d-model-script.md).
#pragma once
#include <array>
#include <string>
#include <vector>

namespace kit3d_data {

struct MsxVertex {
    double x = 0, y = 0, z = 0;
    bool has_uv = false;
    double u = 0, v = 0;
};

// A polygon with what it is painted with; the writer emits an attribute
// statement only when it differs from the polygon before.
struct MsxFace {
    std::vector<int> vertices;  // numbers from 1
    bool tagged = false;
    int tag = 0;
    double r = 1, g = 1, b = 1;
    double ambient = 0.3, diffuse = 0.7;
    std::string texture;  // empty: none
    bool lit = true;
    bool two_sided = false;
};

struct MsxPart {
    int tag = 0;
    bool has_transform = false;
    std::array<double, 12> transform{};  // three axis rows, then the translation row
    unsigned hints = 0;
    std::vector<MsxVertex> vertices;
    std::vector<MsxFace> faces;
    std::vector<MsxPart> children;
};

std::string msx_write(const MsxPart& root);

// Adds an axis-aligned box to a part: six outward faces painted like the
// template, each with texture coordinates 0..1 across it (own vertices per face).
void msx_add_box(MsxPart& part, double x0, double y0, double z0, double x1, double y1, double z1, const MsxFace& paint);

}  // namespace kit3d_data
