/*
 * Builds the forty starting company records once, on the first request, and hands out the same
 * read-only array from then on, for a new game to copy and change.
 */
#include "wendmoor/sim/company_record.h"

namespace wendmoor {

namespace {

// personality, level, second column, third column, risk of companies 1-5.
constexpr std::uint8_t first_personalities[5][5] = {
    {4, 4, 4, 3, 0}, {4, 4, 2, 2, 1}, {3, 4, 4, 4, 0}, {1, 4, 4, 3, 0}, {2, 3, 3, 2, 1},
};

std::array<CompanyRecord, company_count> build() {
    std::array<CompanyRecord, company_count> t{};
    for (int i = 0; i < company_count; ++i) {
        CompanyRecord& c = t[i];
        // Slots 1 to 39 stay out of the game until a caller changes their state and runs the
        // set-up.
        c.state = i == 0 ? company_to_set_up : company_none;
        c.name_index = std::uint8_t(i);
        c.park = std::uint16_t(i);
        c.profile = 255;
        c.opening_cash = 100000;
        c.loan = 50000;
        c.trait_weights.fill(50);
        c.byte_38 = 50;
        c.trait_bases.fill(50);
        c.period = 1000;
        c.trade_bonus = -1;
        c.trade_favourite = 255;
        // Row i - 1 belongs to company i, so company 3 gets 3, 4, 4, 4 and risk 0; the other slots
        // keep zeros here.
        if (i >= 1 && i <= 5) {
            const std::uint8_t* p = first_personalities[i - 1];
            c.personality = p[0];
            c.level = p[1];
            c.second_column = p[2];
            c.third_column = p[3];
            c.risk = p[4];
        }
    }
    return t;
}

}  // namespace

const std::array<CompanyRecord, company_count>& company_templates() {
    static const std::array<CompanyRecord, company_count> templates = build();
    return templates;
}

}  // namespace wendmoor
