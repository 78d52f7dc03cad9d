// The yearly ranking of the companies: six categories, each scoring every
// active company and giving it a place, and the overall order by the sum of
// those places. The places feed the companies' yearly renewal.
#pragma once
#include <cstdint>

namespace wendmoor {

constexpr int ranking_categories = 6;

// A company's score in category 0..5 (company value, the moods of those
// who left, the rides, the park's size and crowd, its shops and staff, its
// grounds); higher is better.
std::int64_t ranking_score(int company, int category);

// One category's list: every active company's 0-based place is stored as
// its place in the category and added to its total of places (the first
// category clears the totals first).
void ranking_category(int category);

// The overall order, by the totals (the lowest first): each active
// company's 1-based overall place replaces its total.
void ranking_overall();

}  // namespace wendmoor
