// Every file of the park game's start-up load lists.
#include "sampledata/wendmoor/packer.h"
#include "sampledata/wendmoor/park_art.h"

namespace sampledata::wendmoor {

namespace {

// An empty result from pack_method1 means the data could not be packed, and the plain bytes are
// then stored instead. A map entry can therefore hold either form.
std::vector<std::uint8_t> packed(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> p = pack_method1(data);
    return p.empty() ? data : p;
}

// The .dat and .tab come from one writer fed in list order, so the table describes exactly the
// data beside it; store or replace them as a pair. The name carries neither folder nor extension:
// "mreq-0" becomes "data/mreq-0.dat" and "data/mreq-0.tab".
void bank(std::map<std::string, std::vector<std::uint8_t>>& files, const std::string& name, const std::vector<Image>& sprites) {
    SpriteBankWriter w;
    for (const Image& s : sprites) w.add(s);
    files["data/" + name + ".dat"] = packed(w.dat);
    files["data/" + name + ".tab"] = packed(w.tab);
}

}  // namespace

namespace {

std::map<std::string, std::vector<std::uint8_t>> files_make() {
    std::map<std::string, std::vector<std::uint8_t>> files;
    const auto& palette = park_palette();
    files["data/mpalette.dat"] = packed(std::vector<std::uint8_t>(palette.begin(), palette.end()));
    files["data/mglass-0.dat"] = packed(glass_table());

    // One ThingArt fills six files, which keeps the animation tables and the sprite info in step
    // with the bank they were built with.
    ThingArt art = thing_art();
    files["data/mdspr-0.dat"] = packed(art.bank.dat);
    files["data/mdspr-0.tab"] = packed(art.bank.tab);
    files["data/mdfra-0.ani"] = packed(art.anims.frames_bytes());
    files["data/mdele-0.ani"] = packed(art.anims.elements_bytes());
    files["data/mdsta-0.ani"] = packed(art.anims.starts_bytes());
    files["data/mspr-0.inf"] = packed(art.sprite_info);

    bank(files, "mdblk-0", terrain_blocks());
    bank(files, "mpointer", pointer_sprites());
    bank(files, "mfont-0", font_glyphs());
    bank(files, "mreq-0", numbered_tiles(48, 16, 16, {200, 190, 160}));
    bank(files, "mpanel-0", numbered_tiles(64, 24, 20, {150, 190, 230}));
    bank(files, "hpanel-0", numbered_tiles(64, 24, 20, {170, 220, 170}));
    return files;
}

}  // namespace

const std::map<std::string, std::vector<std::uint8_t>>& park_data_files() {
    // The first call builds the whole map; later calls return the same one, and the reference
    // stays good until the program ends.
    static const std::map<std::string, std::vector<std::uint8_t>> files = files_make();
    return files;
}

}  // namespace sampledata::wendmoor
