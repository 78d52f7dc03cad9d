/*
 * Renews each active company for the year: its place sets the park's bonus, its bases give the
 * traits, and the bases then decay. Traits are taken before the decay, so a lowered base shows
 * only in the next renewal. The places and yearly_company_count must be up to date before the
 * call.
 */
#include "wendmoor/sim/companies/company_traits.h"

#include <algorithm>

#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

// Row 0 is the game's own; rows 1 to 4 are ours (docs/wendmoor-share-market.md).
const std::array<std::array<std::uint8_t, 5>, 5> trait_decay_years = {{
    {12, 10, 8, 6, 4},
    {11, 9, 7, 5, 3},
    {13, 11, 9, 7, 5},
    {10, 8, 6, 5, 4},
    {14, 12, 10, 8, 6},
}};

namespace {

constexpr std::array<std::int8_t, 10> top_bonus = {10, 8, 6, 5, 4, 3, 2, 2, 1, 1};
constexpr std::array<std::int8_t, 10> bottom_bonus = {-7, -5, -4, -3, -2, -2, -2, -1, -1, -1};

// Base 60, weight 10 and 20 active companies give (60 - 2) / 2 = 29. Even a base of 255 gives at
// most 127, which still fits the signed byte.
std::int8_t trait(int base, int weight, int active) { return std::int8_t(std::max(1, (base - weight * active / 100) / 2)); }

}  // namespace

void company_traits_update() {
    Sim& s = sim();
    const int active = s.yearly_company_count;
    for (CompanyRecord& c : s.companies) {
        if (c.state == company_none || c.park >= park_count) continue;
        ParkStats& park = s.parks[c.park];
        const int place = c.rank_place;
        const int from_bottom = active - place;
        // The top table is tried first, so with few companies it wins where both apply. Places in
        // neither range keep their old bonus.
        if (place < 10) park.rank_bonus = top_bonus[std::size_t(place)];
        else if (from_bottom >= 0 && from_bottom < 10) park.rank_bonus = bottom_bonus[std::size_t(from_bottom)];

        const auto& w = c.trait_weights;
        const auto& b = c.trait_bases;
        c.traits[0] = trait(b[0], w[0], active);
        c.traits[1] = trait(b[4], w[1], active);
        c.traits[2] = trait(b[1], w[2], active);
        c.traits[3] = trait(b[2], w[3], active);
        c.traits[4] = trait(b[3], w[4], active);
        c.traits[5] = trait(b[5], w[5], active);

        // Half the second column, rounded up: 3 gives a step of 2, and 0 stops the decay.
        const int step = (c.second_column + 1) / 2;
        const std::uint32_t first_decay =
            std::uint32_t(trait_decay_years[std::min<std::size_t>(c.personality, 4)][std::min<std::size_t>(c.level, 4)]) * ticks_per_year;
        for (std::size_t i = 0; i < c.trait_bases.size(); ++i) {
            if (i == 0 && s.game_clock < first_decay) continue;
            if (c.trait_bases[i] > step) c.trait_bases[i] = std::uint8_t(c.trait_bases[i] - step);
        }
    }
}

}  // namespace wendmoor
