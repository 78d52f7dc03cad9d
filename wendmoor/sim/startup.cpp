#include "wendmoor/sim/startup.h"

#include "pc/program.h"
#include "wendmoor/pending.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/sim/demo_input.h"
#include "wendmoor/sim/frame_loop.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/save_slots.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/switches.h"

namespace wendmoor {

namespace {

constexpr std::uint32_t hires_screen_size = 614400;
constexpr std::uint32_t lowres_screen_size = 128000;
constexpr int thing_list_step = 10;

// The load lists, in the order their entries load.
struct LoadLists {
    std::vector<LoadListEntry> sprites = {
        {"data/mspr-0.inf"}, {"data/mdspr-0.dat"}, {"data/mdspr-0.tab"}, {"data/mdfra-0.ani"},
        {"data/mdsta-0.ani"}, {"data/mdele-0.ani"}, {"data/mdblk-0.dat"}, {"data/mdblk-0.tab"},
        {"data/mpalette.dat"}, {"data/mpointer.dat"}, {"data/mpointer.tab"}, {"data/mfont-0.dat"},
        {"data/mfont-0.tab"}, {"data/mreq-0.dat"}, {"data/mreq-0.tab"}, {"data/mglass-0.dat"},
    };
    std::vector<LoadListEntry> screen = {{"*WB_SCREEN", hires_screen_size}, {"*VESA", 256, 1}};
    std::vector<LoadListEntry> park = {{"*MAP", 16384}, {"*COMPUTER", 23440}};
    // The thing table, then the panel sprites (loaded by the resolution
    // switch; the sixth character of their names is the resolution letter).
    std::vector<LoadListEntry> things = {{"*THING", 300000}, {"data/mpanel-0.dat"}, {"data/mpanel-0.tab"}};
};

LoadLists& lists() {
    static LoadLists l;
    return l;
}

bool panel_loaded() { return lists().things[1].start != nullptr || lists().things[2].start != nullptr; }

void panel_free() {
    auto& t = lists().things;
    std::vector<LoadListEntry> panel(t.begin() + 1, t.end());
    loadlist_free_all(panel);
    for (std::size_t i = 1; i < t.size(); ++i) {
        t[i].start = nullptr;
        t[i].length = 0;
    }
}

void panel_load(char letter) {
    auto& t = lists().things;
    for (std::size_t i = 1; i < t.size(); ++i) {
        t[i].name[5] = letter;  // the sixth character: 'm' or 'h'
        loadlist_load_entry(t[i]);
    }
}

int mouse_y_limit() { return (program().display_mode & display_hires) ? 478 : 398; }

// Driver units: the program's 640-wide coordinates, times 8 in 640x480.
int to_driver(int v) { return (program().display_mode & display_hires) ? v * 8 : v; }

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

void sprite_tab_relocate(SpriteTable& table, std::size_t first, std::size_t last, std::uint32_t base) {
    const bool lowres = program().display_mode & display_lowres;
    for (std::size_t i = first; i < last && i < table.entries.size(); ++i) {
        SpriteTabEntry& e = table.entries[i];
        if (lowres) {
            e.width = std::uint8_t(e.width * 2);
            e.height = std::uint8_t(e.height * 2);
        }
        if (e.offset < base) e.offset += base;
    }
    table.base = base;
}

void sprite_tab_halve(SpriteTable& table, std::size_t first, std::size_t last) {
    if (!(program().display_mode & display_lowres)) return;
    for (std::size_t i = first; i < last && i < table.entries.size(); ++i) {
        table.entries[i].width = std::uint8_t(table.entries[i].width / 2);
        table.entries[i].height = std::uint8_t(table.entries[i].height / 2);
    }
}

void sprite_tabs_relocate_all() {
    for (SpriteTable& t : sprite_banks().tables) sprite_tab_relocate(t, 0, t.entries.size(), t.base);
}

void sprite_tabs_halve_all() {
    for (SpriteTable& t : sprite_banks().tables) sprite_tab_halve(t, 0, t.entries.size());
}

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

void park_sound_stop() {
    soundfx_shutdown();
    midimusic_shutdown();
}

void park_startup() {
    Program& p = program();
    Presentation& ps = presentation();
    LoadLists& l = lists();

    ps.report_picture_flag = 1;
    p.display_mode = display_lowres;

    loadlist_load_all(l.sprites);
    loadlist_load_all(l.park);

    if (loadlist_load_entry(l.screen[0])) {
        p.hires_available = 9;
        loadlist_load_entry(l.screen[1]);
    } else {
        p.hires_available = 1;
        pc::crt::printf("failed to allocate %d hires screen, trying lowres %d\n", int(hires_screen_size),
                        int(lowres_screen_size));
        l.screen[0].size = lowres_screen_size;
        loadlist_load_entry(l.screen[0]);
    }

    p.thing_records = 0;
    for (int n = thing_capacity; n > 0; n -= thing_list_step) {
        l.things[0].size = std::uint32_t(n) * thing_record_size;
        if (loadlist_load_entry(l.things[0])) {
            p.thing_records = n;
            break;
        }
    }

    // The work screen's second half is the background buffer (and the
    // intro player's frame buffer).
    display().background = l.screen[0].start ? l.screen[0].start + l.screen[0].size / 2 : nullptr;
    sprite_tabs_relocate_all();
    sprite_inf_apply();

    if (p.display_mode & display_lowres) lowres_mode_set(ps.game_palette);
    else hires_mode_set(ps.game_palette);

    mouse_ranges_set(0, 638, 0, 478);
    mouse_position_set(320, 200);
    ps.mouse_last_x = 320;
    ps.mouse_last_y = 200;
    p.warp_x = -1;
    p.warp_y = -1;

    park_sound_start();
    lang_texts_load();

    if (!demo_mode_on()) {
        p.pointer_sprite = 1;
        const int ok = (p.display_mode & display_lowres) ? pointer_driver_init_lowres() : pointer_driver_init_hires();
        if (ok != 1) {
            pc::crt::printf("mouse_failure\n");
            pc::crt::getch();
        }
        p.pointer_sprite = 1;
        return;
    }
    demo_buffer_open();
}

void park_shutdown() {
    if (!demo_mode_on()) pointer_driver_shutdown();
    else demo_buffer_close();
    park_sound_stop();
    textmode_restore();
}

void park_data_free() {
    LoadLists& l = lists();
    const std::uint16_t mode = program().display_mode;
    if (mode == display_lowres || mode == display_hires) loadlist_free_all(l.sprites);
    // DOS took the rest back at exit; here the blocks go back to the heap.
    loadlist_free_all(l.park);
    loadlist_free_all(l.screen);
    loadlist_free_all(l.things);
    l = LoadLists{};
}

void input_poll_frame() {
    Program& p = program();
    Presentation& ps = presentation();
    const bool key_still_played = p.demo_mode == demo_play_back && (ps.key_scan != 0 || ps.key_modifiers != 0);
    if (!key_still_played) ps.key_code = keycode_read_translated();
    if (demo_mode_on()) demo_input_frame();
}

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
            p.display_mode = display_lowres;
            sprite_tabs_relocate_all();
        }
        mouse_ranges_set(0, 638, 0, 398);
        p.display_mode = display_lowres;
        sprite_tab_relocate(sprite_banks().panel, 0, sprite_banks().panel.entries.size(), sprite_banks().panel.base);
        p.display_scale = 2;
    } else {
        if (panel_loaded()) panel_free();
        panel_load('h');
        sprite_tab_relocate(sprite_banks().panel, 0, sprite_banks().panel.entries.size(), sprite_banks().panel.base);
        p.cell_width = 24;
        p.cell_height = 16;
        mouse_ranges_set(0, 5120, 0, 3840);
        if (p.display_mode != display_hires) {
            anim_tables_scale_halve();
            sprite_tabs_halve_all();
            sprite_tab_halve(sprite_banks().panel, 0, sprite_banks().panel.entries.size());
            p.display_mode = display_hires;
        }
        p.display_scale = 1;
    }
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
    parkview_draw(ps.view_origin_column, ps.view_origin_row, (height + p.cell_height - 1) / p.cell_height);
}

int wendmoor_main(int argc, char** argv) {
    program_reset();
    sim_reset();
    presentation_reset();
    display_reset();
    sprite_banks_reset();
    switches_read(argc, argv);
    park_startup();
    intro_sequence_run();
    park_frame_loop();
    park_shutdown();
    park_data_free();
    return 0;
}

}  // namespace wendmoor
