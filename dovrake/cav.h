// Clump animation files (.cav): for each tagged part of a model, one
// transform per frame, given frame by frame as text. Each part keeps its
// frames as its user data and loops over them on its own.
#pragma once
#include <cstdint>

#include "kits/kit3d/clump.h"
#include "kits/kit3d/scene.h"
#include "pc/program.h"

namespace dovrake {

struct CavTrack {
    std::int32_t frame_count = 0;  // matrix slots in use
    std::int32_t index = 0;        // steps taken so far
    kit3d::Matrix** matrices = nullptr;
};

// The reader's state: the number a "frame" or "transform" statement read,
// and the transform's twelve values.
struct CavReader {
    int number = 0;
    float values[12] = {};
};
extern CavReader cav_reader;

int cav_read_int(pc::crt::FILE* f, int* out);
int cav_read_float(pc::crt::FILE* f, float* out);
// 1 for a "frame" statement, 2 for a "transform", 0 for anything else.
int cav_read_statement(pc::crt::FILE* f);
// 1 when the file could be opened, whatever it held; 0 when it could not.
int cav_load(kit3d::Clump* model, const char* file_name, int first_frame);
kit3d::Clump* cav_step_clump(kit3d::Clump* c);
void cav_step_scene(kit3d::Scene* s);
// Gives back the tracks of a hierarchy (their matrices stay the kit's).
void cav_free(kit3d::Clump* model);

}  // namespace dovrake
