// The kit's own state, in one aggregate so that a test can start from a
// fresh kit. Every object the kit hands out is held here until it is
// destroyed or the kit closes.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "kits/kit3d/camera.h"
#include "kits/kit3d/clump.h"
#include "kits/kit3d/error.h"
#include "kits/kit3d/light.h"
#include "kits/kit3d/matrix.h"
#include "kits/kit3d/raster.h"
#include "kits/kit3d/scene.h"
#include "kits/kit3d/spline.h"
#include "kits/kit3d/texture.h"

namespace kit3d {

template <class T>
struct Registry {
    std::unordered_set<T*> items;

    T* add(std::unique_ptr<T> p) { return *items.insert(p.release()).first; }
    bool holds(const T* p) const { return p && items.count(const_cast<T*>(p)) != 0; }
    bool destroy(T* p) {
        if (!holds(p)) return false;
        items.erase(p);
        delete p;
        return true;
    }
    void clear() {
        for (T* p : items) delete p;
        items.clear();
    }
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    ~Registry() { clear(); }
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// What the open device is: the VESA mode and its banked window.
struct Screen {
    int width = 0, height = 0, depth = 8;
    std::uint16_t mode = 0;
    bool banked = false;             // VESA window (else the VGA's linear A0000h)
    std::uint32_t window_base = 0xA0000;
    std::uint32_t window_size = 0x10000;
    std::uint32_t granularity = 0x10000;
    std::uint32_t pitch = 0;         // bytes per screen line
    int bank = -1;                   // the bank mapped now
};

struct Kit {
    int error = error_none;
    std::string error_file;  // what last_error_file names
    bool open = false;
    Screen screen;
    int depth = 8;  // the pixel depth rasters and cameras are made in
    int reserved = 8;  // palette entries kept by the kit
    std::uint32_t seed = 1;

    std::array<Rgb, 256> palette{};
    std::uint32_t palette_serial = 1;  // changes with every palette write
    std::uint8_t opt_lighting = 2, opt_levels = 2, opt_match = 1;

    std::vector<std::string> shape_paths;

    // Milliseconds of a second's shown frames not yet spent (the frame
    // rate rarely divides 1000).
    long frame_ms_carry = 0;

    Registry<Matrix> matrices;
    Registry<Raster> rasters;
    Registry<Texture> textures;
    Registry<Clump> clumps;  // roots only; children belong to their parents
    Registry<Light> lights;
    Registry<Scene> scenes;
    Registry<Camera> cameras;
    Registry<Spline> splines;

    Scene* default_scene = nullptr;
    Camera* current = nullptr;
    std::vector<Matrix> matrix_stack;

    // The clump being built by the modelling operations.
    std::unique_ptr<Clump> building;

    // 8-bit shading, rebuilt when the palette or the options change.
    std::uint32_t shade_serial = 0;
    int shade_levels = 0;
    std::vector<std::uint8_t> inverse;  // 15-bit colour -> nearest entry
    std::vector<std::uint8_t> shade;    // [level][index] -> entry
};

Kit& kit();
// Frees every object and starts a fresh kit (the device left as it is).
void kit_reset();

// The kit's default palette: black, its own seven colours, a 6x6x6 colour
// cube and a grey ramp.
void palette_default(std::array<Rgb, 256>& p);

}  // namespace kit3d
