// Writes the trading game's data set: WORLD.MAP, the world a new game
// starts from, into the directory given.
#include <cstdio>
#include <string>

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
    return 0;
}
