/*
 * Holds the one global game state and the small services around it: the stored layout of a family,
 * the popularity rule, the pause timer and the seat test. A pause takes two calls, pause_start to
 * note the tick and length in the state and pause_wait to sit out what is left.
 */
#include "pirovane/world/gamestate.h"

#include <cstdlib>

#include "pc/program.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/world/mapgrid.h"

namespace pirovane {

using pc::field;

GameState game;

void game_state_reset() { game = GameState{}; }

int turn_number() { return game.game_turn & 0x3FF; }

const pc::RecordCodec<FamilyRecord>& family_codec() {
    using F = FamilyRecord;
    // Built on the first call and shared afterwards. The offsets leave no gaps, so the 15-byte
    // name at 206 ends where the crest begins at 221.
    static const auto codec = pc::record_table<FamilyRecord>("family", 224, {
        field("ratings", 0, 1, &F::ratings),
        field("type", 192, 1, &F::type),
        field("start_option", 193, 1, &F::start_option),
        field("money", 194, 4, &F::money),
        field("popularity", 198, 1, &F::popularity),
        field("bribes", 199, 1, &F::bribes),
        field("villa_level", 200, 1, &F::villa_level),
        field("cardinals", 201, 1, &F::cardinals),
        field("road_money", 202, 4, &F::road_money),
        field("name", 206, 1, &F::name),
        field("crest", 221, 1, &F::crest),
        field("turn_flags", 222, 1, &F::turn_flags),
        field("money_warning", 223, 1, &F::money_warning),
    });
    return codec;
}

void memory_error_notice() {
    msgbox_show(nullptr, 1, "Non-critical memory error,\ntask not completed.  Recommend\nimmediate save & exit.");
}

int player_popularity_change(int player, int amount) {
    if (player < 0 || player > 3) return 0;
    FamilyRecord& f = game.families[player];
    int p = f.popularity;
    int s = amount < 0 ? -1 : 1;
    // Losses weigh more on a popular family, gains more on an unpopular one.
    int e = amount > 0 ? amount * 100 / (p + 50) : amount * (p + 50) / 100;
    if (e < 0 && p + e < 5) e = 5 - p;
    if (e > 0 && p + e > 95) e = 95 - p;
    // A third of e is certain and the rest is drawn. With popularity 50 and amount 30, e is 30 and
    // t is 10, so the change is 10 + rand % 21, from 10 to 30.
    int t = e / 3;
    // e - t + s is never 0: it has the sign of s whenever e is 0.
    int change = t + s * (pc::crt::rand() % (e - t + s));
    f.popularity = std::uint8_t(p + change);
    return change;
}

void pause_start(std::uint32_t ticks) {
    game.pause_started = pc::bios_tick_count();
    game.pause_length = ticks;
    game.pause_running = true;
}

void pause_wait() {
    if (!game.pause_running) return;
    for (;;) {
        // The 64-bit difference cannot wrap, and its absolute value lets a counter that has jumped
        // far back end the wait.
        std::int64_t d = std::int64_t(pc::bios_tick_count()) - std::int64_t(game.pause_started);
        if (std::llabs(d) >= std::int64_t(game.pause_length)) break;
        pc::halt();
    }
    game.pause_running = false;
}

int map_width_get() { return world.width; }
int map_height_get() { return world.height; }

bool player_is_human(int player) {
    return player >= 0 && player <= 3 && game.families[player].type == player_human;
}

}  // namespace pirovane
