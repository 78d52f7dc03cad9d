// Overlay sprites clipped into a camera's raster, in both depths.
#include "dovrake/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kits/kit3d/state.h"

namespace dovrake {
namespace {

// Each test calls start for the depth it wants, which rebuilds the camera and the picture from a
// reset kit.
struct Overlay : ::testing::Test {
    kit3d::Camera* camera = nullptr;
    kit3d::Raster* picture = nullptr;  // 8x4, pixel (x, y) = 1 + x + 8y

    void start(int depth) {
        kit3d::kit_reset();
        // The depth is set before overlay_init, which takes it from the device, and the clip is
        // set afterwards because overlay_init empties it. The clip then covers x 10 to 109 and y
        // 10 to 59.
        kit3d::kit().depth = depth;
        overlay_init();
        overlay_clip_set(10, 10, 100, 50);
        camera = kit3d::camera_create(160, 100);
        picture = kit3d::raster_create(8, 4, depth);
        // The values run from 1 to 32, so no pixel is see-through and each one tells which source
        // place it came from.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) put(*picture, x, y, 1 + x + 8 * y);
    }
    void TearDown() override { kit3d::kit_reset(); }

    // At 16 bits a value of 7 is stored as 7 and 21, which at() reads back as 7 | 21 << 8.
    static void put(kit3d::Raster& r, int x, int y, int v) {
        std::uint8_t* p = r.pixels.data() + y * r.stride;
        if (r.depth == 16) {
            p[x * 2] = std::uint8_t(v);
            p[x * 2 + 1] = std::uint8_t(v * 3);  // a high byte too, so both bytes are seen to move
        } else {
            p[x] = std::uint8_t(v);
        }
    }
    static int at(const kit3d::Raster& r, int x, int y) {
        const std::uint8_t* p = r.pixels.data() + y * r.stride;
        return r.depth == 16 ? p[x * 2] | p[x * 2 + 1] << 8 : p[x];
    }
    // The painted rectangle of the camera's raster: its first pixel's
    // value, and its size.
    struct Painted {
        int x = -1, y = -1, w = 0, h = 0, first = 0;
    };
    // Scans row by row, so the first painted pixel found is the top left corner as long as the
    // painted area is a solid rectangle. With nothing painted the size stays 0 and the position
    // -1.
    Painted painted() {
        const kit3d::Raster& r = *kit3d::camera_raster(camera);
        Painted p;
        int x1 = -1, y1 = -1;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                if (at(r, x, y)) {
                    if (p.x < 0) p.x = x, p.y = y, p.first = at(r, x, y);
                    x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        if (p.x >= 0) p.w = x1 - p.x + 1, p.h = y1 - p.y + 1;
        return p;
    }
};

// The corner case shows both cuts at once: at 106, 7 four columns fit before x 110, and three rows
// lie above y 10, leaving one row that starts at source pixel 0, 3.
TEST_F(Overlay, SpritesAreCutToTheClipRectangle) {
    struct Case {
        const char* name;
        int x, y;
        int px, py, w, h, first_x, first_y;  // w 0: nothing drawn
    } cases[] = {
        {"inside", 20, 20, 20, 20, 8, 4, 0, 0},
        {"partly left: from the source column cx - x", 6, 20, 10, 20, 4, 4, 4, 0},
        {"entirely left", 1, 20, 0, 0, 0, 0, 0, 0},
        {"touching the left edge from outside", 2, 20, 0, 0, 0, 0, 0, 0},
        {"partly right", 106, 20, 106, 20, 4, 4, 0, 0},
        {"exactly at the right edge: width 0", 110, 20, 0, 0, 0, 0, 0, 0},
        {"partly above", 20, 8, 20, 10, 8, 2, 0, 2},
        {"partly below", 20, 58, 20, 58, 8, 2, 0, 0},
        {"over a corner", 106, 7, 106, 10, 4, 1, 0, 3},
    };
    for (int depth : {8, 16}) {
        for (const Case& c : cases) {
            // A new camera for each case, so the painted rectangle belongs to one draw alone.
            start(depth);
            OverlaySprite* s = overlay_wrap(picture);
            ASSERT_NE(s, nullptr);
            overlay_draw_clipped(camera, s, c.x, c.y);
            Painted p = painted();
            EXPECT_EQ(p.w, c.w) << depth << " " << c.name;
            EXPECT_EQ(p.h, c.h) << depth << " " << c.name;
            // Position and first pixel count only when something was drawn, as painted() gives -1
            // for an empty raster where the table holds 0.
            if (c.w) {
                EXPECT_EQ(p.x, c.px) << c.name;
                EXPECT_EQ(p.y, c.py) << c.name;
                EXPECT_EQ(p.first, at(*picture, c.first_x, c.first_y)) << depth << " " << c.name;
            }
            overlay_free(s);
        }
    }
}

TEST_F(Overlay, AKeyColourBecomesSeeThroughAndLeavesWhatIsBehind) {
    for (int depth : {8, 16}) {
        start(depth);
        for (int x = 0; x < 8; ++x) put(*picture, x, 1, 99);  // row 1 in the key colour
        // The key is taken from this corner, so row 1 has to be found by its colour and not by its
        // place.
        put(*picture, 0, 0, 99);
        OverlaySprite* s = overlay_wrap(picture);
        overlay_make_transparent(s, 0, 0);
        EXPECT_EQ(at(*picture, 0, 0), 0);
        EXPECT_EQ(at(*picture, 5, 1), 0);
        EXPECT_NE(at(*picture, 1, 0), 0) << "other colours stay";
        kit3d::Raster& dst = *kit3d::camera_raster(camera);
        // The sprite goes to y 20, so its see-through row 1 falls on this background row 21.
        for (int x = 0; x < 160; ++x) put(dst, x, 21, 7);
        overlay_draw_clipped(camera, s, 20, 20);
        EXPECT_EQ(at(dst, 20, 20), 0) << "the key pixel drew nothing";
        EXPECT_EQ(at(dst, 23, 21), depth == 16 ? 7 | 21 << 8 : 7)
            << "the see-through row kept the background";
        EXPECT_EQ(at(dst, 21, 20), at(*picture, 1, 0));
        overlay_free(s);
    }
}

TEST_F(Overlay, CentredOnFractionsOfTheViewport) {
    start(8);
    // The clip is opened to the whole raster so that it cannot cut the sprite and shift the
    // measured corner.
    overlay_clip_set(0, 0, 160, 100);
    OverlaySprite* s = overlay_wrap(picture);
    overlay_draw_at(camera, s, kit3d::fixed_one / 2, kit3d::fixed_one / 4);
    Painted p = painted();
    // Half of 160 less half the sprite's width of 8, then a quarter of 100 less half its height of
    // 4.
    EXPECT_EQ(p.x, 80 - 4);
    EXPECT_EQ(p.y, 25 - 2);
    overlay_draw_at(camera, nullptr, 0, 0);  // nothing, no fault
    overlay_free(s);
    overlay_free(nullptr);
}

TEST_F(Overlay, APictureOfAnotherDepthIsRefused) {
    start(8);
    kit3d::Raster* deep = kit3d::raster_create(4, 4, 16);
    // The overlay depth is 8 here, so a 16-bit raster is turned away before a sprite is allocated.
    EXPECT_EQ(overlay_wrap(deep), nullptr);
}

}  // namespace
}  // namespace dovrake
