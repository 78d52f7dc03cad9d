// The visitors' scenario: the visitors' park built through the player's
// commands on a new park, opened, and run headless; per game day what
// the bus brought, who is in the park and in which mood, who seeks, leaves
// or is lost, and what the gate took; at the end END.INF.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/test_drive.h"
#include "sampledata/wendmoor/park_builder.h"
#include "sampledata/wendmoor/recording_writer.h"
#include "wendmoor/pending.h"
#include "wendmoor/platform/input.h"
#include "wendmoor/program/startup.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/game/new_park.h"
#include "wendmoor/sim/game/park_tick.h"
#include "wendmoor/sim/game/player_commands.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/saves/end_info.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/bus.h"
#include "wendmoor/sim/visitors/visitors.h"
#include "wendmoor/testing/park_fixture.h"
#include "wendmoor/testing/snapshot_fixture.h"
#include "wendmoor/testing/test_support.h"

namespace wendmoor {
namespace {

namespace sd = sampledata::wendmoor;

// Both tests open the park with this row, through sd::visitor_park_open.
constexpr int scenario_ride_row = 1;  // appeal 35: 17 visitors a bus
// Length handed to the recording builder along with the number of build frames. The run has to get
// past game clock 1200, or the snapshot on the paths is not taken and the count of four fails.
constexpr int scenario_ticks = 2700;

// Counts afresh over all thing slots, so the snapshot conditions depend on the things themselves
// and not on a counter the simulation keeps.
int visitors_in_state(std::uint8_t state) {
    int n = 0;
    for (const Thing& t : sim().things)
        if (t.kind == M_PERSON && t.state == state) ++n;
    return n;
}

// The independent recount that visitors_in_park is held against. A person whose owner is -1 is
// left out, so a visitor thing can exist without counting as in the park.
int owned_visitors() {
    int n = 0;
    for (const Thing& t : sim().things)
        if (t.kind == M_PERSON && t.owner != -1) ++n;
    return n;
}

struct VisitorsScenario : test::ParkGameRun {};

TEST_F(VisitorsScenario, TheBusBringsVisitorsWhoPayAtTheGateWalkTheParkAndLeave) {
    const std::filesystem::path& dir = c;
    const std::vector<sd::BuildFrame> build = sd::visitor_park_frames();
    // The recording must be on disk before wendmoor_main starts, because -P plays RECORD.GAM back.
    // A failed write ends the test here.
    ASSERT_TRUE(sd::write_file((dir / "RECORD.GAM").string(),
                               sd::recording_bytes(sd::demo_park_recording(build.size(), scenario_ticks))));

    // Looks the bus up at each call, as the conditions run much later than this line; the result
    // can be null, hence the test of bus() before its state is read.
    auto bus = [] { return thing_at(current_player_record().bus_thing); };
    test::ScenarioSnapshots snaps("visitors", {
        {"visitors-bus-unloading.png",
         [&] { return bus() && bus()->state == bus_unloading && visitors_in_state(visitor_alighting) >= 3; }, -1, 51},
        {"visitors-at-the-gate.png", [] { return visitors_in_state(visitor_at_gate_state) >= 2; }, -1, 50},
        {"visitors-on-the-paths.png", [] { return sim().game_clock >= 1200; }, 24, 38},
        {"visitors-at-the-stop.png", [] { return visitors_in_state(visitor_at_stop) >= 4; }, -1, 51},
    });
    std::size_t next = 0;
    int day = -1, arrivals = 0, arrivals_total = 0;
    std::int32_t takings_at_day_start = 0;
    int last_bus_column = -1;
    // Latches: one frame of disagreement keeps it false to the end, so a single expectation after
    // the run covers all frames.
    bool counts_agree = true;
    std::printf("%5s %4s %5s %4s %4s %4s %5s %5s %5s %7s\n", "tick", "bus", "park", "low", "mid", "high", "seek",
                "leave", "lost", "taken");
    // The hook does the test's work from inside wendmoor_main: it applies one build frame per call
    // until they run out, then only observes. It holds references to the locals above, so it may
    // not outlive this function.
    zone_dispatch_hook() = [&] {
        if (next < build.size()) {
            if (next == 0) sd::visitor_park_open(scenario_ride_row);
            sd::build_frame_apply(build[next++]);
        }
        snaps.frame();
        const Sim& s = sim();
        const ParkStats& park = current_park();
        const PlayerRecord& pr = current_player_record();
        // The bus is sent in again on the tick it leaves the map: it is back
        // at the far column.
        const Thing* bus = thing_at(pr.bus_thing);
        // x carries 8 fractional bits, so the shift gives the whole column: 0x1280 becomes 18. No
        // bus, or one waiting off the map, gives -1.
        const int bus_column = bus && bus->state != bus_waiting_off_map ? bus->x >> 8 : -1;
        // The column falls while the bus crosses, so a rise marks a new trip. Columns 5, 4, 3 add
        // nothing; 3 or -1 followed by a high column adds last_arrivals once.
        if (bus_column > last_bus_column) {
            arrivals += park.last_arrivals;
            arrivals_total += park.last_arrivals;
        }
        last_bus_column = bus_column;
        counts_agree = counts_agree && park.visitors_in_park == owned_visitors();
        // Month and day packed in one number that differs from day to day while the day stays
        // below 32: month 2, day 5 gives 69.
        const int today = int(s.game_clock / ticks_per_month) * 32 + ledger_day_of(s.game_clock);
        // Arrivals and the count check have to come before this return, since they need each frame
        // and the rest runs once a day.
        if (today == day) return;
        // On the first call day is still -1 and there is no finished day to print; that call just
        // sets the starting values below.
        if (day >= 0) {
            std::printf("%5u %4d %5d %4d %4d %4d %5d %5d %5d %7d\n", s.game_clock, arrivals, park.visitors_in_park,
                        pr.mood_low_count, pr.mood_mid_count, pr.mood_high_count, pr.seeking_count, pr.leaving_count,
                        pr.lost_count, park.gate_takings - takings_at_day_start);
        }
        day = today;
        arrivals = 0;
        // The printed figure is a difference: 300 here and 450 at the next change of day prints
        // 150.
        takings_at_day_start = park.gate_takings;
    };
    pc::machine().console_out = [](std::string_view) {};
    const char* args[] = {"WENDMOOR", "-P"};
    const int status = wendmoor_main(2, const_cast<char**>(args));
    // Cleared before the status is asserted, because a failing ASSERT returns at once and would
    // leave the hook pointing at dead locals.
    zone_dispatch_hook() = nullptr;
    ASSERT_EQ(status, 0);

    const ParkStats& park = current_park();
    const auto values = end_info_values();
    std::printf("END.INF: rides %d, cash %d, track %d, staff %d, visitors %d\n", values[0], values[1], values[2],
                values[3], values[4]);
    std::printf("Brought by bus %d, admitted %d, in the park %d, owned visitor things %d\n", arrivals_total,
                park.visitors_this_year, park.visitors_in_park, owned_visitors());
    std::printf("Snapshots in %s:", snaps.dir().c_str());
    for (const std::string& name : snaps.written()) std::printf(" %s", name.c_str());
    std::printf("\n");
    EXPECT_EQ(snaps.written().size(), 4u);
    EXPECT_TRUE(counts_agree) << "the park's visitor count followed its visitors every frame";
    EXPECT_EQ(park.visitors_in_park, owned_visitors());
    EXPECT_GT(park.visitors_this_year, 0);
    // At most, not equal: visitors the bus brought need not have been admitted when the run ends.
    EXPECT_LE(park.visitors_this_year, arrivals_total);
    EXPECT_EQ(values[4], park.visitors_this_year);
    // Ties cash to admissions alone: 10 visitors must leave 200500, so any other income or cost in
    // the run fails here.
    EXPECT_EQ(values[1], 200000 + 50 * park.visitors_this_year);

    std::ifstream in(dir / "END.INF", std::ios::binary);
    const std::vector<std::uint8_t> end(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(end.size(), 20u);
    // The second value as four bytes, lowest first: 200500 is stored as 34 0F 03 00 in
    // hexadecimal.
    EXPECT_EQ(end[4] | end[5] << 8 | end[6] << 16 | end[7] << 24, values[1]);
}

// Months of arrivals from different seeds, with the price raised while
// visitors are at the gate so that some are turned back: no division
// fault (the sanitizers would stop the run), no mood wrapping round, and
// the park's visitor count always its visitors.
TEST(VisitorsMonths, SeededRunsKeepTheirCountsAndMoods) {
    for (const std::uint32_t seed : {sim_random_start_seed, 1u, 99991u, 2024u}) {
        sim_reset();
        presentation_reset();
        input_state_reset();
        program_reset();
        stand_in_calls_reset();
        park_new_game(0);
        // Set after park_new_game, so the run draws from this seed whatever that call left in the
        // field.
        sim().random_seed = seed;
        sd::visitor_park_open(scenario_ride_row);
        for (const sd::BuildFrame& f : sd::visitor_park_frames()) {
            sd::build_frame_apply(f);
            // No main loop runs in this test, so it calls the commands itself, before the tick,
            // for the build frame just applied.
            player_commands_run();
            park_tick_run();
        }
        std::vector<std::int16_t> moods(sim().things.size());
        // Arrival time last seen in each slot; -1 means no visitor was there on the previous tick.
        std::vector<std::int32_t> arrived(sim().things.size(), -1);
        int worst_step = 0, most = 0;
        for (int tick = 0; tick < 3000; ++tick) {
            if (tick == 650) current_park().entry_price = 90;
            if (tick == 750) current_park().entry_price = 50;
            park_tick_run();
            ASSERT_EQ(current_park().visitors_in_park, owned_visitors()) << "seed " << seed << " tick " << tick;
            for (std::size_t i = 0; i < sim().things.size(); ++i) {
                const Thing& t = sim().things[i];
                if (t.kind != M_PERSON) {
                    arrived[i] = -1;
                    continue;
                }
                // A slot can pass to another visitor between ticks, whose mood has nothing to do
                // with the old one. Moods are compared only when the arrival time is unchanged.
                if (arrived[i] == t.arrival_time) worst_step = std::max(worst_step, std::abs(t.mood - moods[i]));
                arrived[i] = t.arrival_time;
                moods[i] = t.mood;
            }
            most = std::max(most, int(current_park().visitors_in_park));
        }
        // A 16-bit mood that wrapped, say from 32760 to -32766, would show as a step of 65526, far
        // over this limit.
        EXPECT_LT(worst_step, 1000) << "seed " << seed << ": a mood moved by more than any rule moves it";
        EXPECT_GT(most, 10) << "seed " << seed;
        EXPECT_GT(current_park().visitors_this_year, 0) << "seed " << seed;
    }
}

}  // namespace
}  // namespace wendmoor
