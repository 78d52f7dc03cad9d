/*
 * Loads the data, sets up screen, sound and pointer, runs the game and gives everything back at
 * the end. The load lists are the shared state: their entries hold the addresses of the pointers
 * in the sprite banks, the animation tables and the lists object itself, so loading an entry fills
 * in the pointer that the rest of the program reads. Startup loads the files first, then the work
 * screen and the thing table in whatever size can be had, and only then sets the display. A later
 * switch of resolution reloads the panel sprites and rescales the tables. Shutdown stops the
 * devices before the memory is freed.
 */
#include "wendmoor/sim/startup.h"

#include "pc/program.h"
#include "wendmoor/pending.h"
#include <algorithm>
#include <array>

#include "wendmoor/platform/display.h"
#include "wendmoor/platform/load_list.h"
#include "wendmoor/platform/pool.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/view/anim.h"
#include "wendmoor/view/park_view.h"
#include "wendmoor/program/program_state.h"
#include "wendmoor/sim/demo_input.h"
#include "wendmoor/sim/frame_loop.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/save_slots.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/switches.h"

namespace wendmoor {

namespace {

// Room for two screens of one byte a pixel: 640 times 480 is 307200, twice that 614400. The second
// half serves as the background buffer.
constexpr std::uint32_t hires_screen_size = 614400;
constexpr std::uint32_t lowres_screen_size = 128000;
constexpr int thing_list_step = 10;

constexpr std::uint32_t palette_bytes = 768;
constexpr std::uint32_t glass_bytes = 65536;

// The load lists, in the order their entries load, and the blocks the
// program keeps of them (the banks and tables keep their own). The
// aggregates the entries point into live for the whole run.
struct LoadLists {
    std::uint8_t* palette = nullptr;
    std::uint8_t* glass = nullptr;
    std::uint8_t* map = nullptr;
    std::uint8_t* companies = nullptr;
    std::uint8_t* companies_end = nullptr;
    std::uint8_t* work_screen = nullptr;
    std::uint8_t* things_block = nullptr;
    std::uint8_t* things_end = nullptr;

    // Sixteen files and the end entry. Other code picks entries by position, so a change of order
    // has to be followed there.
    std::array<LoadListEntry, 17> sprites;
    std::array<LoadListEntry, 3> screen;
    std::array<LoadListEntry, 3> park;
    // The thing table, then the panel sprites, a list of their own (loaded
    // by the resolution switch; the sixth character of their names is the
    // resolution letter).
    std::array<LoadListEntry, 4> things;

    LoadLists() { reset(); }
    // Copying is ruled out because the entries hold addresses of this object's own members; a
    // copy's entries would still fill the original.
    LoadLists(const LoadLists&) = delete;
    LoadLists& operator=(const LoadLists&) = delete;

    // The lists as the program holds them before anything is loaded.
    void reset() {
        // Building the entries anew also undoes what startup and the resolution switch changed in
        // them, namely the reduced block sizes and the panel letter.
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
        things = {load_block("*THING", 300000, &things_block, &things_end),
                  load_file("data/mpanel-0.dat", &b.panel.dat, &b.panel.dat_end),
                  load_file("data/mpanel-0.tab", &b.panel.tab, &b.panel.tab_end), load_list_end()};
    }
};

LoadLists& lists() {
    static LoadLists l;
    return l;
}

// Skips the thing table at entry 0, so the panel sprites can be freed and loaded again without
// touching the things.
LoadListEntry* panel_list() { return &lists().things[1]; }

bool panel_loaded() { return sprite_banks().panel.dat != nullptr || sprite_banks().panel.tab != nullptr; }

void panel_free() { loadlist_free_all(panel_list()); }

void panel_load(char letter) {
    for (LoadListEntry* e = panel_list(); e->start; ++e) {
        // Index 5 is the first letter after "data/", so 'h' turns data/mpanel-0.dat into
        // data/hpanel-0.dat.
        e->name[5] = letter;  // the sixth character: 'm' or 'h'
        loadlist_load_entry(*e);
    }
    sprite_bank_attach(sprite_banks().panel);
}

// What the start-up cannot go on without: the palette, the thing and block
// sprites, the animation tables, the glass table, the map and the
// companies.
bool needed_data_loaded() {
    const LoadLists& l = lists();
    const SpriteBanks& b = sprite_banks();
    const AnimTables& a = anim_tables();
    // An entry that loaded nothing counts as size 0 and so fails the minimum sizes below.
    auto size_of = [](const LoadListEntry& e) { return e.start && *e.start ? e.size : 0; };
    // Entry 8 is the palette and entry 15 the glass table, by their order in the sprite list.
    return size_of(l.sprites[8]) >= palette_bytes && size_of(l.sprites[15]) >= glass_bytes && b.things.dat &&
           b.things.tab && b.blocks.dat && b.blocks.tab && a.frames_file && a.starts_file && a.elements_file && l.map &&
           l.companies;
}

int mouse_y_limit() { return (program().display_mode & display_hires) ? 478 : 398; }

// Driver units: the program's 640-wide coordinates, times 8 in 640x480.
int to_driver(int v) { return (program().display_mode & display_hires) ? v * 8 : v; }

// Calls the mouse driver through interrupt 0x33, with the function number in AX and the two values
// in CX and DX.
void mouse_call(std::uint16_t fn, int cx, int dx) {
    pc::Regs r;
    r.real_mode = true;
    r.a.x(fn);
    r.c.x(std::uint16_t(cx));
    r.d.x(std::uint16_t(dx));
    pc::int86(0x33, r);
}

void pointer_driver_start() {
    if (program().display_mode & display_lowres) pointer_driver_init_lowres();
    else pointer_driver_init_hires();
}

}  // namespace

// An x of -1 means no move. An x of 0 or less is sent on but not stored, and a y of 0 or less is
// replaced by the stored one. In low resolution, (700, 0) with a stored y of 200 sends (638, 200).
void mouse_position_set(int x, int y) {
    Program& p = program();
    if (!presentation().mouse_present || x == -1) return;
    int send_x = x;
    if (x > 0) {
        if (x > 638) x = 638;
        p.pointer_x = std::int16_t(x);
        send_x = x;
    }
    if (y > 0) {
        if (y > mouse_y_limit()) y = mouse_y_limit();
        p.pointer_y = std::int16_t(y);
    } else {
        y = p.pointer_y;
    }
    mouse_call(4, to_driver(send_x), to_driver(y));
}

// Only the upper limits are cut to the screen. Function 7 sets the horizontal range and function 8
// the vertical one, both in driver units.
void mouse_ranges_set(int x1, int x2, int y1, int y2) {
    const std::uint16_t mode = program().display_mode;
    if (mode != display_lowres && mode != display_hires) return;
    if (x2 > 638) x2 = 638;
    if (y2 > mouse_y_limit()) y2 = mouse_y_limit();
    mouse_call(7, to_driver(x1), to_driver(x2));
    mouse_call(8, to_driver(y1), to_driver(y2));
}

void mouse_hardware_reset() { mouse_call(0x2F, 0, 0); }

void mouse_reinstall(int x, int y) {
    Program& p = program();
    Presentation& ps = presentation();
    auto reset_last = [&] {
        ps.mouse_last_x = 320;
        ps.mouse_last_y = 200;
        p.warp_x = -1;
        p.warp_y = -1;
    };
    mouse_ranges_set(0, 640, 0, 480);
    mouse_hardware_reset();
    // Both coordinates must be given for the pointer to be moved. The last position goes back to
    // the middle, 320 by 200, in either case.
    if (x != -1 && y != -1) {
        reset_last();
        mouse_position_set(x, y);
    }
    reset_last();
}

void park_sound_start() {
    midimusic_setup();
    soundfx_setup();
}

// Stops in the reverse order of starting, sound effects before music.
void park_sound_stop() {
    soundfx_shutdown();
    midimusic_shutdown();
}

// Returns false when needed data or memory cannot be had. It frees nothing itself then, so the
// caller has to give back what was loaded.
bool park_startup() {
    Program& p = program();
    Presentation& ps = presentation();
    LoadLists& l = lists();

    ps.report_picture_flag = 1;
    // Set before anything is loaded, since the mouse limits, the mode set below and the freeing of
    // the sprite list all go by it.
    p.display_mode = display_lowres;

    loadlist_load_all(l.sprites.data());
    loadlist_load_all(l.park.data());
    for (SpriteBank* b : sprite_banks().listed()) sprite_bank_attach(*b);
    anim_tables_attach();
    // Has to come before the palette copy, which reads 768 bytes from the loaded file without
    // checking.
    if (!needed_data_loaded()) return false;
    std::copy_n(l.palette, palette_bytes, ps.game_palette.begin());
    display().shade_table = l.glass;

    if (loadlist_load_entry(l.screen[0]) == 1) {
        p.hires_available = 9;
        loadlist_load_entry(l.screen[1]);
    } else {
        p.hires_available = 1;
        pc::crt::printf("failed to allocate %d hires screen, trying lowres %d\n", int(hires_screen_size),
                        int(lowres_screen_size));
        // The same entry is tried again with the smaller size, so work_screen and the later attach
        // need no special case.
        l.screen[0].size = lowres_screen_size;
        if (loadlist_load_entry(l.screen[0]) != 1) return false;
    }

    p.thing_records = 0;
    // Tries the full table first, then ten records fewer each time until a block can be had. The
    // number that fitted is kept in thing_records, and 0 means that not even the smallest size
    // did.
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

    if (p.display_mode & display_lowres) lowres_mode_set(ps.game_palette);
    else hires_mode_set(ps.game_palette);

    // The lower limit of 478 is cut to 398 here, because the program starts in low resolution.
    mouse_ranges_set(0, 638, 0, 478);
    mouse_position_set(320, 200);
    ps.mouse_last_x = 320;
    ps.mouse_last_y = 200;
    p.warp_x = -1;
    p.warp_y = -1;

    park_sound_start();
    lang_texts_load();

    // With a demo the pointer driver stays off and the demo buffer is opened instead. The shutdown
    // makes the same choice, so each is closed only if it was opened.
    if (!demo_mode_on()) {
        p.pointer_sprite = 1;
        const int ok = (p.display_mode & display_lowres) ? pointer_driver_init_lowres() : pointer_driver_init_hires();
        // A missing mouse does not stop the start: the message waits for a key, then startup goes
        // on and still reports success.
        if (ok != 1) {
            pc::crt::printf("mouse_failure\n");
            pc::crt::getch();
        }
        p.pointer_sprite = 1;
        return true;
    }
    demo_buffer_open();
    return true;
}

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
    // Detaches the work screen, whose memory has just been freed.
    work_screen_attach(nullptr, 0);
    // Must follow the freeing, which needs the pointers and sizes that this clears.
    l.reset();
}

void input_poll_frame() {
    Program& p = program();
    Presentation& ps = presentation();
    // While a demo plays back and a key or modifier is still held, the key code is left alone, so
    // the real keyboard cannot overwrite it.
    const bool key_still_played = p.demo_mode == demo_play_back && (ps.key_scan != 0 || ps.key_modifiers != 0);
    if (!key_still_played) ps.key_code = keycode_read_translated();
    if (demo_mode_on()) demo_input_frame();
}

// Works between the shutdown and the restart of the pointer driver. Choosing the mode already in
// use reloads the panel but leaves the animation tables alone, as scaling them twice would spoil
// them.
void display_mode_switch(std::uint16_t mode) {
    Program& p = program();
    // Only the two modes exist; anything else leaves the display as it is.
    if (mode != display_lowres && mode != display_hires) return;
    pointer_driver_shutdown();
    if (mode == display_lowres) {
        if (panel_loaded()) panel_free();
        panel_load('m');
        p.cell_width = 48;
        p.cell_height = 32;
        if (p.display_mode == display_hires) {
            anim_tables_scale_double();
            // The mode is changed before the relocation, so the sprite tables are worked out with
            // low resolution in force.
            p.display_mode = display_lowres;
            sprite_tabs_relocate_all();
        }
        mouse_ranges_set(0, 638, 0, 398);
        p.display_mode = display_lowres;
        sprite_tab_relocate(sprite_banks().panel, 0, sprite_banks().panel.count());
        p.display_scale = 2;
    } else {
        if (panel_loaded()) panel_free();
        panel_load('h');
        sprite_tab_relocate(sprite_banks().panel, 0, sprite_banks().panel.count());
        p.cell_width = 24;
        p.cell_height = 16;
        mouse_ranges_set(0, 5120, 0, 3840);
        if (p.display_mode != display_hires) {
            anim_tables_scale_halve();
            sprite_tabs_halve_all();
            sprite_tab_halve(sprite_banks().panel, 0, sprite_banks().panel.count());
            p.display_mode = display_hires;
        }
        p.display_scale = 1;
    }
    // Everything below reads the new mode, the choice of pointer driver first of all, so it has to
    // be set by now.
    p.display_mode = mode;
    pointer_driver_start();
    statusbar_layout_for_mode();
    menubar_metrics_init();
    savegame_slots_scan();
    advisor_position_reset();
    font_line_height_update();
}

void parkview_redraw() {
    const Program& p = program();
    const Presentation& ps = presentation();
    if (p.cell_height == 0) return;  // no display mode yet: nothing fits
    const int height = (p.display_mode & display_hires) ? 480 : 400;
    // Rounds the number of rows up so that a partly visible one is drawn too: 400 lines with cells
    // of 32 give 13 rows, 480 with cells of 16 give 30.
    parkview_draw(ps.view_origin_column, ps.view_origin_row, (height + p.cell_height - 1) / p.cell_height);
}

int wendmoor_main(int argc, char** argv) {
    program_state_reset();
    switches_read(argc, argv);
    // Comes after the switches are read and before anything is loaded, so it can return without
    // cleaning up.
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
    park_shutdown();
    park_data_free();
    // The pools go last, once the load lists have handed their blocks back to them.
    pool_release_all();
    return 0;
}

}  // namespace wendmoor
