/*
 * Switches the game between its two displays and reloads the panel sprites for the one chosen.
 * display_mode_switch stops the pointer driver, swaps the panel files, adjusts the sprite and
 * animation tables if the mode really changes, then restarts the driver and refreshes the layouts.
 * The order matters, because program().display_mode has to tell the old mode until the branch has
 * tested it.
 */
#include "wendmoor/platform/display_mode.h"

#include <array>

#include "wendmoor/pending.h"
#include "wendmoor/platform/load_list.h"
#include "wendmoor/platform/mouse.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/saves/save_slots.h"
#include "wendmoor/view/anim.h"

namespace wendmoor {

namespace {

// The panel sprites, a load list of their own; the sixth character of their
// names is the resolution letter.
struct PanelList {
    std::array<LoadListEntry, 3> entries;

    PanelList() { reset(); }
    PanelList(const PanelList&) = delete;
    PanelList& operator=(const PanelList&) = delete;

    void reset() {
        // The entries hold the addresses of the bank's own pointers, so loading or freeing an
        // entry updates the bank directly.
        SpriteBank& b = sprite_banks().panel;
        entries = {load_file("data/mpanel-0.dat", &b.dat, &b.dat_end), load_file("data/mpanel-0.tab", &b.tab, &b.tab_end),
                   load_list_end()};
    }
};

PanelList& panel_list() {
    static PanelList l;
    return l;
}

// One pointer is enough, so a panel with only one file loaded is freed too.
bool panel_loaded() { return sprite_banks().panel.dat != nullptr || sprite_banks().panel.tab != nullptr; }

void panel_free() { loadlist_free_all(panel_list().entries.data()); }

void panel_load(char letter) {
    for (LoadListEntry* e = panel_list().entries.data(); e->start; ++e) {
        // Index 5 of "data/mpanel-0.dat" is the 'm' after the slash, so 'h' gives
        // "data/hpanel-0.dat".
        e->name[5] = letter;  // the sixth character: 'm' or 'h'
        loadlist_load_entry(*e);
    }
    sprite_bank_attach(sprite_banks().panel);
}

void pointer_driver_start() {
    if (program().display_mode & display_lowres) pointer_driver_init_lowres();
    else pointer_driver_init_hires();
}

}  // namespace

// The freeing nulls both bank pointers, so the next switch finds no panel loaded; the reset puts
// back the 'm' names and zero sizes.
void panel_sprites_free() {
    panel_free();
    panel_list().reset();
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
        // Still the old mode here: choosing 320x200 twice must not double the animation tables
        // again.
        if (p.display_mode == display_hires) {
            anim_tables_scale_double();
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
    // pointer_driver_start picks the driver from the stored mode, so this must come first.
    p.display_mode = mode;
    pointer_driver_start();
    statusbar_layout_for_mode();
    menubar_metrics_init();
    savegame_slots_scan();
    advisor_position_reset();
    font_line_height_update();
}

}  // namespace wendmoor
