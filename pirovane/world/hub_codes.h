// The codes the game's menus answer: the hub's screens (which screen the
// hub loop opens next), the title menu and the modem menu.
#pragma once
#include <cstdint>

namespace pirovane {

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

}  // namespace pirovane
