// Writes the trading game's data set into the directory given: WORLD.MAP,
// the world a new game starts from, and the mouse cursor pictures.
#include <cstdio>
#include <string>

#include "pirovane/platform/mouse.h"
#include "sampledata/pirovane/cursor_writer.h"
#include "sampledata/pirovane/historic_world.h"
#include "sampledata/pirovane/map_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output-directory\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    if (!pvdata::write_file(dir + "/WORLD.MAP", pvdata::map_file_bytes(pvdata::historic_world()))) {
        std::fprintf(stderr, "cannot write %s/WORLD.MAP\n", dir.c_str());
        return 1;
    }
    const auto arrow = pvdata::cursor_arrow(pvdata::cursor_side, pirovane::mouse_body_colour, pirovane::mouse_outline_colour);
    for (const char* name : {"SMOUSE.MSK", "VMOUSE.MSK"}) {
        if (!pvdata::write_file(dir + "/" + name, arrow)) {
            std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name);
            return 1;
        }
    }
    return 0;
}
