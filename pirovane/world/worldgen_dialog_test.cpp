// The world generator's parameter dialog: what its bars, fields and
// buttons hand the generator, and the world made from the seed typed.
#include "pirovane/world/worldgen_dialog.h"

#include <string>
#include <vector>

#include "pirovane/gui/caret.h"
#include "pirovane/testing/gui_fixture.h"
#include "pirovane/gui/progress.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/video.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/mapfile.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/newgame.h"
#include "pirovane/screens/screen_state.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"
#include "sampledata/pirovane/historic_world.h"
#include "sampledata/pirovane/map_art.h"
#include "sampledata/pirovane/map_writer.h"
#include "sampledata/pirovane/picture_writer.h"
#include "sampledata/pirovane/toolkit_art.h"

namespace pirovane {
namespace {

// Drives the parameter dialog with scripted keys and mouse on an emulated 640 by 480 screen, then
// checks what it hands back, the world it makes and the pixels it paints. The fixture lays out the
// palette and toolkit files, and loads or drops the world, which lives in globals shared with the
// generator. A script has to be queued before the dialog is run, since the call returns only once
// the dialog has ended. Worlds are compared through flat copies of the terrain grid taken before
// and after.
struct WorldParamsTest : testing::ToolkitFixture {
    void SetUp() override {
        ToolkitFixture::SetUp();
        open(12);  // 640 by 480, 16 by 16 characters
        boxes_answered_by_tests = false;
        put_file("GAME/Pirovane.Pal", pvdata::palette_file(pvdata::pirovane_palette().data()));
        // Names with a slash belong to subdirectories and are passed over; only the files of the
        // game's root are put there.
        for (const pvdata::NamedFile& f : pvdata::toolkit_files())
            if (f.name.find('/') == std::string::npos) put_file("GAME/" + f.name, f.bytes);
        testing::game_look_set();
        // The pictures of the scripts' snap commands go to PC_SNAP_DIR when it is set, else to the
        // test's own directory.
        const char* snaps = std::getenv("PC_SNAP_DIR");
        pc::machine().profile.snap_dir = snaps ? snaps : dir.string();
    }
    void TearDown() override {
        // World and tile sets are globals that outlive the test object, so they are released here,
        // before the base fixture is taken down.
        world_forget();
        tilesets_release();
        ToolkitFixture::TearDown();
    }
    void world_load() {
        world_forget();
        put_file("GAME/WORLD.MAP", pvdata::map_file_bytes(pvdata::historic_world()));
        world_map_load("C:\\GAME\\WORLD.MAP");
    }
    static void world_forget() {
        citylist_delete(game.city_list);
        // Cleared so that a second call, as from TearDown after a reload, does not delete the same
        // list again.
        game.city_list = nullptr;
        map_grids_free();
        world = WorldGrid{};
    }
    // Copies the cells column by column; the order is the same on each call, so two copies are
    // equal only if size and each cell agree.
    static std::vector<std::uint32_t> terrain() {
        std::vector<std::uint32_t> out;
        for (int x = 0; x < world.width; ++x)
            for (int y = 0; y < world.height; ++y) out.push_back(*grid_cell(world.terrain, x, y));
        return out;
    }
};

TEST_F(WorldParamsTest, BarsAndFieldsGiveTheGeneratorItsParameters) {
    // Values are a row's minimum plus its bar's position: the ocean opens at 40 + 15 = 55, three
    // steps right make 58, and End stops at 40 + 30 = 70, as a range of 31 has positions 0 to 30.
    // Cases that end in a text field press M with Alt.
    struct Case {
        const char* name;
        const char* keys;
        int made;
        WorldParams params;
        long seed;  // -1: the generator's seed as it stood
    } cases[] = {
        {"as it opens", "key m\n", 1, {55, 10, 10, 45, 10, 6, 10, 20}, -1},
        // The focus starts on the ocean's bar: its keys move it, a click
        // on the mountains' right arrow, another on the small rivers' left.
        {"bars moved", "key right\nkey right\nkey right\nkey tab\nkey right\n"
         "key tab\nkey tab\nkey tab\nkey tab\nkey tab\nkey left\nkey m\n",
         1, {58, 11, 10, 45, 10, 6, 9, 20}, -1},
        {"an arrow clicked", "mouse 296 160\nwait 100\npress left\nwait 30\nrelease left\nwait 100\nkey m\n", 1,
         {55, 11, 10, 45, 10, 6, 10, 20}, -1},
        {"the ends of the bars", "key end\nmouse 392 116\nwait 100\npress left\nwait 30\nrelease left\nkey home\nkey m\n",
         1, {70, 10, 10, 45, 10, 2, 10, 20}, -1},
        {"scatter 1 is 20, seed typed", "mouse 560 204\nclick left\nkey end\nkey backspace\nkey backspace\ntype 1\n"
         "mouse 560 248\nclick left\nkey end\ndown lshift\nkey home\nup lshift\ntype 4711\ndown alt\nkey m\nup alt\n",
         1, {55, 10, 10, 45, 10, 6, 10, 20}, 4711},
        {"scatter 80 is 50", "mouse 560 204\nclick left\nkey end\nkey backspace\nkey backspace\ntype 80\n"
         "down alt\nkey m\nup alt\n", 1, {55, 10, 10, 45, 10, 6, 10, 50}, -1},
        {"cancelled", "key right\nkey c\n", 0, {}, -1},
        {"closed with Esc", "key esc\n", 0, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog prints the generator's state into the seed field as it opens, so a seed of -1
        // below also demands that running it draws no random number.
        pc::crt::srand(777);
        script(std::string("wait 600\n") + c.keys);
        WorldParams got{};
        // A start value no case expects, so a seed left unwritten would show.
        long seed = -2;
        EXPECT_EQ(world_params_run(&got, &seed), c.made);
        if (c.made) {
            EXPECT_EQ(got.ocean, c.params.ocean);
            EXPECT_EQ(got.mountains, c.params.mountains);
            EXPECT_EQ(got.hills, c.params.hills);
            EXPECT_EQ(got.forest, c.params.forest);
            EXPECT_EQ(got.desert, c.params.desert);
            EXPECT_EQ(got.large_rivers, c.params.large_rivers);
            EXPECT_EQ(got.small_rivers, c.params.small_rivers);
            EXPECT_EQ(got.scatter, c.params.scatter);
            EXPECT_EQ(seed, c.seed == -1 ? long(pc::crt::rand_generator().seed) : c.seed);
        }
        // Lets the rest of the script, such as the release of Alt after M, run out before the next
        // case queues its own.
        run_for(pc::ns_per_s);
    }
}

TEST_F(WorldParamsTest, MakeMapGeneratesFromTheTypedSeed) {
    world_load();
    const std::vector<std::uint32_t> historic = terrain();
    // Two steps right take the ocean from 55 to 57; Shift+Home from the end selects the old seed,
    // so the typed one replaces it.
    script("wait 600\nsnap world-params.png\nkey right\nkey right\n"
           "mouse 560 248\nclick left\nkey end\ndown lshift\nkey home\nup lshift\ntype 90210\n"
           "wait 200\nsnap world-params-typed.png\ndown alt\nkey m\nup alt\nwait 500\nsnap world-progress.png\n");
    ASSERT_EQ(world_params_dialog(), 1);
    // The generator's bar stays where it stopped (9 of 60) until the game
    // draws over it.
    run_for(pc::ns_per_s);
    // In percent: 9 * 100 / 60 = 15.
    EXPECT_EQ(toolkit.progress_window.last, 15);
    // One row of pixels, as wide as the bar; the pointer is hidden while it is read so as not to
    // be in it.
    std::vector<std::uint8_t> bar(std::size_t(toolkit.progress_window.bar_width * platform.char_width));
    mouse_hide();
    video_driver_get_image(toolkit.progress_window.left + 2 * platform.char_width, toolkit.progress_window.bar_row * platform.char_height + 1,
                           bar.data(), int(bar.size()), 1);
    mouse_show();
    EXPECT_EQ(bar.front(), toolkit.gui_bevel_dark);
    // The last pixel of the filled 15 percent; the bar's far end must still be 0.
    EXPECT_EQ(bar[bar.size() * 15 / 100 - 1], toolkit.gui_bevel_dark);
    EXPECT_EQ(bar.back(), 0);
    const std::vector<std::uint32_t> made = terrain();
    EXPECT_NE(made, historic);

    // The same parameters from the same seed without the dialog.
    world_load();
    pc::crt::srand(90210);
    // The ocean's 57 and the other rows' opening values. The dialog seeds the generator just
    // before making the world, so seeding here in the same place gives the same sequence.
    ASSERT_EQ(world_generate(WorldParams{57, 10, 10, 45, 10, 6, 10, 20}), 1);
    EXPECT_EQ(terrain(), made);

    // Cancel leaves the world as it was read.
    world_load();
    const std::vector<std::uint32_t> read = terrain();
    run_for(pc::ns_per_s);
    script("wait 600\nkey c\n");
    // Cancelling returns before the generator is seeded or called.
    EXPECT_EQ(world_params_dialog(), 0);
    EXPECT_EQ(terrain(), read);
}

TEST_F(WorldParamsTest, EachRowShowsItsTerrainTile) {
    // Must be in place before the dialog is built, as its hidden map view brings the tile set;
    // without one the frames are filled with 0.
    put_file("GAME/SVGATILE.BIN", pvdata::map_tiles());
    const std::vector<std::uint8_t> tiles = pvdata::map_tiles();
    script("wait 600\nsnap world-params-tiles.png\nkey c\n");
    WorldParams params{};
    long seed = 0;
    EXPECT_EQ(world_params_run(&params, &seed), 0);
    std::vector<std::uint8_t> shown(640 * 480);
    mouse_hide();
    video_driver_get_image(0, 0, shown.data(), 640, 480);
    mouse_show();
    // Ocean, mountain, hill, forest, desert, large and small river (running
    // north to south).
    struct Row {
        // The corner is the row's bar less 44 and 16: for the ocean 104 - 44 = 60 and 108 - 16 =
        // 92.
        int tile, x, y;
    } rows[] = {{49, 60, 92}, {33, 60, 136}, {17, 60, 180}, {65, 60, 224}, {1, 60, 268}, {85, 340, 92}, {100, 340, 136}};
    for (const Row& r : rows) {
        // A tile is 32 * 32 = 1024 bytes, one per pixel, so tile 33 starts at byte 33792.
        int differing = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                differing += shown[std::size_t(r.y + y) * 640 + std::size_t(r.x + x)] !=
                             tiles[std::size_t(r.tile) * 1024 + std::size_t(y * 32 + x)];
        EXPECT_EQ(differing, 0) << "tile " << r.tile;
    }
    // The hidden map view has to go with the dialog on cancelling too.
    EXPECT_EQ(screens.map_view_count, 0);
}

}  // namespace
}  // namespace pirovane
