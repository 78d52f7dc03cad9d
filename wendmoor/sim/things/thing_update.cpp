/*
 * Runs one tick of the park's things: it walks the table once, picks a handler by kind and state
 * from five look-up tables, and calls it with the thing's index. Each table has an entry for every
 * possible state byte, and an empty entry means nothing is called. Visitors get a further step
 * straight after their handler, which counts moods and applies promotion and weather. Shops have
 * no handlers here; the loop only books their pending cost. The counts go into the current
 * player's record, which is cleared before the walk begins.
 */
#include "wendmoor/sim/things/thing_update.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "pc/int_math.h"
#include "pc/program.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/rides/ride_accidents.h"
#include "wendmoor/sim/rides/rides.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/staff/staff.h"
#include "wendmoor/sim/things/bus.h"
#include "wendmoor/sim/things/ground_walk.h"
#include "wendmoor/sim/visitors/visitor_mood.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

namespace {

constexpr std::uint32_t census_period = 64;
constexpr std::uint32_t tail_period = 16;
constexpr std::int64_t month_ticks = 1000;

using HandlerTable = std::array<ThingHandler, 256>;

HandlerTable table_of(std::initializer_list<std::pair<std::uint8_t, ThingHandler>> entries) {
    // Value initialisation leaves each unlisted state as nullptr, which is how run knows there is
    // nothing to call. With 256 entries, no state byte can index outside the table.
    HandlerTable t{};
    for (const auto& [state, handler] : entries) t[state] = handler;
    return t;
}

const HandlerTable& visitor_table() {
    static const HandlerTable t = table_of({
        {2, visitor_alight},          {4, visitor_at_gate},          {6, visitor_seek_path},
        {8, visitor_walk_path},       {10, visitor_walk_queue},      {12, visitor_queue_wait},
        {14, visitor_ride_wait},      {16, visitor_ride_exit},       {18, visitor_idle_a},
        {20, visitor_walk_to_shop},   {22, visitor_shop_served},     {24, visitor_leave_shop},
        {26, visitor_think},          {30, visitor_walk_to_stop},    {32, visitor_lost},
        {34, visitor_stop_wait},      {40, walker_detour_step},      {42, walker_detour_step},
        {44, walker_cross_ground},    {46, walker_stuck},            {50, visitor_flung_step},
        {52, visitor_queue_leave},    {54, visitor_idle_b},          {56, visitor_shop_arrive},
        {58, visitor_shop_buy},       {60, visitor_think_start},     {62, visitor_sick},
        {64, visitor_go_home},        {66, visitor_ejected},         {68, visitor_flung_step},
        {70, visitor_flung_step},     {72, wreck_puff_step},         {74, visitor_enter_ride_direct},
        {76, visitor_walk_to_feature}, {78, visitor_use_feature},
    });
    return t;
}

const HandlerTable& ride_table() {
    static const HandlerTable t = table_of({
        {2, ride_cycle_update},      {4, ride_loop_single_update}, {6, ride_state_stub_a},
        {8, ride_state_stub_b},      {10, ride_state_stub_c},      {30, ride_loop_train_update},
        {32, ride_scripted_update},  {36, coaster_car_step},       {38, ride_part_flung_step},
        {40, ride_wreck_step},
    });
    return t;
}

const HandlerTable& spare_table() {
    static const HandlerTable t = table_of({
        {8, ride_state_stub_b}, {10, ride_state_stub_c}, {12, spare_state_stub}, {20, bus_drive_paths},
        {22, bus_drive_in},     {24, bus_unload},        {26, bus_stop_wait},    {34, flung_part_step},
        {36, coaster_car_step},
    });
    return t;
}

const HandlerTable& staff_table() {
    static const HandlerTable t = table_of({
        {2, entertainer_wander},     {4, entertainer_walk},      {6, entertainer_perform},
        {8, mechanic_idle},          {10, mechanic_walk},        {12, mechanic_repair_start},
        {14, mechanic_repair},       {16, mechanic_repair_end},  {18, mechanic_called},
        {20, mechanic_return},       {22, handyman_start},       {24, handyman_path_walk},
        {26, handyman_path_find},    {28, handyman_sweep},       {30, handyman_mow},
        {34, handyman_walk},         {36, handyman_wait},        {38, handyman_feature_walk},
        {40, handyman_feature_clean}, {44, staff_route_edit},    {46, staff_route_edit},
        {48, handyman_patrol},       {50, staff_route_edit},     {52, security_wander},
        {54, security_walk},         {56, security_escort_end},  {58, staff_walk_home},
        {60, staff_loiter_home},     {62, staff_walk_back},
    });
    return t;
}

const HandlerTable& thug_table() {
    static const HandlerTable t = table_of({
        {1, thug_state_stub_1}, {2, thug_state_stub_2}, {3, thug_state_stub_3},   {4, thug_state_stub_4},
        {5, thug_state_stub_5}, {6, thug_state_stub_6}, {7, thug_thrown_out},     {8, thug_state_stub_8},
        {9, thug_walk_to_target},
    });
    return t;
}

// A direction outside 0-3 is a fault of whatever set it; it is told once
// and the direction kept to its two low bits.
void direction_check(int index, Thing& t) {
    if (t.direction <= 3) return;
    Sim& s = sim();
    if (!s.direction_fault_reported) {
        s.direction_fault_reported = true;
        // Names are indexed by half the kind, with entry 0 used when that runs past the end. Only
        // the part before the first space is printed.
        const int kind = t.kind / 2 < int(thing_model_names.size()) ? t.kind / 2 : 0;
        const char* name = thing_model_names[kind];
        pc::crt::printf("thing %d (%.*s) had direction %d\n", index, int(std::strcspn(name, " ")), name,
                        int(t.direction));
    }
    t.direction &= 3;
}

// What every visitor does whatever its state.
void visitor_tail(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    const std::uint32_t now = s.game_clock;
    PlayerRecord& pr = current_player_record();
    const ParkStats& park = current_park();

    if (v.thought_timer != 0) --v.thought_timer;
    // Each limit belongs to the band below it: with limits -100 and 200, a mood of -100 is low and
    // 200 is middle. An owner of -1 keeps a visitor out of the counts, but not out of the
    // promotion and weather below.
    if (v.owner != -1) {
        if (v.mood <= park.mood_low_limit) ++pr.mood_low_count;
        else if (v.mood <= park.mood_high_limit) ++pr.mood_mid_count;
        else ++pr.mood_high_count;
    }
    // The lift grows with the promotion's age: one begun 1280 ticks ago adds 1280 / 128 + 1 = 11.
    if (park.promotion_on == 1 && now % tail_period == 0)
        mood_add(v, (now - std::uint32_t(park.promotion_start)) / 128 + 1);
    const int w = s.weather.kind & weather_felt;
    if (w != 0 && now % tail_period == 0) {
        // Sun is tested before shelter, so it reaches sheltered visitors too; the flag only spares
        // them the other kinds. Unsheltered, a w of 4 takes 4 / 2 + 1 = 3 off the mood and adds 16
        // fatigue and 12 treat time.
        if (w & weather_sun) {
            mood_add(v, weather_sun / 4 + 1);
            fatigue_add(v, -(weather_sun + 8));
            v.treat_time = pc::sub32(v.treat_time, weather_sun / 2 + 8);
        } else if (!(v.flags & thing_flag_sheltered)) {
            mood_add(v, -(w / 2 + 1));
            fatigue_add(v, 2 * w + 8);
            v.treat_time = pc::add32(v.treat_time, w + 8);
        }
    }
    // Runs after the handler, so a bad direction the handler has just set is already masked when
    // the next thing is updated.
    direction_check(index, v);
}

}  // namespace

// These keep their states in the tables, so thing_handler returns a function for them rather than
// nullptr. In the loop the effect on the thing is the same either way.
int ride_state_stub_a(int) { return 0; }
int ride_state_stub_b(int) { return 0; }
int ride_state_stub_c(int) { return 0; }
int thug_state_stub_1(int) { return 0; }
int thug_state_stub_2(int) { return 0; }
int thug_state_stub_3(int) { return 0; }
int thug_state_stub_4(int) { return 0; }
int thug_state_stub_5(int) { return 0; }
int thug_state_stub_6(int) { return 0; }
int thug_state_stub_8(int) { return 0; }

ThingHandler thing_handler(std::uint8_t kind, std::uint8_t state) {
    // A state number has meaning only together with its kind: 36 gives coaster_car_step for a ride
    // or a spare, handyman_wait for staff and nullptr for a person.
    switch (kind) {
    case M_PERSON: return visitor_table()[state];
    case M_RIDE: return ride_table()[state];
    case M_STAFF: return staff_table()[state];
    case M_SPARE: return spare_table()[state];
    case M_THUG: return thug_table()[state];
    default: return nullptr;
    }
}

namespace {

void run(int index, std::uint8_t kind, std::uint8_t state) {
    if (const ThingHandler h = thing_handler(kind, state)) h(index);
}

}  // namespace

void shop_pending_cost_book(int index) {
    Thing* shop = thing_at(index);
    if (!shop || shop->pending_cost == 0) return;
    // A pending 30 makes a cost of 3000: the ledger gets -3000 and committed drops by 3000.
    const std::int32_t cost = 100 * std::int32_t(shop->pending_cost);
    ledger_add(ledger_shops, -cost);
    CompanyRecord& c = current_company();
    c.committed = pc::sub32(c.committed, cost);
    // Without this the loop would book the same cost again on the next tick.
    shop->pending_cost = 0;
}

void things_update_all(int first, int end) {
    Sim& s = sim();
    const std::uint32_t now = s.game_clock;
    PlayerRecord& pr = current_player_record();
    // Cleared before any handler runs, so whatever is added during the walk belongs to this tick
    // alone.
    pr.mood_low_count = pr.mood_mid_count = pr.mood_high_count = 0;
    pr.lost_count = pr.leaving_count = pr.seeking_count = 0;
    const bool census = now % census_period == 0;
    if (census) pr.queueing_total = 0;

    if (first < 1) first = 1;
    // end is inclusive, so it is cut to the last index, not to the table's size.
    if (end > int(s.things.size()) - 1) end = int(s.things.size()) - 1;
    // Each slot's kind is read when the walk reaches it. A thing that a handler creates in a later
    // slot, up to end, therefore still runs this tick; one created in an earlier slot waits for
    // the next.
    for (int i = first; i <= end; ++i) {
        Thing& t = s.things[i];
        // Taken before the handler runs, so the seeking and leaving counts go by the state the
        // visitor began the tick in.
        const std::uint8_t state = t.state;
        switch (t.kind) {
        case M_PERSON:
            if (state == visitor_seeking) ++pr.seeking_count;
            if (state == visitor_going_home) ++pr.leaving_count;
            run(i, M_PERSON, state);
            // The slot is looked at again because a visitor deleted by its own handler must not be
            // counted or changed as one.
            if (t.kind == M_PERSON) visitor_tail(i);
            break;
        case M_RIDE:
            run(i, M_RIDE, state);
            if (census && t.kind == M_RIDE) pr.queueing_total = pc::add16(pr.queueing_total, t.queue_length);
            break;
        case M_STAFF: run(i, M_STAFF, state); break;
        case M_SHOP:
            // The age is worked out in signed 64 bits, so a build time ahead of the clock gives a
            // negative age instead of a huge one. A shop built at 6000 waits at 6999 and is booked
            // at 7000.
            if (t.pending_cost != 0 && std::int64_t(now) - t.build_time >= month_ticks) shop_pending_cost_book(i);
            break;
        case M_SPARE: run(i, M_SPARE, state); break;
        case M_THUG: run(i, M_THUG, state); break;
        default: break;
        }
    }
}

}  // namespace wendmoor
