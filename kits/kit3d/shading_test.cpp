/*
 * Checks how light levels, palette writes and render options reach the pixels, and that the random
 * numbers repeat. The lighting test builds a one-face clump through a shape file, renders it into
 * a 16x16 camera and compares the centre pixel with a colour worked out by hand. The other tests
 * query the shade tables, the palette lookup and the generator directly.
 */
#include <gtest/gtest.h>

#include "kits/kit3d/camera.h"
#include "kits/kit3d/device.h"
#include "kits/kit3d/palette.h"
#include "kits/kit3d/scene.h"
#include "kits/kit3d/test_support.h"

namespace kit3d {
namespace {

struct ShadingTest : KitTest {
    // A square facing +z, lit by a light that shines along +z (onto its back).
    Clump* square(const Colour& colour) {
        // The vertices run counter-clockwise as seen from +z, and the face counts them from 1.
        kit3d_data::MsxPart part;
        part.vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        kit3d_data::MsxFace f;
        f.vertices = {1, 2, 3, 4};
        f.r = fixed_to_double(colour.r), f.g = fixed_to_double(colour.g), f.b = fixed_to_double(colour.b);
        f.ambient = 0.2;
        f.diffuse = 0.8;
        part.faces.push_back(f);
        put("square.msx", kit3d_data::msx_write(part));
        return clump_read("square.msx");
    }
    std::uint32_t centre_after_render(Clump* c) {
        Scene* s = scene_create();
        scene_add_clump(s, c);
        scene_add_light(s, light_create(light_directional, fixed_one, {0, 0, fixed_one}));
        Camera* cam = camera_create(16, 16);
        camera_set_position(cam, {0, 0, 3 * fixed_one});
        // scene_render draws into the current camera, so it has to come between the begin and end
        // of the update.
        camera_begin_update(cam);
        camera_clear(cam);
        scene_render(s);
        camera_end_update(cam);
        // The byte offset of column 8 follows the depth: 8 bytes at 8 bits, 16 at 16 bits.
        const std::uint8_t* p = cam->raster.pixels.data() + 8 * cam->raster.stride + 8 * cam->raster.depth / 8;
        std::uint32_t v = cam->raster.depth == 8 ? p[0] : std::uint32_t(p[0] | (p[1] << 8));
        // scene_destroy destroys the clumps still in the scene, so the clump is taken out first
        // and the caller can render it again.
        scene_remove_clump(c);
        scene_destroy(s);
        camera_destroy(cam);
        return v;
    }
};

TEST_F(ShadingTest, ShadeTablesFollowTheOptions) {
    struct Case {
        std::uint8_t levels, match;
        int expected_levels;
    };
    // The levels options 0, 2 and 3 give 8, 32 and 64 levels; 9 is out of range and must act like
    // 3.
    for (Case c : {Case{0, 1, 8}, Case{2, 1, 32}, Case{3, 0, 64}, Case{9, 1, 64}}) {
        SCOPED_TRACE(int(c.levels));
        render_options_set(2, c.levels, c.match);
        ASSERT_EQ(shade_levels(), c.expected_levels);
        const std::uint8_t* top = shade_row(c.expected_levels - 1);
        const std::uint8_t* bottom = shade_row(0);
        for (int i = 1; i < 256; ++i) {
            EXPECT_EQ(top[i], i);  // full brightness keeps the entry
            if (c.match) {
                // With matching on, even the darkest row stays clear of the entries the kit
                // reserves.
                EXPECT_GE(bottom[i], kit().reserved);
            }
            EXPECT_NE(bottom[i], 0);  // never the see-through entry
        }
        // Darker levels give darker colours.
        const Rgb& white = kit().palette[1];
        // Entry 1 is white in the default palette, so its halfway shade must lie strictly between
        // black and white.
        const Rgb& dim = kit().palette[shade_row(c.expected_levels / 2)[1]];
        EXPECT_LT(dim.r + dim.g + dim.b, white.r + white.g + white.b);
        EXPECT_GT(dim.r + dim.g + dim.b, 0);
    }
}

TEST_F(ShadingTest, LightingOptionAndPolygonLightValue) {
    Colour grey{fixed_one / 2, fixed_one / 2, fixed_one / 2};
    // The camera's raster takes its depth from the kit, so this is set before anything is
    // rendered.
    kit().depth = 16;
    Clump* c = square(grey);
    // Lit from behind: only the ambient part shows.
    std::uint32_t dark = centre_after_render(c);
    // Half grey times the ambient 0.2 is 0.1, and 0.1 * 255 = 25.5, which rounds to 26. The
    // diffuse part adds nothing because the light strikes the back.
    EXPECT_EQ(dark, rgb565(26, 26, 26));
    // A polygon light value of 1.0 brings it to its full colour.
    polygon_set_light(&c->polygons[0], fixed_one);
    // The full colour is 0.5 * 255 = 127.5, rounded to 128; the ambient part must not push it
    // higher.
    EXPECT_EQ(centre_after_render(c), rgb565(128, 128, 128));
    polygon_set_light(&c->polygons[0], 0);

    // The reset frees the first clump with everything else, so the 8-bit half needs a new square.
    kit_reset();
    kit().depth = 8;
    Clump* e = square(grey);
    render_options_set(0, 2, 1);  // no lighting in 8-bit
    std::uint8_t full = palette_nearest(128, 128, 128);
    EXPECT_EQ(centre_after_render(e), full);
    // With lighting on again the square is lit from behind, so it must no longer show its full
    // colour.
    render_options_set(2, 2, 1);
    EXPECT_NE(centre_after_render(e), full);
}

TEST_F(ShadingTest, PaletteWritesReachTheShading) {
    render_options_set(2, 2, 1);
    // The entry number comes first, then red, green and blue. The lookup must find the new colour
    // at once, not answer from tables made for the old palette.
    long entry[4] = {200, 10, 20, 250};
    ASSERT_TRUE(device_control(control_set_palette, entry));
    EXPECT_EQ(palette_nearest(10, 20, 250), 200);
    long info = device_info(info_palette_base);
    EXPECT_EQ(info, 7);
}

TEST_F(ShadingTest, RandomNumbersAreFifteenBitsAndFollowTheSeed) {
    random_seed(1234);
    std::vector<int> a;
    for (int i = 0; i < 100; ++i) {
        a.push_back(random_number());
        ASSERT_GE(a.back(), 0);
        ASSERT_LE(a.back(), 0x7FFF);
    }
    random_seed(1234);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(random_number(), a[std::size_t(i)]);
}

}  // namespace
}  // namespace kit3d
