// Seeds of the park start-up: a data set of every file kind the start-up
// loads, but with a few sprites, frames and glyphs each, so that an input
// costs the loaders' work and not the unpacking and reading of the full
// generated data set (730 KB unpacked, of which the fresh park the target
// draws uses one block). Every loader still sees each of its cases: packed
// and stored files, banks with runs and skips in their rows, frames of
// several elements with blit and seat flags, animation chains, the sprite
// information records that move the looks.
#include <cctype>

#include "fuzz/support/seeds.h"
#include "fuzz/wendmoor_parts.h"
#include "pc/record_codec.h"
#include "sampledata/wendmoor/packer.h"
#include "sampledata/wendmoor/park_art.h"
#include "wendmoor/platform/sprite.h"

namespace {

using fuzz::Bytes;
using namespace sampledata::wendmoor;

// The files in the order of the target's parts.
enum File {
    sprite_info, thing_dat, thing_tab, frames, starts, elements, block_dat, block_tab, palette, pointer_dat,
    pointer_tab, font_dat, font_tab, requester_dat, requester_tab, glass, panel_dat, panel_tab, file_count
};

// The first `count` sprites of a list, as a bank.
void bank(std::vector<Bytes>& files, File dat, const std::vector<Image>& sprites, std::size_t count) {
    SpriteBankWriter w;
    for (std::size_t i = 0; i < count && i < sprites.size(); ++i) w.add(sprites[i]);
    files[dat] = w.dat;
    files[dat + 1] = w.tab;
}

// The first `count` entries of a written bank: its table cut there and its
// rows up to the next entry's (the writer lays the rows out in entry order).
void bank_cut(std::vector<Bytes>& files, File dat, const SpriteBankWriter& w, std::size_t count) {
    const std::size_t n = std::min<std::size_t>(count, std::size_t(w.count()));
    std::size_t end = w.dat.size();
    if (n < std::size_t(w.count())) {
        wendmoor::SpriteTabRecord next;
        pc::record_read(wendmoor::sprite_tab_codec(), next, w.tab.data() + n * 6);
        end = next.offset;
    }
    files[dat].assign(w.dat.begin(), w.dat.begin() + std::ptrdiff_t(end));
    files[dat + 1].assign(w.tab.begin(), w.tab.begin() + std::ptrdiff_t(n * 6));
}

std::vector<Bytes> small_set() {
    std::vector<Bytes> files(file_count);
    const ThingArt art = thing_art();
    files[sprite_info] = art.sprite_info;
    bank_cut(files, thing_dat, art.bank, 9);

    // Frames drawn from those sprites: one of a single element, one of
    // several elements with blit flags and a seat, and an animation of
    // three frames; animation numbers with gaps between them.
    AnimWriter anims;
    using wendmoor::blit_flip;
    using wendmoor::blit_glass;
    using wendmoor::blit_mirror;
    const std::uint16_t one = anims.frame({{1, 0, 0, 0}}, 16, 24);
    const std::uint16_t group = anims.frame(
        {{2, -4, 0, blit_mirror}, {3, 4, 2, wendmoor::element_seat}, {4, 0, -6, std::uint16_t(blit_glass | blit_flip)}},
        24, 30);
    std::vector<std::uint16_t> walk;
    for (int f = 5; f <= 7; ++f) walk.push_back(anims.frame({{f, 0, 0, 0}, {8, 2, 8, 0}}, 16, 24));
    anims.animation(1, {one});
    anims.animation(2, {group});
    anims.animation(5, walk);
    files[frames] = anims.frames_bytes();
    files[starts] = anims.starts_bytes();
    files[elements] = anims.elements_bytes();

    // The fresh park is all of tile type 0: block entry 1, drawn for every
    // cell of the view in both modes. Small diamonds (rows of a skip, a run
    // and the end) instead of the full-size blocks keep that drawing to
    // the blitter's cases rather than its pixels.
    std::vector<Image> blocks;
    for (int colour : {pal::black, pal::grass, pal::path, pal::water}) {
        Image b(8, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 3 - y; x <= 4 + y; ++x) b.set(x, y, colour + (x + y) % 2);
        blocks.push_back(b);
    }
    bank(files, block_dat, blocks, blocks.size());
    const auto& colours = park_palette();
    files[palette].assign(colours.begin(), colours.end());
    bank(files, pointer_dat, pointer_sprites(), 3);
    bank(files, font_dat, font_glyphs(), '!' + 1);
    bank(files, requester_dat, numbered_tiles(3, 16, 16, {200, 190, 160}), 3);
    // A glass table whose rows are all alike (a see-through colour shows
    // the colour behind it): the start-up wants the whole 64 KB, and rows
    // that repeat pack to a few hundred bytes, so that mutations of an input
    // land in the other files rather than in 64 KB nothing here draws with.
    files[glass].resize(65536);
    for (std::size_t i = 0; i < files[glass].size(); ++i) files[glass][i] = std::uint8_t(i);
    bank(files, panel_dat, numbered_tiles(3, 24, 20, {150, 190, 230}), 3);
    return files;
}

Bytes packed(const Bytes& data) {
    Bytes p = pack_method1(data);
    return p.empty() ? data : p;
}

}  // namespace

FUZZ_SEEDS(wendmoor_data_set) {
    const std::vector<Bytes> stored = small_set();
    // Packed as the game packs its files, and stored but for the glass
    // table (the start-up takes either form of each file).
    std::vector<Bytes> packed_set = stored;
    for (Bytes& f : packed_set) f = packed(f);
    sink.add("park-small", fuzz::wendmoor::join(packed_set));
    std::vector<Bytes> stored_set = stored;
    stored_set[glass] = packed_set[glass];
    sink.add("park-small-stored", fuzz::wendmoor::join(stored_set));
    // Without the glass table, and with the block table cut short.
    auto less = packed_set;
    less[glass].clear();
    less[block_tab].resize(less[block_tab].size() / 2);
    sink.add("park-small-broken", fuzz::wendmoor::join(less));
}
