// END.INF: five figures of the park, written when the frame loop ends.
#pragma once
#include <array>
#include <cstdint>

namespace wendmoor {

constexpr const char* end_info_file_name = "END.INF";

// ride count, company cash, highest track value of the coaster pieces,
// staff count, visitors this year.
std::array<std::int32_t, 5> end_info_values();

// Creates END.INF with the five values; skipped silently when it cannot be
// created.
void end_info_write();

}  // namespace wendmoor
