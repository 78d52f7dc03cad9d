// The pictures and sounds of the calamities and battles of the trading
// game: the storm dialog's background, the scenes of a sandstorm, a sea
// storm, a rock fall, pirates and brigands, the five frames each of a storm
// sweeping over a group, the dust burst of a blow, and the effect sounds.
#pragma once
#include <vector>

#include "sampledata/pirovane/art_kit.h"
#include "sampledata/pirovane/toolkit_art.h"

namespace pvdata {

// "SCRN/CALAMITY.PCX", 352 by 384.
constexpr int calamity_back_width = 352, calamity_back_height = 384;
// The scenes, 320 by 224.
constexpr int scene_width = 320, scene_height = 224;
enum class Scene { sandstorm, sea_storm, rock_fall, pirates, brigands };
Bytes scene_pixels(Scene scene);
// The storm frames, 160 by 96, colour 0 transparent; frame 1 to 5.
constexpr int storm_frame_width = 160, storm_frame_height = 96;
enum class Storm { sea, sand, stone };
Bytes storm_frame_pixels(Storm storm, int frame);
// "Blurgs.bin": four 32 by 32 frames of a dust burst, colour 0
// transparent.
Bytes dust_burst_frames();

// Every file under its name in the data set (sounds under "s/").
std::vector<NamedFile> calamity_files();

}  // namespace pvdata
