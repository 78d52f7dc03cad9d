// The companies' monthly decisions: every company counts its own ticks, and
// once a period a computer company runs its park for a month on its
// statistics alone and takes its business decisions (staff, shops, rides,
// scenery and land, ride intensity, prices and loans) by its personality;
// the local player's company has its park's averages recomputed.
#pragma once

namespace wendmoor {

struct ParkStats;
struct CompanyRecord;

// Run every tick.
void rivals_step();

// A computer park's month: visitors leave and arrive, buy at the shops and
// ride; litter, wear, repairs, breakdowns and accidents follow. Nothing
// happens in a closed park.
void computer_park_month(ParkStats& park, CompanyRecord& company);

}  // namespace wendmoor
