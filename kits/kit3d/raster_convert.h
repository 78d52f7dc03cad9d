// Turning a decoded picture into device pixels, and reading one from the
// shape paths; shared by rasters and textures.
#pragma once
#include <string>

#include "kits/kit3d/raster.h"
#include "kits/kit3d/raster_formats.h"

namespace kit3d {

bool raster_convert(const DecodedPicture& p, int depth, unsigned flags, Raster* out);
// Sets error_access or error_read on failure; frames receives the file's frame count.
bool raster_load(const std::string& name, unsigned flags, Raster* out, int* frames);

}  // namespace kit3d
