// Functions of parts of the game that are not built yet, each as an honest,
// minimal stand-in under its own name (see pending.cpp for the list of what
// is still to come). Real code calls them exactly as it will call the real
// ones; each goes away when its part arrives.
#pragma once
#include <cstdint>

#include "pirovane/gui/normal.h"
#include "pirovane/sound/library.h"
#include "pirovane/sound/voices.h"

namespace pirovane {

struct GroupRecord;
struct CityRecord;
struct CityList;
struct MapView;


// ---- sound library ----
// The start-up, the effect voices and the cache are real (sound/); these are
// the parts of it still to come.
void snd_song_stop();
void snd_song_play(const char* name);
int snd_song_is_playing();
// The set-up answers as a player picking the Sound Blaster when BLASTER is
// set, or as Esc without it.
int snd_setup_run(const char* config_path, int options);
// Starts the digital output only; no music device yet.
int snd_drivers_start(const char* program_directory);
// Stops the music timer and the digital output.
void snd_music_shutdown(const char* program_path);
int wave_list_load(const char* name, const char* program_path);
void ultrasound_preload();
void music_all_notes_off();
void music_tick();
int song_playing();
int snd_mpu_mem_lock();
void snd_mpu_mem_unlock();
int snd_awe_mem_lock();
void snd_awe_mem_unlock();
void wave_list_release();
void music_buffers_release();
// The other cards' digital sides: no card answers.
int wss_codec_probe(unsigned port);
unsigned wss_codec_open();
int ultrasound_digital_start();
int rap10_digital_start();
void rap10_digital_stop();
int monterey_digital_start();
void monterey_digital_stop();

// ---- the music choice ----
// The music window's handler: picks and starts the next background song.
std::int32_t music_track_pick(NORMAL* window, int message, GuiArg a, GuiArg b);
// Starts an entry of the music table (11: the intro's logo music).
void music_track_play(int entry);


// ---- map views ----
// The full-screen world map dialog of the hub.
void world_map_dialog_run();

// ---- screens ----
int den_screen_run();
int options_menu_run();
int library_menu_run();
int unit_purchase_screen_run();
int popularity_screen_run();
int church_screen_run();
int doge_palace_run();
void msg_read_all(int start);
void papal_election_run();
void doge_election_tie_check();
int politics_positions_check(int show);
int history_name_select_run(char* name_buffer);
void player_graph_screen_run(const char* name, int lengths);
// What the player graphs were asked to show, as their stand-in tells the
// answer hook.
struct PlayerGraphRequest {
    const char* name;
    int lengths;
};
// The library's report screens, of a kind (7003, 7005, 7006).
int library_info_screen_run(int kind);

// ---- game options ----
int game_save(void* parent, int mode);

// ---- serial link and modem play ----
void modem_hang_up();
int modem_menu_run();
void modem_game_send();
int modem_game_receive();
int modem_turn_send();
int modem_turn_receive();
[[noreturn]] void modem_error_exit();
void modem_player_ask();
int gamefile_pack(const char* source, const char* destination);
int modem_file_transfer(const char* path, int mode, int final_state);

// ---- computer players ----
// The current computer player's configuration values, none when no
// computer player's configuration is loaded.
struct AiConfig {
    std::int16_t values[24];
};
extern AiConfig* ai_config;
void ai_threat_sighting_note(int x, int y, int land);
void ai_turn_run();
void ai_route_matrix_free();

// ---- Doge's palace ----
// Leaves the palace screen's accusation mode once an accusation was made.
void palace_accusation_mode_end();

// ---- den, popularity ----
extern std::int32_t den_fee_quotes[3];
void popularity_turn_start();


// ---- group pop-up and worth ----
// The city and group windows of a map cell; the group to select, or none.
GroupRecord* group_popup_run(int x, int y, int from_movement);
void group_popup_forget(GroupRecord* group);
std::int32_t player_worth(int player);

}  // namespace pirovane
