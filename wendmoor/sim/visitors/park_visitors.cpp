// Sending every visitor of the player's park home at once.
#include "pc/int_math.h"
#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/economy/park_averages.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing_table.h"

namespace wendmoor {

// The loop leaves alone a visitor still on the bus, whose owner is -1.
void park_visitors_clear() {
    Sim& s = sim();
    ParkStats& park = current_park();
    const int owner = current_park_index();
    for (int i = 1; i <= s.thing_end && i < int(s.things.size()); ++i) {
        const Thing& t = s.things[i];
        if (t.kind != M_PERSON || t.owner != owner) continue;
        // Mood and head count come off the park's totals first, because thing_delete blanks the
        // record that t refers to.
        park.mood_total = pc::sub32(park.mood_total, t.mood);
        park.visitors_in_park = std::int16_t(park.visitors_in_park - 1);
        thing_delete(i);
    }
    // Evaluates the statistics again over the things that are left.
    park_stats_evaluate(current_company_index());
}

}  // namespace wendmoor
