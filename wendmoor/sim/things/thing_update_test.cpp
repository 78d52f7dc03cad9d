// The thing update: dispatch by kind and state, the counts it keeps, the
// shops' pending cost, and the visitor tail (thought timer, mood bands,
// promotion, weather, the direction check).
#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/things/thing_update.h"
#include "wendmoor/testing/visitor_fixture.h"

namespace wendmoor {
namespace {

using test::at;

// Gives the tests a park in which one update can be run at a chosen clock time. The time matters
// as much as the things: weather and promotion act on multiples of 16 and the queue census on
// multiples of 64, so each test picks a tick that switches on just what it checks.
class Update : public test::VisitorPark {
protected:
    // A visitor the update leaves to its tail (state 36 has no handler).
    int idle_visitor(std::int16_t mood = 50) {
        const int v = visitor(at(0, 0), 36);
        th(v).mood = mood;
        return v;
    }
    void tick_at(std::uint32_t time) {
        sim().game_clock = time;
        things_update_all(1, sim().thing_end);
    }
};

TEST_F(Update, WeatherActsOnMultiplesOf16AndShelterSparesOnlyTheBad) {
    struct Case {
        std::uint8_t weather;
        bool sheltered;
        std::uint32_t time;
        int mood, fatigue, treat;
    };
    // The last three numbers are changes from the starting values, not results. 6400 is a multiple
    // of 16, while 6401 and 6408 are not, so the last two cases expect nothing even in weather
    // that would otherwise act.
    const Case cases[] = {
        {0, false, 6400, 0, 0, 0},     {1, false, 6400, -1, 10, 9},   {2, false, 6400, -2, 12, 10},
        {4, false, 6400, -3, 16, 12},  {8, false, 6400, 3, -16, -12}, {1, true, 6400, 0, 0, 0},
        {4, true, 6400, 0, 0, 0},      {8, true, 6400, 3, -16, -12},  {4, false, 6401, 0, 0, 0},
        {8, false, 6408, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts each case from a fresh park, so visitors and weather from the case before cannot
        // add to this one.
        SetUp();
        sim().weather.kind = c.weather;
        const int v = idle_visitor();
        th(v).fatigue = 1000;
        th(v).treat_time = 3000;
        if (c.sheltered) th(v).flags |= thing_flag_sheltered;
        tick_at(c.time);
        const std::string what = "weather " + std::to_string(c.weather) + (c.sheltered ? " sheltered" : "") + " at " +
                                 std::to_string(c.time);
        EXPECT_EQ(th(v).mood - 50, c.mood) << what;
        EXPECT_EQ(th(v).fatigue - 1000, c.fatigue) << what;
        EXPECT_EQ(th(v).treat_time - 3000, c.treat) << what;
    }
}

TEST_F(Update, VisitorsAreCountedIntoTheBandsOfTheLocalPark) {
    // Two moods for each band, placed right at the edges: -100 and 200 still belong to the lower
    // band, -99 and 201 to the next.
    const std::int16_t moods[] = {-300, -100, -99, 200, 201, 5000};
    for (std::int16_t m : moods) idle_visitor(m);
    // At -500 this visitor would raise the low count to 3 if its owner were not checked.
    const int guest = idle_visitor(-500);
    th(guest).owner = -1;  // still on the bus or at the gate
    // Not a multiple of 16, so no promotion or weather can shift a mood across a band edge before
    // the counts are read.
    tick_at(6401);
    const PlayerRecord& pr = current_player_record();
    EXPECT_EQ(pr.mood_low_count, 2);
    EXPECT_EQ(pr.mood_mid_count, 2);
    EXPECT_EQ(pr.mood_high_count, 2);
    tick_at(6402);
    EXPECT_EQ(pr.mood_low_count, 2) << "counted afresh every tick";

    // Seeking and leaving visitors are counted by the update itself.
    lay({"#"});
    visitor(at(0, 0), visitor_seeking);
    visitor(at(0, 0), visitor_going_home);
    visitor(at(0, 0), visitor_going_home);
    // The handlers of these states do run here, but the update counts each visitor before calling
    // its handler, so a change of state during the tick does not alter the result.
    tick_at(6403);
    EXPECT_EQ(pr.seeking_count, 1);
    EXPECT_EQ(pr.leaving_count, 2);
}

TEST_F(Update, APromotionCheersEveryoneOnMultiplesOf16UpToTheLimit) {
    ParkStats& park = current_park();
    park.promotion_on = 1;
    // An age of 1280 ticks at 6400 gives 1280 / 128 + 1 = 11, the lift expected below.
    park.promotion_start = 6400 - 1280;  // ten 128ths ago
    const int v = idle_visitor();
    const int guest = idle_visitor();
    th(guest).owner = -1;
    tick_at(6399);
    EXPECT_EQ(th(v).mood, 50);
    tick_at(6400);
    EXPECT_EQ(th(v).mood, 50 + 11);
    EXPECT_EQ(th(guest).mood, 50 + 11) << "belonging to no park yet, still cheered";
    // Years of promotion lift a mood to the top and no further.
    park.promotion_start = -1;
    th(v).mood = 32000;
    // With a start of -1 the age is 1200001, so the lift is 9375 + 1 = 9376. Added to 32000 that
    // passes the 16-bit maximum, and the mood has to stop at 32767 instead of wrapping negative.
    tick_at(1200000);
    EXPECT_EQ(th(v).mood, 32767);
}

TEST_F(Update, TheQueueCensusIsMadeEvery64TicksAndKeptBetween) {
    const int ride = thing(M_RIDE, at(3, 3), 0);
    const int other = thing(M_RIDE, at(6, 3), 0);
    th(ride).queue_length = 4;
    th(other).queue_length = 3;
    th(other).owner = 5;  // another park's: counted all the same
    tick_at(6400);
    PlayerRecord& pr = current_player_record();
    EXPECT_EQ(pr.queueing_total, 7);
    th(ride).queue_length = 9;
    tick_at(6401);
    // The last tick before the next multiple of 64. The queue of 9 is already set but must not
    // show until 6464, when the total becomes 9 + 3 = 12.
    tick_at(6463);
    EXPECT_EQ(pr.queueing_total, 7);
    tick_at(6464);
    EXPECT_EQ(pr.queueing_total, 12);
}

TEST_F(Update, AShopsPendingCostIsBookedAMonthAfterItWasBuilt) {
    struct Case {
        std::int16_t pending;
        std::uint32_t time;
        std::int32_t booked;
    };
    // Built at 6000, the shop is 999 ticks old in the first case and exactly 1000 in the second,
    // which pins the limit as inclusive. The last case is old enough but has nothing pending.
    for (const Case& c : {Case{30, 6999, 0}, Case{30, 7000, -3000}, Case{30, 9000, -3000}, Case{0, 7000, 0}}) {
        SetUp();
        const int shop = thing(M_SHOP, at(1, 1));
        th(shop).pending_cost = c.pending;
        th(shop).build_time = 6000;
        current_company().committed = 5000;
        const std::int32_t cash = current_company().cash;
        tick_at(c.time);
        EXPECT_EQ(current_company().cash - cash, c.booked) << c.time;
        EXPECT_EQ(current_company().committed, 5000 + c.booked) << c.time;
        EXPECT_EQ(th(shop).pending_cost, c.booked ? 0 : c.pending) << c.time;
        if (c.booked) {
            EXPECT_EQ(current_player_record().ledger[0].category, ledger_shops);
        }
    }
}

TEST_F(Update, TheThoughtTimerRunsDownAndABadDirectionIsToldOnceAndMasked) {
    pc::Profile profile;
    // The fault message is printed through the machine's console, so the machine is booted and its
    // output caught before the tick.
    pc::boot(profile);
    std::string console;
    pc::machine().console_out = [&](std::string_view s) { console += s; };
    const int v = idle_visitor();
    const int w = idle_visitor();
    th(v).thought_timer = 2;
    th(v).direction = 6;
    th(w).direction = 7;
    tick_at(6401);
    EXPECT_EQ(th(v).thought_timer, 1);
    EXPECT_EQ(th(v).direction, 2);
    // 7 is masked to 3 just as 6 is to 2, but the exact match on the console text shows that the
    // second fault adds no message.
    EXPECT_EQ(th(w).direction, 3);
    EXPECT_EQ(console, "thing " + std::to_string(v) + " (M_PERSON) had direction 6\n");
    pc::shutdown();
}

TEST_F(Update, SlotZeroAndFreeSlotsAreLeftAlone) {
    sim().things[0].kind = M_PERSON;
    sim().things[0].state = 36;
    sim().things[0].thought_timer = 9;
    sim().things[0].owner = 0;
    // Called directly because tick_at starts at 1; passing 0 checks that the update itself raises
    // the start past slot 0. With an owner of 0, that slot would have lost a thought tick and been
    // counted if it had run.
    things_update_all(0, sim().thing_end);
    EXPECT_EQ(sim().things[0].thought_timer, 9);
    EXPECT_EQ(current_player_record().mood_mid_count, 0);
}

}  // namespace
}  // namespace wendmoor
