/*
 * Closes a game once its last turn is played or a family reaches the winning worth. game_end_test
 * does the work in a fixed order: it settles the modem mark, records each seat's history, ranks
 * the worths, shows the scores and graphs, and then calls game_reset. The reset has to come last
 * because it wipes the family records that the steps before it read. turn_rating stands apart and
 * scores one player's turn, sharing game_length_index with the graphs.
 */
#include "pirovane/world/gameend.h"

#include <cstdio>
#include <cstring>

#include "pc/int_math.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/palette.h"
#include "pirovane/world/church.h"
#include "pirovane/world/politics.h"
#include "pirovane/screens/scores.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/wars.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/history.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {

namespace {

// The turn word's mark that the other modem machine ended the game too.
constexpr std::uint16_t turn_ended_by_modem = 0x400;
// A family this rich ends the game.
constexpr std::int32_t winning_worth = 1000000;

// Percent points added to 100 for how hard a player's game is.
int difficulty_points(int player) {
    const FamilyRecord& f = game.families[player];
    // Row 1 of each setting and computer level 3 count as 0. Start option 2, storms 2, pirates 0
    // and seats of types 0, 1, 5 and 6 give 10 + 5 - 10 + 0 - 10 + 10 + 15 = 20.
    int points = 10 * (f.start_option - 1) + 5 * (game.settings.storms - 1) + 10 * (game.settings.pirates - 1);
    for (int q = 0; q < player_count; ++q) {
        int type = game.families[q].type;
        points += type == player_human ? 0 : 5 * (type - 3);
    }
    return points;
}

}  // namespace

int game_length_index() {
    switch (game.settings.game_length) {
        case 15: return 5;
        case 30: return 4;
        case 60: return 3;
        case 100: return 2;
        case 150: return 1;
        default: return 0;
    }
}

int turn_rating(int player, std::int32_t worth) {
    static const int divisor[6] = {10000, 7000, 4000, 1800, 600, 150};
    const int m = 100 + difficulty_points(player);
    // Both divisions drop the fraction toward zero: 4100 at 90 percent is 3690, and over 600 that
    // is 6. A negative worth gives a negative rating with no lower limit.
    const std::int32_t r = pc::mul32(worth, m) / 100 / divisor[game_length_index()];
    return r > 150 ? 150 : int(r);
}

int game_end_test() {
    // The whole word is compared, so the modem mark alone, 1024 or more, passes any shorter length
    // and ends the game here too.
    bool ended = pc::s16(game.game_turn) > game.settings.game_length;
    for (int p = 0; p < player_count && !ended; ++p) ended = player_worth(p) >= winning_worth;
    if (!ended) return 0;

    if (game.modem_game && !(game.game_turn & turn_ended_by_modem)) {
        game.game_turn |= turn_ended_by_modem;
        screen_clear();
        palette_set(platform.game_palette);
        if (modem_turn_send()) modem_error_exit();
    }
    game.game_turn &= 0x3FF;

    // Equal worths share a place, and the place after them is skipped.
    std::int32_t worths[player_count];
    std::int32_t places[player_count];
    for (int p = 0; p < player_count; ++p) {
        game.current_player = pc::s16(p);
        history_record_add();
        worths[p] = player_worth(p);
        places[p] = 1;
        // Each pair is compared once and the poorer seat moves down. Worths 800, 800, 300, 500 end
        // as places 1, 1, 4, 3.
        for (int q = 0; q < p; ++q) {
            if (worths[q] > worths[p]) ++places[p];
            else if (worths[q] < worths[p]) ++places[q];
        }
    }
    game_scores_show(worths, places);

    player_graph_screen_run(nullptr, 6);
    for (int p = 0; p < player_count; ++p)
        if (game.families[p].type == player_human) player_graph_screen_run(game.families[p].name, game_length_index());

    game_reset();
    return 1;
}

void game_reset() {
    citylist_delete(game.city_list);
    game.city_list = nullptr;
    wars_free_all();
    mercs_free_all();
    msg_free_all();
    ai_route_matrix_free();
    groups_free_all();
    game.selected_group = nullptr;
    game.all_groups_visible_mask = 0;
    for (auto& f : game.families) f = FamilyRecord{};
    game.politics = PoliticsBlock{};
    game.church = ChurchBlock{};
    std::snprintf(game.game_file_name, sizeof game.game_file_name, "*.gam");
}

}  // namespace pirovane
