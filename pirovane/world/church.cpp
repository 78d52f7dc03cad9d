/*
 * Runs a house of cardinals and its pope through vacancies, elections, crusades and the
 * Reformation. Two turn routines drive it: cardinals_turn_update ages and replaces the cardinals,
 * while church_turn_update takes the papacy from reign to vacancy to election, then handles the
 * crusade and a foreign pope's own acts. Both work on game.church, where the seat list is matched
 * by counts per holder, kept in the block for powers and vacant seats and in the family records
 * for families; seats and counts have to change together. Loading recounts the seats and refuses a
 * block that disagrees.
 */
#include "pirovane/world/church.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "pc/program.h"
#include "pirovane/pending.h"
#include "pirovane/platform/memory.h"
#include "pirovane/world/city_assault.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/economy.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/wars.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/msgqueue.h"
#include "pirovane/world/saved_game.h"

namespace pirovane {

using pc::field;

// The shares add up to 24, the smallest house. A new game draws each power's cardinals around its
// share, vacancies are filled in proportion to it, and a foreign pope measures his own power's
// count against it.
const int church_power_share[church_power_count] = {3, 3, 6, 8, 4};


namespace {

const pc::RecordCodec<ChurchSeat>& seat_codec() {
    static const auto codec = pc::record_table<ChurchSeat>(
        "cardinal seat", 2, {field("turns", 0, &ChurchSeat::turns), field("holder", 1, &ChurchSeat::holder)});
    return codec;
}

// Only whether a crusade group exists means anything in a file; the group
// itself is found again through its index in the group list.
pc::Field<ChurchBlock> crusade_field() {
    // Reading leaves the pointer null because a saved address would mean nothing;
    // church_state_read takes the flag from the raw bytes instead.
    return pc::Field<ChurchBlock>{"crusade_group",
                                  0,
                                  4,
                                  false,
                                  1,
                                  4,
                                  [](const ChurchBlock& r, std::uint8_t* p) { pc::put_le(p, r.crusade_group ? 1 : 0, 4); },
                                  [](ChurchBlock& r, const std::uint8_t*) { r.crusade_group = nullptr; }};
}

}  // namespace

const pc::RecordCodec<ChurchBlock>& church_codec() {
    // The numbers are byte offsets in the saved block, so changing one makes existing saves
    // unreadable. The table is built at the first call and then reused.
    static const auto codec = pc::record_table<ChurchBlock>(
        "church", church_block_size,
        {crusade_field(), field("price", 4, &ChurchBlock::price),
         field("crusade_counter", 6, &ChurchBlock::crusade_counter), field("takings", 8, &ChurchBlock::takings),
         field("marked_pope", 12, &ChurchBlock::marked_pope), field("pope", 13, &ChurchBlock::pope),
         field("pope_turns", 14, &ChurchBlock::pope_turns), field("house_size", 15, &ChurchBlock::house_size),
         field("enlarge", 16, &ChurchBlock::enlarge),
         field("excommunication_wait", 17, &ChurchBlock::excommunication_wait),
         field("strength", 18, &ChurchBlock::strength), field("powers", 19, &ChurchBlock::powers),
         field("vacant", 24, &ChurchBlock::vacant), field("indulgence", 25, &ChurchBlock::indulgence),
         field("votes", 26, &ChurchBlock::votes), field("deaths", 30, &ChurchBlock::deaths),
         field("seats", 34, &ChurchBlock::seats, seat_codec())});
    return codec;
}

namespace {

// One bit for each of the four families, as in 1 << family for a message to one of them.
constexpr int recipients_all = 0x0F;

int rnd() { return pc::crt::rand(); }

bool is_family(int code) { return code >= 0 && code < 4; }
bool is_power(int code) { return code >= church_power_first && code < church_power_first + church_power_count; }

// The count kept for a holder: a family's in its record, a power's and the
// vacant seats' in the block.
void holder_count_add(int holder, int n) {
    // Other codes are passed over without effect. Each change of a seat's holder needs a matching
    // change here, or church_block_valid will refuse the saved game.
    if (is_family(holder)) game.families[holder].cardinals = std::uint8_t(game.families[holder].cardinals + n);
    else if (is_power(holder)) game.church.powers[holder - church_power_first] = std::uint8_t(game.church.powers[holder - church_power_first] + n);
    else if (holder == church_vacant) game.church.vacant = std::uint8_t(game.church.vacant + n);
}

int families_cardinals() {
    int t = 0;
    for (int f = 0; f < 4; ++f) t += game.families[f].cardinals;
    return t;
}

// A seat leaves the house: a larger house shrinks by moving its last seat
// into the slot; one of 24 keeps the seat, vacant.
void seat_drop(int i) {
    // The caller has already taken the old holder off its count; only a new vacancy is counted
    // here. In a house of 30, dropping seat 4 copies seat 29 into slot 4 and clears slot 29, so
    // the used seats stay without a gap.
    if (game.church.house_size > church_seats_min) {
        --game.church.house_size;
        game.church.seats[i] = game.church.seats[game.church.house_size];
        game.church.seats[game.church.house_size] = ChurchSeat{0, 0};
    } else {
        game.church.seats[i] = ChurchSeat{0, std::uint8_t(church_vacant)};
        ++game.church.vacant;
    }
}

void crusade_disband() {
    GroupRecord* g = game.church.crusade_group;
    // The pointer is cleared before the removal, so the block does not refer to a group that is
    // going away.
    game.church.crusade_group = nullptr;
    if (g) group_remove(g);
}

void crusade_end() {
    game.church.crusade_counter = church_no_crusade;
    crusade_disband();
}

// Raises up to ten units for the pope on Venice's cell. The first unit is needed to create the
// group; the rest are added to it.
void crusade_form() {
    static const int types[10] = {7, 7, 7, 7, 13, 13, 14, 14, 14, 14};
    GroupRecord* g = nullptr;
    for (int type : types) {
        void* memory = unit_alloc();
        // If memory runs out later on, the army goes with the units it has. If it runs out at the
        // first unit, crusade_group stays null and church_turn_update can try again at its next
        // call.
        if (!memory) break;
        UnitRecord* u = unit_init(memory, type, game.church.pope);
        if (!g) {
            void* group_memory = group_alloc();
            if (!group_memory) {
                // The unit belongs to no group yet, so it has to be freed here.
                mem_delete(u);
                return;
            }
            g = group_create(group_memory, u, game.venice_x, game.venice_y);
            if (!g) return;
        } else {
            group_unit_add(g, u);
        }
    }
    if (!g) return;
    std::snprintf(g->name, sizeof g->name, "Crusaders!");
    game.church.crusade_group = g;
}

// Ignores case. A name shorter than the prefix fails at its terminator, so nothing beyond it is
// read.
bool name_starts(const char* name, const char* prefix) {
    for (; *prefix; ++name, ++prefix)
        if (std::toupper(static_cast<unsigned char>(*name)) != std::toupper(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

void reformation() {
    game.church.crusade_counter = church_no_crusade;
    // Strength 0 also records that the Reformation has come: church_turn_update then stops raising
    // the price and skips the roll that leads here, and a foreign pope no longer calls crusades.
    game.church.strength = 0;
    crusade_disband();
    game.church.price = 100;
    CityList* list = game.city_list;
    if (!list || list->count == 0) return;
    // Only a city of the right culture can start it; a world without one
    // has the Reformation without its city part.
    int candidates = 0;
    for (int i = 0; i < list->count; ++i) candidates += list->cities[i].culture == 3;
    if (!candidates) return;
    int origin = -1;
    // Drawing at random until a city fits ends only because at least one candidate was counted
    // above.
    while (origin < 0) {
        int i = rnd() % list->count;
        if (list->cities[i].culture == 3) origin = i;
    }
    CityRecord& o = list->cities[origin];
    msg_post(recipients_all, game.church.pope, 23, o.name, int(std::strlen(o.name)) + 1, 0);
    const int ox = o.x, oy = o.y;
    for (int i = 0; i < list->count; ++i) {
        CityRecord& c = list->cities[i];
        // The larger of the two distances counts, so the area is a square of 19 by 19 cells. The
        // origin, at distance 0, is converted too.
        if (std::max(std::abs(c.x - ox), std::abs(c.y - oy)) >= 10) continue;
        citylist_disturb_area(list, c.x, c.y, 5, 7);
        // These two come after the disturbance on purpose of order: they suffer it like their
        // neighbours but keep their holder and their warehouses.
        if (name_starts(c.name, "Rome") || name_starts(c.name, "Venice")) continue;
        c.holder = 5;
        for (auto& open : c.open_to) open = 0;
        warehouses_loot(&c, 5, 0, "Reformation");
    }
    wars_protestants_start(origin);
}

void foreign_pope() {
    const int j = game.church.pope - church_power_first;
    const int b = church_power_share[j];
    const int c = game.church.powers[j];
    // Packs the house when his power is below its share. With a share of 8 and 4 cardinals, the
    // draw of 1 to 8 must be at least 4, which is 5 chances in 8; the fewer cardinals, the
    // likelier.
    if (game.church.vacant <= 1 && c < b && game.church.house_size <= 30 && rnd() % b + 1 >= c) {
        game.church.enlarge = 1;
        church_house_increase();
        // With 4 of 8 this gives 2 to 5 cardinals. The limit of 6 matches the seats just added, so
        // each purchase finds a vacancy.
        int n = std::min(rnd() % (b - c) + 2, 6);
        for (int k = 0; k < n; ++k) church_cardinal_buy(game.church.pope);
        msg_post(recipients_all, game.church.pope, 25, nullptr, 0, 0);
        if (game.church.strength > 3) game.church.strength = std::uint8_t(game.church.strength - rnd() % 3);
    }
    if (game.church.strength == 0) return;
    // Uses the count from before the purchases. A power with 4 of 8 gets 0, one exactly at its
    // share gets 2, and one three or more above it gets 5.
    game.church.indulgence = std::uint8_t(std::clamp(c + 2 - b, 0, 5));
    const int t = families_cardinals();
    // The percentage is the square of the families' cardinals together: 5 of them give 25 in 100,
    // and from 10 on he acts at every call.
    if (rnd() % 100 >= t * t) return;
    if (rnd() % 7 != 0) {
        if (game.church.crusade_counter == church_no_crusade && rnd() % 100 < game.church.strength) {
            // Starts at -2 to -5; church_turn_update adds one per call, so the negative values are
            // the delay before the crusade begins.
            game.church.crusade_counter = std::int16_t(-2 - rnd() % 4);
            msg_post(recipients_all, game.church.pope, 29, nullptr, 0, 0);
        }
    } else if (game.church.excommunication_wait == 0) {
        citylist_disturb_area(game.city_list, game.venice_x, game.venice_y, 3, 8);
        // Neither branch can bring strength to 0: above 11 at most 10 is lost, below that at most
        // strength - 1. Only reformation sets it to 0.
        if (game.church.strength > 11) game.church.strength = std::uint8_t(game.church.strength - rnd() % 11);
        else if (game.church.strength >= 2) game.church.strength = std::uint8_t(game.church.strength - rnd() % game.church.strength);
        msg_post(recipients_all, game.church.pope, 30, "Venice", 7, 0);
        game.church.excommunication_wait = std::uint8_t(rnd() % 5 + 2);
    }
}

// Candidates 0-3 are the families, 4-8 the powers.
int candidate_code(int c) { return c < 4 ? c : c + 12; }

void papal_election() {
    crusade_end();
    const int marked = game.church.marked_pope;
    // Layout of the message: bytes 0-8 hold each voter's choice (255 for none), 9-17 the cardinals
    // behind it, 18-26 the votes each candidate received, and 27 the winner or 255.
    std::uint8_t text[28];
    std::memset(text, 0, sizeof text);

    int lead = -1, lead_count = -1;
    // Finds the strongest power that may stand, with a coin toss on a tie. It receives the votes
    // that fall to weight 9 below.
    for (int i = 0; i < church_power_count; ++i) {
        if (church_power_first + i == marked) continue;
        int n = game.church.powers[i];
        if (n > lead_count) {
            lead = i;
            lead_count = n;
        } else if (n == lead_count && rnd() % 2) {
            lead = i;
        }
    }

    // Weights for the powers' choices: a family with at least 3 cardinals counts by popularity, a
    // power by its count squared. The former pope's side weighs 0. Weight 9 grows with the
    // families' cardinals and draws the powers together behind the leader.
    int w[10];
    for (int f = 0; f < 4; ++f)
        w[f] = game.families[f].cardinals >= 3 && f != marked ? game.families[f].popularity : 0;
    for (int i = 0; i < church_power_count; ++i)
        w[4 + i] = church_power_first + i == marked ? 0 : game.church.powers[i] * game.church.powers[i];
    const int t = families_cardinals();
    w[9] = 2 * t * t;
    int s = 0;
    for (int v : w) s += v;

    int received[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int f = 0; f < 4; ++f) {
        int vote = game.church.votes[f];
        // Values from 9 up mean no vote and would also index past received. The family's cardinals
        // then stay 0 in the message.
        if (vote >= 9) {
            text[f] = 255;
            continue;
        }
        text[f] = std::uint8_t(vote);
        text[9 + f] = game.families[f].cardinals;
        received[vote] += game.families[f].cardinals;
    }
    for (int i = 0; i < church_power_count; ++i) {
        const int count = game.church.powers[i];
        // Extra room for voting for oneself. With s = 100 and 4 cardinals, e is 48 and r runs from
        // 1 to 148; from 100 on no running sum exceeds r, so the choice stays the power's own
        // candidate.
        const int e = church_power_first + i == marked ? 0 : 3 * count * count;
        int choice = 4 + i;
        if (s + e != 0) {
            int r = rnd() % (s + e) + 1;
            int sum = 0;
            for (int n = 0; n < 10; ++n) {
                sum += w[n];
                if (sum > r) {
                    choice = n == 9 ? 4 + std::max(lead, 0) : n;
                    break;
                }
            }
        }
        text[4 + i] = std::uint8_t(choice);
        text[13 + i] = std::uint8_t(count);
        received[choice] += count;
    }

    // A tie for the highest count leaves no winner, though a later higher count still wins: 5, 5,
    // 7 elects the third, 5, 5, 3 nobody. Starting at 0 means a candidate without votes cannot
    // win.
    int best = 0, winner = -1;
    for (int c = 0; c < 9; ++c) {
        text[18 + c] = std::uint8_t(received[c]);
        if (candidate_code(c) == marked) continue;
        if (received[c] > best) {
            best = received[c];
            winner = c;
        } else if (received[c] == best) {
            winner = -1;
        }
    }
    text[27] = std::uint8_t(winner < 0 ? 255 : winner);
    // Without a winner the pope stays church_vacant and the marked one stays barred, so the next
    // church_turn_update holds another election.
    if (winner >= 0) {
        game.church.pope = std::uint8_t(candidate_code(winner));
        game.church.marked_pope = 255;
        game.church.pope_turns = 0;
    }
    msg_post(recipients_all, game.church.pope, 16, reinterpret_cast<const char*>(text), 28, 0);
}

}  // namespace

void church_new_game_init() {
    // Has to come before the block is reset, which would lose the pointer to the old group.
    crusade_disband();
    game.church = ChurchBlock{};
    game.church.price = 100;
    game.church.crusade_counter = 1;
    game.church.marked_pope = 255;
    game.church.pope = 18;
    game.church.house_size = church_seats_min;
    game.church.strength = std::uint8_t(std::max<int>(game.settings.game_length, 35));
    int total = 0;
    for (int i = 0; i < church_power_count; ++i) {
        // Two either way around the share, so 3 gives 1 to 5. The total can reach 34, and the loop
        // below takes cardinals off at random until they fit the 24 seats.
        game.church.powers[i] = std::uint8_t(church_power_share[i] + rnd() % 5 - 2);
        total += game.church.powers[i];
    }
    while (total > church_seats_min) {
        int i = rnd() % church_power_count;
        if (game.church.powers[i] == 0) continue;
        --game.church.powers[i];
        --total;
    }
    game.church.vacant = std::uint8_t(church_seats_min - total);
    int seat = 0;
    // Seats start with 1 to 40 turns behind them, so that the first deaths do not all come
    // together.
    for (int i = 0; i < church_power_count; ++i)
        for (int k = 0; k < game.church.powers[i]; ++k)
            game.church.seats[seat++] = ChurchSeat{std::uint8_t(1 + rnd() % 40), std::uint8_t(church_power_first + i)};
    for (int k = 0; k < game.church.vacant; ++k)
        game.church.seats[seat++] = ChurchSeat{std::uint8_t(1 + rnd() % 40), std::uint8_t(church_vacant)};
}

// Fills the first vacant seat and returns 1, or returns 0 with nothing changed when there is none
// or a family cannot pay. At price 100 a family pays 1000. Powers pay nothing, yet a quarter, here
// 250, goes to the takings for them as well.
int church_cardinal_buy(int buyer) {
    int i = 0;
    while (i < game.church.house_size && game.church.seats[i].holder != church_vacant) ++i;
    if (i >= game.church.house_size) return 0;
    const std::int32_t cost = 10 * std::int32_t(game.church.price);
    if (is_family(buyer)) {
        if (game.families[buyer].money < cost) return 0;
        if (game.families[buyer].type == player_human) snd_wave_play("S\\CHIME.WAV", 0x800, 0, 64);
        game.families[buyer].money -= cost;
    }
    --game.church.vacant;
    holder_count_add(buyer, 1);
    game.church.takings += cost / 4;
    game.church.seats[i] = ChurchSeat{0, std::uint8_t(buyer)};
    return 1;
}

int church_cardinal_kill(int holder) {
    for (int i = 0; i < game.church.house_size; ++i) {
        if (game.church.seats[i].holder != holder) continue;
        // The count goes down before seat_drop, which may overwrite the seat. Only the first seat
        // of this holder is removed.
        holder_count_add(holder, -1);
        seat_drop(i);
        return 1;
    }
    return 0;
}

void church_house_increase() {
    // Adds six seats, for example 24 to 30; from 31 on the house goes straight to its maximum. The
    // new seats are counted as vacant.
    int size = game.church.house_size < 31 ? game.church.house_size + 6 : church_seats_max;
    for (int i = game.church.house_size; i < size; ++i) {
        game.church.seats[i] = ChurchSeat{0, std::uint8_t(church_vacant)};
        ++game.church.vacant;
    }
    game.church.house_size = std::uint8_t(size);
}

// For a group that ceases to be the crusade by other means: the reference and the counter are
// dropped, but the group itself is left alone.
void church_crusade_group_forget(GroupRecord* group) {
    if (!group || group != game.church.crusade_group) return;
    game.church.crusade_group = nullptr;
    game.church.crusade_counter = church_no_crusade;
}

void cardinals_turn_update() {
    if (game.church.enlarge) {
        church_house_increase();
        if (game.church.strength > 3) game.church.strength = std::uint8_t(game.church.strength - rnd() % 3);
        game.church.enlarge = 0;
    }
    if (game.church.crusade_counter == church_crusade_refused) game.church.crusade_counter = church_no_crusade;

    // Vacant seats age as well: in an enlarged house their end shrinks it again, while at the
    // smallest size they merely start over.
    for (int i = 0; i < game.church.house_size; ++i) {
        ChurchSeat& seat = game.church.seats[i];
        ++seat.turns;
        const int holder = seat.holder;
        const int limit = is_family(holder) ? 140 : 70;
        const int left = limit - seat.turns;
        // The chance of death is 1 in the turns left, so a family's cardinal at 100 turns faces 1
        // in 40, and at 140 death is certain. Other holders reach that point at 70.
        if (left > 0 && rnd() % left != 0) continue;
        if (is_family(holder)) ++game.church.deaths[holder];
        holder_count_add(holder, -1);
        if (game.church.house_size > church_seats_min) {
            --game.church.house_size;
            game.church.seats[i] = game.church.seats[game.church.house_size];
            game.church.seats[game.church.house_size] = ChurchSeat{0, 0};
            --i;  // the moved seat is examined in its new slot
        } else {
            seat = ChurchSeat{0, std::uint8_t(church_vacant)};
            ++game.church.vacant;
        }
    }

    const int v = game.church.vacant;
    int n[church_power_count];
    int sum = 0;
    for (int j = 0; j < church_power_count; ++j) {
        n[j] = 0;
        // Each power gets share times vacancies as points, spent in draws of 1 to 200. With a
        // share of 8 and 6 vacancies it has 48, so the first draw wins a seat with 48 chances in
        // 200; what remains of the points is drawn on again.
        for (int b = church_power_share[j] * v; b > 0;) {
            int r = rnd() % 200 + 1;
            if (b >= r && v != 0) ++n[j];
            b -= r;
        }
        sum += n[j];
    }
    // The powers draw independently and may win more seats than are vacant; the surplus is taken
    // back at random.
    while (sum > v) {
        int j = rnd() % church_power_count;
        if (n[j] == 0) continue;
        --n[j];
        --sum;
    }
    for (int j = 0; j < church_power_count; ++j)
        for (int k = 0; k < n[j]; ++k) church_cardinal_buy(church_power_first + j);

    // Deaths are reported to the family after the current one and then cleared, so each is
    // announced once.
    const int next = (game.current_player + 1) % 4;
    if (next >= 0 && game.church.deaths[next]) {
        std::uint8_t text[4];
        pc::put_le(text, game.church.deaths[next], 4);
        msg_post(1 << next, game.church.pope, 24, reinterpret_cast<const char*>(text), 4, 0);
        game.church.deaths[next] = 0;
    }
}

void church_turn_update() {
    if (!is_family(game.church.pope)) game.church.takings = 0;
    if (game.church.excommunication_wait > 0) --game.church.excommunication_wait;
    game.church.enlarge = 0;

    if (game.church.strength != 0) {
        game.church.price = std::int16_t(game.church.price + game.church.indulgence);
        if (game.church.indulgence > 2) {
            if (is_family(game.church.pope)) player_popularity_change(game.church.pope, -(game.church.indulgence - 2));
            // Strength keeps at least 1 here. At indulgence 5 the loss is 0 to 2; at 3 the draw
            // can only give 0, so just a family pope's popularity suffers.
            int b = std::min(game.church.indulgence - 2, game.church.strength - 1);
            if (b > 0) game.church.strength = std::uint8_t(game.church.strength - rnd() % b);
        }
    }

    // A papacy ends over several calls: one marks the pope, the next vacates the office, and the
    // one after holds the election. A code above church_vacant skips the marking and vacates
    // without message 26.
    if (game.church.pope == church_vacant) {
        papal_election();
    } else if (game.church.pope == game.church.marked_pope || game.church.pope > church_vacant) {
        if (game.church.pope == game.church.marked_pope) msg_post(recipients_all, game.church.pope, 26, nullptr, 0, 0);
        game.church.pope = church_vacant;
        crusade_end();
    } else {
        ++game.church.pope_turns;
        // The chance rises with the reign: 1 in 66 at the first call, 1 in 2 at the seventeenth,
        // certain at the eighteenth.
        int g = 70 - 4 * game.church.pope_turns;
        if (g <= 0 || rnd() % g == 0) {
            game.church.marked_pope = game.church.pope;
            msg_post(recipients_all, game.church.pope, 13, nullptr, 0, 0);
        }
    }

    if (game.church.crusade_counter != church_no_crusade && game.church.crusade_counter != church_crusade_refused)
        ++game.church.crusade_counter;

    // Only a family pope gets an army on the map. Under other popes the crusade is just the
    // counter, ended by the roll further down.
    if (game.church.crusade_counter >= 0 && !game.church.crusade_group && is_family(game.church.pope)) crusade_form();

    if (GroupRecord* g = game.church.crusade_group; g && g->unit_count) {
        // Percentage lost per unit, fixed before any leave: 10 units at counter 5 risk 5 in 100
        // each, 3 units at counter 12 risk 40. The army thus melts faster as it shrinks.
        const int p = game.church.crusade_counter * 10 / g->unit_count;
        UnitRecord* u = g->units;
        while (u) {
            // Taken first, because the unit may be deleted below.
            UnitRecord* next = u->next;
            if (rnd() % 100 < p) {
                group_unit_remove(g, u);
                mem_delete(u);
            }
            u = next;
        }
        if (g->unit_count == 0) {
            crusade_end();
            if (is_family(game.church.pope)) msg_post(1 << game.church.pope, 4, 28, nullptr, 0, 0);
        }
    } else if (!game.church.crusade_group && game.church.crusade_counter > 0) {
        // Possible from counter 8, with 1 chance in 13, and certain at 20.
        if (rnd() % 13 + 7 < game.church.crusade_counter) {
            game.church.crusade_counter = church_no_crusade;
            msg_post(recipients_all, game.church.pope, 28, nullptr, 0, 0);
        }
    }

    // Needs a strength below 19; at 10 the chance is 9 in 20.
    if (game.church.strength != 0 && rnd() % 20 > game.church.strength) reformation();

    if (is_power(game.church.pope)) foreign_pope();
}

// Needs the families and the group list of the same game to be loaded already, since the seats are
// counted against the one and the index is checked against the other. Holders outside the known
// codes are refused.
bool church_block_valid(const ChurchBlock& b, std::uint16_t group_index, const GameState& in) {
    auto pope_ok = [](int code) { return is_family(code) || (code >= church_power_first && code <= church_pope_assassinated); };
    if (!pope_ok(b.pope)) return false;
    if (b.marked_pope != 255 && !pope_ok(b.marked_pope)) return false;
    if (b.house_size < church_seats_min || b.house_size > church_seats_max) return false;
    if (b.indulgence > 5) return false;
    for (std::uint8_t v : b.votes)
        if (v > 8 && v != 255) return false;
    int families[4] = {0, 0, 0, 0}, powers[church_power_count] = {0, 0, 0, 0, 0}, vacant = 0;
    for (int i = 0; i < b.house_size; ++i) {
        int h = b.seats[i].holder;
        if (is_family(h)) ++families[h];
        else if (is_power(h)) ++powers[h - church_power_first];
        else if (h == church_vacant) ++vacant;
        else return false;
    }
    for (int f = 0; f < 4; ++f)
        if (families[f] != in.families[f].cardinals) return false;
    for (int i = 0; i < church_power_count; ++i)
        if (powers[i] != b.powers[i]) return false;
    if (vacant != b.vacant) return false;
    if (group_index != 0xFFFF) {
        int n = 0;
        for (GroupRecord* g = in.group_list; g; g = g->next) ++n;
        if (group_index >= n) return false;
    }
    return true;
}

int church_state_write(const SavedGame& saved, File* f) {
    std::uint8_t bytes[church_block_size];
    pc::record_write(church_codec(), saved.game.church, bytes);
    int failures = bin_write_bytes(bytes, sizeof bytes, f);
    // Counted among the groups the saved game's group block holds, which
    // are the first groups of the list when it is read again; the
    // companies' and the wars' armies travel in their own blocks.
    std::uint16_t index = 0xFFFF;
    // Groups that travel alone are not numbered; counting them would make the index point at a
    // different group after loading.
    int i = 0;
    for (GroupRecord* g = saved.game.group_list; g; g = g->next) {
        if (group_travels_alone(saved, g)) continue;
        if (g == saved.game.church.crusade_group) index = std::uint16_t(i);
        ++i;
    }
    failures += bin_write_u16(index, f);
    return failures;
}

// Returns nonzero on a failed read or an invalid block, and in both cases leaves the game's church
// as it was.
int church_state_read(SavedGame saved, File* f) {
    std::uint8_t bytes[church_block_size];
    std::uint16_t index = 0xFFFF;
    int failures = bin_read_bytes(bytes, sizeof bytes, f);
    failures += bin_read_u16(&index, f);
    if (failures) return failures;
    ChurchBlock block{};
    pc::record_read(church_codec(), block, bytes);
    // The codec has already dropped this flag, so it is read from the block's first four bytes.
    // Without it the stored index is ignored.
    const bool has_group = pc::get_le(bytes, 4, false) != 0;
    if (!church_block_valid(block, has_group ? index : 0xFFFF, saved.game)) return 1;
    if (has_group && index != 0xFFFF) {
        GroupRecord* g = saved.game.group_list;
        for (int i = 0; g && i < index; ++i) g = g->next;
        block.crusade_group = g;
    }
    saved.game.church = block;
    return 0;
}

}  // namespace pirovane
