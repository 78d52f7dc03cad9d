/*
 * Gathers five park figures from the simulation state and stores them as 20 bytes, four per figure
 * in array order.
 */
#include "wendmoor/sim/end_info.h"

#include "pc/record_codec.h"
#include "wendmoor/pending.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

std::array<std::int32_t, 5> end_info_values() {
    Sim& s = sim();
    const ParkStats& park = current_park();
    std::int32_t track = 0;
    // Slot 0 is skipped and thing_end is inclusive; the size test bounds the index.
    for (int i = 1; i <= s.thing_end && i < int(s.things.size()); ++i) {
        const Thing& t = s.things[i];
        // Starting from 0, a park without coaster pieces yields 0.
        if (t.kind == M_ROLER && t.track_value > track) track = t.track_value;
    }
    return {park.ride_count, current_company().cash, track, park.staff_count, park.visitors_this_year};
}

void end_info_write() {
    const int h = dosfile_open(end_info_file_name, dosfile_create_mode);
    if (h < 0) return;
    const auto values = end_info_values();
    std::uint8_t bytes[20];
    // The unsigned cast keeps the bits of negative cash.
    for (int i = 0; i < 5; ++i) pc::put_le(bytes + 4 * i, static_cast<std::uint32_t>(values[i]), 4);
    dosfile_write(h, bytes, sizeof bytes);
    dosfile_close(h);
}

}  // namespace wendmoor
