// What is still to come, each stood in for here by the smallest honest
// behaviour until its part is built:
//
// - the sound library's songs and music devices, its set-up (a player
//   picking the Sound Blaster when BLASTER is set, else Esc), its wave list,
//   and the other cards' digital sides (no card answers): the driver start
//   starts the digital output alone;
// - the music choice: the music window's picker and the intro start no
//   song;
// - the full-screen world map of the hub: it is not shown;
// - every screen still to come (den, options, library, unit
//   purchase, popularity, church, Doge's palace, message
//   reader, elections, history name and graphs): the hub's screens answer
//   a fixed code (or the next queued one), so a human turn goes straight
//   to its end; the history name dialog gives no name;
// - the game options: nothing is saved from them;
// - the serial link and modem play: there is no modem;
// - the computer players: a computer seat ends its turn at once; no
//   configuration is loaded and no pirate sighting is remembered (the saved
//   game's block of their data is empty until they come);
// - the Doge's palace screen: there is no accusation mode to leave;
// - den, popularity: their per-turn steps change nothing;
// - the group pop-up and the worth of a family: the pop-up shows nothing
//   and gives no group; the worth is its money;
// - the player graphs: nothing is shown;
// - the computer players' map views, which the reset at the end of a game
//   will clear once they exist;
// - the library's report screens (the market's Commodities among them):
//   nothing is shown.
#include "pirovane/pending.h"

#include "pc/program.h"
#include "pirovane/answer_hook.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/hub_codes.h"
#include "pirovane/platform/files.h"
#include "pirovane/sound/mixer.h"
#include "pirovane/sound/music_timer.h"
#include "pirovane/sound/output.h"

namespace pirovane {

namespace {

// Tells the answer hook (null in the game) that a part still to come was
// called.
void note(const char* name, const void* detail = nullptr) {
    int unused = 0;
    answered_by_hook(answer_stand_in, name, 0, &unused, detail);
}

// A screen still to come: its own answer, unless the hook gives another.
int screen(const char* name, int fallback) {
    int answer = fallback;
    return answered_by_hook(answer_stand_in_screen, name, fallback, &answer) ? answer : fallback;
}

}  // namespace

// ---- sound library ----
void snd_song_stop() {}
void snd_song_play(const char*) {}
int snd_song_is_playing() { return 0; }
int snd_setup_run(const char* config_path, int options) {
    const char* blaster = pc::crt::getenv("BLASTER");
    if (!blaster) return 0;
    File* f = pc::crt::fopen(config_path, "w");
    if (!f) return 0;
    pc::crt::fprintf(f, "blaster=%s\nfmspeed=128\n", blaster);
    if (options & 16) pc::crt::fputs("16bit=1\n", f);
    pc::crt::fputs("midi=blaster\nwave=blaster\n", f);
    pc::crt::fclose(f);
    return 1;
}
int snd_drivers_start(const char* program_directory) {
    snd_indos_locate();
    if (snd.settings.digital_pas16) {
        if (File* f = pc::crt::fopen("MVPROAS", "w")) {
            pc::crt::fputs("RESET\n", f);
            pc::crt::fclose(f);
        }
    }
    const SoundSettings& s = snd.settings;
    if (!s.digital_none && (s.digital_card || s.music_fm || s.use_gravis || s.digital_rap10 || s.use_monterey))
        return dig_start(program_directory);
    return 1;
}
void snd_music_shutdown(const char*) {
    snd_music_timer_stop();
    music_all_notes_off();
    mix_stop_all();
    dig_stop();
}
int wave_list_load(const char*, const char*) { return 0; }
void ultrasound_preload() {}
void music_all_notes_off() {}
void music_tick() {}
int song_playing() { return 0; }
int snd_mpu_mem_lock() { return 1; }
void snd_mpu_mem_unlock() {}
int snd_awe_mem_lock() { return 1; }
void snd_awe_mem_unlock() {}
void wave_list_release() {}
void music_buffers_release() {}
int wss_codec_probe(unsigned) { return 0; }
unsigned wss_codec_open() { return 0; }
int ultrasound_digital_start() { return 0; }
int rap10_digital_start() { return 0; }
void rap10_digital_stop() {}
int monterey_digital_start() { return 0; }
void monterey_digital_stop() {}

// ---- the music choice ----
std::int32_t music_track_pick(NORMAL*, int, GuiArg, GuiArg) { return 0; }
void music_track_play(int) {}

// ---- map views ----
void world_map_dialog_run() { note("world_map_dialog_run"); }

// ---- screens ----
int den_screen_run() { return screen("den_screen_run", hub_back); }
int options_menu_run() { return screen("options_menu_run", hub_back); }
int library_menu_run() { return screen("library_menu_run", hub_back); }
int unit_purchase_screen_run() { return screen("unit_purchase_screen_run", 0); }
int popularity_screen_run() { return screen("popularity_screen_run", 0); }
int church_screen_run() { return screen("church_screen_run", 1); }
int doge_palace_run() { return screen("doge_palace_run", hub_back); }
void msg_read_all(int start) { note("msg_read_all", &start); }
void papal_election_run() { note("papal_election_run"); }
void doge_election_tie_check() { note("doge_election_tie_check"); }
int politics_positions_check(int) { return 1; }
int history_name_select_run(char* name_buffer) {
    if (name_buffer) name_buffer[0] = '\0';
    return 0;
}
void player_graph_screen_run(const char* name, int lengths) {
    const PlayerGraphRequest asked{name, lengths};
    note("player_graph_screen_run", &asked);
}
int library_info_screen_run(int) {
    note("library_info_screen_run");
    return 0;
}
// ---- game options ----
int game_save(void*, int) { note("game_save"); return 0; }

// ---- serial link and modem play ----
void modem_hang_up() { game.modem_game = 0; }
int modem_menu_run() { return 1004; }  // back to the title
void modem_game_send() {}
int modem_game_receive() { fatal_exit("Critical Error receiving..."); }
int modem_turn_send() { return 1; }
int modem_turn_receive() { return 1; }
void modem_error_exit() { fatal_exit("Modem Err."); }
void modem_player_ask() {}
int gamefile_pack(const char*, const char*) { return 1; }
int modem_file_transfer(const char*, int, int) { return 0; }

// ---- computer players ----
AiConfig* ai_config = nullptr;
void ai_threat_sighting_note(int, int, int) { note("ai_threat_sighting_note"); }
void ai_turn_run() { note("ai_turn_run"); }
void ai_route_matrix_free() {}

// ---- Doge's palace ----
void palace_accusation_mode_end() {}

// ---- den, popularity ----
std::int32_t den_fee_quotes[3];
void popularity_turn_start() { note("popularity_turn_start"); }


// ---- group pop-up and worth ----
void group_popup_forget(GroupRecord*) {}
GroupRecord* group_popup_run(int, int, int) {
    note("group_popup_run");
    return nullptr;
}
std::int32_t player_worth(int player) {
    const std::int32_t money = player >= 0 && player < 4 ? game.families[player].money : 0;
    int worth = money;
    return answered_by_hook(answer_stand_in, "player_worth", money, &worth, &player) ? worth : money;
}

}  // namespace pirovane
