// The game state every subsystem reads: the five family records, the turn
// and current player, the settings, the per-player sound choices, the modem
// marks, the screens' selections, the politics, the church, the threats and
// the lists of groups, companies, wars and messages, and the turn loop's
// own values. One aggregate, so that a test can start from a fresh one.
#pragma once
#include <cstdint>

#include "pc/record_codec.h"
#include "pirovane/world/church.h"
#include "pirovane/world/politics.h"
#include "pirovane/world/threat.h"
#include "pirovane/world/turnloop.h"

namespace pirovane {

struct GroupRecord;
struct CityRecord;
struct CityList;
struct MapView;
struct MercCompany;
struct WarRecord;
struct EventMessage;

constexpr int player_count = 4;

// Player types.
constexpr int player_human = 0;
constexpr int player_out = 6;

struct FamilyRecord {
    std::uint8_t ratings[192];   // rating of each turn, index turn number - 1
    std::int8_t type;            // 0 human, 1..5 computer level, 6 out of the game
    std::int8_t start_option;    // row of the start option table
    std::int32_t money;          // Florins
    std::uint8_t popularity;     // 5..95
    std::uint8_t bribes;         // senate bribes this turn
    std::uint8_t villa_level;
    std::uint8_t cardinals;
    std::int32_t road_money;     // spent on roads this turn
    char name[15];
    std::uint8_t crest;
    std::uint8_t turn_flags;     // four 2-bit per-turn counters
    std::uint8_t money_warning;  // the warehouse orders' warning was shown

    bool operator==(const FamilyRecord&) const = default;
};

// The 224-byte stored form of a family record.
const pc::RecordCodec<FamilyRecord>& family_codec();

struct GameSettingsRecord {
    std::int16_t storms;       // 0 rare, 1 average, 2 frequent
    std::int16_t pirates;      // 0 rare, 1 average, 2 frequent
    std::int16_t map_source;   // 0 historic, 1 random, 2 saved map file
    std::int16_t game_length;  // turns
};

struct SecurityBlock {
    std::uint16_t password[4];
    std::uint16_t security_on;
    std::uint16_t checksum;
};

struct GameState {
    FamilyRecord families[5]{};
    std::int16_t current_player = 0;
    std::uint16_t game_turn = 0;  // bits 0-9 turn number, bit 10 ended by the other modem machine
    GameSettingsRecord settings{};
    std::uint16_t auto_save = 0;
    char game_file_name[80] = "*.gam";
    std::uint8_t player_music_on[4] = {1, 1, 1, 1};
    std::uint8_t player_sound_on[4] = {1, 1, 1, 1};
    std::int16_t venice_x = 21;
    std::int16_t venice_y = 15;
    SecurityBlock security{};

    std::int32_t music_switch = 1;
    std::int32_t digital_switch = 1;
    std::int32_t video_mode_index = -1;
    std::int32_t modem_game = 0;
    std::int32_t modem_transfer_running = 0;
    std::int32_t modem_local_seat = 0;
    std::int32_t quit_position_level = 0;
    std::int32_t message_song_playing = 0;

    GroupRecord* selected_group = nullptr;
    CityRecord* market_city = nullptr;
    MapView* current_map_view = nullptr;
    CityList* city_list = nullptr;

    // The group list: every group of every owner, in creation order.
    GroupRecord* group_list = nullptr;
    std::uint32_t all_groups_visible_mask = 0;

    PoliticsBlock politics{};
    ChurchBlock church{};
    // The pirates' and brigands' threat, zone column by zone column, land
    // byte then sea byte.
    std::uint8_t threat_map[threat_map_size]{};
    // The mercenary companies; the first two are the home army and fleet.
    MercCompany* merc_list = nullptr;
    MercCompany* merc_home_army = nullptr;
    MercCompany* merc_home_fleet = nullptr;
    WarRecord* war_list = nullptr;
    // The event messages in posting order (none when empty).
    EventMessage* msg_queue = nullptr;
    // The group the storm and plague dialogs work on.
    GroupRecord* calamity_group = nullptr;
    TurnLoopState turn_state;

    std::int32_t goods_picture_size = 1024;
    std::uint8_t* unit_pictures = nullptr;
    std::uint8_t* flag_pictures = nullptr;
    std::uint8_t* guard_pictures = nullptr;
    std::uint8_t* corner_pictures = nullptr;

    // The pause timer.
    bool pause_running = false;
    std::uint32_t pause_started = 0;
    std::uint32_t pause_length = 0;
};

extern GameState game;

// A fresh game state (the values at program start).
void game_state_reset();

int turn_number();  // bits 0-9 of the turn word

// The box shown when an optional allocation fails; the game goes on.
void memory_error_notice();
// The one way a family's popularity changes; returns the change applied.
int player_popularity_change(int player, int amount);
// A pause of a number of BIOS ticks (18.2 a second) started now and
// waited for later.
void pause_start(std::uint32_t ticks);
void pause_wait();

int map_width_get();
int map_height_get();

// True for a seat played by a person in front of the screen.
bool player_is_human(int player);

}  // namespace pirovane
