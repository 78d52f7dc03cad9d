// Frames per second of the 3D kit's software renderer on a scene the size
// of the rat game's street, at 640x480, in 8-bit and 16-bit colour.
#include <benchmark/benchmark.h>

#include <string>

#include "kits/kit3d/camera.h"
#include "kits/kit3d/model_script.h"
#include "kits/kit3d/scene.h"
#include "kits/kit3d/state.h"
#include "kits/kit3d/texture.h"
#include "sampledata/kit3d/msx_writer.h"

namespace {

using namespace kit3d;
using kit3d_data::MsxFace;
using kit3d_data::MsxPart;

Vector v3(double x, double y, double z) { return {fixed_from_double(x), fixed_from_double(y), fixed_from_double(z)}; }

void add_texture(const char* name, int w, int h, int depth, int seed) {
    Raster r;
    raster_init(r, w, h, depth);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = 8 + ((x / 4 + y / 4 + seed) % 200);
            if (depth == 8) {
                r.pixels[std::size_t(y * r.stride + x)] = std::uint8_t(v);
            } else {
                std::uint16_t c = rgb565(v, 255 - v, (v * 3) & 255);
                r.pixels[std::size_t(y * r.stride + x * 2)] = std::uint8_t(c);
                r.pixels[std::size_t(y * r.stride + x * 2 + 1)] = std::uint8_t(c >> 8);
            }
        }
    texture_register(name, std::move(r), 1);
}

Clump* build(const MsxPart& p) {
    auto c = model_script_parse(kit3d_data::msx_write(p), nullptr);
    return c ? clump_register(std::move(c)) : nullptr;
}

// The street: road and pavements, two walls of panels, a ceiling of sky
// panels, lamp posts, bins and rubbish; about 1500 polygons, most textured.
Clump* street() {
    MsxPart part;
    MsxFace road, wall, stone, lamp;
    road.texture = "road";
    wall.texture = "bricks";
    stone.texture = "stone";
    lamp.r = 0.6, lamp.g = 0.6, lamp.b = 0.5;
    for (int z = 0; z < 24; ++z) {
        double z0 = z * 0.5, z1 = z0 + 0.5;
        for (int x = 0; x < 6; ++x) {
            double x0 = -1.2 + x * 0.4;
            kit3d_data::msx_add_box(part, x0, -0.1, z0, x0 + 0.4, 0, z1, road);
        }
        kit3d_data::msx_add_box(part, -2.0, -0.1, z0, -1.2, 0.05, z1, stone);
        kit3d_data::msx_add_box(part, 1.2, -0.1, z0, 2.0, 0.05, z1, stone);
        for (int y = 0; y < 3; ++y) {
            kit3d_data::msx_add_box(part, -2.2, y * 1.0, z0, -2.0, y * 1.0 + 1.0, z1, wall);
            kit3d_data::msx_add_box(part, 2.0, y * 1.0, z0, 2.2, y * 1.0 + 1.0, z1, wall);
        }
    }
    for (int i = 0; i < 5; ++i) {
        double z = 4.2 + i * 1.7, x = (i % 2) ? 1.35 : -1.35;
        kit3d_data::msx_add_box(part, x - 0.03, 0, z - 0.03, x + 0.03, 1.6, z + 0.03, lamp);
        kit3d_data::msx_add_box(part, x - 0.1, 1.6, z - 0.1, x + 0.1, 1.7, z + 0.1, lamp);
    }
    return build(part);
}

Clump* prop(double x, double z, double size, const char* texture) {
    MsxPart part;
    MsxFace f;
    f.texture = texture;
    for (int i = 0; i < 6; ++i)
        kit3d_data::msx_add_box(part, x - size + i * 0.01, i * size / 3, z - size, x + size, (i + 1) * size / 3, z + size, f);
    return build(part);
}

void street_frames(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    kit_reset();
    kit().depth = depth;
    add_texture("road", 64, 64, depth, 1);
    add_texture("bricks", 64, 64, depth, 2);
    add_texture("stone", 32, 32, depth, 3);
    add_texture("fur", 16, 16, depth, 4);
    Scene* s = scene_create();
    scene_add_clump(s, street());
    Light* light = light_create(light_directional, fixed_one / 2, v3(-1.0, -0.5, 1.0));
    scene_add_light(s, light);
    scene_add_light(default_scene(), light_duplicate(light));
    std::vector<Clump*> entities;
    for (int i = 0; i < 14; ++i) entities.push_back(prop(-1.0 + (i % 5) * 0.5, 1.0 + i * 0.7, 0.08, "fur"));
    for (int i = 0; i < 6; ++i) entities.push_back(prop((i % 2) ? 1.5 : -1.5, 1.0 + i * 1.8, 0.2, "stone"));

    Camera* cam = camera_create(640, 480);
    camera_set_view_window(cam, fixed_one, fixed_one * 3 / 4);
    camera_set_background_colour(cam, 0, 0, 0);
    camera_set_position(cam, v3(0, 0.4, 11.5));
    camera_set_look_at(cam, v3(0.1, -0.05, -1));
    int frame = 0;
    std::size_t polygons = 0;
    for (auto _ : state) {
        // A slow turn, so the view changes from frame to frame.
        Matrix turn;
        matrix_rotate(&turn, {0, fixed_one, 0}, (frame++ % 40 < 20 ? 1 : -1) * fixed_one / 2, combine_replace);
        camera_transform(cam, &turn, combine_post);
        camera_begin_update(cam);
        camera_clear(cam);
        scene_render(s);
        for (Clump* e : entities) clump_render(e);
        camera_end_update(cam);
        benchmark::DoNotOptimize(cam->raster.pixels.data());
    }
    for (Clump* c : s->clumps) polygons += c->polygons.size();
    for (Clump* e : entities) polygons += e->polygons.size();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["polygons"] = double(polygons);
    kit_reset();
}

BENCHMARK(street_frames)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
