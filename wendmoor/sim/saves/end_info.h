// END.INF: five figures of the park, written when the frame loop ends.
#pragma once
#include <array>
#include <cstdint>

#include "pc/record_codec.h"

namespace wendmoor {

constexpr const char* end_info_file_name = "END.INF";

// The file's one record.
struct EndInfo {
    std::int32_t ride_count = 0;
    std::int32_t cash = 0;
    std::int32_t track_value = 0;
    std::int32_t staff_count = 0;
    std::int32_t visitors = 0;
};
const pc::RecordCodec<EndInfo>& end_info_codec();

// ride count, company cash, highest track value of the coaster pieces,
// staff count, visitors this year.
std::array<std::int32_t, 5> end_info_values();

// Creates END.INF with the five values; skipped silently when it cannot be
// created.
void end_info_write();

}  // namespace wendmoor
