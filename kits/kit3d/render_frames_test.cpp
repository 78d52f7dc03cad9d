// The street's frames from several places. The fast fills stay within a
// pixel's rounding of the exact ones (a division per pixel, kept in
// test_exact_fill.h), and both are pinned by their hashes so that neither
// changes unseen. A frame whose hash differs is written beside the test
// (frame-<depth>-<place>.raw, the raster rows as they are) for a pixel by
// pixel look.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "kits/kit3d/device.h"
#include "kits/kit3d/matrix.h"
#include "kits/kit3d/palette.h"
#include "kits/kit3d/test_exact_fill.h"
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

// The hashes the exact fills give (the renderer's picture before it was made
// fast) and those the renderer's own give.
struct Expected {
    int depth;
    std::uint64_t exact[std::size(places)], fast[std::size(places)];
    std::uint64_t exact_extras, fast_extras;  // the second test's frame
};

const Expected expected[] = {
    {8,
     {0x9f4ac19daeb872ecull, 0x25a1d7f3c757eab9ull, 0x2673b2400666a59dull, 0xadcf0bc9e5489429ull, 0x146424a07cee437full,
      0x739779baaf96def1ull},
     {0xb39d3cd0502d0e47ull, 0x00ebc131acbc8d3eull, 0xdc1bfd3d0350aa8cull, 0xadcf0bc9e5489429ull, 0x9f82031962840b8full,
      0xd25510611f105ce7ull},
     0x463748aec599998cull, 0xbcf18709b29a0504ull},
    {16,
     {0x6a68b3d5bcdba705ull, 0x8d58a2586f0d52a0ull, 0x593c169515c34788ull, 0xd23fc0b323ad9850ull, 0xc2ee1f96a6973eb3ull,
      0x9a39184ef78269eaull},
     {0xb768c5671eab8aafull, 0x8d58a2586f0d52a0ull, 0x593c169515c34788ull, 0x554ea79f2975e519ull, 0xc2ee1f96a6973eb3ull,
      0x9a39184ef78269eaull},
     0x43ae4e8e472cd9feull, 0x43ae4e8e472cd9feull},
};

void look_from(test_street::Street& s, const Place& p) {
    camera_set_position(s.camera, v3(p.eye[0], p.eye[1], p.eye[2]));
    camera_set_look_up(s.camera, v3(0, 1, 0));
    camera_set_look_at(s.camera, v3(p.at[0], p.at[1], p.at[2]));
    camera_set_look_up(s.camera, v3(0, 1, 0));
    if (p.tilt != 0) camera_tilt(s.camera, fixed_from_double(p.tilt));
}

// What the street does not have: a backdrop repainted in marked tiles from a
// scrolled offset, a texture whose sides are not powers of two, two-sided and
// plain polygons, a polygon's own light, and the 8-bit options that light
// plain colours only; the camera where it sees them.
void add_extras(test_street::Street& s, int depth) {
    test_street::add_texture("odd", 24, 40, depth, 7);
    Raster* back = raster_create(100, 70, depth);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100 * depth / 8; ++x)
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
    if (depth == 8) render_options_set(1, 1, 0);

    camera_set_position(s.camera, v3(0.2, 0.8, 11.0));
    camera_set_look_at(s.camera, v3(-0.05, 0.05, -1));
}

void expect_hash(const Camera& c, std::uint64_t want, const std::string& name) {
    std::uint64_t h = frame_hash(c);
    if (h != want) keep(c, name + ".raw");
    EXPECT_EQ(h, want) << name << " (kept as " << name << ".raw)";
}

TEST(RenderFrames, TheStreetLooksAsItDidFromEveryPlace) {
    for (const Expected& e : expected) {
        test_street::Street s = test_street::make_street(e.depth);
        for (std::size_t i = 0; i < std::size(places); ++i) {
            look_from(s, places[i]);
            std::string name = "frame-" + std::to_string(e.depth) + "-" + places[i].name;
            test_street::draw(s);
            expect_hash(*s.camera, e.fast[i], name);
            exact_fill::Use exact;
            test_street::draw(s);
            expect_hash(*s.camera, e.exact[i], name + "-exact");
        }
        kit_reset();
    }
}

TEST(RenderFrames, BackdropOddTexturesAndOptionsLookAsTheyDid) {
    for (const Expected& e : expected) {
        test_street::Street s = test_street::make_street(e.depth);
        add_extras(s, e.depth);
        std::string name = "frame-" + std::to_string(e.depth) + "-extras";
        test_street::draw(s);
        expect_hash(*s.camera, e.fast_extras, name);
        exact_fill::Use exact;
        test_street::draw(s);
        expect_hash(*s.camera, e.exact_extras, name + "-exact");
        kit_reset();
    }
}

// How far a frame of the fast fills is from the exact one: the pixels that
// differ, and of those the ones more than a step off. A pixel is a step off
// when the exact frame has its value at a side or corner (an edge or a
// texel's boundary moved by a pixel), or when it is the next band of the
// street's textures in the same shade (the texel beside the exact one).
struct Difference {
    int pixels = 0, farther = 0;
};

// The street's textures go up in bands of one from 8 to 207 (then 8 again).
bool next_bands(unsigned a, unsigned b, int depth) {
    if (depth == 16) {
        auto near = [](unsigned x, unsigned y) { return (x > y ? x - y : y - x) <= 1; };
        return near(a >> 11, b >> 11) && near((a >> 5) & 63, (b >> 5) & 63) && near(a & 31, b & 31);
    }
    for (int level = 0; level < shade_levels(); ++level) {
        const std::uint8_t* shade = shade_row(level);
        for (unsigned v = 8; v <= 207; ++v) {
            if (shade[v] != a) continue;
            unsigned up = v == 207 ? 8 : v + 1, down = v == 8 ? 207 : v - 1;
            if (shade[up] == b || shade[down] == b) return true;
        }
    }
    return false;
}

Difference compare(const Camera& fast, const std::vector<std::uint8_t>& exact) {
    const Raster& r = fast.raster;
    const int bytes = r.depth / 8, w = fast.viewport.w, h = fast.viewport.h;
    auto at = [&](const std::uint8_t* px, int x, int y) {
        const std::uint8_t* q = px + std::size_t(y) * std::size_t(r.stride) + std::size_t(x * bytes);
        return bytes == 1 ? unsigned(q[0]) : unsigned(q[0] | (q[1] << 8));
    };
    Difference d;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned got = at(r.pixels.data(), x, y), want = at(exact.data(), x, y);
            if (got == want) continue;
            ++d.pixels;
            bool near = false;
            for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) near |= at(exact.data(), nx, ny) == got;
            d.farther += !near && !next_bands(want, got, r.depth);
        }
    return d;
}

// Every place above, the benchmark's turn through forty frames, and the
// extras: at most one pixel in a thousand differs, and those by a step.
TEST(RenderFrames, FastFillsKeepToTheExactPicture) {
    for (int depth : {8, 16}) {
        auto check = [&](test_street::Street& s, const std::string& name) {
            std::vector<std::uint8_t> exact;
            {
                exact_fill::Use use;
                test_street::draw(s);
                exact = s.camera->raster.pixels;
            }
            test_street::draw(s);
            Difference d = compare(*s.camera, exact);
            const int limit = s.camera->viewport.w * s.camera->viewport.h / 1000;
            EXPECT_LE(d.pixels, limit) << name;
            // Where three polygons meet at a corner, the one behind may win
            // a pixel by the last bit of a depth worked out from the whole
            // polygon's gradients rather than its triangle's: one pixel at
            // most.
            EXPECT_LE(d.farther, 1) << name << ": " << d.pixels << " differ";
        };
        test_street::Street s = test_street::make_street(depth);
        const std::string prefix = std::to_string(depth) + "-bit ";
        for (const Place& p : places) {
            look_from(s, p);
            check(s, prefix + p.name);
        }
        look_from(s, places[0]);
        for (int frame = 0; frame < 40; ++frame) {
            Matrix turn;
            matrix_rotate(&turn, {0, fixed_one, 0}, (frame % 40 < 20 ? 1 : -1) * fixed_one / 2, combine_replace);
            camera_transform(s.camera, &turn, combine_post);
            check(s, prefix + "turn " + std::to_string(frame));
        }
        kit_reset();
        s = test_street::make_street(depth);
        add_extras(s, depth);
        check(s, prefix + "extras");
        kit_reset();
    }
}

}  // namespace
}  // namespace kit3d
