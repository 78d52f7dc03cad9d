// A street the size of the rat game's, built in memory: the renderer's
// benchmark draws it, and the frame test pins what it looks like from a few
// places so that work on the renderer's speed cannot change the picture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kits/kit3d/camera.h"
#include "kits/kit3d/light.h"
#include "kits/kit3d/model_script.h"
#include "kits/kit3d/scene.h"
#include "kits/kit3d/state.h"
#include "kits/kit3d/texture.h"
#include "sampledata/kit3d/msx_writer.h"

namespace kit3d::test_street {

inline Vector v3(double x, double y, double z) {
    return {fixed_from_double(x), fixed_from_double(y), fixed_from_double(z)};
}

// A texture of soft diagonal bands in 4x4 blocks, in the depth given.
inline void add_texture(const char* name, int w, int h, int depth, int seed) {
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

inline Clump* build(const kit3d_data::MsxPart& p) {
    auto c = model_script_parse(kit3d_data::msx_write(p), nullptr);
    return c ? clump_register(std::move(c)) : nullptr;
}

// The street: road and pavements, two walls of panels, lamp posts; about
// 1500 polygons, most textured.
inline Clump* street() {
    kit3d_data::MsxPart part;
    kit3d_data::MsxFace road, wall, stone, lamp;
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

// A stack of six slightly shifted boxes: a bin, a rat.
inline Clump* prop(double x, double z, double size, const char* texture) {
    kit3d_data::MsxPart part;
    kit3d_data::MsxFace f;
    f.texture = texture;
    for (int i = 0; i < 6; ++i)
        kit3d_data::msx_add_box(part, x - size + i * 0.01, i * size / 3, z - size, x + size, (i + 1) * size / 3, z + size, f);
    return build(part);
}

struct Street {
    Scene* scene = nullptr;
    std::vector<Clump*> entities;  // each drawn by a render call of its own
    Camera* camera = nullptr;
};

// The benchmark's street on a fresh kit in the depth given, with its light,
// twenty props and a 640x480 camera at the street's far end.
inline Street make_street(int depth) {
    kit_reset();
    kit().depth = depth;
    add_texture("road", 64, 64, depth, 1);
    add_texture("bricks", 64, 64, depth, 2);
    add_texture("stone", 32, 32, depth, 3);
    add_texture("fur", 16, 16, depth, 4);
    Street s;
    s.scene = scene_create();
    scene_add_clump(s.scene, street());
    Light* light = light_create(light_directional, fixed_one / 2, v3(-1.0, -0.5, 1.0));
    scene_add_light(s.scene, light);
    scene_add_light(default_scene(), light_duplicate(light));
    for (int i = 0; i < 14; ++i) s.entities.push_back(prop(-1.0 + (i % 5) * 0.5, 1.0 + i * 0.7, 0.08, "fur"));
    for (int i = 0; i < 6; ++i) s.entities.push_back(prop((i % 2) ? 1.5 : -1.5, 1.0 + i * 1.8, 0.2, "stone"));
    s.camera = camera_create(640, 480);
    camera_set_view_window(s.camera, fixed_one, fixed_one * 3 / 4);
    camera_set_background_colour(s.camera, 0, 0, 0);
    camera_set_position(s.camera, v3(0, 0.4, 11.5));
    camera_set_look_at(s.camera, v3(0.1, -0.05, -1));
    return s;
}

// One frame as the game draws it: clear, the scene, then each entity.
inline void draw(Street& s) {
    camera_begin_update(s.camera);
    camera_clear(s.camera);
    scene_render(s.scene);
    for (Clump* e : s.entities) clump_render(e);
    camera_end_update(s.camera);
}

}  // namespace kit3d::test_street
