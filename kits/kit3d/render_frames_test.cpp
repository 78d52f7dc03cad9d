// The street's frames from several places, pinned by their hashes: the
// renderer's picture must not change when its inner loops do. A frame that
// differs is written beside the test (frame-<depth>-<place>.raw, the raster
// rows as they are) for a pixel by pixel look.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "kits/kit3d/device.h"
#include "kits/kit3d/matrix.h"
#include "kits/kit3d/test_street.h"

namespace kit3d {
namespace {

using test_street::v3;

std::uint64_t frame_hash(const Camera& c) {
    std::uint64_t h = 1469598103934665603ull;
    const int bytes = c.raster.depth / 8;
    for (int y = 0; y < c.viewport.h; ++y) {
        const std::uint8_t* row = c.raster.pixels.data() + std::size_t(y) * std::size_t(c.raster.stride);
        for (int i = 0; i < c.viewport.w * bytes; ++i) h = (h ^ row[i]) * 1099511628211ull;
    }
    return h;
}

void keep(const Camera& c, const std::string& name) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.raster.pixels.data()), std::streamsize(c.raster.pixels.size()));
}

struct Place {
    const char* name;
    double eye[3], at[3];
    double tilt;  // degrees, positive looks down
};

// Down the street from its far end, along it from the start, close along a
// wall (steep, magnified texture), from above looking down, inside a prop
// (polygons through the eye), and low over the road looking up at the lamps.
const Place places[] = {
    {"far-end", {0, 0.4, 11.5}, {0.1, -0.05, -1}, 0},
    {"start", {0.5, 1.2, 2.0}, {-0.2, -0.1, 1}, 5},
    {"wall", {1.85, 0.3, 6.0}, {0.3, 0, 1}, -10},
    {"above", {0, 3.5, 6.0}, {0, -1, 0.4}, 0},
    {"in-prop", {-1.5, 0.15, 1.0}, {1, 0, 0.3}, 0},
    {"lamps", {-0.4, 0.05, 3.0}, {0.5, 0.6, 1}, 0},
};

struct Expected {
    int depth;
    std::uint64_t hash[std::size(places)];
    std::uint64_t extras;  // the second test's frame
};

const Expected expected[] = {
    {8,
     {0x9f4ac19daeb872ecull, 0x25a1d7f3c757eab9ull, 0x2673b2400666a59dull, 0xadcf0bc9e5489429ull, 0x146424a07cee437full,
      0x739779baaf96def1ull},
     0x463748aec599998cull},
    {16,
     {0x6a68b3d5bcdba705ull, 0x8d58a2586f0d52a0ull, 0x593c169515c34788ull, 0xd23fc0b323ad9850ull, 0xc2ee1f96a6973eb3ull,
      0x9a39184ef78269eaull},
     0x43ae4e8e472cd9feull},
};

TEST(RenderFrames, TheStreetLooksAsItDidFromEveryPlace) {
    for (const Expected& e : expected) {
        test_street::Street s = test_street::make_street(e.depth);
        for (std::size_t i = 0; i < std::size(places); ++i) {
            const Place& p = places[i];
            camera_set_position(s.camera, v3(p.eye[0], p.eye[1], p.eye[2]));
            camera_set_look_up(s.camera, v3(0, 1, 0));
            camera_set_look_at(s.camera, v3(p.at[0], p.at[1], p.at[2]));
            camera_set_look_up(s.camera, v3(0, 1, 0));
            if (p.tilt != 0) camera_tilt(s.camera, fixed_from_double(p.tilt));
            test_street::draw(s);
            std::uint64_t h = frame_hash(*s.camera);
            std::string name = "frame-" + std::to_string(e.depth) + "-" + p.name + ".raw";
            if (h != e.hash[i]) keep(*s.camera, name);
            EXPECT_EQ(h, e.hash[i]) << e.depth << "-bit frame from " << p.name << " (kept as " << name << ")";
        }
        kit_reset();
    }
}

// What the street does not have: a backdrop repainted in marked tiles from a
// scrolled offset, a texture whose sides are not powers of two, two-sided and
// plain polygons, a polygon's own light, and the 8-bit options that light
// plain colours only.
TEST(RenderFrames, BackdropOddTexturesAndOptionsLookAsTheyDid) {
    for (const Expected& e : expected) {
        test_street::Street s = test_street::make_street(e.depth);
        test_street::add_texture("odd", 24, 40, e.depth, 7);
        Raster* back = raster_create(100, 70, e.depth);
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 100 * e.depth / 8; ++x)
                back->pixels[std::size_t(y * back->stride + x)] = std::uint8_t(9 + (x * 7 + y * 3) % 200);
        camera_set_backdrop(s.camera, back);
        camera_set_backdrop_viewport(s.camera, 20, 10, 500, 300);
        camera_set_backdrop_offset(s.camera, -37, 55);
        camera_clear_tiles(s.camera, 0, 0, 640, 480);
        camera_mark_tiles(s.camera, 40, 0, 300, 200);
        camera_mark_tiles(s.camera, 400, 100, 90, 90);

        kit3d_data::MsxPart part;
        kit3d_data::MsxFace odd, plain, both;
        odd.texture = "odd";
        plain.r = 0.9, plain.g = 0.3, plain.b = 0.2;
        both.texture = "odd";
        both.two_sided = true;
        kit3d_data::msx_add_box(part, -0.5, 0.2, 8.0, 0.3, 1.1, 8.6, odd);
        kit3d_data::msx_add_box(part, 0.4, 0.0, 7.5, 0.9, 0.6, 8.0, plain);
        part.vertices.push_back({-1.0, 1.2, 7.0, true, 0, 0});
        part.vertices.push_back({1.0, 1.2, 7.0, true, 2.5, 0});
        part.vertices.push_back({1.0, 2.0, 7.0, true, 2.5, 1.5});
        part.vertices.push_back({-1.0, 2.0, 7.0, true, 0, 1.5});
        int n = int(part.vertices.size());
        both.vertices = {n - 3, n - 2, n - 1, n};
        both.tagged = true;
        both.tag = 9;
        part.faces.push_back(both);
        Clump* extra = test_street::build(part);
        ASSERT_NE(extra, nullptr);
        polygon_set_light(clump_polygon_by_tag(extra, 9), fixed_one / 3);
        s.entities.push_back(extra);
        if (e.depth == 8) render_options_set(1, 1, 0);

        camera_set_position(s.camera, v3(0.2, 0.8, 11.0));
        camera_set_look_at(s.camera, v3(-0.05, 0.05, -1));
        test_street::draw(s);
        std::uint64_t h = frame_hash(*s.camera);
        std::string name = "frame-" + std::to_string(e.depth) + "-extras.raw";
        if (h != e.extras) keep(*s.camera, name);
        EXPECT_EQ(h, e.extras) << e.depth << "-bit frame with the extras (kept as " << name << ")";
        kit_reset();
    }
}

}  // namespace
}  // namespace kit3d
