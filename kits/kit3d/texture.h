// Textures: named rasters that polygons are painted with. An animated
// texture holds its frames stacked one under another in one raster; the
// polygons show the current frame.
#pragma once
#include <memory>
#include <string>

#include "kits/kit3d/raster.h"

namespace kit3d {

struct Texture {
    std::string name;  // lower case, without extension
    Raster raster;     // all frames
    int frame_count = 1;
    int frame = 0;
    int frame_height = 0;
};

// The texture of that name (case ignored): one the kit holds already, else
// read from its raster file on the shape paths. Null with the reader's error.
Texture* texture_find(const char* name);
int texture_frame_count(const Texture* t);
int texture_frame(const Texture* t);
// Frames wrap: n is taken modulo the frame count.
Texture* texture_set_frame(Texture* t, int n);
Texture* texture_next_frame(Texture* t);
// The first pixel row of the current frame.
const std::uint8_t* texture_frame_pixels(const Texture* t);

// Hands a raster to the kit as a texture of that name (frames stacked
// vertically); for the kit's readers and for programs that draw their own.
Texture* texture_register(const std::string& name, Raster raster, int frames);

}  // namespace kit3d
