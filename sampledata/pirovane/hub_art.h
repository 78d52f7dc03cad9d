// The pictures of the screens that frame a game and of the Venice hub, in
// the game palette, drawn with cairo (texts in DejaVu through FreeType):
//
// - "VENICE.PCX", 358 by 317: the city over its canals and lagoon, each
//   hot spot's building standing under its rectangle, empty garden plots
//   where the families' villas go and a dark quay below for the labels;
// - "VEN_LITE.BIN": the nine buildings again, lit and outlined in gold,
//   each cut to the part of it that shows, zero around (hit area and
//   highlight at once);
// - "villa.bin": seven villas of 60 by 20, from a cottage to a palazzo;
// - "plytypes.bin": six portraits of 48 by 64, a person and the five
//   computer levels;
// - "CREST.BIN": 23 crests of 48 by 48: four per family seat, two for no
//   one, five for the foreign powers;
// - "DRIVER.BIN": a 64 by 64 message-box icon, a skull;
// - "qvr.PCX" and "qvr.PAL": the title picture; "LETTERM.PCX" and
//   "LETTER.PCX": the sealed letter and the letter opened, shown by the
//   intro at (0, 20) and (4, 20).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sampledata/pirovane/toolkit_art.h"

namespace pvdata {

constexpr int venice_width = 358, venice_height = 317;

// Raw pixels of the city picture.
Bytes venice_pixels();
// The 23,216 bytes of the lit outlines.
Bytes venice_lights();
Bytes villa_pictures();
Bytes player_type_portraits();
Bytes crest_pictures();
Bytes skull_icon();

std::vector<NamedFile> hub_files();

}  // namespace pvdata
