/*
 * Takes five figures from the running simulation and stores them as one 20-byte record through
 * file_replace, so a failed write keeps the earlier file. The figures travel by position, so
 * end_info_values must return them in the order of EndInfo's fields.
 */
#include "wendmoor/sim/saves/end_info.h"

#include <vector>

#include "pc/program.h"
#include "wendmoor/sim/saves/file_replace.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

using pc::field;

const pc::RecordCodec<EndInfo>& end_info_codec() {
    static const auto codec = pc::record_table<EndInfo>("end_info", 20, {
        field("ride_count", 0, &EndInfo::ride_count),
        field("cash", 4, &EndInfo::cash),
        field("track_value", 8, &EndInfo::track_value),
        field("staff_count", 12, &EndInfo::staff_count),
        field("visitors", 16, &EndInfo::visitors),
    });
    return codec;
}

// The track figure is a maximum, not a sum: pieces worth 300, 1200 and 700 give 1200, and a park
// without coaster pieces gives 0. thing_end is itself included, so the table's size is checked
// too.
std::array<std::int32_t, 5> end_info_values() {
    Sim& s = sim();
    const ParkStats& park = current_park();
    std::int32_t track = 0;
    for (int i = 1; i <= s.thing_end && i < int(s.things.size()); ++i) {
        const Thing& t = s.things[i];
        if (t.kind == M_ROLER && t.track_value > track) track = t.track_value;
    }
    return {park.ride_count, current_company().cash, track, park.staff_count, park.visitors_this_year};
}

// Only the length is tested: 20 bytes of whatever content pass.
bool end_info_whole(std::span<const std::uint8_t> bytes) { return bytes.size() == end_info_codec().size; }

void end_info_write() {
    const auto v = end_info_values();
    const std::vector<std::uint8_t> bytes = pc::record_encode(end_info_codec(), EndInfo{v[0], v[1], v[2], v[3], v[4]});
    const ReplaceResult r = file_replace(end_info_file_name, bytes);
    // The game is over and its window gone: the console is where the
    // player reads it.
    if (!r)
        pc::crt::printf("%s could not be written: %s. The one before it is kept.\n", end_info_file_name,
                        replace_fault_words(r));
}

}  // namespace wendmoor
