/*
 * Scores the active companies, sorts them and writes their places back into the company records.
 * The field rank_place has two meanings on the way: while the categories run it is the sum of a
 * company's places, and ranking_overall then replaces it with the final place. Category 0 must
 * therefore run first, as it clears the sums, and the overall order last. ranking_score only reads
 * the state, so it can be called at other times too.
 */
#include "wendmoor/sim/companies/company_ranking.h"

#include <algorithm>
#include <vector>

#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

namespace {

struct Row {
    int company;
    std::int64_t score;
};

// The active companies, highest score first; equal scores in company order.
std::vector<Row> ranked(std::int64_t (*score)(int, int), int category) {
    std::vector<Row> rows;
    for (int i = 0; i < company_count; ++i) {
        const CompanyRecord& c = sim().companies[std::size_t(i)];
        if (c.state == company_none || c.park >= park_count) continue;
        rows.push_back({i, score(i, category)});
    }
    // The sort must be stable: rows are pushed in company order, and a plain sort could give
    // companies with equal scores their places in another order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.score > b.score; });
    return rows;
}

// Negated because ranked puts the highest score first, while here the lowest sum of places wins:
// totals of 4 and 5 become -4 and -5, so 4 leads.
std::int64_t minus_total(int company, int) { return -std::int64_t(sim().companies[std::size_t(company)].rank_place); }

}  // namespace

std::int64_t ranking_score(int company, int category) {
    const Sim& s = sim();
    if (company < 0 || company >= company_count) return 0;
    const CompanyRecord& c = s.companies[std::size_t(company)];
    if (c.park >= park_count) return 0;
    const ParkStats& p = s.parks[c.park];
    switch (category) {
    case 0: {
        // Worked in 64 bits, as holdings times price can exceed 32. Cash 70000, loan 50000 and
        // three shares at 15000 give 65000.
        std::int64_t value = std::int64_t(c.cash) - c.loan;
        for (int j = 0; j < park_count; ++j)
            value += std::int64_t(c.shares_held[std::size_t(j)]) * s.parks[std::size_t(j)].share_price;
        return value;
    }
    case 1: return p.leaving_mood_total;
    case 2: return std::int64_t(p.speed_avg) * p.ride_count + p.ride_appeal_total + 4 * std::int64_t(p.entertainer_count);
    case 3:
        return 16 * std::int64_t(p.ride_count) + 8 * std::int64_t(p.shop_count) + 2 * std::int64_t(p.visitors_this_year) +
               p.visitors_in_park + p.bus_capacity;
    case 4: return 8 * std::int64_t(p.shop_count) + p.staff_count + 8 * std::int64_t(p.feature_count);
    case 5: {
        std::int64_t score = 8 * std::int64_t(p.mechanic_count) + 64 * std::int64_t(p.land_count) + p.scenery_count +
                             std::int64_t(std::uint32_t(p.ride_bonus_total)) / 64 - 2 * std::int64_t(p.litter_count) - p.wear_avg;
        // Average use per feature is set against 20: 60 uses of 2 features give 4 * (20 - 30) =
        // -40. The test for zero guards the division.
        if (p.feature_count != 0) score += 4 * (20 - std::int64_t(std::uint32_t(p.feature_uses)) / p.feature_count);
        return score;
    }
    default: return 0;
    }
}

void ranking_category(int category) {
    if (category < 0 || category >= ranking_categories) return;
    Sim& s = sim();
    // Inactive companies are cleared as well, so no place from an earlier year stays with them.
    if (category == 0)
        for (CompanyRecord& c : s.companies) c.rank_place = 0;
    const std::vector<Row> rows = ranked(ranking_score, category);
    for (std::size_t place = 0; place < rows.size(); ++place) {
        CompanyRecord& c = s.companies[std::size_t(rows[place].company)];
        c.rank_place = std::uint16_t(c.rank_place + place);
        c.trait_bases[std::size_t(category)] = std::uint8_t(place);
    }
}

void ranking_overall() {
    Sim& s = sim();
    const std::vector<Row> rows = ranked(minus_total, 0);
    for (std::size_t place = 0; place < rows.size(); ++place)
        s.companies[std::size_t(rows[place].company)].rank_place = std::uint16_t(place + 1);
}

}  // namespace wendmoor
