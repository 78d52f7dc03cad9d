/*
 * Plays the game one player's turn at a time. turn_loop opens the turn, exchanges it with the
 * other machine in a modem game, lets the computer or the human play, then closes it with
 * player_turn_end and passes to next_player. A human turn runs in hub_loop, where each screen
 * answers with the code of the next one and hub_dispatch finds its handler. The codes live in
 * game.turn_state, so the one that ended a turn can still be read when the next turn begins. A
 * false result from turn_begin, modem_exchange or next_player ends the loop.
 */
#include "pirovane/world/turnloop.h"

#include <algorithm>

#include "pc/program.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/screens/merc_screen.h"
#include "pirovane/screens/market_screen.h"
#include "pirovane/screens/trade_orders.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/screens/budget_screen.h"
#include "pirovane/world/church.h"
#include "pirovane/screens/access_codes.h"
#include "pirovane/screens/identity.h"
#include "pirovane/screens/venice_hub.h"
#include "pirovane/screens/movement_screen.h"
#include "pirovane/world/politics.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/economy.h"
#include "pirovane/world/gameend.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/wars.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/plague.h"
#include "pirovane/world/threat.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/movement.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/savegame.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {


namespace {

int run_movement() {
    int r = movement_screen_run();
    // Screens opened from the movement screen return to it.
    if (r != 0 && r != hub_back) game.turn_state.back_code = hub_movement_screen;
    return r;
}

int run_den() { return den_screen_run(); }

// Opens the Venice market with no group selected, then restores the selection, so the caller's
// group survives the visit. If the city list has no Venice, the screen is skipped and the answer
// is hub_back.
int run_bazaar() {
    GroupRecord* aside = game.selected_group;
    game.selected_group = nullptr;
    game.market_city = citylist_find_by_name(game.city_list, "Venice");
    int r = hub_back;
    if (game.market_city) r = market_screen_run();
    game.selected_group = aside;
    game.market_city = nullptr;
    return r;
}

// Going back from the options leads straight to the movement screen, whatever back_code holds.
int run_options() {
    int r = options_menu_run();
    return r == hub_back ? hub_movement_screen : r;
}

int run_library() { return library_menu_run(); }
int run_mercenaries() { return merc_screen_run(0); }

// A result of 0 names no further screen and becomes the movement screen.
int run_unit_purchase() {
    int r = unit_purchase_screen_run();
    return r ? r : hub_movement_screen;
}

int run_popularity() { return popularity_screen_run(); }
int run_church() { return church_screen_run(); }
int run_palace() { return doge_palace_run(); }

// Answering hub_back lets hub_loop return to the screen noted in back_code, or to the Venice hub
// if there is none.
int run_world_map() {
    snd_wave_play("S\\MAP.WAV", 0x800, 0, 64);
    world_map_dialog_run();
    return hub_back;
}

int run_nothing() { return hub_movement_screen; }
// Sets neither market_city nor selected_group, unlike run_bazaar, so the market screen works with
// what is already there.
int run_group_market() { return market_screen_run(); }
int run_trade_orders() { return trade_orders_screen_run(); }
int run_end_of_turn_checks() { return end_of_turn_checks(); }

// Restarting the turn and leaving the game leave the hub loop before the
// table is consulted.
int run_unused() { return hub_movement_screen; }

// One handler a code, from hub_movement_screen to hub_end_turn.
int (*const hub_table[hub_end_turn - hub_movement_screen + 1])() = {
    run_movement,      run_den,        run_bazaar,        run_options,     run_library,
    run_mercenaries,   run_unit_purchase, run_popularity, run_church,      run_palace,
    run_world_map,     run_nothing,    run_group_market,  run_unused,      run_trade_orders,
    run_unused,        run_end_of_turn_checks,
};

// How turn_loop goes on: turn_over closes the turn and moves to the next player, restart plays the
// same turn again without turn_begin, and leave resets the game.
enum class HubExit { turn_over, restart, leave };

// A screen that ends the turn answers hub_end_turn; that code is dispatched
// to the end-of-turn checks, and only when they pass does the budget screen run
// and end the turn.
HubExit hub_loop() {
    std::int32_t& hub = game.turn_state.hub_code;
    std::int32_t& back = game.turn_state.back_code;
    for (;;) {
        // back_code is good for one return. If it holds the movement screen, the first hub_back
        // goes there and clears it, and a second one opens the Venice hub.
        if (hub == hub_back) {
            hub = back;
            back = hub_back;
            if (hub == hub_back) hub = venice_hub_run();
        }
        if (hub < hub_movement_screen || hub > hub_end_turn) hub = hub_movement_screen;
        if (hub == hub_restart_turn) return HubExit::restart;
        if (hub == hub_leave_game) return HubExit::leave;
        // Noted before the dispatch overwrites hub. A screen that answers hub_end_turn only brings
        // the loop round again; the checks run on that next pass, and a different answer from them
        // leads to that screen instead.
        bool ending = hub == hub_end_turn;
        hub = hub_dispatch(hub);
        if (!ending || hub != hub_end_turn) continue;
        hub = budget_screen_run();
        // A 0 from the budget screen keeps the turn open at the movement screen. Codes other than
        // the two tested next also go round the loop.
        if (hub == 0) hub = hub_movement_screen;
        if (hub == hub_end_turn || hub == hub_mail_end) return HubExit::turn_over;
    }
}

void play_throat() { snd_wave_play("S\\THROAT.WAV", 0x800, 0, 64); }

// Returns false when the game was reset for the play-by-mail end.
bool turn_begin() {
    int cp = game.current_player;
    map_explored_view_set(cp);
    groups_begin_turn();
    // The mail-end code is left in hub_code by the turn that has just closed. If the save fails,
    // the game is not reset and play goes on with the next player.
    if (game.turn_state.hub_code == hub_mail_end && game_save(nullptr, 0)) {
        if (msgbox_show(nullptr, 3, "Send game file\nnow via modem?") == 1) {
            char temp[144];
            savegame_temp_name(temp, 1);
            // Packing reports success with 0. The packed copy is only for the transfer and is
            // removed afterwards, while the saved game stays.
            if (gamefile_pack(game.game_file_name, temp) == 0) {
                game.modem_transfer_running = 1;
                snd_song_stop();
                modem_file_transfer(temp, 0, 13);
                game.modem_transfer_running = 0;
                pc::crt::remove(temp);
            }
        }
        game_reset();
        return false;
    }
    // Computer turns clear human_turn_ended, so the automatic save is made once after a human turn
    // and not between computer turns.
    if (game.auto_save && game.turn_state.human_turn_ended) game_save(nullptr, 1);
    return true;
}

// Returns false when the other machine ended the game.
bool modem_exchange() {
    int cp = game.current_player;
    // Seats 0 and 2 belong to the two machines. With local seat 0 the exchange happens when seat 2
    // comes up: this machine sends its state, then waits for the other's.
    if (!game.modem_game || (cp != 0 && cp != 2) || cp == game.modem_local_seat) return true;
    screen_clear();
    palette_set(platform.game_palette);
    if (modem_turn_send()) modem_error_exit();
    if (!player_is_human(game.modem_local_seat)) {
        modem_hang_up();
        fatal_exit("Not a modem game.");
    }
    if (modem_turn_receive()) modem_error_exit();
    if ((game.game_turn & 0x400) && game_end_test()) return false;
    // 2 minus the local seat is the other machine's seat: 0 gives 2 and 2 gives 0. The line is
    // dropped once that seat is no longer human.
    if (!player_is_human(2 - game.modem_local_seat)) modem_hang_up();
    return true;
}

}  // namespace

int hub_dispatch(int code) {
    // Checked here as well as in hub_loop, because other callers can reach this function and the
    // code becomes a table index.
    if (code < hub_movement_screen || code > hub_end_turn) code = hub_movement_screen;
    return hub_table[code - hub_movement_screen]();
}

// Answers hub_end_turn when the turn may end, otherwise the screen where something is left to do.
// Unmoved units concern every player and can be waved through; the later checks bind only the doge
// and cannot be skipped.
int end_of_turn_checks() {
    if (group_next_of_player(1, nullptr)) {
        play_throat();
        if (msgbox_show(nullptr, 3, "You still have units to move!\nDo you wish to skip them?") != 1)
            return hub_movement_screen;
    }
    int cp = game.current_player;
    int doge = game.politics.doge;
    int since_election = game.politics.since_election;
    // Only the bits above the low four count: 0x30 gives 3 and passes, 0x0F gives 0 and sends the
    // doge back to the palace.
    int tax_pending = game.politics.tax >> 4;
    if (doge != cp) return hub_end_turn;
    if (tax_pending == 0) {
        play_throat();
        msgbox_show(nullptr, 1, since_election == 0 ? "You skipped setting\nnew political positions!"
                                                    : "You skipped the Budget!");
        return hub_doge_palace;
    }
    if (since_election == 0 && !politics_positions_check(0)) {
        play_throat();
        msgbox_show(nullptr, 1, "Political positions were\nnot assigned properly!");
        politics_positions_check(1);
        return hub_doge_palace;
    }
    return hub_end_turn;
}

// Closes a human or a computer turn alike. It must run before next_player, since it works on
// current_player.
void player_turn_end() {
    int cp = game.current_player;
    msg_purge_read();
    pirates_turn_step();
    senate_loyalty_drift();
    for (auto& quote : den_fee_quotes) quote = 0;
    popularity_turn_start();
    cardinals_turn_update();
    citylist_market_step(game.city_list);
    FamilyRecord& f = game.families[cp];
    f.road_money = 0;
    f.turn_flags = 0;
    // Turn 1 goes to slot 0 and turn 192 to slot 191. The clamp keeps the rating within a byte:
    // 170 is stored as 150.
    int t = turn_number();
    // A turn word from a damaged saved game must not write outside the table.
    // A negative rating is kept as 0: the byte 255 means "no value".
    if (t >= 1 && t <= 192) f.ratings[t - 1] = std::uint8_t(std::clamp(turn_rating(cp, player_worth(cp)), 0, 150));
}

// Moves to the next seat still in play. Passing the last seat starts a new round, and the steps
// that concern the whole world run then, once a round, even if seat 0 is out. The end test comes
// before them, so a finished game is not advanced further.
bool next_player() {
    for (;;) {
        ++game.current_player;
        if (game.current_player >= player_count) {
            game.current_player = 0;
            ++game.game_turn;
            if (game_end_test()) return false;
            politics_turn_update();
            mercs_turn_march();
            church_turn_update();
            citylist_plague_step(game.city_list);
            wars_turn_step();
        }
        if (game.families[game.current_player].type != player_out) return true;
    }
}

void turn_loop(TurnEntry entry) {
    for (;;) {
        if (entry == TurnEntry::begin && !turn_begin()) return;
        // Only the first pass or a restart may skip turn_begin. A restart therefore does not begin
        // the groups' turn or save a second time.
        entry = TurnEntry::begin;
        if (!modem_exchange()) return;
        int cp = game.current_player;
        snd_music_on = game.music_switch ? game.player_music_on[cp] : 0;
        snd_effects_on = game.digital_switch ? game.player_sound_on[cp] : 0;
        map_explored_view_set(cp);
        // Must stay after turn_begin, which still needs the code left by the previous turn.
        game.turn_state.hub_code = hub_back;
        // A code begun by one player is not finished by the next.
        typed_code_buffer_clear();
        if (!player_is_human(cp)) {
            ai_turn_run();
            game.turn_state.human_turn_ended = false;
        } else {
            mouse_hide();
            screen_clear();
            mouse_show();
            game.quit_position_level = 0;
            game.message_song_playing = 0;
            player_identity_run();
            // The turn opens on the movement screen with nothing to return to, so going back from
            // there leads to the Venice hub.
            game.turn_state.back_code = hub_back;
            game.turn_state.hub_code = hub_movement_screen;
            msg_read_all(0);
            papal_election_run();
            doge_election_tie_check();
            HubExit exit = hub_loop();
            if (exit == HubExit::restart) {
                entry = TurnEntry::start;
                continue;
            }
            if (exit == HubExit::leave) {
                game_reset();
                return;
            }
            // A level set during the turn becomes the family's type here, before next_player reads
            // the types to find who is still in play.
            if (game.quit_position_level != 0) {
                msg_post(0x0F, cp, 3, nullptr, 0, 0);
                game.families[cp].type = std::int8_t(game.quit_position_level);
            }
            game.turn_state.human_turn_ended = true;
        }
        player_turn_end();
        if (!next_player()) return;
        // Runs after each change of player, not once a round, and with current_player already on
        // the new seat.
        citylist_warehouses_step(game.city_list);
    }
}

}  // namespace pirovane
