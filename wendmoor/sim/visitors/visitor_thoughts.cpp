// Thought bubbles, and the thinking pause that shows them.
#include "pc/int_math.h"
#include "wendmoor/sim/map/map_access.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/visitors/person_look.h"
#include "wendmoor/sim/visitors/visitor_mood.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

namespace {

// Must match the number of cases in thought_of_case, since visitor_thought_pick goes round them by
// this count.
constexpr int thought_cases = 18;
constexpr std::uint8_t think_pause = 32;
// Counted down once per call of visitor_thought_pick, not per tick. In a queue, where the calls
// come 24 ticks apart, 48 calls last 1152 ticks.
constexpr std::uint8_t think_rest = 48;
constexpr std::uint8_t think_bounces = 2;
constexpr std::uint8_t litter_kinds = 0x07;
constexpr std::int64_t long_wait = 3000;

// The look entry of each gesture; 0 none.
constexpr int gesture_entries[4] = {0, 9, 8, 10};
enum LookEntry { look_waiting = 2, look_thinking = 3, look_content = 5, look_cross = 6 };

// Worked out in signed 64 bits, so a time later than the clock gives a negative span and not a
// huge one.
std::int64_t since(std::int64_t time) { return std::int64_t(sim().game_clock) - time; }

// The thought of one case, or 0 when its condition does not hold.
std::int16_t thought_of_case(int c, const Thing& v) {
    const ParkStats& park = current_park();
    const int rides = park.ride_count;
    switch (c) {
    case 0: return v.fatigue > 12000 ? thought_exhausted : 0;
    case 1: return v.fatigue > 8000 ? thought_very_tired : 0;
    case 2: return v.fatigue > 7000 ? thought_tired : 0;
    case 3: return v.money < 400 ? thought_no_money : 0;
    case 4: return rides != 0 && v.rides_ridden >= rides ? thought_rides_done : 0;
    // Whole-number division: with 5 rides the limit is 3. Case 4 gives the same thought at the
    // full count, and also covers parks of three rides or fewer.
    case 5: return rides > 3 && v.rides_ridden >= rides * 3 / 4 ? thought_rides_done : 0;
    case 6: return v.food < 1 ? thought_hungry : 0;
    case 7: return v.drink < 1 ? thought_thirsty : 0;
    case 8: return v.food >= 4 && v.food <= 8 ? thought_not_hungry : 0;
    case 9: return v.drink >= 4 && v.drink <= 8 ? thought_not_thirsty : 0;
    case 10: return v.food > 8 ? thought_full : 0;
    case 11: return v.drink > 8 ? thought_quenched : 0;
    case 12: return v.food > 5 || v.drink > 5 ? thought_snack : 0;
    case 13: return since(v.treat_time) > long_wait ? thought_bored : 0;
    case 14: return v.state == visitor_queueing && since(v.queue_time) > long_wait ? thought_queue_long : 0;
    case 15: return v.mood < park.mood_low_limit ? thought_unhappy : 0;
    // Both limits are left out here and in the cases beside it, so a mood exactly on a limit gives
    // no thought about mood.
    case 16: return v.mood > park.mood_low_limit && v.mood < park.mood_high_limit ? thought_content : 0;
    case 17: return v.mood > park.mood_high_limit ? thought_happy : 0;
    default: return 0;
    }
}

// The gesture's animation when the visitor has one (a gesture past 3 is
// none); false when it has none.
bool gesture_anim(Thing& v) {
    if (v.gesture > 3) v.gesture = 0;
    if (v.gesture == 0) return false;
    visitor_look_anim(v, gesture_entries[v.gesture]);
    return true;
}

void thinking_begin(int index) {
    Thing& v = sim().things[index];
    v.state = visitor_thinking;
    v.bounces = think_bounces;
    visitor_litter_drop(index);
}

}  // namespace

// Adds the carried litter to the cell and counts it once, only when it brings a kind the cell
// lacks: litter 3 on a cell with 1 adds one to the count, while litter 1 adds none. What is
// carried is cleared in any case.
void visitor_litter_drop(int index) {
    Thing& v = sim().things[index];
    const std::uint8_t litter = v.litter & litter_kinds;
    if (MapCell* c = cell_write(thing_cell(v)); c && (c->flags & litter) != litter) {
        ParkStats& park = current_park();
        park.litter_count = pc::add16(park.litter_count, 1);
        c->flags |= litter;
    }
    v.litter = 0;
}

int visitor_thought_pick(int index, int force) {
    Thing& v = sim().things[index];
    const bool asked = (v.flags & thing_flag_think_now) || force != 0;
    // A thought still fresh is kept. A visitor asked to think gets a new one below 50, and the one
    // shown in the info view below 37 without being asked.
    if ((v.thought_timer < 50 && asked) || (index == sim().view.info_thing && v.thought_timer < 37)) {
        // Starts after the last case used, so that thoughts take turns when several hold: 16 leads
        // to 17, and 17 back to 0. If none holds, the old thought stays.
        int c = v.last_thought + 1;
        if (c > thought_cases - 1) c = 0;
        for (int k = 0; k < thought_cases; ++k, c = (c + 1) % thought_cases) {
            if (const std::int16_t t = thought_of_case(c, v)) {
                v.thought = t;
                v.thought_timer = thought_shown_ticks;
                v.last_thought = std::uint8_t(c);
                break;
            }
        }
    }

    if (v.think_cooldown != 0) --v.think_cooldown;
    // Measured from the visitor's own arrival, which spreads the pauses of different visitors over
    // the 256 ticks.
    const bool due = (sim().game_clock - std::uint32_t(v.arrival_time)) % 256 == 0 || asked;
    // Leaving here keeps the request flag set, so a visitor asked during the cooldown still thinks
    // at a later call.
    if (!due || v.think_cooldown != 0) return 0;
    v.flags &= std::uint8_t(~thing_flag_think_now);
    // Saved before the look changes anything, because visitor_think puts state, frame and
    // direction back from these.
    v.state_before_thinking = v.state;
    v.saved_frame = v.frame;
    v.saved_direction = v.direction;
    v.think_cooldown = think_pause;
    // A forced thought first waits out the pause in visitor_think_start, which then picks the look
    // by mood and not by the time since the last treat.
    if (force) {
        v.state = visitor_think_starting;
        return 1;
    }
    if (!gesture_anim(v)) visitor_look_anim(v, since(v.treat_time) > long_wait ? look_waiting : look_thinking);
    thinking_begin(index);
    return 1;
}

int visitor_think_start(int index) {
    Thing& v = sim().things[index];
    if (v.think_cooldown != 0) --v.think_cooldown;
    if (v.think_cooldown != 0) return 0;
    if (!gesture_anim(v)) {
        const ParkStats& park = current_park();
        // A gesture goes first. Without one, a mood below the low limit looks cross, one below the
        // high limit content, and one at or above it gets the thinking look.
        visitor_look_anim(v, v.mood < park.mood_low_limit    ? look_cross
                             : v.mood < park.mood_high_limit ? look_content
                                                             : look_thinking);
    }
    v.think_cooldown = think_pause;
    thinking_begin(index);
    return 1;
}

int visitor_think(int index) {
    Thing& v = sim().things[index];
    if (v.think_cooldown != 0) --v.think_cooldown;
    if (v.think_cooldown != 0) return 0;
    // The longer rest is set as the visitor returns to its old state, so that it cannot fall
    // straight back into thinking.
    v.think_cooldown = think_rest;
    v.state = v.state_before_thinking;
    v.direction = v.saved_direction;
    v.frame = v.saved_frame;
    return 1;
}

}  // namespace wendmoor
