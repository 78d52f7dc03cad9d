// Clumps: the kit's models. A clump holds its vertices and polygons and
// may have child clumps (a hierarchy of tagged parts). Its place in the
// world is joint x transform x the parent's world matrix.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kits/kit3d/fixed.h"
#include "kits/kit3d/matrix.h"
#include "kits/kit3d/vector.h"

namespace kit3d {

struct Texture;
struct Scene;
struct Camera;

enum Shading : std::uint8_t {
    shading_flat = 0,  // drawn in its colour (or texture) at full brightness
    shading_lit = 1,   // lit by the scene's lights, one brightness per polygon
};

struct Colour {
    Fixed r = fixed_one, g = fixed_one, b = fixed_one;  // 0..1.0
};

struct Vertex {
    Vector position;
    Fixed u = 0, v = 0;  // texture coordinates, 1.0 spans the texture once
};

struct Clump;

struct Polygon {
    std::vector<int> vertices;  // indices into the clump's vertices (0-based)
    int tag = 0;
    Colour colour;
    Fixed ambient = 19660;   // 0.3
    Fixed diffuse = 45875;   // 0.7
    Fixed light = 0;         // the polygon's light value, added to its lighting
    Texture* texture = nullptr;
    Shading shading = shading_lit;
    bool two_sided = false;
    Vector normal;           // unit, model space; kept by the vertex refresh
    Clump* owner = nullptr;
};

// Hint flags.
constexpr unsigned hint_editable = 0x01;  // vertices move often: bounds follow every vertex write
constexpr unsigned hint_container = 0x02; // never culled as a whole (the camera may be inside)

struct Clump {
    int tag = 0;
    Clump* parent = nullptr;
    std::vector<std::unique_ptr<Clump>> children;
    std::vector<Vertex> vertices;
    std::vector<Polygon> polygons;
    Matrix transform;
    Matrix joint;
    void* user_data = nullptr;
    unsigned hints = 0;
    Scene* scene = nullptr;  // the scene holding the root, if any
    // Bounding sphere in model space, kept by the vertex refresh.
    Vector centre;
    Fixed radius = 0;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

using ClumpCallback = std::function<Clump*(Clump*)>;

// Reads a model script found on the shape paths; null with error_access or
// error_script.
Clump* clump_read(const char* name);
// Destroys a root clump with its hierarchy (and takes it out of its scene).
void clump_destroy(Clump* c);
// A deep copy of the hierarchy, outside any scene; user data is copied as is.
Clump* clump_duplicate(const Clump* c);
void clump_set_user_data(Clump* c, void* data);
void* clump_user_data(const Clump* c);
Clump* clump_transform(Clump* c, const Matrix* m, Combine mode);
Clump* clump_joint_transform(Clump* c, const Matrix* m, Combine mode);
// The clump's world matrix (joint x transform x parent's world).
void clump_world_matrix(const Clump* c, Matrix* out);
// Draws the clump and its hierarchy into the camera being updated, lit by
// the default scene's lights.
Clump* clump_render(Clump* c);
// The rectangle of the camera's view that the hierarchy covers (in raster
// pixels, clipped to the viewport); false and an empty rectangle when none.
bool clump_screen_extent(const Clump* c, const Camera* camera, Rect* out);
// Calls fn for the clump and every clump below it, parents first; stops
// when fn returns null.
Clump* clump_for_all_clumps(Clump* c, const ClumpCallback& fn);
// The first clump of the hierarchy with that tag, parents first.
Clump* clump_find_tag(Clump* c, int tag);
// The first polygon of the hierarchy with that tag.
Polygon* clump_polygon_by_tag(Clump* c, int tag);
// Vertex positions in the clump's own space, numbered from 1.
bool clump_vertex(const Clump* c, int number, Vector* out);
bool clump_set_vertices(Clump* c, int first, int count, const Vector* positions);
Clump* clump_set_hints(Clump* c, unsigned hints);
Polygon* polygon_set_light(Polygon* p, Fixed value);
// Brings normals and bounds up to date with the vertex positions; run once a
// frame after vertices were moved.
Clump* clump_refresh(Clump* c);

// For the kit's own builders: a clump the kit holds as a root.
Clump* clump_register(std::unique_ptr<Clump> c);
void clump_refresh_geometry(Clump& c);

}  // namespace kit3d
