// The park simulation's state: the map, the thing table, the records of the
// players, companies and parks, the type tables and the loop's plain
// globals. One aggregate, so a test starts from a fresh one.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "wendmoor/sim/companies/company_record.h"
#include "wendmoor/sim/economy/park_stats.h"
#include "wendmoor/sim/economy/player_record.h"
#include "wendmoor/sim/economy/stock_orders.h"
#include "wendmoor/sim/game/player_command.h"
#include "wendmoor/sim/map/park_map.h"
#include "wendmoor/sim/player_view.h"
#include "wendmoor/sim/things/thing.h"
#include "wendmoor/sim/things/type_tables.h"

namespace wendmoor {

constexpr int thing_capacity = 1200;   // records of the table, record 0 unused
constexpr int thing_table_end = 1199;  // the game set-up puts the end here
constexpr std::uint32_t ticks_per_month = 1000;
constexpr std::uint32_t ticks_per_year = 12000;

// Weather kinds, one at a time: three bad ones of rising strength and the
// sun; the low four bits of the kind are what visitors feel.
enum WeatherKind : std::uint8_t {
    weather_none = 0,
    weather_rain = 1,   // streaks
    weather_snow = 2,   // falling drops, mostly in winter
    weather_storm = 4,  // streaks with flashes
    weather_sun = 8,    // a brightened palette
};
constexpr std::uint8_t weather_bad = weather_rain | weather_snow | weather_storm;
constexpr std::uint8_t weather_felt = 0x0F;

struct WeatherState {
    std::uint8_t kind = weather_none;
    std::int8_t slant = 0;      // -3..3
    std::uint32_t start_time = 0;
    std::uint8_t spells = 0;    // spells started in this run
    std::uint16_t anim_counter = 0;
};

// A routine the menu bar or a panel asks the frame loop to run once.
struct DeferredCall {
    enum Kind : std::uint8_t { none, key_handler, routine };
    Kind kind = none;
    void (*fn)(std::uint16_t) = nullptr;
    std::uint16_t arg = 0;
    std::uint8_t modifiers = 0;  // for the key handler
    std::uint8_t scan = 0;
};

// The tiles a moving ride entrance or exit covers, given back when it moves
// on: the cell under the marker and the ride's edge cell beside it.
struct MarkerSave {
    int marker_cell = -1;
    std::uint8_t marker_tile = 0;
    int side_cell = -1;
    std::uint8_t side_tile = 0;
};

// The park screen's states: the frame loop runs the handler of the current
// one every frame. The panels have a state each; the park view runs in
// three, two of them with a question over the park.
constexpr std::uint16_t screen_park_view = 0;
constexpr std::uint16_t screen_crowd_panel = 8;
constexpr std::uint16_t screen_pointer_only = 10;
constexpr std::uint16_t screen_overview_map = 18;
constexpr std::uint16_t screen_ride_info = 20;
constexpr std::uint16_t screen_shop_info = 22;
constexpr std::uint16_t screen_staff_info = 28;
constexpr std::uint16_t screen_own_staff = 30;
constexpr std::uint16_t screen_own_rides = 32;
constexpr std::uint16_t screen_own_shops = 34;
constexpr std::uint16_t screen_game_shop_info = 35;  // a shop with a game of chance
constexpr std::uint16_t screen_empty_50 = 50;
constexpr std::uint16_t screen_ride_catalogue = 54;
constexpr std::uint16_t screen_finance = 56;
constexpr std::uint16_t screen_shop_catalogue = 58;
constexpr std::uint16_t screen_staff_catalogue = 60;
constexpr std::uint16_t screen_scenery_catalogue = 62;
constexpr std::uint16_t screen_account_report = 64;
constexpr std::uint16_t screen_visitor_info = 66;
constexpr std::uint16_t screen_empty_68 = 68;
constexpr std::uint16_t screen_type_description = 72;
constexpr std::uint16_t screen_sell_question = 74;
constexpr std::uint16_t screen_empty_76 = 76;
constexpr std::uint16_t screen_empty_78 = 78;
constexpr std::uint16_t screen_main_menu = 80;
constexpr std::uint16_t screen_empty_82 = 82;
constexpr std::uint16_t screen_bus_question = 84;
constexpr std::uint16_t screen_message = 86;  // the player record's message text
constexpr std::uint16_t screen_empty_90 = 90;
constexpr std::uint16_t screen_history_graph = 94;
constexpr std::uint16_t screen_scenery_info = 96;
constexpr std::uint16_t screen_empty_98 = 98;
constexpr std::uint16_t screen_last_handled = 98;  // no state above it has a handler

struct Sim {
    std::vector<Thing> things = std::vector<Thing>(thing_capacity);
    int thing_end = thing_table_end;  // loops over things run from 1 to here
    std::array<MapCell, map_cells> map{};
    std::array<CompanyRecord, company_count> companies{};
    std::array<ParkStats, park_count> parks{};
    std::array<PlayerRecord, player_slots> players{};
    std::array<PlayerCommand, player_slots> commands{};
    std::array<PlayerCommand, player_slots> last_commands{};
    TypeTables types{};
    PendingOrders orders = pending_orders_initial();

    std::uint32_t game_clock = 0;
    std::uint32_t random_seed = 0;
    std::uint16_t current_player = 0;

    // Loop control.
    std::uint16_t quit_flag = 0;
    std::uint8_t game_paused = 0;
    std::int16_t game_speed = 0;
    std::uint8_t slow_tick_counter = 0;
    std::uint16_t screen_state = 0;
    std::uint16_t redraw_flag = 0;
    DeferredCall deferred_call{};

    PlayerView view{};

    WeatherState weather{};
    std::uint16_t slow_anim_counter = 0;  // every 16 ticks; the renderer reads it
    std::int16_t interest_rate = 0;
    std::uint16_t economy_index = 0;       // the share market's parameter
    std::uint16_t research_selection = 0;  // the research screen's pick
    std::array<std::uint16_t, 2> entrance_values{};  // set by the park entrance, read by nothing
    std::uint8_t readiness_count = 0;      // players through the readiness barrier
    bool speed_trap_reported = false;      // a thing moved with speed 0 was reported
    bool direction_fault_reported = false; // a thing's direction above 3 was reported
    MarkerSave entrance_marker{};
    MarkerSave exit_marker{};
    std::uint16_t yearly_company_count = 0;

    // Research: the cost of the cheapest next item per category (shown by
    // the screens) and the news flag for a newly available type.
    std::array<std::int32_t, research_categories> research_next_cost{};
    std::uint8_t research_news = 0;

    // The saved game's blocks that nothing reads, kept so that a loaded game
    // is saved again as it was.
    std::array<std::uint8_t, 31> saved_values{};

    // The company holding each computer profile (255 free); not saved.
    std::array<std::uint8_t, 40> profile_holders = [] {
        std::array<std::uint8_t, 40> h{};
        h.fill(255);
        return h;
    }();
};

Sim& sim();
// A fresh simulation state (tests, and the program's start).
void sim_reset();

// The records of the current player. An index out of its table (a corrupt
// saved game, a bad peer) falls back to record 0 rather than reading past
// the table.
PlayerRecord& current_player_record();
CompanyRecord& current_company();
ParkStats& current_park();
int current_company_index();
int current_park_index();

// The quit flag back to 0: command 90, a ride whose first queued visitor
// is not waiting, the network's time check. The frame loop's name for it is
// frame_exit_flag_clear.
void quit_cancel();
void frame_exit_flag_clear();

// A thing by index, or nullptr for 0 and anything outside the table.
Thing* thing_at(long index);

}  // namespace wendmoor
