// Clump animation files (.cav): for each tagged part of a model, one
// transform per frame, given frame by frame as text. Each part keeps its
// frames as its user data and loops over them on its own.
#pragma once
#include <cstdint>

#include "kits/kit3d/clump.h"
#include "kits/kit3d/scene.h"
#include "pc/program.h"

namespace dovrake {

// The last frame number a track holds: a part's loop is at most 1024 frames,
// two whole fly-throughs (501 frames each) or eight and a half turns of the
// figure's circle (120 frames). Every slot up to the highest frame holds a
// matrix of its own, so a frame number is also what a file makes the game
// allocate; a "frame" past this one ends the reading as a negative one does.
constexpr int cav_last_frame = 1023;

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

// A number beyond the range of an int reads as the nearest end of it.
int cav_read_int(pc::crt::FILE* f, int* out);
int cav_read_float(pc::crt::FILE* f, float* out);
// 1 for a "frame" statement, 2 for a "transform", 0 for anything else.
int cav_read_statement(pc::crt::FILE* f);
// 1 when the file could be opened, whatever it held; 0 when it could not.
// Reading stops at the first statement that does not parse and at a frame
// outside 0 to cav_last_frame (also when first_frame is); what was read
// before stays.
int cav_load(kit3d::Clump* model, const char* file_name, int first_frame);
kit3d::Clump* cav_step_clump(kit3d::Clump* c);
void cav_step_scene(kit3d::Scene* s);
// Gives back the tracks of a hierarchy (their matrices stay the kit's).
void cav_free(kit3d::Clump* model);

}  // namespace dovrake
