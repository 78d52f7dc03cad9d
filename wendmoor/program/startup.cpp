/*
 * Runs the program from the command line to the exit code and owns the blocks loaded for it.
 * wendmoor_main resets the state, reads the switches and recovers half-replaced files before
 * park_startup loads the data, fits the work screen and thing table to the memory there is, and
 * sets the display. The load lists are the shared state: their entries hold the addresses of
 * pointers here, in the sprite banks and in the animation tables, which loading fills. Both
 * outcomes of park_startup lead to park_data_free and then pool_release_all.
 */
#include "wendmoor/program/startup.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "pc/program.h"
#include "wendmoor/pending.h"
#include "wendmoor/platform/demo_input.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/platform/display_mode.h"
#include "wendmoor/platform/input.h"
#include "wendmoor/platform/load_list.h"
#include "wendmoor/platform/mouse.h"
#include "wendmoor/platform/pool.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/program/frame_loop.h"
#include "wendmoor/program/program_state.h"
#include "wendmoor/program/switches.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/saves/end_info.h"
#include "wendmoor/sim/saves/file_replace.h"
#include "wendmoor/sim/saves/savegame.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/view/anim.h"
#include "wendmoor/view/presentation.h"

namespace wendmoor {

namespace {

// Both halves of the work screen are counted: 614400 bytes give 307200 for the screen and as much
// for the background buffer, 128000 give 64000 each.
constexpr std::uint32_t hires_screen_size = 614400;
constexpr std::uint32_t lowres_screen_size = 128000;
constexpr int thing_list_step = 10;

// The least sizes needed_data_loaded accepts. park_startup copies palette_bytes whatever the
// file's length, so the check has to come before the copy.
constexpr std::uint32_t palette_bytes = 768;
constexpr std::uint32_t glass_bytes = 65536;

// The load lists, in the order their entries load, and the blocks the
// program keeps of them (the banks and tables keep their own). The
// aggregates the entries point into live for the whole run.
struct LoadLists {
    // Loading fills these through the addresses in the entries; null means not loaded.
    std::uint8_t* palette = nullptr;
    std::uint8_t* glass = nullptr;
    std::uint8_t* map = nullptr;
    std::uint8_t* companies = nullptr;
    std::uint8_t* companies_end = nullptr;
    std::uint8_t* work_screen = nullptr;
    std::uint8_t* things_block = nullptr;
    std::uint8_t* things_end = nullptr;

    // Each count includes the end mark, so 17 entries are 16 files; adding a file means raising
    // the count.
    std::array<LoadListEntry, 17> sprites;
    std::array<LoadListEntry, 3> screen;
    std::array<LoadListEntry, 3> park;
    std::array<LoadListEntry, 2> things;

    LoadLists() { reset(); }
    // The entries point at this object's own members, so a copy's lists would still load into the
    // original.
    LoadLists(const LoadLists&) = delete;
    LoadLists& operator=(const LoadLists&) = delete;

    // The lists as the program holds them before anything is loaded.
    void reset() {
        // Nothing is freed here: blocks still loaded must go back first, or their only pointers
        // are lost.
        palette = glass = map = companies = companies_end = work_screen = things_block = things_end = nullptr;
        SpriteBanks& b = sprite_banks();
        AnimTables& a = anim_tables();
        sprites = {
            load_file("data/mspr-0.inf", &a.sprite_info, &a.sprite_info_end),
            load_file("data/mdspr-0.dat", &b.things.dat, &b.things.dat_end),
            load_file("data/mdspr-0.tab", &b.things.tab, &b.things.tab_end),
            load_file("data/mdfra-0.ani", &a.frames_file, &a.frames_end),
            load_file("data/mdsta-0.ani", &a.starts_file, &a.starts_end),
            load_file("data/mdele-0.ani", &a.elements_file, &a.elements_end),
            load_file("data/mdblk-0.dat", &b.blocks.dat, &b.blocks.dat_end),
            load_file("data/mdblk-0.tab", &b.blocks.tab, &b.blocks.tab_end),
            load_file("data/mpalette.dat", &palette),
            load_file("data/mpointer.dat", &b.pointer.dat, &b.pointer.dat_end),
            load_file("data/mpointer.tab", &b.pointer.tab, &b.pointer.tab_end),
            load_file("data/mfont-0.dat", &b.font.dat, &b.font.dat_end),
            load_file("data/mfont-0.tab", &b.font.tab, &b.font.tab_end),
            load_file("data/mreq-0.dat", &b.requester.dat, &b.requester.dat_end),
            load_file("data/mreq-0.tab", &b.requester.tab, &b.requester.tab_end),
            load_file("data/mglass-0.dat", &glass),
            load_list_end(),
        };
        screen = {load_block("*WB_SCREEN", hires_screen_size, &work_screen),
                  load_block("*VESA", 256, &display().vesa_info, nullptr, load_dos_memory), load_list_end()};
        park = {load_block("*MAP", 16384, &map), load_block("*COMPUTER", 23440, &companies, &companies_end),
                load_list_end()};
        // The panel sprites are the resolution switch's own list.
        things = {load_block("*THING", 300000, &things_block, &things_end), load_list_end()};
    }
};

// Built at the first call, which is when the addresses inside the sprite banks and animation
// tables are taken.
LoadLists& lists() {
    static LoadLists l;
    return l;
}

// What the start-up cannot go on without: the palette, the thing and block
// sprites, the animation tables, the glass table, the map and the
// companies. A file the loader took but that is too short for what it
// holds is named with what is wrong; one the loader could not take it has
// named already.
bool needed_data_loaded() {
    const LoadLists& l = lists();
    const SpriteBanks& b = sprite_banks();
    const AnimTables& a = anim_tables();
    bool ok = b.things.dat && b.things.tab && b.blocks.dat && b.blocks.tab && a.frames_file && a.starts_file &&
              a.elements_file && l.map && l.companies;
    struct Sized {
        const LoadListEntry& entry;
        std::uint32_t needed;
        const char* what;
    };
    // 8 and 15 are the places of mpalette.dat and mglass-0.dat in the sprites list, so an entry
    // put in before them shifts both. The loop goes on after a failure, so two short files are
    // both named in one run; a 10-byte palette is reported as 10 bytes against 768.
    for (const Sized& f : {Sized{l.sprites[8], palette_bytes, "a palette"}, Sized{l.sprites[15], glass_bytes, "a glass table"}}) {
        if (!f.entry.start || !*f.entry.start) {
            ok = false;
        } else if (f.entry.size < f.needed) {
            pc::crt::printf("ERROR: File %s is %u bytes long; %s has %u.\n", f.entry.name.data(),
                            unsigned(f.entry.size), f.what, unsigned(f.needed));
            ok = false;
        }
    }
    if (!ok) pc::crt::printf("The park cannot start without the files above.\n");
    return ok;
}

}  // namespace

void park_sound_start() {
    midimusic_setup();
    soundfx_setup();
}

// Stops in the reverse of the order park_sound_start uses.
void park_sound_stop() {
    soundfx_shutdown();
    midimusic_shutdown();
}

// On false the blocks already loaded stay allocated, and the caller gives them back with
// park_data_free.
bool park_startup() {
    Program& p = program();
    Presentation& ps = presentation();
    LoadLists& l = lists();

    ps.report_picture_flag = 1;
    // park_data_free returns the sprites list only when the mode is one of the two, so the mode is
    // set before that list loads.
    p.display_mode = display_lowres;

    loadlist_load_all(l.sprites.data());
    loadlist_load_all(l.park.data());
    // Attaching comes before the check below, so it also runs for banks whose files did not load.
    for (SpriteBank* b : sprite_banks().listed()) sprite_bank_attach(*b);
    anim_tables_attach();
    if (!needed_data_loaded()) return false;
    std::copy_n(l.palette, palette_bytes, ps.game_palette.begin());
    // The table is used in place, not copied, so the glass block must stay loaded while anything
    // shades with it.
    display().shade_table = l.glass;

    if (loadlist_load_entry(l.screen[0]) == 1) {
        p.hires_available = 9;
        loadlist_load_entry(l.screen[1]);
    } else {
        p.hires_available = 1;
        pc::crt::printf("failed to allocate %d hires screen, trying lowres %d\n", int(hires_screen_size),
                        int(lowres_screen_size));
        // The entry itself is changed, so that work_screen_attach below gets the size really
        // allocated.
        l.screen[0].size = lowres_screen_size;
        if (loadlist_load_entry(l.screen[0]) != 1) return false;
    }

    p.thing_records = 0;
    // Tries the full table first and gives up ten records a time until one fits. With 250-byte
    // records and 101000 bytes free, 1200 down to 410 fail and 400 (100000 bytes) loads. The table
    // can take nearly all that is left, so later allocations may find no room.
    for (int n = thing_capacity; n > 0; n -= thing_list_step) {
        l.things[0].size = std::uint32_t(n) * thing_record_size;
        if (loadlist_load_entry(l.things[0]) == 1) {
            p.thing_records = n;
            break;
        }
    }
    if (p.thing_records == 0) return false;
    data_startup_hook();

    // The work screen's second half is the background buffer (and the
    // intro player's frame buffer).
    work_screen_attach(l.work_screen, l.screen[0].size);
    sprite_tabs_relocate_all();
    sprite_inf_apply();

    // Each return of false lies above this line, so a failed start leaves the display mode as it
    // was.
    if (p.display_mode & display_lowres) lowres_mode_set(ps.game_palette);
    else hires_mode_set(ps.game_palette);

    mouse_ranges_set(0, 638, 0, 478);
    mouse_position_set(320, 200);
    // The input state starts from the same point the driver was just given, so the two agree.
    input_state().mouse_last_x = 320;
    input_state().mouse_last_y = 200;
    p.warp_x = -1;
    p.warp_y = -1;

    park_sound_start();
    lang_texts_load();

    // Demo mode opens the recording buffer instead of a pointer driver. park_shutdown asks the
    // same question to choose what to close, so the answer must not change in between.
    if (!demo_mode_on()) {
        p.pointer_sprite = 1;
        const int ok = (p.display_mode & display_lowres) ? pointer_driver_init_lowres() : pointer_driver_init_hires();
        // A driver that fails holds the program until a key is pressed, but the start-up still
        // succeeds.
        if (ok != 1) {
            pc::crt::printf("mouse_failure\n");
            pc::crt::getch();
        }
        p.pointer_sprite = 1;
        return true;
    }
    // The outcome is not looked at: when the buffer finds no room, record_buffer stays null and
    // the park starts all the same.
    demo_buffer_open();
    return true;
}

// Undoes a park_startup that returned true, except for its memory, which park_data_free gives back
// afterwards.
void park_shutdown() {
    if (!demo_mode_on()) pointer_driver_shutdown();
    else demo_buffer_close();
    data_shutdown_hook();
    park_sound_stop();
    textmode_restore();
}

void park_data_free() {
    LoadLists& l = lists();
    const std::uint16_t mode = program().display_mode;
    if (mode == display_lowres || mode == display_hires) loadlist_free_all(l.sprites.data());
    // DOS took the rest back at exit; here the blocks go back to the pools.
    loadlist_free_all(l.park.data());
    loadlist_free_all(l.screen.data());
    loadlist_free_all(l.things.data());
    panel_sprites_free();
    // Detached so that nothing keeps pointing into the freed work screen.
    work_screen_attach(nullptr, 0);
    // Comes last because the frees above work from the entries it rebuilds. It also restores the
    // sizes park_startup lowered, so a second start-up tries the hires screen and the full thing
    // table again.
    l.reset();
}

void park_files_recover() {
    file_replace_recover(demo_file_name, demo_recording_whole);
    file_replace_recover(end_info_file_name, end_info_whole);
    // The saved games' copies name their slot: "PARK.G3$" is slot 3's new
    // copy. Whichever save name wrote them, each is put back.
    std::vector<std::string> names;
    // Names ending in $ are new copies and those ending in ~ are old files put aside. They are
    // collected first and recovered later, because recovering renames and removes files in the
    // directory being searched.
    for (const char* pattern : {"save\\*.G?$", "save\\*.G?~"}) {
        pc::crt::find_t f{};
        for (unsigned e = pc::crt::_dos_findfirst(pattern, 0, &f); e == 0; e = pc::crt::_dos_findnext(&f)) {
            std::string name = f.name;
            name.pop_back();
            names.push_back("save/" + name);
        }
        pc::crt::_dos_findclose(&f);
    }
    std::sort(names.begin(), names.end());
    // A slot with both PARK.G3$ and PARK.G3~ yields save/PARK.G3 twice; sorting puts the two side
    // by side so that one is dropped.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) file_replace_recover(name, savegame_whole);
}

int wendmoor_main(int argc, char** argv) {
    program_state_reset();
    std::string refused;
    if (!switches_read(argc, argv, &refused)) {
        switches_usage(refused);
        return 1;
    }
    // Runs before the recording is checked, so that a RECORD.GAM left under its copy's name is
    // back in place by then.
    park_files_recover();
    if (!demo_recording_playable()) return 1;
    if (!park_startup()) {
        // What was loaded goes back; the display was never set.
        textmode_restore();
        park_data_free();
        pool_release_all();
        return 1;
    }
    intro_sequence_run();
    park_frame_loop();
    // Shutting down closes the demo buffer and the display while the data is still loaded; the
    // blocks then go back to the pools before the pools themselves are released.
    park_shutdown();
    park_data_free();
    pool_release_all();
    return 0;
}

}  // namespace wendmoor
