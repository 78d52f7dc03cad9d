/*
 * Keeps the kit's list of named textures and moves animated ones from frame to frame. A texture
 * comes in as a finished raster or is read from file by the first lookup that misses; both ways
 * end in texture_register, which sets the frame count and height that the frame functions divide
 * and index by.
 */
#include "kits/kit3d/texture.h"

#include "kits/kit3d/error.h"
#include "kits/kit3d/files.h"
#include "kits/kit3d/raster_convert.h"
#include "kits/kit3d/state.h"

namespace kit3d {

Texture* texture_register(const std::string& name, Raster raster, int frames) {
    // The count is tested first, so the remainder never divides by zero. A raster 64 rows high is
    // refused with 3 frames, as 64 % 3 leaves 1.
    if (frames < 1 || raster.height % frames != 0) {
        set_error(error_read);
        return nullptr;
    }
    auto t = std::make_unique<Texture>();
    t->name = file_base_name(name);
    t->raster = std::move(raster);
    t->frame_count = frames;
    t->frame_height = t->raster.height / frames;
    return kit().textures.add(std::move(t));
}

Texture* texture_find(const char* name) {
    if (!name || !*name) {
        set_error(error_bad_value);
        return nullptr;
    }
    std::string key = file_base_name(name);
    for (Texture* t : kit().textures.items)
        if (t->name == key) return t;
    Raster r;
    int frames = 1;
    if (!raster_load(name, 0, &r, &frames)) return nullptr;
    Texture* t = texture_register(key, std::move(r), frames);
    if (!t) set_file_error(last_error(), name);
    return t;
}

int texture_frame_count(const Texture* t) { return t ? t->frame_count : 0; }
int texture_frame(const Texture* t) { return t ? t->frame : 0; }

Texture* texture_set_frame(Texture* t, int n) {
    if (!t) return nullptr;
    n %= t->frame_count;
    // The remainder keeps the sign of n: with 4 frames, -1 stays -1 and becomes 3 here.
    if (n < 0) n += t->frame_count;
    t->frame = n;
    return t;
}

Texture* texture_next_frame(Texture* t) { return t ? texture_set_frame(t, t->frame + 1) : nullptr; }

const std::uint8_t* texture_frame_pixels(const Texture* t) {
    return t->raster.pixels.data() + std::size_t(t->frame) * std::size_t(t->frame_height) * std::size_t(t->raster.stride);
}

}  // namespace kit3d
