/*
 * Draws small scenes into a camera's raster and checks single pixels against colours worked out by
 * hand or by a second, slower method; picking, screen extents and the camera's axes are checked as
 * numbers. Models are written out with put and read back through clump_read, so a box passes
 * through the file writer and reader before it is drawn. A drawing test opens an update, clears,
 * renders and then reads pixels, since rendering outside an update is refused. The palette and
 * depth in kit() are shared state: a test that wants 16-bit sets the depth before it makes
 * textures, clumps or cameras.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kits/kit3d/camera.h"
#include "kits/kit3d/error.h"
#include "kits/kit3d/palette.h"
#include "kits/kit3d/scene.h"
#include "kits/kit3d/test_support.h"
#include "kits/kit3d/texture.h"

namespace kit3d {
namespace {

using kit3d_data::MsxFace;
using kit3d_data::MsxPart;

Vector v3(double x, double y, double z) { return {fixed_from_double(x), fixed_from_double(y), fixed_from_double(z)}; }

struct Rgb8 {
    int r, g, b;
};

// Brings both depths to channels of 0 to 255, so callers compare colours without knowing the
// raster's format. An 8-bit pixel is looked up in the palette kit() holds at the time of the call,
// not the one in force when it was drawn. The stride counts bytes, so only x is scaled by the
// pixel size.
Rgb8 pixel_colour(const Raster& r, int x, int y) {
    const std::uint8_t* p = r.pixels.data() + std::size_t(y) * std::size_t(r.stride) + std::size_t(x) * std::size_t(r.depth / 8);
    if (r.depth == 8) {
        const auto& e = kit().palette[*p];
        return {e.r, e.g, e.b};
    }
    // The low byte comes first: bytes 0x00, 0xF8 make 0xF800, which is full red in 5-6-5.
    std::uint16_t c = std::uint16_t(p[0] | (p[1] << 8));
    return {rgb565_red(c), rgb565_green(c), rgb565_blue(c)};
}

struct RenderTest : KitTest {
    // An 8x8 checker texture of two of the default palette's colours.
    void checker_texture() {
        kit3d_data::IndexedPicture p;
        p.width = 8;
        p.height = 8;
        p.palette = {};
        // The picture carries the kit's own palette, so its indexes name the same colours the
        // 8-bit renderer works with.
        for (int i = 0; i < 256; ++i) {
            const Rgb& c = kit().palette[std::size_t(i)];
            p.palette[std::size_t(i)] = {c.r, c.g, c.b};
        }
        // x ^ y is odd when just one of the two is odd, which alternates the squares: (0,0) gets
        // index 8+36+12+5 = 61 and (1,0) gets 8+180+24+1 = 213.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) p.pixels.push_back(std::uint8_t(((x ^ y) & 1) ? 8 + 5 * 36 + 4 * 6 + 1 : 8 + 1 * 36 + 2 * 6 + 5));
        put("check.ras", kit3d_data::ras_write(p));
    }

    // Builds a box by writing it as a model and reading it back. A failed read is reported here
    // but does not stop the test, so the caller still receives the null.
    Clump* box(double x0, double y0, double z0, double x1, double y1, double z1, MsxFace paint = {}) {
        MsxPart part;
        kit3d_data::msx_add_box(part, x0, y0, z0, x1, y1, z1, paint);
        // Counts on through the whole run and is not reset between tests, so no two boxes share a
        // name.
        static int n = 0;
        std::string name = "box" + std::to_string(n++) + ".msx";
        put(name, kit3d_data::msx_write(part));
        Clump* c = clump_read(name.c_str());
        EXPECT_NE(c, nullptr) << last_error();
        return c;
    }

    // Takes a point to look at, while camera_set_look_at takes a direction, hence the subtraction.
    // The window values are half extents at distance 1: 0.5 across and 0.375 up, which gives
    // square pixels only for 4:3 sizes such as 160x120.
    Camera* camera(int w, int h, Vector eye, Vector at) {
        Camera* c = camera_create(w, h);
        camera_set_position(c, eye);
        camera_set_look_at(c, vector_subtract(at, eye));
        camera_set_look_up(c, {0, fixed_one, 0});
        camera_set_view_window(c, fixed_one / 2, fixed_one * 3 / 8);
        return c;
    }
};

// The cube's image worked out independently: a ray per pixel centre against
// the box's six faces, the face's texture coordinates as the writer gives
// them, and one brightness per face.
Rgb8 reference(const Camera* cam, const Raster& tex, int x, int y, double ambient, double diffuse, const double light[3],
               bool* hit) {
    double p[3] = {fixed_to_double(cam->position.x), fixed_to_double(cam->position.y), fixed_to_double(cam->position.z)};
    double f[3] = {fixed_to_double(cam->at.x), fixed_to_double(cam->at.y), fixed_to_double(cam->at.z)};
    double u[3] = {fixed_to_double(cam->up.x), fixed_to_double(cam->up.y), fixed_to_double(cam->up.z)};
    double r[3] = {fixed_to_double(cam->right.x), fixed_to_double(cam->right.y), fixed_to_double(cam->right.z)};
    double w = cam->viewport.w, h = cam->viewport.h;
    // Maps the pixel's centre to the window, with y flipped because rows run downwards. For a
    // 160x120 view with the fixture's window, pixel (0,0) gives sx = -79.5/80*0.5 = -0.497 and sy
    // = 59.5/60*0.375 = 0.372.
    double sx = (x + 0.5 - w / 2) / (w / 2) * fixed_to_double(cam->window_w);
    double sy = (h / 2 - y - 0.5) / (h / 2) * fixed_to_double(cam->window_h);
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = f[k] + r[k] * sx + u[k] * sy;
    double best = 1e30;
    int face_axis = -1, face_side = 0;
    // Cuts the ray with the planes at -0.5 and 0.5 on each axis and keeps the nearest hit whose
    // other two coordinates lie on the cube. This holds only for a unit cube centred on the origin
    // with no transform of its own.
    for (int a = 0; a < 3; ++a)
        for (int side : {-1, 1}) {
            if (d[a] == 0) continue;
            double t = (0.5 * side - p[a]) / d[a];
            if (t <= 0 || t >= best) continue;
            bool inside = true;
            for (int b = 0; b < 3; ++b)
                if (b != a && std::fabs(p[b] + d[b] * t) > 0.5) inside = false;
            // A face counts only if the ray runs against its outward normal, so the cube's inner
            // sides are not hit.
            if (inside && d[a] * side < 0) best = t, face_axis = a, face_side = side;
        }
    *hit = face_axis >= 0;
    if (!*hit) return {0, 0, 0};
    double q[3];
    for (int k = 0; k < 3; ++k) q[k] = p[k] + d[k] * best;
    // Texture coordinates as msx_add_box lays them: u along the face's first edge, v down its second.
    double tu = 0, tv = 0;
    // Shifts the hit point from -0.5..0.5 to 0..1 for use as texture coordinates.
    double X = q[0] + 0.5, Y = q[1] + 0.5, Z = q[2] + 0.5;
    if (face_axis == 2 && face_side > 0) tu = X, tv = 1 - Y;        // front 4 5 6 7
    if (face_axis == 2 && face_side < 0) tu = 1 - X, tv = 1 - Y;    // back 1 0 3 2
    if (face_axis == 0 && face_side > 0) tu = 1 - Z, tv = 1 - Y;    // right 5 1 2 6
    if (face_axis == 0 && face_side < 0) tu = Z, tv = 1 - Y;        // left 0 4 7 3
    if (face_axis == 1 && face_side > 0) tu = X, tv = Z;            // top 7 6 2 3
    if (face_axis == 1 && face_side < 0) tu = X, tv = 1 - Z;        // bottom 0 1 5 4
    // A hit right on an edge can give tu = 1, which is column 8 of an 8 wide texture; the clamp
    // brings it back to 7.
    int tx = std::clamp(int(std::floor(tu * tex.width)), 0, tex.width - 1);
    int ty = std::clamp(int(std::floor(tv * tex.height)), 0, tex.height - 1);
    double n[3] = {0, 0, 0};
    n[face_axis] = face_side;
    double ll = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    // The light vector points the way the light travels, so a face is lit when its normal is
    // opposed to it. Faces turned away stop at 0 and keep the ambient part alone.
    double lambert = std::max(0.0, -(n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) / ll);
    double bright = std::clamp(ambient + diffuse * lambert, 0.0, 1.0);
    Rgb8 c = pixel_colour(tex, tx, ty);
    if (tex.depth == 8) {
        // In 8-bit the brightness picks the nearest row of the shade table, and that row turns the
        // texel's index into another palette index. Scaling the channels instead would give
        // colours the palette may not hold.
        int levels = shade_levels();
        std::uint8_t e = shade_row(int(std::lround(bright * (levels - 1))))[tex.pixels[std::size_t(ty * tex.stride + tx)]];
        return {kit().palette[e].r, kit().palette[e].g, kit().palette[e].b};
    }
    return {int(c.r * bright), int(c.g * bright), int(c.b * bright)};
}

TEST_F(RenderTest, LitTexturedCubeMatchesAnIndependentReference) {
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        kit_reset();
        kit().depth = depth;
        checker_texture();
        MsxFace paint;
        paint.texture = "check";
        paint.ambient = 0.25;
        paint.diffuse = 0.75;
        Clump* cube = box(-0.5, -0.5, -0.5, 0.5, 0.5, 0.5, paint);
        ASSERT_NE(cube, nullptr);
        Scene* s = scene_create();
        scene_add_clump(s, cube);
        // The eye is beyond 0.5 on all three axes and so sees the +x, +y and +z faces, and this
        // light gives each its own brightness. Its length is 1.375, so +x gets 0.25 +
        // 0.75*(1/1.375) = 0.80, +z 0.69 and +y 0.52; a mixed-up normal would show.
        const double light[3] = {-1.0, -0.5, -0.8};
        scene_add_light(s, light_create(light_directional, fixed_one, v3(light[0], light[1], light[2])));
        Camera* cam = camera(160, 120, v3(1.6, 1.3, 2.4), v3(0, 0, 0));
        camera_begin_update(cam);
        camera_clear(cam);
        ASSERT_NE(scene_render(s), nullptr);
        camera_end_update(cam);

        Texture* t = texture_find("check");
        int covered = 0, mismatched = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                bool hit;
                // A miss returns black, so the ground around the cube is compared as well and has
                // to be cleared to black.
                Rgb8 want = reference(cam, t->raster, x, y, 0.25, 0.75, light, &hit);
                Rgb8 got = pixel_colour(cam->raster, x, y);
                if (hit) ++covered;
                // 8-bit results are entries of one palette and must agree outright. In 16-bit the
                // five-bit channels move in steps of about 8, so rounding in a different place
                // needs some room.
                int tol = depth == 16 ? 12 : 0;
                if (std::abs(want.r - got.r) > tol || std::abs(want.g - got.g) > tol || std::abs(want.b - got.b) > tol)
                    ++mismatched;
            }
        // At least a fifth of the frame must be cube, 3840 pixels, so the share of mismatches
        // below is taken from a fair number.
        EXPECT_GT(covered, 160 * 120 / 5);
        // Pixels on edges may fall either way.
        EXPECT_LT(mismatched, covered / 25) << "of " << covered;
    }
}

TEST_F(RenderTest, DepthOrdersWithinOneCallAndLaterCallsDrawOver) {
    MsxFace red, green;
    red.r = 1, red.g = 0, red.b = 0;
    green.r = 0, green.g = 1, green.b = 0;
    // Unlit faces keep their full colour, which lets the checks ask for 255.
    red.lit = green.lit = false;
    Clump* near_box = box(-0.1, -0.1, -1.0, 0.1, 0.1, -0.5, red);
    Clump* far_box = box(-1.0, -1.0, -4.0, 1.0, 1.0, -3.0, green);
    Scene* s = scene_create();
    scene_add_clump(s, near_box);
    scene_add_clump(s, far_box);  // added after the nearer one: depth still decides
    Camera* cam = camera(64, 48, v3(0, 0, 1), v3(0, 0, 0));
    camera_begin_update(cam);
    camera_clear(cam);
    scene_render(s);
    Rgb8 centre = pixel_colour(cam->raster, 32, 24);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 0);
    // Row 12 is about 12 pixels above the centre. The near box, 1.5 from the eye, reaches
    // 0.1/1.5/0.375*24 = 4.3 pixels up; the far one, 4 away, reaches 16.
    Rgb8 rim = pixel_colour(cam->raster, 32, 12);  // only the far box reaches there
    EXPECT_EQ(rim.g, 255);
    // Rendered on its own afterwards, the far box covers the near one.
    scene_remove_clump(far_box);
    clump_render(far_box);
    EXPECT_EQ(pixel_colour(cam->raster, 32, 24).g, 255);
    camera_end_update(cam);
    EXPECT_EQ(clump_render(far_box), nullptr);  // outside an update
    EXPECT_EQ(last_error(), error_no_update);
}

TEST_F(RenderTest, BackFacesAndMirrors) {
    MsxPart part;
    part.vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    MsxFace f;
    f.lit = false;
    f.vertices = {1, 2, 3, 4};  // facing +z
    part.faces.push_back(f);
    put("one.msx", kit3d_data::msx_write(part));
    // Face indexes count from 1. The face was copied into the part, so the change is made there
    // and not on f; the model already written stays one-sided.
    part.faces[0].two_sided = true;
    put("two.msx", kit3d_data::msx_write(part));
    Clump* one = clump_read("one.msx");
    Clump* two = clump_read("two.msx");
    struct Case {
        const char* what;
        Clump* c;
        double eye_z;
        bool mirror;
        bool drawn;
    };
    const Case cases[] = {
        {"front", one, 3, false, true},
        {"back", one, -3, false, false},
        {"two-sided back", two, -3, false, true},
        {"mirrored front", one, 3, true, true},   // a mirror keeps the outward side outward
        {"mirrored back", one, -3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix m;
        // Flipping x leaves this symmetric square on the same pixels but reverses its winding on
        // screen, so only the choice of front and back is under test.
        if (c.mirror) matrix_scale(&m, -fixed_one, fixed_one, fixed_one, combine_replace);
        // The clumps are shared between cases, so the matrix replaces the last one. If it were
        // combined, the second mirrored case would undo the first. The other cases pass a default
        // Matrix, which has to leave the square in place.
        clump_transform(c.c, &m, combine_replace);
        Camera* cam = camera(32, 24, v3(0, 0, c.eye_z), v3(0, 0, 0));
        camera_begin_update(cam);
        camera_clear(cam);
        clump_render(c.c);
        camera_end_update(cam);
        EXPECT_EQ(pixel_colour(cam->raster, 16, 12).r == 255, c.drawn);
        camera_destroy(cam);
    }
}

TEST_F(RenderTest, PolygonsCrossingTheEyeAreClipped) {
    // A floor running from behind the camera into the distance.
    MsxPart part;
    // The first two corners are 5 behind the eye. Divided by a negative depth they would land on
    // the wrong side of the screen, so the polygon must be cut at the near plane before it is
    // projected.
    part.vertices = {{-2, 0, 5}, {2, 0, 5}, {2, 0, -20}, {-2, 0, -20}};
    MsxFace f;
    f.lit = false;
    f.vertices = {1, 2, 3, 4};
    part.faces.push_back(f);
    put("floor.msx", kit3d_data::msx_write(part));
    Clump* floor = clump_read("floor.msx");
    Camera* cam = camera(80, 60, v3(0, 0.4, 0), v3(0, 0.4, -1));
    camera_begin_update(cam);
    camera_clear(cam);
    clump_render(floor);
    camera_end_update(cam);
    // Everything below the horizon is floor, nothing above.
    EXPECT_EQ(pixel_colour(cam->raster, 40, 59).r, 255);
    EXPECT_EQ(pixel_colour(cam->raster, 0, 59).r, 255);
    EXPECT_EQ(pixel_colour(cam->raster, 40, 20).r, 0);
    // The horizon is at row 30. The floor's far edge, 20 away and 0.4 below the eye, lies
    // 0.4/20/0.375*30 = 1.6 pixels under it, so row 33 is already floor.
    EXPECT_EQ(pixel_colour(cam->raster, 40, 33).r, 255);
}

TEST_F(RenderTest, OnlyMarkedTilesAreRepaintedFromTheBackdrop) {
    Camera* cam = camera_create(128, 96);
    Raster* back = raster_create(50, 40, 8);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) back->pixels[std::size_t(y * 50 + x)] = std::uint8_t(100 + (x + y) % 50);
    camera_set_backdrop(cam, back);
    camera_set_backdrop_viewport(cam, 0, 0, 96, 96);
    camera_set_backdrop_offset(cam, 7, 3);
    camera_set_background_colour(cam, 0, 0, 0);
    camera_clear_tiles(cam, 0, 0, 512, 512);
    // Tiles are 32 pixels square, and a mark takes in the whole of any tile it touches: this 10x10
    // area makes all of x 32..63, y 0..31 repaint.
    camera_mark_tiles(cam, 40, 10, 10, 10);   // tile (1, 0)
    camera_mark_tiles(cam, 100, 70, 20, 20);  // tile (3, 2): beyond the backdrop viewport
    EXPECT_TRUE(camera_tile_marked(cam, 1, 0));
    EXPECT_FALSE(camera_tile_marked(cam, 0, 0));
    camera_begin_update(cam);
    camera_clear(cam);
    camera_end_update(cam);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x) {
            bool marked = (x / 32 == 1 && y / 32 == 0);
            // The offset is added to the screen position and wrapped by the backdrop's 50x40 size.
            // At (40,10) the source is column 47, row 13, which holds 100 + 60 % 50 = 110.
            // Backdrop values start at 100, so none can pass for the background's 0.
            std::uint8_t want = marked ? std::uint8_t(100 + ((x + 7) % 50 + (y + 3) % 40) % 50) : 0;
            ASSERT_EQ(cam->raster.pixels[std::size_t(y * 128 + x)], want) << x << "," << y;
        }
    // No backdrop viewport: nothing comes from the backdrop.
    camera_invalidate(cam);
    camera_set_backdrop_viewport(cam, 0, 0, 0, 0);
    camera_clear(cam);
    // The first clear left 110 here, so a 0 shows that the background was painted over it.
    EXPECT_EQ(cam->raster.pixels[std::size_t(10 * 128 + 40)], 0);
    // The backdrop repeats past its edges.
    camera_set_backdrop_viewport(cam, 0, 0, 128, 96);
    camera_set_backdrop_offset(cam, 45, -5);
    camera_clear(cam);
    // A negative offset wraps as well: column (10+45) % 50 = 5 and row -5, which becomes 35, give
    // 140.
    EXPECT_EQ(cam->raster.pixels[std::size_t(0 * 128 + 10)], std::uint8_t(100 + (5 + 35) % 50));
    raster_destroy(back);
    EXPECT_EQ(camera_backdrop(cam), nullptr);  // a destroyed backdrop is dropped
}

TEST_F(RenderTest, SixteenBitBackgroundAndBackdrop) {
    kit().depth = 16;
    Camera* cam = camera_create(40, 40);
    camera_set_background_colour(cam, fixed_one, fixed_one / 2, 0);
    camera_clear(cam);
    Rgb8 c = pixel_colour(cam->raster, 39, 39);
    EXPECT_EQ(c.r, 255);
    // Six bits of green move in steps of about 4, so one half cannot land on 128 itself.
    EXPECT_NEAR(c.g, 128, 3);
    EXPECT_EQ(c.b, 0);
    Raster* eight = raster_create(8, 8, 8);
    camera_set_backdrop(cam, eight);  // a backdrop of another depth is not painted
    camera_set_backdrop_viewport(cam, 0, 0, 40, 40);
    camera_clear(cam);
    EXPECT_EQ(pixel_colour(cam->raster, 0, 0).r, 255);
}

TEST_F(RenderTest, PickFindsTheNearerClumpAndNothingOnEmptyGround) {
    Clump* near_box = box(-0.2, -0.2, -2.2, 0.2, 0.2, -1.8);
    Clump* far_box = box(-1, -1, -6, 1, 1, -5);
    int rat = 0, wall = 0;
    clump_set_user_data(near_box, &rat);
    clump_set_user_data(far_box, &wall);
    Scene* s = scene_create();
    // The far box goes in first, so a pick that took the first clump it hit would return the wrong
    // one.
    scene_add_clump(s, far_box);
    scene_add_clump(s, near_box);
    Camera* cam = camera(320, 200, v3(0, 0, 0), v3(0, 0, -1));
    PickRecord pick;
    ASSERT_NE(scene_pick(s, 160, 100, cam, &pick), nullptr);
    EXPECT_EQ(pick.kind, pick_clump);
    EXPECT_EQ(clump_user_data(pick.clump), &rat);
    EXPECT_NEAR(fixed_to_double(pick.hit.z), -1.8, 1e-3);
    EXPECT_NEAR(fixed_to_double(pick.distance), 1.8, 1e-2);
    // Off the near box but on the far one.
    scene_pick(s, 200, 100, cam, &pick);
    EXPECT_EQ(pick.kind, pick_clump);
    EXPECT_EQ(clump_user_data(pick.clump), &wall);
    EXPECT_NEAR(fixed_to_double(pick.hit.z), -5, 1e-3);
    // The sky.
    scene_pick(s, 160, 2, cam, &pick);
    EXPECT_NE(pick.kind, pick_clump);
    // The record still held the far box from the pick before, so a miss has to clear it.
    EXPECT_EQ(pick.clump, nullptr);
    // Behind the camera nothing counts.
    camera_set_look_at(cam, v3(0, 0, 1));
    scene_pick(s, 160, 100, cam, &pick);
    EXPECT_NE(pick.kind, pick_clump);
    // A moved clump is picked where it is now.
    camera_set_look_at(cam, v3(0, 0, -1));
    Matrix t;
    matrix_translate(&t, 0, 5 * fixed_one, 0, combine_replace);
    clump_transform(near_box, &t, combine_replace);
    scene_pick(s, 160, 100, cam, &pick);
    EXPECT_EQ(clump_user_data(pick.clump), &wall);
}

TEST_F(RenderTest, ScreenExtentCoversTheProjection) {
    Clump* b = box(-0.5, -0.5, -3.5, 0.5, 0.5, -2.5);
    Camera* cam = camera(200, 150, v3(0, 0, 0), v3(0, 0, -1));
    // View window 0.5 by 0.375: 200 pixels span 1.0 at distance 1.
    Rect r;
    ASSERT_TRUE(clump_screen_extent(b, cam, &r));
    // The nearer face sets the extent: 0.5/2.5*200 = 40 pixels each side of the centre, against 29
    // for the face at 3.5.
    EXPECT_NEAR(r.x, 100 - 0.5 / 2.5 * 200, 1);
    EXPECT_NEAR(r.w, 2 * 0.5 / 2.5 * 200, 2);
    EXPECT_NEAR(r.y, 75 - 0.5 / 2.5 * 200, 1);
    // Partly behind the eye: clipped at the near plane, then to the view.
    Clump* sky = box(-2, 3, -1, 2, 3.1, 9);
    Camera* in = camera(200, 150, v3(0, 0.4, 3), v3(0, 0.4, 2));
    camera_set_view_window(in, fixed_one, fixed_one * 3 / 4);
    ASSERT_TRUE(clump_screen_extent(sky, in, &r));
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    // The extent bounds the box as cut by the near plane and is then trimmed to the view; it is
    // not the outline of what shows. The slab leaves the top of the view at depth 2.6/0.75 = 3.5,
    // where it spans just over half the width, yet the answer is the full 200. Its far edge, 4
    // away, ends near row 10, hence the small height.
    EXPECT_EQ(r.w, 200);
    EXPECT_LT(r.h, 75);
    // Wholly behind: nothing.
    camera_set_look_at(in, v3(0, 0, 1));
    Clump* behind = box(-0.5, -0.5, -3.5, 0.5, 0.5, -2.5);
    EXPECT_FALSE(clump_screen_extent(behind, in, &r));
    // The rectangle from the call before must be emptied, not left as it was.
    EXPECT_EQ(r, Rect{});
}

TEST_F(RenderTest, CameraTurnsTiltsAndKeepsItsAxesSquare) {
    Camera* cam = camera_create(32, 32);
    camera_set_look_at(cam, v3(0, 0, -1));
    camera_set_look_up(cam, v3(0, 1, 0));
    auto near_v = [](Vector a, Vector b) {
        return std::fabs(fixed_to_double(a.x) - fixed_to_double(b.x)) < 1e-3 &&
               std::fabs(fixed_to_double(a.y) - fixed_to_double(b.y)) < 1e-3 &&
               std::fabs(fixed_to_double(a.z) - fixed_to_double(b.z)) < 1e-3;
    };
    // The right axis is not set by the caller; it follows from look-at and up.
    EXPECT_TRUE(near_v(camera_right(cam), v3(1, 0, 0)));
    // A turn by a negative angle about the vertical turns right, in either mode, in place.
    for (Combine mode : {combine_pre, combine_post}) {
        // The position is off the origin on purpose of the check: turned about the world's origin,
        // (1,2,3) would move to (-3,2,1).
        camera_set_position(cam, v3(1, 2, 3));
        camera_set_look_at(cam, v3(0, 0, -1));
        Matrix m;
        matrix_rotate(&m, {0, fixed_one, 0}, -90 * fixed_one, combine_replace);
        camera_transform(cam, &m, mode);
        EXPECT_TRUE(near_v(camera_look_at(cam), v3(1, 0, 0))) << mode;
        EXPECT_TRUE(near_v(camera_position(cam), v3(1, 2, 3))) << mode;
    }
    camera_set_look_at(cam, v3(0, 0, -1));
    camera_tilt(cam, 90 * fixed_one);  // positive looks down
    EXPECT_TRUE(near_v(camera_look_at(cam), v3(0, -1, 0)));
    // Up turns along with the view and ends where look-at was; left at (0,1,0) it would lie along
    // the line of sight.
    EXPECT_TRUE(near_v(camera_look_up(cam), v3(0, 0, -1)));
    // The two directions asked for are 45 degrees apart, so the camera has to square them: with
    // look-at kept, up becomes about (-0.71, 0.71, 0).
    camera_set_look_at(cam, v3(1, 1, 0));
    camera_set_look_up(cam, v3(0, 1, 0));
    Vector at = camera_look_at(cam), up = camera_look_up(cam);
    EXPECT_NEAR(fixed_to_double(vector_dot(at, up)), 0, 1e-3);
    EXPECT_NEAR(fixed_to_double(vector_length(up)), 1, 1e-3);
    Matrix rows;
    matrix_from_rows(&rows, {}, v3(0, 1, 0), v3(0, 0, 1), v3(4, 5, 6));
    // Replacing takes look-at from the third row and the position from the fourth, whereas the pre
    // and post turns above leave the position alone.
    camera_transform(cam, &rows, combine_replace);
    EXPECT_TRUE(near_v(camera_look_at(cam), v3(0, 0, 1)));
    EXPECT_TRUE(near_v(camera_position(cam), v3(4, 5, 6)));
    // The move is along the world's axes. Looking down +z the camera's right is -x, so a move
    // along its own right would give 3 and not 5.
    camera_move(cam, v3(1, 0, 0));
    EXPECT_TRUE(near_v(camera_position(cam), v3(5, 5, 6)));
}

}  // namespace
}  // namespace kit3d
