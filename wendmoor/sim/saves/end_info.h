// END.INF: five figures of the park, written when the frame loop ends.
#pragma once
#include <array>
#include <cstdint>
#include <span>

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

// Replaces END.INF with the five values; when that fails the player is
// told and the file before it stays.
void end_info_write();
// Whether a copy left by a replace that stopped half-way is a whole END.INF.
bool end_info_whole(std::span<const std::uint8_t> bytes);

}  // namespace wendmoor
