/*
 * Keeps the state of cameras and produces their pictures. camera_clear fills a camera's raster
 * with background colour or backdrop, the repaint tiles deciding where the backdrop is copied, and
 * camera_show_image puts the raster on the screen and paces the game. Changes of view direction go
 * through orient, which keeps look-at, look-up and right perpendicular to one another. The kit
 * holds the list of cameras and the current one, set between camera_begin_update and
 * camera_end_update. Setters check the camera with valid() and return null on failure; the plain
 * getters take null and answer with a default.
 */
#include "kits/kit3d/camera.h"

#include <algorithm>
#include <cmath>

#include "kits/kit3d/error.h"
#include "kits/kit3d/palette.h"
#include "kits/kit3d/screen.h"
#include "kits/kit3d/state.h"
#include "pc/program.h"

namespace kit3d {

namespace {

using D3 = std::array<double, 3>;

D3 d3(Vector v) { return {fixed_to_double(v.x), fixed_to_double(v.y), fixed_to_double(v.z)}; }
Vector vec(const D3& d) { return {fixed_from_double(d[0]), fixed_from_double(d[1]), fixed_from_double(d[2])}; }
double dot(const D3& a, const D3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
D3 cross(const D3& a, const D3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// A vector shorter than 1e-9 has no usable direction: it is left as it is and the caller gets
// false.
bool normalise(D3& v) {
    double l = std::sqrt(dot(v, v));
    if (l < 1e-9) return false;
    for (double& x : v) x /= l;
    return true;
}

// Sets look-at and look-up as given (up made perpendicular to at), and
// right from them; a degenerate up falls back to the old one, then any.
void orient(Camera* c, D3 at, D3 up) {
    // With no direction to look in, the camera keeps its old frame and no error is set.
    if (!normalise(at)) return;
    auto perpendicular = [&](D3 u) {
        double k = dot(u, at);
        D3 p = {u[0] - k * at[0], u[1] - k * at[1], u[2] - k * at[2]};
        return p;
    };
    D3 u = perpendicular(up);
    if (!normalise(u)) {
        u = perpendicular(d3(c->up));
        if (!normalise(u)) {
            // The y axis serves unless at points nearly straight up or down, where its
            // perpendicular part would vanish; z is used then.
            u = perpendicular(std::fabs(at[1]) < 0.9 ? D3{0, 1, 0} : D3{0, 0, 1});
            normalise(u);
        }
    }
    c->at = vec(at);
    c->up = vec(u);
    // For at (0,0,-1) and up (0,1,0) this gives (1,0,0); swapping the operands would turn right
    // into left.
    c->right = vec(cross(at, u));
}

bool valid(const Camera* c) {
    if (!c || !kit().cameras.holds(c)) {
        set_error(error_bad_value);
        return false;
    }
    return true;
}

std::uint16_t background_pixel(const Camera& c) {
    // Clamps first, then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and anything above 1.0
    // gives 255.
    int r = int(std::clamp(fixed_to_double(c.back_r), 0.0, 1.0) * 255 + 0.5);
    int g = int(std::clamp(fixed_to_double(c.back_g), 0.0, 1.0) * 255 + 0.5);
    int b = int(std::clamp(fixed_to_double(c.back_b), 0.0, 1.0) * 255 + 0.5);
    if (c.raster.depth == 16) return rgb565(r, g, b);
    return (r | g | b) == 0 ? 0 : palette_nearest(r, g, b);
}

// Turns a pixel rectangle into a half-open range of tiles, clipped to the grid and widened to
// whole tiles. With tile size T, x = T - 1 and w = 2 give tx0 = 0 and tx1 = 2, so both touched
// tiles are covered. A rectangle that is empty or off the grid gives an empty range in at least
// one direction.
void tile_range(const Camera& c, int x, int y, int w, int h, int* tx0, int* ty0, int* tx1, int* ty1) {
    long x0 = std::max<long>(0, x), y0 = std::max<long>(0, y);
    long x1 = std::min<long>(long(c.tiles_x) * repaint_tile, long(x) + std::max(0, w));
    long y1 = std::min<long>(long(c.tiles_y) * repaint_tile, long(y) + std::max(0, h));
    *tx0 = int(x0 / repaint_tile);
    *ty0 = int(y0 / repaint_tile);
    *tx1 = x1 > x0 ? int((x1 + repaint_tile - 1) / repaint_tile) : *tx0;
    *ty1 = y1 > y0 ? int((y1 + repaint_tile - 1) / repaint_tile) : *ty0;
}

void set_tiles(Camera* c, int x, int y, int w, int h, std::uint8_t v) {
    int tx0, ty0, tx1, ty1;
    tile_range(*c, x, y, w, h, &tx0, &ty0, &tx1, &ty1);
    for (int ty = ty0; ty < ty1; ++ty)
        for (int tx = tx0; tx < tx1; ++tx) c->tiles[std::size_t(ty * c->tiles_x + tx)] = v;
}

}  // namespace

Camera* camera_create(int width, int height) {
    auto c = std::make_unique<Camera>();
    if (!raster_init(c->raster, width, height, kit().depth)) {
        set_error(error_bad_value);
        return nullptr;
    }
    c->raster.name = "camera";
    c->viewport = {0, 0, width, height};
    // Rounded up, so a partly filled tile at the right or bottom edge has an entry too.
    c->tiles_x = (width + repaint_tile - 1) / repaint_tile;
    c->tiles_y = (height + repaint_tile - 1) / repaint_tile;
    c->tiles.assign(std::size_t(c->tiles_x * c->tiles_y), 1);  // a new view has everything to paint
    c->depth.assign(std::size_t(width) * std::size_t(height), 0.0f);
    c->depth_rows.assign(std::size_t(height), Camera::DepthRow{});
    return kit().cameras.add(std::move(c));
}

void camera_destroy(Camera* c) {
    if (!c) return;
    if (!valid(c)) return;
    // Done before the destroy, so that the kit is not left with a current camera that is gone.
    if (kit().current == c) kit().current = nullptr;
    kit().cameras.destroy(c);
}

Camera* camera_set_viewport(Camera* c, int x, int y, int w, int h) {
    if (!valid(c)) return nullptr;
    if (w < 0 || h < 0) {
        set_error(error_bad_value);
        return nullptr;
    }
    c->viewport = {x, y, w, h};
    return c;
}

Rect camera_viewport(const Camera* c) { return c ? c->viewport : Rect{}; }

Camera* camera_set_view_window(Camera* c, Fixed w, Fixed h) {
    if (!valid(c)) return nullptr;
    if (w <= 0 || h <= 0) {
        set_error(error_bad_value);
        return nullptr;
    }
    c->window_w = w;
    c->window_h = h;
    return c;
}

Camera* camera_set_backdrop(Camera* c, Raster* r) {
    if (!valid(c)) return nullptr;
    // The raster is kept by pointer and not owned. camera_clear checks that the kit still holds it
    // before use, and null removes the backdrop.
    c->backdrop = r;
    camera_invalidate(c);
    return c;
}

Raster* camera_backdrop(const Camera* c) { return c ? c->backdrop : nullptr; }

Camera* camera_set_backdrop_offset(Camera* c, int x, int y) {
    if (!valid(c)) return nullptr;
    c->backdrop_x = x;
    c->backdrop_y = y;
    return c;
}

void camera_backdrop_offset(const Camera* c, int* x, int* y) {
    if (x) *x = c ? c->backdrop_x : 0;
    if (y) *y = c ? c->backdrop_y : 0;
}

Camera* camera_set_backdrop_viewport(Camera* c, int x, int y, int w, int h) {
    if (!valid(c)) return nullptr;
    // Negative sizes become 0, which hides the backdrop, whereas camera_set_viewport refuses them.
    c->backdrop_viewport = {x, y, std::max(0, w), std::max(0, h)};
    return c;
}

Camera* camera_set_background_colour(Camera* c, Fixed r, Fixed g, Fixed b) {
    if (!valid(c)) return nullptr;
    c->back_r = r, c->back_g = g, c->back_b = b;
    return c;
}

Camera* camera_mark_tiles(Camera* c, int x, int y, int w, int h) {
    if (!valid(c)) return nullptr;
    set_tiles(c, x, y, w, h, 1);
    return c;
}

Camera* camera_clear_tiles(Camera* c, int x, int y, int w, int h) {
    if (!valid(c)) return nullptr;
    set_tiles(c, x, y, w, h, 0);
    return c;
}

bool camera_tile_marked(const Camera* c, int tx, int ty) {
    if (!c || tx < 0 || ty < 0 || tx >= c->tiles_x || ty >= c->tiles_y) return false;
    return c->tiles[std::size_t(ty * c->tiles_x + tx)] != 0;
}

Camera* camera_invalidate(Camera* c) {
    if (!valid(c)) return nullptr;
    std::fill(c->tiles.begin(), c->tiles.end(), 1);
    return c;
}

Camera* camera_begin_update(Camera* c) {
    if (!valid(c)) return nullptr;
    Kit& k = kit();
    // One camera is current at a time: beginning on another ends the update of the first.
    if (k.current && k.current != c) k.current->updating = false;
    k.current = c;
    c->updating = true;
    return c;
}

Camera* camera_end_update(Camera* c) {
    if (!valid(c)) return nullptr;
    c->updating = false;
    if (kit().current == c) kit().current = nullptr;
    return c;
}

Camera* camera_clear(Camera* c) {
    if (!valid(c)) return nullptr;
    Raster& r = c->raster;
    int w = std::clamp(c->viewport.w, 0, r.width), h = std::clamp(c->viewport.h, 0, r.height);
    const std::uint16_t bg = background_pixel(*c);
    const int bytes = r.depth / 8;
    const Raster* bd = c->backdrop;
    // Pixels are copied byte for byte, so a backdrop of another depth is passed over, as is one
    // the kit no longer holds; the background colour fills in.
    bool use_backdrop = bd && kit().rasters.holds(bd) && bd->depth == r.depth;
    const Rect& bv = c->backdrop_viewport;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = r.pixels.data() + std::size_t(y) * std::size_t(r.stride);
        int ty = y / repaint_tile;
        bool row_in_backdrop = use_backdrop && y >= bv.y && y < bv.y + bv.h;
        if (!row_in_backdrop) {
            if (bytes == 1) {
                std::fill_n(row, w, std::uint8_t(bg));
            } else {
                for (int x = 0; x < w; ++x) {
                    row[x * 2] = std::uint8_t(bg);
                    row[x * 2 + 1] = std::uint8_t(bg >> 8);
                }
            }
            continue;
        }
        int by = (y - bv.y + c->backdrop_y) % bd->height;
        // The remainder keeps the sign of its left side: offset -1 on the backdrop's first row
        // gives -1, and adding a height of 200 gives row 199. So the backdrop repeats in both
        // directions.
        if (by < 0) by += bd->height;
        for (int x = 0; x < w; ++x) {
            // A pixel in an unmarked tile gets the background colour even inside the backdrop's
            // viewport.
            bool from_backdrop = x >= bv.x && x < bv.x + bv.w && c->tiles[std::size_t(ty * c->tiles_x + x / repaint_tile)];
            if (from_backdrop) {
                int bx = (x - bv.x + c->backdrop_x) % bd->width;
                if (bx < 0) bx += bd->width;
                const std::uint8_t* src = bd->pixels.data() + std::size_t(by) * std::size_t(bd->stride) + std::size_t(bx * bytes);
                std::copy(src, src + bytes, row + x * bytes);
            } else if (bytes == 1) {
                row[x] = std::uint8_t(bg);
            } else {
                row[x * 2] = std::uint8_t(bg);
                row[x * 2 + 1] = std::uint8_t(bg >> 8);
            }
        }
    }
    // The depth buffer needs no clearing: the next render call takes a
    // stamp no row holds yet (render_call_begin resets them only when the
    // stamps run out), so every pixel reads as empty to it.
    return c;
}

Camera* camera_show_image(Camera* c) {
    if (!valid(c)) return nullptr;
    if (!screen_show(c->raster, c->viewport)) {
        // A camera made before the device opened may be of another depth.
        set_error(kit().open ? error_bad_value : error_not_open);
        return nullptr;
    }
    // Each image stays up for one frame of the machine's frame rate, so a
    // game drawing frame after frame runs at that rate and a headless run
    // spends the same machine time on every run. Frames are whole
    // milliseconds with the rest carried: 33, 33 and 34 at 30 a second.
    const long rate = pc::machine_setting("kit3d.frame_rate", 30);
    Kit& k = kit();
    // At 30 a second, 1000 / 30 is 33 with 10 left, 1010 gives 33 with 20 left, and 1020 gives 34
    // with none. The carry belongs to the kit, so cameras shown in turn share one pace.
    k.frame_ms_carry += 1000;
    const long ms = k.frame_ms_carry / rate;
    k.frame_ms_carry %= rate;
    pc::crt::delay(static_cast<unsigned>(ms));
    return c;
}

Camera* camera_set_position(Camera* c, Vector p) {
    if (!valid(c)) return nullptr;
    c->position = p;
    return c;
}

Vector camera_position(const Camera* c) { return c ? c->position : Vector{}; }

Camera* camera_set_look_at(Camera* c, Vector v) {
    if (!valid(c)) return nullptr;
    if (v == Vector{}) {
        set_error(error_bad_value);
        return nullptr;
    }
    // The new direction is taken as given and the old up is bent to fit it; camera_set_look_up
    // does the reverse, so the up it stores may differ from the one passed in.
    orient(c, d3(v), d3(c->up));
    return c;
}

Vector camera_look_at(const Camera* c) { return c ? c->at : Vector{}; }

Camera* camera_set_look_up(Camera* c, Vector v) {
    if (!valid(c)) return nullptr;
    if (v == Vector{}) {
        set_error(error_bad_value);
        return nullptr;
    }
    orient(c, d3(c->at), d3(v));
    return c;
}

Vector camera_look_up(const Camera* c) { return c ? c->up : Vector{}; }

Vector camera_right(const Camera* c) { return c ? c->right : Vector{}; }

Camera* camera_transform(Camera* c, const Matrix* m, Combine mode) {
    if (!valid(c) || !m) return nullptr;
    double a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = fixed_to_double(m->m[i][j]);
    D3 t = d3(matrix_row(m, 3));
    // The camera's own frame: x right, y up, z toward the viewer.
    D3 o[3] = {d3(c->right), d3(c->up), d3(c->at)};
    // Look-at points away from the viewer, so the frame's z axis is its negative; the sign is
    // turned back after the switch.
    for (double& x : o[2]) x = -x;
    D3 n[3];
    D3 pos = d3(c->position);
    switch (mode) {
        case combine_replace:
            orient(c, d3(matrix_row(m, 2)), d3(matrix_row(m, 1)));
            c->position = matrix_row(m, 3);
            return c;
        case combine_pre:
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k) n[i][std::size_t(k)] = a[i][0] * o[0][k] + a[i][1] * o[1][k] + a[i][2] * o[2][k];
            // The translation runs along the camera's own axes: for a camera looking along
            // (0,0,-1), t = (0,0,1) moves it by (0,0,1), straight back.
            for (int k = 0; k < 3; ++k) pos[std::size_t(k)] += t[0] * o[0][k] + t[1] * o[1][k] + t[2] * o[2][k];
            break;
        case combine_post:
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k) n[i][std::size_t(k)] = o[i][0] * a[0][k] + o[i][1] * a[1][k] + o[i][2] * a[2][k];
            for (int k = 0; k < 3; ++k) pos[std::size_t(k)] += t[std::size_t(k)];
            break;
        default:
            set_error(error_bad_value);
            return nullptr;
    }
    D3 at = {-n[2][0], -n[2][1], -n[2][2]};
    orient(c, at, n[1]);
    c->position = vec(pos);
    return c;
}

Camera* camera_tilt(Camera* c, Fixed angle) {
    if (!valid(c)) return nullptr;
    // The angle is in degrees and its sign is turned: +90 on a camera looking along (0,0,-1) with
    // right (1,0,0) gives (0,-1,0), so a positive tilt looks down.
    double th = -fixed_to_double(angle) * 3.14159265358979323846 / 180.0;
    D3 r = d3(c->right), at = d3(c->at), up = d3(c->up);
    // Rounding to fixed point can leave right slightly off length 1, and the rotation needs a unit
    // axis.
    normalise(r);
    // Rotation about the right vector (Rodrigues; at and up are perpendicular to it).
    auto turn = [&](const D3& v) {
        D3 x = cross(r, v);
        double cs = std::cos(th), sn = std::sin(th), k = dot(r, v) * (1 - cs);
        return D3{v[0] * cs + x[0] * sn + r[0] * k, v[1] * cs + x[1] * sn + r[1] * k, v[2] * cs + x[2] * sn + r[2] * k};
    };
    orient(c, turn(at), turn(up));
    return c;
}

Camera* camera_move(Camera* c, Vector by) {
    if (!valid(c)) return nullptr;
    c->position = vector_add(c->position, by);
    return c;
}

// The raster is part of the camera, so the pointer is good only as long as the camera exists.
Raster* camera_raster(Camera* c) { return c ? &c->raster : nullptr; }

}  // namespace kit3d
