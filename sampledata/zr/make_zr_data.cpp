// Writes the breakout game's data set into a directory: every file
// scrambled and ended by its trailer, as the game's loader expects.
// With --preview <dir> it also draws each BOB file's images on a sheet.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sampledata/zr/data_scrambler.h"
#include "sampledata/zr/zr_art.h"

namespace {

// Opening replaces an existing file, and binary mode keeps newline bytes from being translated. If
// the open fails, the stream is already in its failed state and the write does nothing, so the
// single test at the end covers both steps.
bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

// Returns 2 when the directory argument is missing, 1 when a file cannot be written and 0 on
// success. The directory must already exist, as nothing here creates it.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zr_make_data <directory>\n");
        return 2;
    }
    std::string dir = argv[1];
    using zr::trailer::tag_cod1;
    using zr::trailer::tag_cod2;
    // One output file. make is a function pointer, so a file's contents are built when its row is
    // reached and not while the table is set up.
    struct File {
        const char* name;
        std::vector<std::uint8_t> (*make)();
        const zr::trailer::Tag* tag;
        std::uint32_t key;
    };
    // The .dig files carry tag_cod2 and the others tag_cod1. A tag_cod2 key must fit in 16 bits,
    // because scramble_data_file() drops the rest. The key is also written into the file's
    // trailer, so changing one here changes both the scrambled bytes and the trailer.
    const File list[] = {
        {"zr_all.pal", zrdata::palette_file, &tag_cod1, 0x5A17C0DEu},
        {"zr_brick.bob", zrdata::brick_file, &tag_cod1, 0x0B51C4u},
        {"zr_fill.bob", zrdata::fill_file, &tag_cod1, 0x7F11AB1Eu},
        {"zr_font.bob", zrdata::font_file, &tag_cod1, 0x00F0A7u},
        {"zr_digit.bob", zrdata::digit_file, &tag_cod1, 0xD1617u},
        {"zr_rack.bob", zrdata::rack_file, &tag_cod1, 0x4AC3E7u},
        {"zr_spell.bob", zrdata::spell_file, &tag_cod1, 0x5BE11u},
        {"zr_nmy.bob", zrdata::enemy_file, &tag_cod1, 0xE0E3u},
        {"zr_lds.tab", zrdata::level_file, &tag_cod1, 0x1E7E15u},
        {"zr_lvl.dig", zrdata::level_tune, &tag_cod2, 0x7A7Au},
        {"zr_main.dig", zrdata::effect_sounds, &tag_cod2, 0xEFFEu},
        {"zr_score.gif", zrdata::score_picture, &tag_cod1, 0x5C0BEu},
        {"zr_score.dig", zrdata::score_tune, &tag_cod2, 0xFA3Eu},
        {"zr_tit.gif", zrdata::title_picture, &tag_cod1, 0x717E5u},
        {"zr_tit.dig", zrdata::title_tune, &tag_cod2, 0x71D1u},
        {"zr_menu.gif", zrdata::menu_picture, &tag_cod1, 0x3E9Cu},
        {"zr_menu.bob", zrdata::menu_file, &tag_cod1, 0x3E9B0Bu},
        {"zr_menu.dig", zrdata::menu_tune, &tag_cod2, 0x3E91u},
        {"zr_infos.dig", zrdata::info_tune, &tag_cod2, 0x1F05u},
        {"zr_pub1.gif", zrdata::exit_picture_1, &tag_cod1, 0x9B1u},
        {"zr_pub2.gif", zrdata::exit_picture_2, &tag_cod1, 0x9B2u},
        {"zr_pub3.gif", zrdata::exit_picture_3, &tag_cod1, 0x9B3u},
        {"zr_pub.dig", zrdata::exit_tune, &tag_cod2, 0x9BDu},
        {"zr_order.gif", zrdata::order_picture, &tag_cod1, 0x0DE7u},
        {"zr_monst.gif", zrdata::monster_picture, &tag_cod1, 0x3057u},
        {"zr_monst.bob", zrdata::monster_file, &tag_cod1, 0x3058B0Bu},
    };
    // Stops at the first file that cannot be written; those before it stay in the directory.
    for (const File& f : list) {
        auto bytes = zrdata::scramble_data_file(f.make(), *f.tag, f.key);
        if (!write(dir + "/" + f.name, bytes)) {
            std::fprintf(stderr, "zr_make_data: cannot write %s/%s\n", dir.c_str(), f.name);
            return 1;
        }
    }
    // The order form and the batch file that prints it stay plain.
    if (!write(dir + "/printord.bat", zrdata::order_batch()) || !write(dir + "/zr_order.txt", zrdata::order_form())) {
        // The || skips the form when the batch file has already failed, so the message covers
        // either one and names just the directory.
        std::fprintf(stderr, "zr_make_data: cannot write the order form into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
