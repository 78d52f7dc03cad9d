/*
 * Builds one clump at a time in the kit's shared building slot. Vertices must precede the
 * quadrilaterals that name them, since each number is checked against those present so far. A bad
 * number empties the slot, so modelling_end then returns null. Otherwise it moves the clump out
 * and registers it.
 */
#include "kits/kit3d/modelling.h"

#include "kits/kit3d/error.h"
#include "kits/kit3d/state.h"

namespace kit3d {

bool modelling_begin() {
    kit().building = std::make_unique<Clump>();
    return true;
}

bool modelling_vertex(Fixed x, Fixed y, Fixed z) {
    Clump* c = kit().building.get();
    if (!c || c->vertices.size() >= 65535) {
        set_error(error_bad_value);
        return false;
    }
    Vertex v;
    v.position = {x, y, z};
    c->vertices.push_back(v);
    return true;
}

bool modelling_quad(int a, int b, int c, int d) {
    Clump* cl = kit().building.get();
    if (!cl) {
        set_error(error_bad_value);
        return false;
    }
    int n = static_cast<int>(cl->vertices.size());
    Polygon p;
    for (int v : {a, b, c, d}) {
        if (v < 1 || v > n) {
            set_error(error_bad_value);
            kit().building.reset();  // the clump cannot be finished now
            return false;
        }
        p.vertices.push_back(v - 1);
    }
    // The clump stays at this address when modelling_end moves the unique_ptr, so owner remains
    // valid.
    p.owner = cl;
    cl->polygons.push_back(std::move(p));
    return true;
}

Clump* modelling_end() {
    std::unique_ptr<Clump> c = std::move(kit().building);
    if (!c) {
        set_error(error_bad_value);
        return nullptr;
    }
    return clump_register(std::move(c));
}

}  // namespace kit3d
