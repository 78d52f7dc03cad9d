/*
 * Draws a pattern and a palette, writes them in each picture format and puts the target's format
 * byte in front. That byte indexes the target's file names, so it must match the writer used, such
 * as 3 for a GIF.
 */
#include "fuzz/support/seeds.h"
#include "sampledata/zr/picture_writer.h"

namespace {

zrdata::Picture8 sample(int w, int h) {
    zrdata::Picture8 p(w, h);
    // Blocks are 4 pixels wide and 3 rows high; at (319, 199) the sum is 79 + 330 = 409, stored as
    // 153.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = static_cast<std::uint8_t>((x / 4 + y / 3 * 5) & 0xFF);
    return p;
}

fuzz::Bytes palette() {
    fuzz::Bytes p(768);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 5);
    return p;
}

// The format byte the target reads first, then the file.
fuzz::Bytes as(std::uint8_t format, const fuzz::Bytes& file) {
    fuzz::Bytes b{format};
    b.insert(b.end(), file.begin(), file.end());
    return b;
}

}  // namespace

FUZZ_SEEDS(zr_picture) {
    auto small = sample(32, 8);
    sink.add("screen.vga", as(0, zrdata::vga_file(sample(320, 200), zrdata::palette_6bit(palette()))));
    sink.add("planes-packed.iff", as(1, zrdata::iff_file(small, palette(), true, true)));
    sink.add("chunky.lbm", as(2, zrdata::iff_file(small, palette(), false, false)));
    sink.add("small.gif", as(3, zrdata::gif_file(small, palette())));
    sink.add("screen.gif", as(3, zrdata::gif_file(sample(320, 200), palette())));
    sink.add("interlaced.gif", as(3, zrdata::gif_file(small, palette(), true)));
    sink.add("small.pcx", as(4, zrdata::pcx_file(small, palette())));
    sink.add("small.raw", as(5, zrdata::raw_file(small, palette())));
    auto cut = zrdata::gif_file(small, palette());
    // Half of so small a file would end inside the 768-byte palette; 400 more carries the cut past
    // it.
    cut.resize(cut.size() / 2 + 400);
    sink.add("cut.gif", as(3, cut));
}
