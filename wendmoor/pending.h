// What the park simulation calls that is not built yet: the presentation and
// platform layer (loading, files, memory, video, pointer, drawing, screens,
// sound) and the simulation's own later pieces. pending.cpp says what each
// stand-in does now and what is still to come.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "wendmoor/sim/startup.h"
#include "wendmoor/view/presentation.h"

namespace wendmoor {

struct ParkStats;
struct CompanyRecord;

// ---- loading, files and memory ----

struct LoadListEntry {
    std::string name;         // '*' first: a memory block
    std::uint32_t size = 0;   // of a memory block
    std::uint8_t flags = 0;   // 1: in DOS memory
    std::uint8_t* start = nullptr;
    std::uint32_t length = 0;
};

int loadlist_load_all(std::vector<LoadListEntry>& list);
int loadlist_load_entry(LoadListEntry& entry);
void loadlist_free_all(std::vector<LoadListEntry>& list);
void lang_texts_load();
std::string lang_text_main(int number);
void sprite_inf_apply();

constexpr int dosfile_read_mode = 514;
constexpr int dosfile_create_mode = 546;
int dosfile_open(const char* path, int mode);
int dosfile_read(int handle, void* buffer, unsigned bytes);
int dosfile_write(int handle, const void* buffer, unsigned bytes);
void dosfile_close(int handle);

void* pool_alloc(std::size_t size);
void pool_free(void* block);

// ---- video, pointer and drawing ----

void lowres_mode_set(const std::array<std::uint8_t, 768>& palette);
void hires_mode_set(const std::array<std::uint8_t, 768>& palette);
void textmode_restore();
void dac_upload_lowres(const std::array<std::uint8_t, 768>& palette);
void dac_upload_hires(const std::array<std::uint8_t, 768>& palette);
int colour_find_nearest(const std::array<std::uint8_t, 768>& palette, int red, int green, int blue);
int pointer_driver_init_lowres();
int pointer_driver_init_hires();
void pointer_driver_shutdown();
void backbuf_fill_rect_lowres(int x, int y, int w, int h, int colour);
void backbuf_fill_rect_hires(int x, int y, int w, int h, int colour);
void backbuf_present_lowres(int lines);
void backbuf_present_hires();
void sprite_draw_lowres(int x, int y, int entry);
void sprite_draw_hires(int x, int y, int entry);
void parkview_draw(int column, int row, int rows);
int pointer_shape_of_tool(int tool_mode);
int anim_first_frame_width(int anim);
void anim_first_frame_width_set(int anim, int width);
void anim_tables_scale_double();
void anim_tables_scale_halve();
void advisor_position_reset();
void font_line_height_update();
// The first frame of a numbered animation.
int anim_first_frame(int anim);
// Draws block sprite `sprite` at a changed cell's place in the background.
void cell_tile_redraw(int cell, int sprite);

// ---- screens and per-frame work ----

void intro_sequence_run();
int keycode_read_translated();
void hotkey_dispatch(std::uint8_t modifiers, std::uint8_t scan);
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
void empty_hook_state50(int argument);
void empty_hook_state78();
void empty_hook_state82();
void empty_hook_state98();
void awards_ceremony_run(int screen);
void weather_drops_init(int count);
void weather_drops_update(int count, int slant);
void weather_rain_draw(int count, int length, int slant, int flash_rate, int a, int b, int c);
void palfx_flash(int amount);
void research_menu_entry_disable(int category);
void research_menu_entries_all_finished();
std::string lang_text_section(int section, int number);
void weather_event_stub(int value);
void empty_hook_cmd_a(int value);
void empty_hook_cmd_b(int slot);

// ---- sound ----

void midimusic_setup();
void soundfx_setup();
void soundfx_shutdown();
void midimusic_shutdown();
void soundfx_play_unless_playing(int owner, int sample);

// ---- the simulation's pieces still to come ----

void rivals_step();
void shares_trade_step(int company);
void computer_park_month(ParkStats& park, CompanyRecord& company);
void things_update_all(int first, int end);
void visitors_arrive();
void visitor_pick_target(int visitor);
void thing_anim_reset(int thing);
void park_stats_evaluate(int company);
void staff_dismiss(int staff);
void coaster_piece_remove(int cell);
void coaster_cars_clear(int ride);
void ride_close(int ride);
void ride_tool_mode_pick();
void companies_setup();
void park_scatter_scenery(int count, int a, int b, int c, int d, int e, int id1, int id2, int id3);
int savegame_load(int slot);
int netbios_start();
int netgame_join(int player_count);
void netgame_full_sync();
void netgame_tick_sync();
int ride_place(int cell, int type);
int shop_place(int cell);
int staff_hire(int cell, int type);
void staff_drop(int cell, int staff);
void patrol_cell_add(int cell, int staff);
void share_buy(int company, int buyer);
void share_sell(int company, int seller);

}  // namespace wendmoor
