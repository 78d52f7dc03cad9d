/*
 * Builds the forty starting records from a table of personality bytes and figures common to all
 * companies. The finished array is constant and shared, and a new game copies it into its own
 * state, where set-up then works on the copies.
 */
#include "wendmoor/sim/companies/company_record.h"

namespace wendmoor {

namespace {

// Personality, level, second column, third column, risk and the template
// byte at 29 of each company. Companies 1 to 5 are the game's; the others
// are ours (docs/wendmoor-share-market.md).
constexpr std::uint8_t personalities[company_count][6] = {
    {2, 2, 2, 2, 1, 6}, {4, 4, 4, 3, 0, 35}, {4, 4, 2, 2, 1, 16}, {3, 4, 4, 4, 0, 45},
    {1, 4, 4, 3, 0, 26}, {2, 3, 3, 2, 1, 7}, {2, 2, 3, 0, 0, 36}, {4, 1, 2, 4, 0, 17},
    {4, 2, 0, 0, 1, 46}, {3, 1, 1, 0, 2, 27}, {3, 1, 4, 0, 0, 8}, {4, 1, 4, 4, 1, 37},
    {0, 2, 0, 4, 0, 18}, {2, 4, 1, 4, 0, 47}, {4, 3, 4, 1, 0, 28}, {4, 2, 2, 0, 2, 9},
    {0, 1, 4, 1, 1, 38}, {4, 4, 2, 3, 2, 19}, {3, 3, 2, 1, 0, 48}, {1, 1, 4, 2, 2, 29},
    {3, 3, 3, 2, 2, 10}, {0, 1, 4, 3, 0, 39}, {2, 2, 3, 3, 0, 20}, {0, 3, 2, 2, 2, 49},
    {3, 4, 0, 0, 1, 30}, {3, 1, 0, 2, 2, 11}, {4, 4, 2, 3, 2, 40}, {2, 1, 3, 2, 0, 21},
    {4, 1, 3, 0, 0, 50}, {2, 2, 1, 3, 1, 31}, {3, 1, 1, 3, 1, 12}, {4, 3, 1, 3, 2, 41},
    {2, 4, 2, 3, 0, 22}, {1, 1, 1, 1, 0, 51}, {1, 1, 3, 4, 0, 32}, {2, 3, 0, 1, 1, 13},
    {4, 3, 4, 4, 1, 42}, {1, 1, 3, 4, 1, 23}, {3, 4, 3, 0, 1, 52}, {3, 1, 1, 0, 0, 33},
};

// Members not named here keep their zero defaults. That includes cash: only opening_cash is
// filled, and the cash itself is written when the company is set up.
std::array<CompanyRecord, company_count> build() {
    std::array<CompanyRecord, company_count> t{};
    for (int i = 0; i < company_count; ++i) {
        CompanyRecord& c = t[i];
        // Only company 0 starts in the waiting state that companies_setup looks for.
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
        // The template byte stands last in a row, although the record keeps it between the second
        // and third columns: row 0 gives risk 1 and template_value 6.
        const std::uint8_t* p = personalities[i];
        c.personality = p[0];
        c.level = p[1];
        c.second_column = p[2];
        c.third_column = p[3];
        c.risk = p[4];
        c.template_value = p[5];
    }
    return t;
}

}  // namespace

const std::array<CompanyRecord, company_count>& company_templates() {
    static const std::array<CompanyRecord, company_count> templates = build();
    return templates;
}

}  // namespace wendmoor
