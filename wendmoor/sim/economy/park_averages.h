// The averages of a park's statistics, recomputed from the things on the
// map: its rides, shops, staff and visitors.
#pragma once

namespace wendmoor {

// Recomputes the averages of a company's park; a company or park number
// out of range changes nothing.
void park_stats_evaluate(int company);

}  // namespace wendmoor
