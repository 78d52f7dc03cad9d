// The month's research: each category turns the player's spending into
// points and the points into improved rides, new ride, shop and scenery
// types, faster staff and a larger bus, until its target is reached.
#pragma once
#include <cstdint>

namespace wendmoor {

// Research categories.
enum ResearchCategory {
    research_ride_improvements = 0,
    research_new_rides = 1,
    research_new_shops = 2,
    research_staff_speed = 3,
    research_new_scenery = 4,
    research_bus = 5,
};

void research_month_step();

}  // namespace wendmoor
