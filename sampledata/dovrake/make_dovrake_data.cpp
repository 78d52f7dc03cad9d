// Writes the rat game's data set into the folder given.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <filesystem>

#include "sampledata/dovrake/street_data.h"
#include "sampledata/kit3d/raster_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    dovrake_data::Files files;
    dovrake_data::add_models(files);
    dovrake_data::add_art(files);
    dovrake_data::add_sounds(files);
    files["street-tour.script"] = dovrake_data::bytes(dovrake_data::street_tour_script());
    for (const auto& [name, data] : files) {
        std::filesystem::path p = dir / name;
        std::filesystem::create_directories(p.parent_path());
        if (!kit3d_data::write_file(p.string(), data)) {
            std::fprintf(stderr, "cannot write %s\n", p.string().c_str());
            return 1;
        }
    }
    // The fonts' caches go back before the end, so a leak checker sees
    // only the generator's own memory.
    cairo_debug_reset_static_data();
    FcFini();
    return 0;
}
