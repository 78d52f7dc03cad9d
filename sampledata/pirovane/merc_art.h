// The mercenary captains' portraits, one for each culture of a company's
// home: a European knight, a steppe horseman, an Arab emir and a
// landsknecht, each large ("MERC00S.PCX" to "MERC03S.PCX", 176 by 144) and
// small ("MERC00.PCX" to "MERC03.PCX", 88 by 72).
#pragma once
#include <vector>

#include "sampledata/pirovane/art_kit.h"
#include "sampledata/pirovane/toolkit_art.h"

namespace pvdata {

constexpr int portrait_width = 176, portrait_height = 144;
// Raw pixels of portrait n (0 to 3), full size or halved.
Bytes merc_portrait_pixels(int n, bool small);

std::vector<NamedFile> merc_files();

}  // namespace pvdata
