// Writes the trading game's data set into the directory given: WORLD.MAP,
// the world a new game starts from, the mouse cursor pictures, the video
// driver files and the fonts, the windowing toolkit's pictures and sounds,
// and SAMPLE.GAM, a game to load.
#include <cstdio>
#include <string>

#include "kits/vdriver/vdriver.h"
#include "sampledata/pirovane/font_writer.h"

#include "pirovane/platform/mouse.h"
#include "sampledata/pirovane/calamity_art.h"
#include "sampledata/pirovane/cursor_writer.h"
#include "sampledata/pirovane/historic_world.h"
#include "sampledata/pirovane/map_art.h"
#include "sampledata/pirovane/hub_art.h"
#include "sampledata/pirovane/map_writer.h"
#include "sampledata/pirovane/merc_art.h"
#include "sampledata/pirovane/movement_art.h"
#include "sampledata/pirovane/market_art.h"
#include "sampledata/pirovane/intro_art.h"
#include "sampledata/pirovane/picture_writer.h"
#include "sampledata/pirovane/sample_game.h"
#include "sampledata/pirovane/sound_writer.h"
#include "sampledata/pirovane/toolkit_art.h"
#include "sampledata/pirovane/world_rules.h"

#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output-directory\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    if (!pvdata::write_file(dir + "/WORLD.MAP", pvdata::map_file_bytes(pvdata::historic_world()))) {
        std::fprintf(stderr, "cannot write %s/WORLD.MAP\n", dir.c_str());
        return 1;
    }
    const auto arrow = pvdata::cursor_arrow(pvdata::cursor_side, pirovane::mouse_body_colour, pirovane::mouse_outline_colour);
    bool ok = true;
    auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        if (pvdata::write_file(dir + "/" + name, bytes)) return;
        std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
        ok = false;
    };
    for (const char* name : {"SMOUSE.MSK", "VMOUSE.MSK"}) write(name, arrow);
    // Every driver the game's table names but CUSTOM, which no one has.
    for (const std::string& name : vdriver::driver_names()) write(name + ".386", vdriver::driver_file(name));
    for (const pvdata::GameFont& f : pvdata::game_fonts) write(f.file, pvdata::font_file(f.width, f.height));
    write("Pirovane.Pal", pvdata::palette_file(pvdata::pirovane_palette().data()));
    write("vuq-117.flc", pvdata::animation_file(pvdata::intro_animation()));
    write("VUQ-117.PAL", pvdata::palette_file(pvdata::intro_palette().data()));
    std::error_code ec;
    std::filesystem::create_directories(dir + "/s", ec);
    for (const pvdata::NamedFile& f : pvdata::toolkit_files()) write(f.name, f.bytes);
    for (const pvdata::NamedFile& f : pvdata::world_rule_files()) write(f.name, f.bytes);
    std::filesystem::create_directories(dir + "/SCRN", ec);
    for (const pvdata::NamedFile& f : pvdata::movement_files()) write(f.name, f.bytes);
    for (const pvdata::NamedFile& f : pvdata::map_art_files()) write(f.name, f.bytes);
    for (const pvdata::NamedFile& f : pvdata::calamity_files()) write(f.name, f.bytes);
    for (const pvdata::NamedFile& f : pvdata::merc_files()) write(f.name, f.bytes);
    for (const pvdata::NamedFile& f : pvdata::market_files()) write(f.name, f.bytes);
    for (const pvdata::NamedFile& f : pvdata::hub_files()) write(f.name, f.bytes);
    for (const pvdata::NamedFile& f : pvdata::effect_files()) write(f.name, f.bytes);
    // The default machine's card, as the set-up writes it.
    std::vector<std::uint8_t> config;
    for (char c : pvdata::sound_config_sb16_defaults()) {
        if (c == '\n') config.push_back('\r');
        config.push_back(std::uint8_t(c));
    }
    write("zqsound.cfg", config);
    // Last: the game is set up from the WORLD.MAP written above.
    if (ok && !pvdata::write_sample_game(dir)) ok = false;
    return ok ? 0 : 1;
}
