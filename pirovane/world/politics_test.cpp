/*
 * Checks the politics rules by setting up game.politics directly, running an update or a single
 * rule, and reading back the block, the message queue and the recorded message boxes. The fixture
 * fixes the random seed and starts each of its tests from politics_init, while the codec and range
 * tests work on local blocks without it. Since updates draw random numbers, the tests assert
 * results that hold for whatever is drawn, or bounds wide enough for chance. Several fill the
 * office of Council Head first, because a vacant one under a Doge can remove a senator before the
 * votes are counted.
 */
#include "pirovane/world/politics.h"

#include <algorithm>
#include <cstring>

#include "pirovane/testing/world_fixture.h"
#include "pirovane/world/gamestate.h"

namespace pirovane {
namespace {

// One queued message cut down to what the tests compare; bits keeps the low four, one for each
// family that receives it.
struct Posted {
    int type, subject, bits;
    bool operator==(const Posted&) const = default;
};

std::vector<Posted> posted() {
    std::vector<Posted> out;
    for (EventMessage* m = game.msg_queue; m; m = m->next) out.push_back({m->type, m->subject, m->bits & 15});
    return out;
}

int count_of_type(int type) {
    int n = 0;
    for (EventMessage* m = game.msg_queue; m; m = m->next) n += m->type == type;
    return n;
}

struct PoliticsTest : testing::WorldFixture {
    // The base fixture prepares the world first. Family type 3 is below 4, so a vacant Council
    // Head's accusation of a family's senator goes ahead without the extra draw that other types
    // get. Tests that need a human player set that type themselves.
    void SetUp() override {
        WorldFixture::SetUp();
        pc::crt::srand(7);
        for (auto& f : game.families) {
            f.type = 3;
            f.popularity = 50;
        }
        politics_init();
    }
    void TearDown() override {
        game.politics = PoliticsBlock{};
        WorldFixture::TearDown();
    }
    // Seats 0.. given to the holders in order, the rest neutral.
    static void seats(std::initializer_list<int> holders) {
        // Holders alone change here; loyalty, pay and factions stay as politics_init left them. At
        // most ten holders fit.
        int i = 0;
        for (auto& s : game.politics.seats) s.holder = politics_nobody;
        for (int h : holders) game.politics.seats[i++].holder = std::uint8_t(h);
    }
};

TEST(PoliticsBlockCodec, ReadsAndWritesTheStoredLayout) {
    // Offsets 0-15: treasury 0x1234, budgets 0x0021, 0x0003, 0x00F4, Doge 2,
    // 5 turns since the election, tax 7 pending 4, offices, reserved 0x50.
    Bytes image = {0x34, 0x12, 0x21, 0x00, 0x03, 0x00, 0xF4, 0x00, 0x02, 0x05, 0x47, 0x01, 0x32, 0x04, 0x10, 0x50};
    // Each seat gets different bytes so that a shifted offset shows up. Seat 3 has loyalty 10 + 24
    // = 34, pay bytes 03 01 read as 0x0103, and faction 14 - 3 = 11.
    for (int i = 0; i < 10; ++i) {
        // holder, loyalty, pay (u16), faction, reserved
        Bytes seat = {std::uint8_t(i % 5), std::uint8_t(10 + 8 * i), std::uint8_t(i), 0x01, std::uint8_t(14 - i), 0};
        image.insert(image.end(), seat.begin(), seat.end());
    }
    // Election state 2, the five votes 0 to 4, the accusation flag and a reserved byte. With 16
    // bytes in front and 60 for the seats, these 8 bring the image to 84.
    Bytes tail = {0x02, 0x00, 0x01, 0x02, 0x03, 0x04, 0x01, 0x00};
    image.insert(image.end(), tail.begin(), tail.end());
    ASSERT_EQ(image.size(), politics_block_size);

    PoliticsBlock b{};
    ASSERT_TRUE(pc::record_decode(politics_codec(), std::span<const std::uint8_t>(image), b));
    EXPECT_EQ(b.treasury, 0x1234);
    EXPECT_EQ(b.budgets[2], 0xF4);
    EXPECT_EQ(b.tax, 0x47);
    EXPECT_EQ(b.offices[1], 0x32);
    EXPECT_EQ(b.reserved15, 0x50);
    EXPECT_EQ(b.seats[3].holder, 3);
    EXPECT_EQ(b.seats[3].loyalty, 34);
    EXPECT_EQ(b.seats[3].pay, 0x0103);
    EXPECT_EQ(b.seats[3].faction, 11);
    EXPECT_EQ(b.election_state, 2);
    EXPECT_EQ(b.votes[4], 4);
    EXPECT_EQ(b.accusation, 1);
    EXPECT_TRUE(politics_block_valid(b));
    // Encoding must return the same bytes, which also shows that the reserved byte 0x50 survives
    // the round trip.
    EXPECT_EQ(pc::record_encode(politics_codec(), b), image);
}

TEST_F(PoliticsTest, ANewGameHasNoDogeNoOfficesAndANeutralSenate) {
    EXPECT_EQ(game.politics.doge, politics_nobody);
    EXPECT_EQ(game.politics.tax, 3);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(game.politics.offices[k], politics_nobody);
    for (int i = 0; i < senate_seat_count; ++i) {
        EXPECT_EQ(game.politics.seats[i].holder, politics_nobody);
        EXPECT_GE(game.politics.seats[i].loyalty, 10);
        EXPECT_LT(game.politics.seats[i].loyalty, 50);
        EXPECT_EQ(game.politics.seats[i].faction, i);
    }
    EXPECT_TRUE(politics_block_valid(game.politics));
}

// The queue is not emptied between updates, so the counts are running totals and the announcement
// still counts as 1 at updates 9 and 10. In the tenth the ten neutral seats elect nobody, which
// still posts the result and restarts the count of updates.
TEST_F(PoliticsTest, TheFirstElectionIsAnnouncedAtTheEighthUpdateDueAtTheNinthDecidedAtTheTenth) {
    for (int update = 1; update <= 10; ++update) {
        politics_turn_update();
        EXPECT_EQ(count_of_type(14), update >= 8 ? 1 : 0) << "update " << update;
        EXPECT_EQ(game.politics.election_state, update == 9 ? 1 : 0) << "update " << update;
        EXPECT_EQ(count_of_type(15), update == 10 ? 1 : 0) << "update " << update;
        // Nobody is Doge, so nobody accuses anyone.
        EXPECT_EQ(game.politics.accusation, 0);
    }
    EXPECT_EQ(game.politics.since_election, 0);
}

// Each case starts with an election due and Doge 2 in office, so an expected Doge of 2 together
// with state 2 means that the tie left him there. In the third case families 1 and 0 give their 3
// and 4 seats to family 3, which wins by 7 to the neutral block's 3.
TEST_F(PoliticsTest, ElectionsCountEachVotersSeatsForHisCandidate) {
    struct Case {
        const char* what;
        std::vector<int> holders;  // the rest of the ten seats are neutral
        int votes[4];
        int state, doge;
    } cases[] = {
        {"two families tied", {0, 0, 0, 0, 1, 1, 1, 1}, {0, 1, 4, 4}, 2, 2},
        {"a family with the most seats", {2, 2, 2, 2, 2, 2, 0}, {0, 4, 2, 4}, 0, 2},
        {"votes given to another family", {1, 1, 1, 0, 0, 0, 0}, {3, 3, 4, 4}, 0, 3},
        {"the neutral block outvoting every family", {0, 0, 1}, {0, 1, 4, 4}, 0, politics_nobody},
        {"a tie with the neutral block", {0, 0, 0, 0, 0}, {0, 4, 4, 4}, 2, 2},
    };
    for (const Case& c : cases) {
        politics_init();
        msg_free_all();
        game.politics.doge = 2;
        game.politics.offices[office_council_head] = 1;  // no accusation by a vacant office
        seats({});
        for (std::size_t i = 0; i < c.holders.size(); ++i) game.politics.seats[i].holder = std::uint8_t(c.holders[i]);
        game.politics.election_state = 1;
        for (int v = 0; v < 4; ++v) game.politics.votes[v] = std::uint8_t(c.votes[v]);
        politics_turn_update();
        EXPECT_EQ(game.politics.election_state, c.state) << c.what;
        EXPECT_EQ(game.politics.doge, c.doge) << c.what;
        EXPECT_EQ(count_of_type(15), c.state == 0 ? 1 : 0) << c.what;
        // Votes are cleared after a tie as well, so the families have to vote again.
        for (int v = 0; v < 5; ++v) EXPECT_EQ(game.politics.votes[v], politics_nobody) << c.what;
    }
}

// Family 3 brings 2 votes and family 1 brings 1 against 7 neutral seats, so nobody wins. Twenty
// seeds vary the random office at which each family's search starts, including starts that meet an
// office already given away.
TEST_F(PoliticsTest, WithoutADogeTheSenateGivesEverySeatHoldingFamilyOneOffice) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        pc::crt::srand(seed);
        politics_init();
        msg_free_all();
        game.politics.tax = 6;
        game.politics.budgets[0] = 9;
        seats({3, 3, 1});
        game.politics.election_state = 1;
        game.politics.votes[3] = 3;
        game.politics.votes[1] = 1;
        politics_turn_update();
        ASSERT_EQ(game.politics.doge, politics_nobody);
        // The first update elects nobody and leaves the senate's choices pending; it takes this
        // second one to bring them into force.
        politics_turn_update();
        EXPECT_EQ(politics_tax_rate(), 3);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(game.politics.budgets[k], 1);
        int held[5] = {0, 0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(game.politics.offices[k] >> 4, 0) << "nothing left pending";
            ++held[politics_office_holder(k)];
        }
        EXPECT_EQ(held[1], 1) << "seed " << seed;
        EXPECT_EQ(held[3], 1) << "seed " << seed;
        EXPECT_EQ(held[0] + held[2], 0);
        // Four offices less the two given to families 1 and 3 leave two with nobody.
        EXPECT_EQ(held[4], 2);
        // Each appointed family hears of its office from nobody.
        for (int f : {1, 3}) {
            int n = 0;
            for (const Posted& m : posted()) n += m.type >= 19 && m.type <= 22 && m.bits == (1 << f) && m.subject == 4;
            EXPECT_EQ(n, 1);
        }
    }
}

// The one update covers a pending value replacing another, a budget with nothing pending, a
// reappointment and a real change of holder. The treasury goes 2 + 4 = 6, then 4 after the first
// budget; the second needs 5, so it stops at 0 and stays there for the third.
TEST_F(PoliticsTest, PendingValuesComeIntoForceAndTheTreasuryStopsAtNothing) {
    game.politics.treasury = 2;
    game.politics.tax = 0x43;                  // 4 next turn
    game.politics.budgets[0] = 0x25;           // 2 next turn, 5 now
    game.politics.budgets[1] = 5;
    game.politics.budgets[2] = 0x35;
    game.politics.offices[office_council_head] = 0x10;  // 0 appointed again: nothing posted
    game.politics.offices[office_road_builder] = 0x24;  // family 1 takes the roads
    game.politics.doge = 2;
    politics_turn_update();
    EXPECT_EQ(game.politics.tax, 4);
    EXPECT_EQ(game.politics.budgets[0], 2);
    EXPECT_EQ(game.politics.budgets[2], 3);
    // 2 + 4 - 2 - 5 - 3 would wrap round the unsigned count.
    EXPECT_EQ(game.politics.treasury, 0);
    EXPECT_EQ(game.politics.offices[office_council_head], 0);
    EXPECT_EQ(game.politics.offices[office_road_builder], 1);
    // Type 22 is 19 plus office number 3, the subject is Doge 2, and the message goes to family 1
    // alone.
    const std::vector<Posted> road = {{22, 2, 1 << 1}};
    std::vector<Posted> appointments;
    for (const Posted& m : posted())
        if (m.type >= 19 && m.type <= 22) appointments.push_back(m);
    EXPECT_EQ(appointments, road);
}

// Both companies already have a group, so the offices pass on existing ones instead of hiring.
// 0x30 appoints family 3 - 1 = 2 and 0x20 family 1.
TEST_F(PoliticsTest, TheHomeArmyAndFleetGoWithTheirOffices) {
    GroupRecord* army = testing::GroupsFixture::group(7, 3, 3, owner_neutral);
    GroupRecord* fleet = testing::GroupsFixture::group(12, 4, 3, owner_neutral);
    MercCompany army_company{}, fleet_company{};
    army_company.group = army;
    fleet_company.group = fleet;
    game.merc_home_army = &army_company;
    game.merc_home_fleet = &fleet_company;
    game.politics.offices[office_general] = 0x30;  // family 2
    game.politics.offices[office_admiral] = 0x20;  // family 1
    politics_turn_update();
    EXPECT_EQ(army->owner, 2);
    EXPECT_EQ(fleet->owner, 1);
    // 5 - 1 = 4 appoints nobody. The Admiral has nothing pending in this second update, so his
    // fleet must keep its owner.
    game.politics.offices[office_general] = 0x52;  // back to nobody
    politics_turn_update();
    EXPECT_EQ(army->owner, owner_neutral);
    EXPECT_EQ(fleet->owner, 1);
    // The companies are locals of this test, so the game must not keep pointers to them.
    game.merc_home_army = game.merc_home_fleet = nullptr;
}

// Popularity 95 and 5 lie outside the loyalty range and pull seats past both ends. The largest pay
// adds at least 65535 / 90 = 728 a turn, which would not fit a byte without the limits. Turn
// updates run in between, so the drift of neutral seats is checked along with that of the
// families.
TEST_F(PoliticsTest, LoyaltyStaysWithinItsBounds) {
    seats({0, 0, 1, 1, 2, 3, 3});
    game.families[0].popularity = 95;
    game.families[1].popularity = 5;
    game.politics.seats[0].pay = 65535;
    game.politics.seats[2].pay = 65535;
    for (int turn = 0; turn < 300; ++turn) {
        for (int p = 0; p < 4; ++p) {
            game.current_player = std::int16_t(p);
            game.families[p].bribes = 3;
            senate_loyalty_drift();
            EXPECT_EQ(game.families[p].bribes, 0);
        }
        game.politics.offices[office_council_head] = 1;
        politics_turn_update();
        for (const SenateSeat& s : game.politics.seats) {
            ASSERT_GE(s.loyalty, 10);
            ASSERT_LE(s.loyalty, 90);
        }
    }
}

// 500 draws use up the 15 factions many times over, so the start of a new round is tested as well
// as the draws within one. The flags of used factions outlive each test, and the result must hold
// whatever they contain at the start.
TEST_F(PoliticsTest, ADrawnFactionIsNeverHeldByAnotherSeat) {
    for (int draw = 0; draw < 500; ++draw) {
        int seat = pc::crt::rand() % senate_seat_count;
        senate_faction_draw(seat);
        for (int i = 0; i < senate_seat_count; ++i)
            if (i != seat) {
                ASSERT_NE(game.politics.seats[i].faction, game.politics.seats[seat].faction) << "draw " << draw;
            }
        ASSERT_LT(game.politics.seats[seat].faction, faction_count);
    }
}

// The accused family is human but the accuser is nobody, and the box depends on the accuser. At
// loyalty 10 an attempt succeeds nine times in ten, so 40 attempts are ample.
TEST_F(PoliticsTest, AnAccusationByAVacantOfficeIsMadeByNobodyAndShowsNoBox) {
    seats({2, 2, 2});
    game.families[2].type = player_human;
    game.politics.seats[1].loyalty = 10;
    for (int attempt = 0; attempt < 40 && game.politics.seats[1].holder == 2; ++attempt) {
        senate_seat_assassinate(1);
        EXPECT_EQ(game.politics.accusation, 1);
    }
    ASSERT_EQ(game.politics.seats[1].holder, politics_nobody);
    EXPECT_EQ(game.politics.seats[1].pay, 0);
    EXPECT_TRUE(msgbox_shown.empty());
    // Failed attempts post nothing, so one message is expected however many were needed. This
    // check also guarantees that the search below finds it before the queue ends.
    ASSERT_EQ(count_of_type(31), 1);
    EventMessage* m = game.msg_queue;
    while (m->type != 31) m = m->next;
    EXPECT_EQ(m->subject, 4);
    EXPECT_EQ(m->bits & 15, 15);
    ASSERT_EQ(m->text_length, 4);
    // The text holds the former holder, family 2, although the seat itself now belongs to nobody.
    EXPECT_EQ(pc::get_le(reinterpret_cast<const std::uint8_t*>(m->text), 4, false), 2);
}

TEST_F(PoliticsTest, AHumanCouncilHeadIsToldHowHisAccusationWent) {
    game.families[1].type = player_human;
    game.politics.offices[office_council_head] = 1;
    seats({0});
    game.politics.seats[0].loyalty = 90;
    int successes = 0, failures = 0;
    for (int attempt = 0; attempt < 200; ++attempt) {
        // A success leaves the seat neutral with a loyalty of 10 to 49, so both values are
        // restored to keep the odds the same for each attempt.
        game.politics.seats[0].holder = 0;
        game.politics.seats[0].loyalty = 90;
        std::size_t before = msgbox_shown.size();
        senate_seat_assassinate(0);
        ASSERT_EQ(msgbox_shown.size(), before + 1);
        if (game.politics.seats[0].holder == politics_nobody) {
            ++successes;
            EXPECT_EQ(msgbox_shown.back(), "Success!");
        } else {
            ++failures;
            EXPECT_EQ(msgbox_shown.back(), "Failed...");
        }
    }
    // A seat of loyalty 90 falls one time in ten.
    EXPECT_GT(successes, 5);
    // Of 200 attempts about 20 should succeed; this bound allows fewer than 40, since failures
    // must exceed four times the successes.
    EXPECT_GT(failures, successes * 4);
}

// Each case spoils one value of a valid block, mostly by one step past its limit. Packed values
// keep a valid low nibble where the other part is tested: 0x83 has tax 3 in force and 8 pending,
// and 0x101 has level 1 but does not fit a byte.
TEST(PoliticsBlockCheck, RefusesValuesOutOfRange) {
    auto fresh = [] {
        PoliticsBlock b{};
        b.budgets[0] = b.budgets[1] = b.budgets[2] = 1;
        b.doge = 4;
        b.tax = 3;
        for (auto& o : b.offices) o = 4;
        for (int i = 0; i < 10; ++i) b.seats[i] = SenateSeat{4, 10, 0, std::uint8_t(i), 0};
        for (auto& v : b.votes) v = 4;
        return b;
    };
    // The unspoiled block must pass, or the refusals below would prove nothing about the changed
    // values.
    ASSERT_TRUE(politics_block_valid(fresh()));
    std::vector<std::pair<const char*, void (*)(PoliticsBlock&)>> breaks = {
        {"Doge 5", [](PoliticsBlock& b) { b.doge = 5; }},
        {"tax 2", [](PoliticsBlock& b) { b.tax = 2; }},
        {"tax 8 pending", [](PoliticsBlock& b) { b.tax = 0x83; }},
        {"budget 0", [](PoliticsBlock& b) { b.budgets[1] = 0; }},
        {"budget high byte", [](PoliticsBlock& b) { b.budgets[2] = 0x101; }},
        {"office holder 5", [](PoliticsBlock& b) { b.offices[0] = 5; }},
        {"office pending 6", [](PoliticsBlock& b) { b.offices[3] = 0x64; }},
        {"seat holder 5", [](PoliticsBlock& b) { b.seats[9].holder = 5; }},
        {"loyalty 9", [](PoliticsBlock& b) { b.seats[0].loyalty = 9; }},
        {"loyalty 91", [](PoliticsBlock& b) { b.seats[0].loyalty = 91; }},
        {"faction 15", [](PoliticsBlock& b) { b.seats[4].faction = 15; }},
        {"election state 3", [](PoliticsBlock& b) { b.election_state = 3; }},
        {"vote 5", [](PoliticsBlock& b) { b.votes[2] = 5; }},
    };
    for (auto& [what, change] : breaks) {
        PoliticsBlock b = fresh();
        change(b);
        EXPECT_FALSE(politics_block_valid(b)) << what;
    }
}

}  // namespace
}  // namespace pirovane
