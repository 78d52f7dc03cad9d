/*
 * Compares the text of money_format with a table that covers one to four groups of digits, both
 * signs and the two ends of the 32-bit range.
 */
#include "pirovane/world/money_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace pirovane {
namespace {

TEST(MoneyFormat, GroupsThousandsWithCommas) {
    const struct {
        std::int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {1005, "1,005"},  // later groups keep their leading zeros
        {20050, "20,050"},
        {1000000, "1,000,000"},
        {-1, "-1"},
        {-1000, "-1,000"},
        {-987654, "-987,654"},
        {INT32_MAX, "2,147,483,647"},
        {INT32_MIN, "-2,147,483,648"},
    };
    // The buffer is just money_text_size bytes; the lowest value, the longest text, takes 15 of
    // them with its end.
    for (const auto& c : cases) {
        char buffer[money_text_size];
        EXPECT_EQ(std::string(money_format(c.value, buffer)), c.text) << c.value;
    }
}

}  // namespace
}  // namespace pirovane
