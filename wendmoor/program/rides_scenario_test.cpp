// The rides' scenario: the visitors' park with a ride, a food shop and three
// staff, built through the player's commands, opened and run headless for
// three game months. Per game week: riders boarded and cycles run, the
// ride's wear and the mechanic's repairs, the queue, the shop's sales, the
// litter dropped and swept and each staff member's state; per month the
// ledger by category; at the end END.INF.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/test_drive.h"
#include "sampledata/wendmoor/park_builder.h"
#include "sampledata/wendmoor/recording_writer.h"
#include "wendmoor/pending.h"
#include "wendmoor/program/startup.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/game/player_commands.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/rides/rides.h"
#include "wendmoor/sim/saves/end_info.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/staff/staff.h"
#include "wendmoor/sim/visitors/visitors.h"
#include "wendmoor/testing/park_fixture.h"
#include "wendmoor/testing/snapshot_fixture.h"
#include "wendmoor/testing/test_support.h"
#include "wendmoor/view/presentation.h"

namespace wendmoor {
namespace {

namespace sd = sampledata::wendmoor;

constexpr int scenario_ticks = 3000;  // three game months
constexpr std::uint32_t week_ticks = ticks_per_month / 4;

int first_of(std::uint8_t kind) {
    for (std::size_t i = 1; i < sim().things.size(); ++i)
        if (sim().things[i].kind == kind) return int(i);
    return 0;
}

int count_in_state(std::uint8_t kind, std::initializer_list<int> states) {
    int n = 0;
    for (const Thing& t : sim().things)
        if (t.kind == kind && std::find(states.begin(), states.end(), t.state) != states.end()) ++n;
    return n;
}

std::map<int, std::int32_t> ledger_by_category() {
    std::map<int, std::int32_t> sums;
    const PlayerRecord& pr = current_player_record();
    for (int i = 0; i < pr.ledger_count && i < int(pr.ledger.size()); ++i) sums[pr.ledger[i].category] += pr.ledger[i].amount;
    return sums;
}

struct RidesScenario : test::ParkGameRun {};

TEST_F(RidesScenario, VisitorsRideAndBuyWhileTheStaffWork) {
    const std::filesystem::path& dir = c;
    const std::vector<sd::BuildFrame> build = sd::rides_park_frames();
    ASSERT_TRUE(sd::write_file((dir / "RECORD.GAM").string(),
                               sd::recording_bytes(sd::demo_park_recording(build.size(), scenario_ticks))));

    auto ride = [] { return thing_at(first_of(M_RIDE)); };
    // The view put over the first staff member in one of the states, when
    // there is one.
    auto staff_shown = [](std::initializer_list<int> states) {
        for (const Thing& t : sim().things) {
            if (t.kind != M_STAFF || std::find(states.begin(), states.end(), t.state) == states.end()) continue;
            PlayerView& view = sim().view;
            view.view_origin_row = std::int16_t(std::max(0, (t.y >> 8) - 6));
            view.view_origin_column = std::int16_t(std::max(0, (t.x >> 8) - 8));
            return true;
        }
        return false;
    };
    test::ScenarioSnapshots snaps("rides", {
        {"rides-turning.png", [&] { return ride() && ride()->phase == ride_running && ride()->riders >= 2; }, 20, 27},
        {"rides-queue.png", [&] { return ride() && ride()->queue_length >= 3; }, 20, 30},
        {"rides-shop-serving.png",
         [] { return count_in_state(M_PERSON, {visitor_being_served, visitor_at_counter, visitor_buying}) > 0; }, 24, 34},
        {"rides-entertainer-performing.png", [&] { return staff_shown({entertainer_performing}); }},
        {"rides-handyman-sweeping.png", [&] { return staff_shown({handyman_sweeping}); }},
        {"rides-mechanic-repairing.png", [&] { return staff_shown({mechanic_repairing}); }},
        {"rides-patrol-route.png",
         [] {
             const Thing* h = thing_at(sim().view.selected_thing);
             return h && h->state == route_adding && h->route[5] != -1;
         },
         22, 39},
    });

    // Five sixths through, the player opens the handyman's panel (which
    // carries it), starts editing its route, adds six cells round the loop's left side
    // with command 44 one a frame, and ends the editing once the route is
    // on screen: the handyman patrols from then on.
    constexpr std::array<std::pair<int, int>, 6> route_cells_added = {
        {{30, 40}, {26, 40}, {24, 42}, {24, 46}, {24, 50}, {28, 50}}};
    int route_phase = 0, handyman = 0;
    std::size_t cells_added = 0;
    bool patrolled = false;
    auto route_drawing = [&] {
        Sim& s = sim();
        PlayerView& view = sim().view;
        if (route_phase == 0 && s.game_clock >= scenario_ticks * 5 / 6) {
            for (std::size_t i = 1; i < s.things.size() && !handyman; ++i)
                if (s.things[i].kind == M_STAFF && s.things[i].look == 2) handyman = int(i);
            if (!handyman) return;
            view.selected_thing = view.picked_thing = std::uint16_t(handyman);
            staff_route_command(16, handyman);
            route_phase = 1;
        } else if (route_phase == 1 && s.things[std::size_t(handyman)].state == route_showing) {
            staff_route_command(21, handyman);
            route_phase = 2;
        } else if (route_phase == 2 && cells_added < route_cells_added.size()) {
            PlayerCommand& c = s.commands[s.current_player < player_slots ? s.current_player : 0];
            c.code = command_patrol_add;
            c.arg1 = std::uint16_t(route_cells_added[cells_added].second * map_width + route_cells_added[cells_added].first);
            c.arg2 = std::uint16_t(handyman);
            ++cells_added;
        } else if (route_phase == 2 && std::count(snaps.written().begin(), snaps.written().end(), "rides-patrol-route.png")) {
            staff_route_command(16, handyman);
            view.picked_thing = 0;
            route_phase = 3;
        }
        if (handyman && s.things[std::size_t(handyman)].state == handyman_patrolling) patrolled = true;
    };
    std::size_t next = 0;
    std::uint32_t last_week = 0;
    int last_month = 0, repairs = 0;
    bool mechanic_sent = false;
    std::uint8_t last_open = ride_open;
    std::int16_t last_litter = 0;
    int litter_dropped = 0, litter_swept = 0;
    std::map<int, std::int32_t> month_ledger;
    std::vector<std::map<int, std::int32_t>> months;
    std::map<int, std::int32_t> first_booked;  // category: tick

    std::printf("%5s %6s %6s %5s %7s %6s %6s %7s %7s  %s\n", "tick", "riders", "cycles", "wear", "repairs", "queue",
                "sales", "dropped", "swept", "staff states");
    zone_dispatch_hook() = [&] {
        if (next < build.size()) {
            sd::build_frame_apply(build[next++]);
            if (next == build.size()) sd::visitor_park_open(-1);
        }
        snaps.frame();
        const Sim& s = sim();
        const ParkStats& park = current_park();
        // Half way through, the player sends the mechanic from the ride's
        // panel: it would come by itself only at a wear the ride does not
        // reach in three months.
        if (s.game_clock >= scenario_ticks / 2 && !mechanic_sent) mechanic_sent = staff_nearest_idle_send(first_of(M_RIDE));
        route_drawing();
        if (const Thing* r = ride()) {
            if (r->open == ride_under_repair && last_open != ride_under_repair) ++repairs;
            last_open = r->open;
        }
        if (park.litter_count > last_litter) litter_dropped += park.litter_count - last_litter;
        if (park.litter_count < last_litter) litter_swept += last_litter - park.litter_count;
        last_litter = park.litter_count;

        const int month = int(s.game_clock / ticks_per_month);
        if (month != last_month) {
            months.push_back(month_ledger);
            last_month = month;
        }
        month_ledger = ledger_by_category();
        for (const auto& [category, amount] : month_ledger)
            if (amount != 0 && !first_booked.count(category)) first_booked[category] = int(s.game_clock);

        if (s.game_clock / week_ticks == last_week) return;
        last_week = s.game_clock / week_ticks;
        const Thing* r = ride();
        const int shop = first_of(M_SHOP);
        std::string staff;
        for (const Thing& t : s.things)
            if (t.kind == M_STAFF) staff += " " + std::to_string(t.state);
        std::printf("%5u %6d %6d %5d %7d %6d %6d %7d %7d %s\n", s.game_clock, r ? r->boarding_count : 0,
                    r ? r->cycles_run : 0, r ? r->wear : 0, repairs, r ? r->queue_length : 0,
                    shop ? s.things[std::size_t(shop)].timer : 0, litter_dropped, litter_swept, staff.c_str());
    };
    pc::machine().console_out = [](std::string_view) {};
    const char* args[] = {"WENDMOOR", "-P"};
    const int status = wendmoor_main(2, const_cast<char**>(args));
    zone_dispatch_hook() = nullptr;
    ASSERT_EQ(status, 0);
    months.push_back(month_ledger);

    // The ledger lists the year: each month's bookings are what it added.
    for (std::size_t m = months.size(); m-- > 1;)
        for (auto& [category, amount] : months[m]) amount -= months[m - 1][category];
    for (std::size_t m = 0; m < months.size(); ++m) {
        std::printf("month %zu ledger:", m);
        for (const auto& [category, amount] : months[m])
            if (amount != 0) std::printf(" [%d] %d", category, amount);
        std::printf("\n");
    }
    std::printf("first bookings:");
    for (const auto& [category, tick] : first_booked) std::printf(" [%d] tick %d", category, tick);
    std::printf("\n");
    const auto values = end_info_values();
    std::printf("END.INF: rides %d, cash %d, track %d, staff %d, visitors %d\n", values[0], values[1], values[2],
                values[3], values[4]);
    std::printf("Snapshots in %s:", snaps.dir().c_str());
    for (const std::string& name : snaps.written()) std::printf(" %s", name.c_str());
    std::printf("\n");

    const Thing* r = ride();
    ASSERT_NE(r, nullptr);
    EXPECT_GT(r->boarding_count, 5);
    EXPECT_GT(r->cycles_run, 2);
    EXPECT_TRUE(mechanic_sent);
    EXPECT_GT(repairs, 0);
    EXPECT_EQ(r->open, ride_open) << "repaired and open again";
    EXPECT_GT(litter_swept, 0);
    ASSERT_EQ(months.size(), 4u);  // the three months and the tick that starts the fourth
    // The hiring wages of the three staff in the first month, their monthly
    // wages from the month step on; the ride's and the shop's cost once.
    const auto& staff_types = sim().types.staff;
    const std::int32_t wages = staff_types[0].wage + staff_types[1].wage + staff_types[2].wage;
    EXPECT_EQ(months[0][ledger_staff_hire], -wages);
    std::int32_t ride_cost = 0, shop_cost = 0;
    for (std::size_t m = 0; m < months.size(); ++m) {
        ride_cost += months[m][ledger_rides];
        shop_cost += months[m][ledger_shops];
        if (m > 0) {
            EXPECT_EQ(months[m][ledger_wages], -wages) << "month " << m;
        }
    }
    EXPECT_EQ(ride_cost, -sim().types.rides[sd::rides_park_ride_row].price);
    EXPECT_EQ(shop_cost, -sim().types.shops[sd::rides_park_shop_row].build_cost);
    // Booked at the first boarding, or once the ride stood idle 1000 ticks.
    EXPECT_LE(first_booked[ledger_rides], 1100);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[3], 3);
    EXPECT_EQ(values[4], current_park().visitors_this_year);
    EXPECT_EQ(snaps.written().size(), 7u);
    EXPECT_EQ(cells_added, route_cells_added.size());
    EXPECT_TRUE(patrolled) << "the handyman walks its route";
}

}  // namespace
}  // namespace wendmoor
