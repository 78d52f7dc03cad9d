/*
 * Derives its seeds from one arrow picture: whole, halved and doubled in length, plus an empty
 * file.
 */
#include "fuzz/support/seeds.h"
#include "pirovane/platform/mouse.h"
#include "sampledata/pirovane/cursor_writer.h"

FUZZ_SEEDS(pirovane_cursor) {
    auto arrow = pvdata::cursor_arrow(pvdata::cursor_side, pirovane::mouse_body_colour, pirovane::mouse_outline_colour);
    sink.add("arrow", arrow);
    auto cut = arrow;
    cut.resize(cut.size() / 2);
    sink.add("cut-short", cut);
    auto longer = arrow;
    // The arrow's own bytes stay in front; only the added half is FFh.
    longer.resize(2 * longer.size(), 0xFF);
    sink.add("too-long", longer);
    sink.add("empty", fuzz::Bytes{});
}
