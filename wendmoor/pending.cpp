// Stand-ins for what the park simulation calls and is not built yet. Each
// keeps the variables its callers read and write and tells a watcher (the
// tests') what was asked, so the program starts, runs its frame loop
// headless on an empty park and shuts down. Still to come:
//
// Presentation and platform layer:
//  - the language file (the few texts the simulation reads are plain texts
//    of our own, listed at lang_text_main; the rest are empty);
//  - palettes beyond the uploads and the nearest colour, particles, weather
//    drawing, fades;
//  - text drawing: labels, the gate's marquee and the debug numbers draw
//    nothing yet;
//  - the mouse driver's event handler; the presents draw the pointer bank's
//    current shape at the pointer (not in recorded or replayed input);
//  - the scaled drawing of the overview map: frames and sprites asked for at
//    another size are drawn at their own;
//  - picking things in the park view, the double click;
//  - the keyboard's character table (the BIOS character stands in for the
//    translated code);
//  - the keys: the key table holds the arrow keys, F3, F4, P and Esc; the
//    others, the scroll-only mode and the fixed view of the advisor's
//    introduction are to come; the pointer zones, menu bar, status bar,
//    panels, info windows, advisor, marquee, questions and the developer
//    screen do nothing;
//  - the main menu: F1, F3, F4 and F5 start the game of slot 0 (staying in
//    the menu when it cannot be loaded), F2 quits; the picture, its items
//    and the pointer over them are still to come;
//  - the awards ceremony: its screens, the trophies (the prize is 0) and the
//    announcements of new types; it runs the year's end of the simulation
//    and the rankings as if the player had looked at both pages;
//  - sound (music, ride songs and effects; the building's effects are only
//    counted).
// Simulation:
//  - rides: a coaster's cars do not run and its pieces are not removed
//    yet (a wrecked coaster station leaves its track standing);
//  - thugs: thrown out and walking to a target do nothing;
//  - the network exchange of the commands: one machine, where the other
//    players answer the readiness barrier at once;
//  - the scenery scattered over a new park;
//  - NetBIOS (one machine).
#include "wendmoor/pending.h"

#include <algorithm>

#include "pc/program.h"
#include "wendmoor/input/hotkeys.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/platform/input.h"
#include "wendmoor/platform/mouse.h"
#include "wendmoor/platform/sprite.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/sim/companies/company_ranking.h"
#include "wendmoor/sim/game/player_commands.h"
#include "wendmoor/sim/game/year_end.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/saves/savegame.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/view/anim.h"
#include "wendmoor/view/presentation.h"

namespace wendmoor {

namespace {

// Tells whoever watches the stand-ins what was asked: nobody in the game.
template <class... Args>
long asked(const char* name, Args... args) {
    const StandInWatch watch = stand_in_watch();
    if (!watch) return 0;
    const long values[] = {long(args)..., 0};
    return watch(name, values, sizeof...(Args));
}

// Keys the stand-in main menu acts on (F3 and F4 are the key table's).
constexpr std::uint8_t scan_f1 = 0x3B;
constexpr std::uint8_t scan_f2 = 0x3C;
constexpr std::uint8_t scan_f5 = 0x3F;

}  // namespace

StandInWatch& stand_in_watch() {
    static StandInWatch watch = nullptr;
    return watch;
}


// ---- language, palette, pointer and panels ----

void lang_texts_load() { asked("lang_texts_load", int(program().language)); }
// The texts the simulation reads, in plain words of our own; every other
// text is empty.
std::string lang_text_main(int number) {
    switch (number) {
    case 73: return "Wendmoor Park";  // the park's name
    case 302: return "Player";        // the owner's name
    case 321: return "PARK";          // the saved games' base name
    case 213: return "A ride of this kind needs a closed loop of track beside it.";
    case 229: return "Not enough money: this costs %ld.";
    default: return {};
    }
}

namespace {
int pointer_driver_reset() {
    pc::Regs r;
    r.real_mode = true;
    r.a.x(0);
    pc::int86(0x33, r);
    input_state().mouse_present = r.a.x() == 0xFFFF;
    return input_state().mouse_present ? 1 : 0;
}

// The pointer sprite the frame shows, from the pointer bank.
void pointer_sprite_draw() {
    if (demo_mode_on() || !input_state().mouse_present) return;
    const SpriteTabEntry* e = sprite_banks().pointer.entry(std::size_t(std::max(0, program().pointer_sprite)));
    Display& d = display();
    const std::uint16_t flags = d.blit_flags;
    d.blit_flags = 0;
    sprite_draw_lowres(program().pointer_x, program().pointer_y, e);
    d.blit_flags = flags;
    d.pointer_drawn = 1;
}
}  // namespace

int pointer_driver_init_lowres() {
    asked("pointer_driver_init_lowres");
    return pointer_driver_reset();
}

int pointer_driver_init_hires() {
    asked("pointer_driver_init_hires");
    return pointer_driver_reset();
}

void pointer_driver_shutdown() { asked("pointer_driver_shutdown"); }
void pointer_draw_in_buffer_lowres() { pointer_sprite_draw(); }
void pointer_draw_in_buffer_hires() { pointer_sprite_draw(); }
void pointer_buffer_done() { display().pointer_drawn = 0; }

void mouse_ranges_for_mode() {
    mouse_ranges_set(0, 638, 0, (program().display_mode & display_hires) ? 478 : 398);
}

void pointer_zone_drag_clear() { input_state().drag_start = 0; }
// No double click is told apart from two clicks yet.
bool double_click_request() { return asked("double_click_request") != 0; }
void double_click_request_clear() { asked("double_click_request_clear"); }
int pointer_shape_of_tool(int) { return 1; }
void advisor_position_reset() { asked("advisor_position_reset"); }
void font_line_height_update() { asked("font_line_height_update"); }
int statusbar_top() { return (program().display_mode & display_hires) ? 480 : 400; }
void text_draw(int x, int y, const char*, int colour) { asked("text_draw", x, y, colour); }

// ---- the park view's neighbours ----

void parkview_thing_pick(Thing& thing, int x, int y) {
    asked("parkview_thing_pick", int(&thing - &sim().things[0]), x, y);
}

// Both draw unscaled: the frame walked as stored.
void anim_frame_draw_sized(std::uint16_t frame, int x, int y, int width, int height) {
    asked("anim_frame_draw_sized", int(frame), x, y, width, height);
    DrawScale& scale = anim_tables().scale;
    const DrawScale kept = scale;
    scale.mode = 0;
    anim_frame_draw(frame, x, y);
    scale = kept;
}

void sprite_draw_scaled(int x, int y, const SpriteTabEntry* entry, int width, int height) {
    asked("sprite_draw_scaled", x, y, width, height);
    if (program().display_mode & display_hires) sprite_draw_hires(x, y, entry);
    else sprite_draw_lowres(x, y, entry);
}

// ---- screens and per-frame work ----

void intro_sequence_run() { asked("intro_sequence_run"); }

int keycode_read_translated() {
    InputState& in = input_state();
    in.key_scan = 0;
    in.key_modifiers = 0;
    pc::Regs r;
    r.a.h(0x11);
    r.zf = true;  // no keyboard service answering means no key
    pc::int86(0x16, r);
    if (r.zf) return 0;
    r = pc::Regs{};
    r.a.h(0x10);
    pc::int86(0x16, r);
    const std::uint8_t scan = r.a.h();
    const std::uint8_t character = r.a.l();
    pc::Regs f;
    f.a.h(0x02);
    pc::int86(0x16, f);
    const std::uint8_t shift = f.a.l();
    in.key_scan = scan & 0x7F;
    in.key_modifiers = std::uint8_t(((shift & 0x03) ? 1 : 0) | ((shift & 0x04) ? 2 : 0) | ((shift & 0x08) ? 4 : 0));
    return character;
}

void zone_dispatch() { asked("zone_dispatch"); }
void infowin_pointer_handle() {}
void infowin_draw_all() {}
void marquee_scroll_draw() {}
void sell_confirm_ask(std::uint16_t thing) { asked("sell_confirm_ask", int(thing)); }
void question_box_run(const char*, const char*) { asked("question_box_run"); }
void particles_frame() {}
void devinfo_draw() { asked("devinfo_draw"); }
void palfade_step() {}
void menubar_pointer_update() {}
void menubar_draw() {}
void statusbar_icons_draw(int) {}
void advisor_update() {}
void statusbar_layout_for_mode() { asked("statusbar_layout_for_mode"); }
void menubar_metrics_init() { asked("menubar_metrics_init"); }
void menubar_bind_values() { asked("menubar_bind_values"); }
void panel_negotiation_update() {}
void overview_map_update() {}
void panel_thing_info_update() {}
void panel_owned_list_update() {}
void panel_catalogue_update() {}
void panel_finance_update() {}
void report_page_update() {}
void panel_type_info_update() {}
void graph_screen_update() {}

void mainmenu_run() {
    Sim& s = sim();
    InputState& in = input_state();
    asked("mainmenu_run");
    s.redraw_flag = 1;
    mouse_reinstall(320, 200);
    program().pointer_sprite = 1;
    s.screen_state = screen_main_menu;
    while (s.screen_state == screen_main_menu) {
        input_poll_frame();
        const std::uint8_t scan = in.key_scan;
        if (scan == scan_f1 || scan == scan_f3 || scan == scan_f4 || scan == scan_f5) {
            // Every start is the game of slot 0; without one there is
            // nothing to start.
            if (savegame_load(0)) {
                current_player_record().loan_mode = 2;
                s.screen_state = screen_park_view;
                s.redraw_flag = 1;
                break;
            }
            pc::crt::printf("The saved game of slot 0 cannot be loaded.\n");
        }
        if (scan == scan_f2) {
            local_command_write(command_quit);
            s.quit_flag = 1;
            break;
        }
        palfade_step();
        if (program().display_mode & display_hires) backbuf_present_hires();
        else backbuf_present_lowres(400);
    }
}

void awards_ceremony_run(int screen) {
    asked("awards_ceremony_run", screen);
    Sim& s = sim();
    year_end_begin();
    const std::int32_t prize = 0;  // no trophies judged yet
    // The rankings as a player who looks at the category page, then the
    // trophy page, sees them.
    for (int category = 0; category < ranking_categories; ++category) ranking_category(category);
    ranking_overall();
    year_end_finish(prize);
    s.screen_state = screen_park_view;
    s.redraw_flag = 1;
}

void weather_drops_init(int count) { asked("weather_drops_init", count); }
void weather_drops_update(int, int) {}
void weather_rain_draw(int, int, int, int, int, int, int) {}
void palfx_flash(int) {}

void research_menu_entry_disable(int category) {
    if (category >= 0 && category < 6) presentation().research_menu_disabled[category] = 1;
}

void research_menu_entries_all_finished() { presentation().research_menu_finished = 1; }

std::string lang_text_section(int section, int number) {
    if (section == 6 && number == 2) return "%s has sent you money.";
    return {};
}

// ---- sound ----

void midimusic_setup() { asked("midimusic_setup", int(program().music_enabled)); }
void soundfx_setup() { asked("soundfx_setup", int(program().effects_enabled)); }
void soundfx_shutdown() { asked("soundfx_shutdown"); }
void midimusic_shutdown() { asked("midimusic_shutdown"); }
void soundfx_play(int owner, int sample) { asked("soundfx_play", owner, sample); }
void soundfx_play_unless_playing(int owner, int sample) { asked("soundfx_play_unless_playing", owner, sample); }
void midisong_stop() { asked("midisong_stop"); }
void midisong_play(int song) { asked("midisong_play", song); }
void midisong_tempo_set(int percent) { asked("midisong_tempo_set", percent); }
void pitch_wobble_step() { asked("pitch_wobble_step"); }
void pitch_wobble_reset() { asked("pitch_wobble_reset"); }

// ---- the simulation's pieces still to come ----

int coaster_car_step(int) { return 0; }
int thug_thrown_out(int) { return 0; }
int thug_walk_to_target(int) { return 0; }


void coaster_piece_remove(int cell) { asked("coaster_piece_remove", cell); }
void coaster_cars_clear(int ride) { asked("coaster_cars_clear", ride); }

void park_scatter_scenery(int, int, int, int, int, int, int, int, int) { asked("park_scatter_scenery"); }

int netbios_start() {
    asked("netbios_start");
    return 0;
}

int netgame_join(int player_count) {
    asked("netgame_join", player_count);
    return 0;
}

void netgame_full_sync() { asked("netgame_full_sync"); }

void netgame_tick_sync() {
    // One machine: the other players answer the readiness barrier at once
    // and send nothing else.
    Sim& s = sim();
    const int local = s.current_player < player_slots ? s.current_player : 0;
    if (s.commands[local].code != command_ready) return;
    for (int slot = 0; slot < program().network_players && slot < command_slots_run; ++slot)
        if (slot != local) s.commands[slot].code = command_ready;
}


}  // namespace wendmoor
