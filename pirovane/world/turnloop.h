// The program's main function and its loops: start-up, the title loop, the
// new-game set-up and the turn loop that cycles the four seats, dispatches
// a human player's hub codes and runs the per-turn phases of the world.
#pragma once
#include <cstdint>

namespace pirovane {

struct StartOption {
    const char* name;
    std::int32_t units[4];  // unit types, -1 for none
    std::int32_t money;
};

extern const StartOption StartOptionTable[3];
// Four family names per seat.
extern const char* const FamilyNameTable[4][4];

// The codes the hub's screens answer with: the screen the hub loop opens
// next. A screen hands over to another by answering that screen's code.
constexpr std::int32_t hub_movement_screen = 1000;
constexpr std::int32_t hub_den = 1001;
constexpr std::int32_t hub_bazaar = 1002;  // Venice's own market
constexpr std::int32_t hub_options = 1003;
constexpr std::int32_t hub_library = 1004;
constexpr std::int32_t hub_mercenaries = 1005;
constexpr std::int32_t hub_buy_units = 1006;
constexpr std::int32_t hub_popularity = 1007;
constexpr std::int32_t hub_church = 1008;
constexpr std::int32_t hub_doge_palace = 1009;
constexpr std::int32_t hub_world_map = 1010;
constexpr std::int32_t hub_nothing = 1011;
constexpr std::int32_t hub_group_market = 1012;  // the market of the selected group's city
constexpr std::int32_t hub_restart_turn = 1013;
constexpr std::int32_t hub_trade_orders = 1014;
constexpr std::int32_t hub_leave_game = 1015;
constexpr std::int32_t hub_end_turn = 1016;
constexpr std::int32_t hub_mail_end = 1020;  // the play-by-mail end, picked on the budget screen
constexpr std::int32_t hub_back = 1100;      // the Venice hub, or the screen to return to

// What the title menu answers.
constexpr int title_new_game = 1001;
constexpr int title_load_game = 1002;
constexpr int title_modem = 1003;
constexpr int title_history = 1004;

// What the modem menu answers (any other code returns to the title).
constexpr int modem_game_received = 1000;
constexpr int modem_originate_new = 1001;
constexpr int modem_originate_saved = 1002;
constexpr int modem_answer = 1003;

// The three values main keeps across its loops.
struct TurnLoopState {
    std::int32_t hub_code = hub_back;
    std::int32_t back_code = hub_back;
    bool human_turn_ended = false;
};

extern TurnLoopState turn_state;

enum class TurnEntry { begin, start };

int pirovane_main(int argc, char** argv);
void window_frame_draw(int x1, int y1, int x2, int y2);

// Start-up step 1: keep a large heap; false when not even 600,000 bytes
// could be had.
bool heap_pregrow();

// The new-game set-up after the players' screen: reads the map file of the
// map source, finds Venice and equips the players; false returns to the
// title.
bool new_game_setup();
// The same once the players' screen is done: the world of the map source.
bool new_game_world_load();
// Reads a map file with its cities; every failure ends the program.
void world_map_load(const char* path);
// Steps 4 to 6 of the set-up, once the world and Venice are known.
void new_game_world_setup();

// Runs turns until the game ends or a player leaves it.
void turn_loop(TurnEntry entry);
// The end of every player's turn (purge, the per-player steps, rating).
void player_turn_end();
// Moves to the next seat that is in the game, running the per-turn phases
// whenever the count passes player 3; false when the game ended.
bool next_player();
// One hub code; the next code.
int hub_dispatch(int code);
int end_of_turn_checks();

}  // namespace pirovane
