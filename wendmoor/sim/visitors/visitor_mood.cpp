// The visitor's mood update and the park's appeal.
#include "wendmoor/sim/visitors/visitor_mood.h"

#include "pc/int_math.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

namespace {

constexpr std::uint16_t feature_working = 2;
constexpr std::uint8_t cell_litter_any = 0x07;
constexpr int appeal_minimum_total = 3;
constexpr std::int16_t fatigue_tired = 8000;

// The penalty for one need level: the further from 5..7, the more often.
long need_penalty_for(int level, unsigned updates, int p) {
    unsigned period;
    if (level < -6 || level > 13) period = 2;
    else if (level < -3 || level > 11) period = 4;
    else if (level < 1 || level > 8) period = 8;
    else if (level < 5 || level > 7) period = 16;
    else return 0;
    return updates % period == 0 ? p : 0;
}

int food_step_loss(int food) { return food > 14 ? 160 : food > 11 ? 120 : food > 8 ? 80 : food > 4 ? 40 : 0; }
int drink_step_loss(int drink) { return drink > 14 ? 100 : drink > 11 ? 75 : drink > 8 ? 50 : drink > 4 ? 25 : 0; }

// The appeal formula shared by the appeal and the arrivals: b less the
// price's distance from the rides' value v, scaled by b / v, in the signed
// 16-bit arithmetic the figures always had. A park whose v has no low 16
// bits (never in a sound game) has no appeal rather than a division fault.
std::int16_t appeal_of(const ParkStats& park) {
    const int b = park.bus_capacity + park.rank_bonus;
    const std::uint32_t v = (park.game_value_total / 2 + std::uint32_t(park.ride_appeal_total)) * park.appeal_factor / 128;
    const std::int16_t v16 = pc::s16(v);
    if (v16 == 0) return 0;
    const std::int16_t product = pc::s16((std::int64_t(park.entry_price) - std::int64_t(v)) * b);
    return pc::sat16(b - pc::div16_sat(product, v16));
}

Thing* ride_of(const Thing& v) {
    Thing* r = thing_at(v.link);
    return r && r->kind == M_RIDE ? r : nullptr;
}

}  // namespace

void mood_add(Thing& v, long delta) { v.mood = pc::add16_sat(v.mood, delta); }
void fatigue_add(Thing& v, long delta) { v.fatigue = pc::add16_sat(v.fatigue, delta); }

std::int16_t park_appeal_value() {
    const ParkStats& park = current_park();
    if (park.ride_appeal_total <= appeal_minimum_total) return 0;
    return appeal_of(park);
}

int bus_arrivals_count() {
    ParkStats& park = current_park();
    PlayerRecord& pr = current_player_record();
    pr.bus_speed = 16;
    if (park.ride_appeal_total <= appeal_minimum_total) return 0;
    int n = appeal_of(park);
    // An empty bus is no fuller than 0 percent.
    pr.bus_fill = pc::s16(pc::div32_or(n * 100, park.bus_capacity, 0));
    if (n < 0) n = 0;
    if (n > park.bus_capacity) n = park.bus_capacity;
    if (park.visitors_in_park + n > visitors_in_park_max) n = 0;
    park.last_arrivals = std::uint8_t(n);
    pr.last_arrival_count = std::uint8_t(n);
    return n;
}

void visitor_mood_update(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    const ParkStats& park = current_park();
    v.mood_updates = std::uint16_t(v.mood_updates + 1);
    const unsigned u = v.mood_updates;
    const long boredom = long((s.game_clock - std::uint32_t(v.treat_time)) / 512);

    switch (v.state) {
    case visitor_at_gate_state:
        mood_add(v, -(park.entry_price / 16));
        mood_add(v, 8 - sim_random_next() % 16);
        v.treat_time = std::int32_t(s.game_clock);
        v.fatigue = 0;
        return;
    case visitor_riding: {
        const Thing* ride = ride_of(v);
        if (u % 8 != 0 || !ride || ride->phase == 0) return;
        const RideType* type = ride_type_of_link(s.types, ride->link);
        const long appeal = type ? type->appeal : 0;
        mood_add(v, appeal * park.ride_mood_factor / 256 + (6 - long(ride->speed)) * 2);
        return;
    }
    case visitor_ride_leaving: {
        const Thing* ride = ride_of(v);
        const RideType* type = ride ? ride_type_of_link(s.types, ride->link) : nullptr;
        const long appeal = type ? type->appeal : 0;
        const long speed = type ? type->speed : 0;
        mood_add(v, appeal / 2 + sim_random_next() % 32);
        const long loss = ((6 - speed) * 16 + appeal) / 64;
        sim_random_next();
        v.drink = std::int8_t(v.drink - loss);
        sim_random_next();
        v.food = std::int8_t(v.food - loss);
        v.treat_time = std::int32_t(s.game_clock);
        return;
    }
    default: break;
    }

    long loss = 0;
    const int cell = thing_cell(v);

    if (v.state != visitor_queueing) {
        const long high = park.mood_high_limit, low = park.mood_low_limit, f = park.crowd_factor;
        cell_things_find(cell, [&](int other) {
            const Thing& o = s.things[other];
            if (other == index || o.kind != M_PERSON) return false;
            const long m = o.mood;
            if (m > high + 250 && v.crowd_mode != 1) {
                loss += -(m * f) / 512 - 2;
                v.crowd_mode = 1;
            } else if (m < low - 150 && v.crowd_mode != 2) {
                loss += -(m * f) / 512 + 6;
                v.crowd_mode = 2;
            } else if (m > high && v.crowd_mode != 1) {
                loss += -(m * f) / 1024 - 1;
                v.crowd_mode = 1;
            } else if (m < low && v.crowd_mode != 2) {
                loss += -(m * f) / 1024 + 3;
                v.crowd_mode = 2;
            }
            return false;
        });
    }

    if (cell_read(cell).flags & cell_litter_any) loss += boredom + park.litter_penalty / 32;

    if (v.state == visitor_feature_using) {
        const int feature = cell_things_find(cell, [&](int t) {
            return s.things[t].kind == M_FEATURE && s.things[t].state == feature_working;
        });
        if (feature) {
            const Thing& f = s.things[feature];
            const SceneryType* type = f.link < scenery_type_rows ? &s.types.scenery[f.link] : nullptr;
            loss += food_step_loss(v.food) + drink_step_loss(v.drink);
            if (type) {
                loss += 2L * f.landing_counter - type->dirt_limit + type->use_time;
                fatigue_add(v, 8L * type->use_time);
            }
            v.food = -1;
            v.drink = -1;
        }
    }

    if (v.state == visitor_sick_state) {
        loss += 300;
        v.food = std::int8_t(v.food - 8);
        v.drink = std::int8_t(v.drink - 4);
        fatigue_add(v, 3000);
    }

    const int p = park.need_penalty / 4;
    loss += need_penalty_for(v.food, u, p) + need_penalty_for(v.drink, u, p);

    if (v.state == visitor_queueing && u % 4 == 0) {
        loss += boredom;
        if (const Thing* ride = ride_of(v)) {
            const RideType* type = ride_type_of_link(s.types, ride->link);
            // A ride of high appeal is worth the wait however worn it is.
            if (!type || type->appeal < 50) loss += ride->wear / 32;
        }
    }

    if (v.state == visitor_walking) {
        fatigue_add(v, 32 - v.mood / 128 + sim_random_next() % 8 - 4);
        if (u % 4 == 0) loss += boredom;
    }
    if (v.state == visitor_seeking) {
        fatigue_add(v, 128 - v.mood / 128 + sim_random_next() % 16 - 8);
        loss += 2 + boredom;
    }

    if (v.fatigue > fatigue_tired && u % 4 == 0) loss += (v.fatigue - fatigue_tired) / 256;

    mood_add(v, -loss);

    if (v.rides_ridden == park.ride_count) fatigue_add(v, pc::s16(park.ride_count * 1024));
}

}  // namespace wendmoor
