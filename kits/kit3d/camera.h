// Cameras: a raster the size of the view, the eye that looks into the world,
// and the backdrop painted behind everything.
#pragma once
#include <cstdint>
#include <vector>

#include "kits/kit3d/clump.h"
#include "kits/kit3d/matrix.h"
#include "kits/kit3d/raster.h"
#include "kits/kit3d/vector.h"

namespace kit3d {

constexpr int repaint_tile = 32;  // the backdrop is repainted in tiles of this size

struct Camera {
    Raster raster;
    Rect viewport;                // size of the drawn area (from the raster's corner); x, y place it on the screen
    Fixed window_w = fixed_one;   // half the view's width and height at distance 1.0
    Fixed window_h = fixed_one;
    Raster* backdrop = nullptr;
    int backdrop_x = 0, backdrop_y = 0;  // the backdrop pixel at the backdrop viewport's corner
    Rect backdrop_viewport;
    Fixed back_r = 0, back_g = 0, back_b = 0;
    int tiles_x = 0, tiles_y = 0;
    std::vector<std::uint8_t> tiles;  // 1: repaint from the backdrop at the next clear

    Vector position;
    Vector at{0, 0, -fixed_one};
    Vector up{0, fixed_one, 0};
    Vector right{fixed_one, 0, 0};

    bool updating = false;
    // Depth of the nearest surface drawn so far: each render call draws
    // over the calls before it, and in depth order within itself. A row's
    // depths count only between `lo` and `hi` and only when its stamp is
    // the current render call's; the call makes the room its spans need
    // empty (see depth_row) as they reach it, so nothing is cleared per
    // pixel or per call.
    struct DepthRow {
        std::uint16_t stamp = 0;
        int lo = 0, hi = 0;
    };
    std::vector<float> depth;
    std::vector<DepthRow> depth_rows;
    std::uint16_t current_stamp = 0;
};

Camera* camera_create(int width, int height);
void camera_destroy(Camera* c);
Camera* camera_set_viewport(Camera* c, int x, int y, int w, int h);
Rect camera_viewport(const Camera* c);
// Half the view's width and height at distance 1.0 (1.0 by 1.0 is a 90 degree view).
Camera* camera_set_view_window(Camera* c, Fixed w, Fixed h);
// Setting a backdrop marks the whole view for repaint; null removes it.
Camera* camera_set_backdrop(Camera* c, Raster* r);
Raster* camera_backdrop(const Camera* c);
Camera* camera_set_backdrop_offset(Camera* c, int x, int y);
void camera_backdrop_offset(const Camera* c, int* x, int* y);
Camera* camera_set_backdrop_viewport(Camera* c, int x, int y, int w, int h);
Camera* camera_set_background_colour(Camera* c, Fixed r, Fixed g, Fixed b);
// Repaint tiles touched by the area (raster pixels) are marked or cleared.
Camera* camera_mark_tiles(Camera* c, int x, int y, int w, int h);
Camera* camera_clear_tiles(Camera* c, int x, int y, int w, int h);
bool camera_tile_marked(const Camera* c, int tx, int ty);
// Marks the whole view.
Camera* camera_invalidate(Camera* c);
Camera* camera_begin_update(Camera* c);
// Paints the viewport: marked tiles inside the backdrop viewport from the
// backdrop (which repeats in both directions), the rest in the background colour.
Camera* camera_clear(Camera* c);
Camera* camera_end_update(Camera* c);
// Copies the viewport to the device's screen at the viewport's x, y.
Camera* camera_show_image(Camera* c);

Camera* camera_set_position(Camera* c, Vector p);
Vector camera_position(const Camera* c);
// The view direction; the up vector is kept perpendicular to it.
Camera* camera_set_look_at(Camera* c, Vector v);
Vector camera_look_at(const Camera* c);
Camera* camera_set_look_up(Camera* c, Vector v);
Vector camera_look_up(const Camera* c);
// Screen right in world space (look-at x look-up).
Vector camera_right(const Camera* c);
// The camera turns about its own position by the matrix's 3x3 part and
// moves by its translation row. Its own frame has x right, y up and z
// toward the viewer: pre-multiply works in that frame, post-multiply in
// world axes; replace takes look-up from row 1, look-at from row 2 and the
// position from row 3.
Camera* camera_transform(Camera* c, const Matrix* m, Combine mode);
// Pitches the view about its right vector; positive angles look down.
Camera* camera_tilt(Camera* c, Fixed angle);
Camera* camera_move(Camera* c, Vector by);
Raster* camera_raster(Camera* c);

}  // namespace kit3d
