/*
 * Applies the rules of government to the shared block game.politics, mainly once per game turn in
 * politics_turn_update. Decisions wait as pending values in high nibbles until that update brings
 * them into force, settles the treasury, counts a due election and lets seats fall vacant. The
 * order of its steps matters: tax comes in before budgets go out, and votes are cleared after the
 * count. Family codes run from 0 to 3 with 4 for nobody, so a code is checked before it indexes
 * game.families.
 */
#include "pirovane/world/politics.h"

#include <cstdlib>

#include "pc/program.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/msgqueue.h"

namespace pirovane {

using pc::field;

int politics_tax_rate() { return game.politics.tax & 15; }
int politics_office_holder(int office) { return game.politics.offices[office] & 15; }
// Budget k belongs to office k + 1, as the Council Head has no budget: k 0 is the General's.
int politics_budget_level(int k) { return game.politics.budgets[k] & 15; }

const pc::RecordCodec<SenateSeat>& senate_seat_codec() {
    static const auto codec = pc::record_table<SenateSeat>("senate seat", 6,
                                                            {field("holder", 0, &SenateSeat::holder),
                                                             field("loyalty", 1, &SenateSeat::loyalty),
                                                             field("pay", 2, &SenateSeat::pay),
                                                             field("faction", 4, &SenateSeat::faction),
                                                             field("reserved", 5, &SenateSeat::reserved)});
    return codec;
}

const pc::RecordCodec<PoliticsBlock>& politics_codec() {
    static const auto codec = pc::record_table<PoliticsBlock>(
        "politics", politics_block_size,
        {field("treasury", 0, &PoliticsBlock::treasury), field("budgets", 2, &PoliticsBlock::budgets),
         field("doge", 8, &PoliticsBlock::doge), field("since_election", 9, &PoliticsBlock::since_election),
         field("tax", 10, &PoliticsBlock::tax), field("offices", 11, &PoliticsBlock::offices),
         field("reserved15", 15, &PoliticsBlock::reserved15),
         field("seats", 16, &PoliticsBlock::seats, senate_seat_codec()),
         field("election_state", 76, &PoliticsBlock::election_state), field("votes", 77, &PoliticsBlock::votes),
         field("accusation", 82, &PoliticsBlock::accusation), field("reserved83", 83, &PoliticsBlock::reserved83)});
    return codec;
}

namespace {

constexpr int recipients_all = 0x0F;

// Program memory, not game state: which factions the draws have handed out.
bool faction_used[faction_count];

int rnd() { return pc::crt::rand(); }

// The limits apply to the int before it is narrowed to a byte. The floor of 10 also keeps the
// division by loyalty in senate_loyalty_drift away from zero.
std::uint8_t clamp_loyalty(int v) { return std::uint8_t(v < 10 ? 10 : v > 90 ? 90 : v); }

// A seat whose senator died or was hanged: neutral, fresh loyalty, no pay,
// another faction.
void seat_vacate(int seat) {
    SenateSeat& s = game.politics.seats[seat];
    s.holder = politics_nobody;
    s.loyalty = std::uint8_t(10 + rnd() % 40);
    s.pay = 0;
    // The old faction is still in the seat here, so the draw counts it as used and picks a
    // different one.
    senate_faction_draw(seat);
}

int seats_held(int voter) {
    int n = 0;
    for (const SenateSeat& s : game.politics.seats) n += s.holder == voter;
    return n;
}

// The General's army and the Admiral's fleet go with the office.
void home_company_hand_over(int office, int holder) {
    MercCompany* company = office == office_general ? game.merc_home_army : game.merc_home_fleet;
    GroupRecord* group = company ? company->group : nullptr;
    // With no group to transfer, a family gets a newly hired company and a vacancy needs nothing.
    if (!group) {
        if (holder < politics_nobody) merc_hire(office == office_general ? "Home Army" : "Home Fleet", holder);
        return;
    }
    group_owner_set(group, holder);
    if (holder < politics_nobody) {
        map_explored_view_set(holder);
        map_reveal_around(group->x, group->y, 0, 0);
    }
}

// Brings pending budgets and appointments into force and pays the budgets. The loop covers four
// offices but three budgets, and budgets[k] is not the budget of offices[k]. It must follow the
// tax income, or a budget the new income could cover might be cut short at an empty treasury.
void offices_update() {
    for (int k = 0; k < 4; ++k) {
        if (k < 3) {
            std::uint16_t& budget = game.politics.budgets[k];
            if (budget >> 4) budget = std::uint16_t(budget >> 4);
            // An unsigned count that the budgets would wrap round to some
            // 65,000 coins stops at an empty treasury instead.
            int level = budget & 15;
            game.politics.treasury = std::uint16_t(game.politics.treasury > level ? game.politics.treasury - level : 0);
        }
        std::uint8_t& office = game.politics.offices[k];
        int pending = office >> 4;
        if (!pending) continue;
        // Appointments are stored plus 1 so that 0 can mean none: 0x24 is held by nobody now and
        // goes to family 1.
        int holder = pending - 1;
        // Appointing the present holder again just clears the request, without a message or a
        // hand-over.
        if (holder == (office & 15)) {
            office &= 15;
            continue;
        }
        office = std::uint8_t(holder);
        if (holder < politics_nobody) msg_post(1 << holder, game.politics.doge, 19 + k, nullptr, 0, 0);
        if (k == office_general || k == office_admiral) home_company_hand_over(k, holder);
    }
}

// Without a Doge the senate sets the lightest tax, the smallest budgets and
// gives every family with a seat one office.
void senate_self_appoint() {
    // These are pending values: doge_election runs after offices_update, so they take effect at
    // the next update, and the low nibbles keep what is in force until then.
    game.politics.tax = std::uint8_t((3 << 4) | (game.politics.tax & 15));
    for (auto& b : game.politics.budgets) b = std::uint16_t((1 << 4) | (b & 15));
    for (auto& o : game.politics.offices) o = std::uint8_t(((politics_nobody + 1) << 4) | (o & 15));
    game.politics.reserved15 = std::uint8_t(((politics_nobody + 1) << 4) | (game.politics.reserved15 & 15));
    for (int f = 0; f < 4; ++f) {
        if (!seats_held(f)) continue;
        int start = rnd() % 4;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t& office = game.politics.offices[(start + i) % 4];
            // A high nibble of 5 marks an office not yet given away. With four offices for at most
            // four families, the search round from a random start finds one for each.
            if ((office >> 4) == politics_nobody + 1) {
                office = std::uint8_t(((f + 1) << 4) | (office & 15));
                break;
            }
        }
    }
}

// Steps the election through its states. State 0 counts updates, announces the vote at 8 and sets
// state 1 at 9, returning so that the families have a turn to vote. States 1 and 2 both count the
// votes; a tie leaves the old Doge in office and is counted again at the next update.
void doge_election() {
    if (game.politics.election_state == 0) {
        ++game.politics.since_election;
        if (game.politics.since_election >= 9) game.politics.election_state = 1;
        if (game.politics.since_election == 8) msg_post(recipients_all, game.politics.doge, 14, nullptr, 0, 0);
        return;
    }
    int tally[5] = {0, 0, 0, 0, 0};
    for (int v = 0; v < 5; ++v) {
        int c = game.politics.votes[v];
        if (c <= politics_nobody) tally[c] += seats_held(v);
    }
    int best = 0, leader = -1;
    for (int c = 0; c < 5; ++c) {
        if (tally[c] > best) {
            best = tally[c];
            leader = c;
        } else if (tally[c] == best) {
            // An equal tally removes the leader, but a later, higher one can still win: 4, 4, 0,
            // 0, 2 ends without a leader, while 2, 2, 0, 0, 6 elects candidate 4.
            leader = -1;
        }
    }
    if (leader < 0) {
        game.politics.election_state = 2;
        return;
    }
    game.politics.doge = std::uint8_t(leader);
    game.politics.election_state = 0;
    game.politics.since_election = 0;
    msg_post(recipients_all, leader, 15, nullptr, 0, 0);
    if (leader == politics_nobody) senate_self_appoint();
}

}  // namespace

// Checks both nibbles of packed values, because a pending one later comes into force without
// another check. A high nibble of 0 means nothing is pending, so it passes for the tax too.
bool politics_block_valid(const PoliticsBlock& b) {
    if (b.doge > politics_nobody || (b.tax & 15) < 3 || (b.tax & 15) > 7) return false;
    if ((b.tax >> 4) && ((b.tax >> 4) < 3 || (b.tax >> 4) > 7)) return false;
    for (std::uint16_t budget : b.budgets)
        if ((budget & 15) < 1 || budget > 0xFF) return false;
    for (std::uint8_t o : b.offices)
        if ((o & 15) > politics_nobody || (o >> 4) > politics_nobody + 1) return false;
    for (const SenateSeat& s : b.seats)
        if (s.holder > politics_nobody || s.loyalty < 10 || s.loyalty > 90 || s.faction >= faction_count) return false;
    if (b.election_state > 2) return false;
    for (std::uint8_t v : b.votes)
        if (v > politics_nobody) return false;
    return true;
}

void politics_init() {
    game.politics = PoliticsBlock{};
    game.politics.budgets[0] = game.politics.budgets[1] = game.politics.budgets[2] = 1;
    game.politics.doge = politics_nobody;
    game.politics.tax = 3;
    for (auto& o : game.politics.offices) o = politics_nobody;
    for (int i = 0; i < senate_seat_count; ++i) {
        SenateSeat& s = game.politics.seats[i];
        s.holder = politics_nobody;
        s.loyalty = std::uint8_t(10 + rnd() % 40);
        s.faction = std::uint8_t(i);
    }
    for (auto& v : game.politics.votes) v = politics_nobody;
}

void senate_faction_draw(int seat) {
    auto mark = [] {
        for (const SenateSeat& s : game.politics.seats)
            if (s.faction < faction_count) faction_used[s.faction] = true;
    };
    mark();
    int free_count = 0;
    for (bool used : faction_used) free_count += !used;
    if (!free_count) {
        // When every faction has been handed out, a new round starts without those now in the
        // seats. Ten seats hold at most 10 of the 15, so at least 5 are free and the modulo below
        // cannot divide by zero.
        for (bool& used : faction_used) used = false;
        mark();
        for (bool used : faction_used) free_count += !used;
    }
    int n = rnd() % free_count;
    for (int f = 0; f < faction_count; ++f) {
        if (faction_used[f]) continue;
        if (n-- == 0) {
            game.politics.seats[seat].faction = std::uint8_t(f);
            return;
        }
    }
}

void senate_seat_assassinate(int seat) {
    int accuser = game.politics.offices[office_council_head] & 15;
    game.politics.accusation = 1;
    palace_accusation_mode_end();
    SenateSeat& s = game.politics.seats[seat];
    bool human = accuser < politics_nobody && game.families[accuser].type == player_human;
    // The chance of success is 100 minus loyalty in percent: at loyalty 90, draws 0 to 9 succeed.
    if (rnd() % 100 < 100 - s.loyalty) {
        std::uint8_t text[4];
        // The message names the old holder, so it is built before seat_vacate overwrites him.
        pc::put_le(text, s.holder, 4);
        msg_post(recipients_all, accuser, 31, reinterpret_cast<const char*>(text), 4, 0);
        seat_vacate(seat);
        if (human) {
            snd_wave_play("S\\ROPE.WAV", 0x800, 0, 64);
            msgbox_show(nullptr, 1, "Success!");
        }
    } else if (human) {
        msgbox_show(nullptr, 1, "Failed...");
    }
}

void senate_loyalty_drift() {
    int p = game.current_player;
    if (p < 0 || p > 3) return;
    for (SenateSeat& s : game.politics.seats) {
        if (s.holder != p) continue;
        int d = game.families[p].popularity - s.loyalty;
        int r = rnd() % 10;
        // The random 0 to 9 rounds the tenth up or down by chance, away from zero on either side.
        // A gap of 23 becomes 23 to 32, so the division gives 3 for draws of 7 or more and 2
        // otherwise, 2.3 on average.
        d = d >= 0 ? d + r : d - r;
        int loyalty = s.loyalty + d / 10 + s.pay / s.loyalty + rnd() % 7 - 3;
        s.loyalty = clamp_loyalty(loyalty);
    }
    game.families[p].bribes = 0;
}

void politics_turn_update() {
    game.politics.accusation = 0;

    // The whole byte is compared, so an appointment still pending also keeps the vacant office
    // from accusing.
    if (game.politics.offices[office_council_head] == politics_nobody && game.politics.doge < politics_nobody) {
        int s = rnd() % senate_seat_count;
        int holder = game.politics.seats[s].holder;
        if (holder < politics_nobody && (game.families[holder].type < 4 || rnd() < 16385))
            senate_seat_assassinate(s);
    }

    if (game.politics.tax >> 4) game.politics.tax = std::uint8_t(game.politics.tax >> 4);
    game.politics.treasury = std::uint16_t(game.politics.treasury + politics_tax_rate());

    offices_update();

    if (game.politics.doge < politics_nobody) {
        // The product with the absolute value squares the distance but keeps its sign: tax 3 gives
        // the Doge +8 popularity, 4 gives +2, 5 nothing, 6 gives -2 and 7 gives -8.
        int d = 5 - politics_tax_rate();
        player_popularity_change(game.politics.doge, 2 * d * std::abs(d));
    }

    for (SenateSeat& s : game.politics.seats)
        if (s.holder == politics_nobody) s.loyalty = clamp_loyalty(s.loyalty + rnd() % 7 - 3);

    doge_election();

    // Clearing after the count makes a family that does not vote again count for nobody next time.
    for (auto& v : game.politics.votes) v = politics_nobody;

    for (int i = 0; i < senate_seat_count; ++i) {
        if (rnd() % 70) continue;
        int holder = game.politics.seats[i].holder;
        if (holder < politics_nobody) msg_post(1 << holder, politics_nobody, 27, nullptr, 0, 0);
        seat_vacate(i);
    }
}

}  // namespace pirovane
