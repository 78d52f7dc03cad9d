// The crest picture of a family, of nobody or of a foreign power, drawn by
// every screen that names who holds something, with an optional frame,
// black strip and level bar (loyalty of senators, popularity of families).
#pragma once

namespace pirovane {

enum CrestFlag : int {
    crest_strip_left = 1,   // a black strip 16 pixels wide to the left
    crest_strip_below = 2,  // a black strip 16 pixels high below
    crest_frame = 4,        // a bevelled frame
};

// Crest kinds beside the families 0 to 3.
constexpr int crest_nobody = 4;

// Its pictures, 48 by 48 raw pixels one after the other.
constexpr const char* crest_file = "CREST.BIN";
constexpr int crest_size = 48;

// The picture of CREST.BIN a kind shows: a family's its own crest of the
// four the family may bear; -1 for the kinds drawn as a chequer.
int crest_picture(int kind);

// Draws the 48 x 48 crest with its top-left corner at (x, y). With exactly
// one strip flag, a level above 1 shows as a bar in the strip, red below
// 30, white to 70, gold above.
void crest_draw(int x, int y, int kind, int flags, int level);

}  // namespace pirovane
