// What the park program calls that is not built yet: the presentation and
// platform layer (pointer, drawing, screens, sound) and the network game.
// What the simulation calls of them is declared with its services
// (sim/services.h). pending.cpp says what each stand-in does now and what
// is still to come.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace wendmoor {

// Whoever watches the stand-ins is told each one's name and arguments when
// it is asked, and answers the few that give an answer (a waiting double
// click); nobody watches in the game.
using StandInWatch = long (*)(const char* name, const long* args, std::size_t count);
StandInWatch& stand_in_watch();

// ---- language, palette, pointer and panels ----

void lang_texts_load();
int pointer_driver_init_lowres();
int pointer_driver_init_hires();
void pointer_driver_shutdown();
// The pointer drawn into the screen buffer for a present, and the present
// done with it; the ranges of the mode; the pointer zones' drag state.
void pointer_draw_in_buffer_lowres();
void pointer_draw_in_buffer_hires();
void pointer_buffer_done();
void mouse_ranges_for_mode();
void pointer_zone_drag_clear();
// A double click waiting to open a panel, and its clearing.
bool double_click_request();
void double_click_request_clear();
void advisor_position_reset();
void font_line_height_update();
// The top of the status bar in 400-line units.
int statusbar_top();
void text_draw(int x, int y, const char* text, int colour);

// ---- the park view's neighbours ----

struct Thing;
struct SpriteTabEntry;
void parkview_thing_pick(Thing& thing, int x, int y);
void anim_frame_draw_sized(std::uint16_t frame, int x, int y, int width, int height);
void sprite_draw_scaled(int x, int y, const SpriteTabEntry* entry, int width, int height);

// ---- screens and per-frame work ----

void intro_sequence_run();
int keycode_read_translated();
void zone_dispatch();
void infowin_pointer_handle();
void infowin_draw_all();
void marquee_scroll_draw();
void sell_confirm_ask(std::uint16_t thing);
void question_box_run(const char* text, const char* title);
void particles_frame();
void devinfo_draw();
void palfade_step();
void menubar_pointer_update();
void menubar_draw();
void statusbar_icons_draw(int which);
void advisor_update();
void statusbar_layout_for_mode();
void menubar_metrics_init();
void menubar_bind_values();
void panel_negotiation_update();
void overview_map_update();
void panel_thing_info_update();
void panel_owned_list_update();
void panel_catalogue_update();
void panel_finance_update();
void report_page_update();
void panel_type_info_update();
void mainmenu_run();
void graph_screen_update();
void weather_drops_init(int count);
void weather_drops_update(int count, int slant);
void weather_rain_draw(int count, int length, int slant, int flash_rate, int a, int b, int c);
void palfx_flash(int amount);

// ---- sound ----

void midimusic_setup();
void soundfx_setup();
void soundfx_shutdown();
void midimusic_shutdown();
void soundfx_play(int owner, int sample);
void midisong_stop();
void midisong_play(int song);
void midisong_tempo_set(int percent);
void pitch_wobble_step();
void pitch_wobble_reset();

// ---- the network game ----

int netbios_start();
int netgame_join(int player_count);

}  // namespace wendmoor
