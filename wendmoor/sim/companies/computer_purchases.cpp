/*
 * Carries out a computer company's purchases purely as bookkeeping: the cost leaves its cash and
 * joins this year's spending, the park's totals and averages take in the new item, and the year is
 * noted against the type. Rides and coasters share ride_added, while shops update the figures of
 * their class. An index out of range returns false before anything is changed. Cash is not
 * compared with the cost, so whether a company can afford something has to be decided before the
 * call.
 */
#include "wendmoor/sim/companies/computer_purchases.h"

#include <algorithm>
#include <limits>

#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

// The costs are the game's; capacities and appeals are ours
// (docs/wendmoor-share-market.md).
const std::array<CoasterSize, coaster_sizes> coaster_size_table = {{
    {15000, {16, 14, 12, 12, 10}, {40, 44, 48, 52, 56}},
    {18000, {20, 18, 16, 14, 12}, {50, 55, 60, 65, 70}},
    {24000, {24, 22, 20, 18, 16}, {62, 68, 74, 80, 86}},
    {32000, {28, 26, 24, 22, 20}, {76, 83, 90, 97, 104}},
    {44000, {32, 30, 28, 26, 24}, {92, 100, 108, 116, 124}},
    {60000, {40, 36, 32, 30, 28}, {110, 120, 130, 140, 150}},
}};

namespace {

// Callers add in 64 bits and narrow here, so a sum out of range stops at the 32-bit limit and does
// not wrap round.
std::int32_t clamp32(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// The average of count values with one more.
template <class T>
T with_one_more(T average, int count, std::int64_t value) {
    // An average of 10 over 4 items with a fifth of 20 gives (40 + 20) / 5 = 12. With a count of 0
    // the result is simply the new value. The division drops the fraction each time, so the
    // average can drift slightly from the exact one.
    return T((std::int64_t(average) * count + value) / (count + 1));
}

// The purchase year: the year of the game plus one, so that 0 stays "not
// bought" in the first year too.
std::uint8_t purchase_year() { return std::uint8_t(std::min<std::uint32_t>(sim().game_clock / ticks_per_year + 1, 254)); }

// The park number is checked as well, because the purchases use it to index the parks.
bool company_ok(int company) { return company >= 0 && company < company_count && sim().companies[std::size_t(company)].park < park_count; }

// The order matters here: the appeal total must include the new ride before appeal_avg is taken
// from it, and ride_count is raised last because the averages are weighted by the old count.
void ride_added(CompanyRecord& c, ParkStats& p, const RideType& type, std::int32_t cost, int capacity, int appeal) {
    const int count = p.ride_count;
    c.cash = clamp32(std::int64_t(c.cash) - cost);
    p.ride_appeal_total = clamp32(std::int64_t(p.ride_appeal_total) + appeal);
    p.ride_capacity_total = std::int16_t(std::clamp(p.ride_capacity_total + capacity, -32768, 32767));
    c.history[0] = clamp32(std::int64_t(c.history[0]) + cost);
    p.appeal_avg = std::int16_t(std::clamp<std::int64_t>(std::int64_t(p.ride_appeal_total) / (count + 1), -32768, 32767));
    p.speed_avg = with_one_more(p.speed_avg, count, type.speed);
    p.wear_avg = with_one_more(p.wear_avg, count, type.panel_value);
    p.wear_limit_avg = with_one_more(p.wear_limit_avg, count, type.wear_limit);
    p.cycle_length_avg = with_one_more(p.cycle_length_avg, count, type.cycle_length);
    // The counter is thinned out as if the new ride brought none of its own: 30 over 3 rides
    // becomes 30 * 3 / 4 = 22, and a first ride sets it to 0.
    p.repair_counter = std::int32_t(std::int64_t(p.repair_counter) * count / (count + 1));
    // The count is a byte and stays at 255 when full.
    p.ride_count = std::uint8_t(std::min(count + 1, 255));
}

}  // namespace

bool computer_ride_buy(int ride_type, int company) {
    Sim& s = sim();
    if (ride_type < 0 || ride_type >= ride_type_rows || !company_ok(company)) return false;
    CompanyRecord& c = s.companies[std::size_t(company)];
    const RideType& type = s.types.rides[std::size_t(ride_type)];
    ride_added(c, s.parks[c.park], type, type.price, type.capacity, type.appeal);
    // The year is capped at 254, so a purchase can't write 255, the mark set-up gives to ride
    // types that are never bought.
    c.ride_bought_year[std::size_t(ride_type)] = purchase_year();
    return true;
}

bool computer_coaster_buy(int ride_type, int size, int company) {
    Sim& s = sim();
    if (ride_type < 0 || ride_type >= ride_type_rows || size < 0 || size >= coaster_sizes || !company_ok(company))
        return false;
    CompanyRecord& c = s.companies[std::size_t(company)];
    const CoasterSize& record = coaster_size_table[std::size_t(size)];
    // The size table has five columns, so a larger personality in a damaged record reads the last
    // one.
    const std::size_t personality = std::min<std::size_t>(c.personality, 4);
    ParkStats& p = s.parks[c.park];
    // Cost, capacity and appeal come from the size table, while speed, wear and cycle length still
    // come from the ride type. Size 2 for personality 1 costs 24000, holds 22 and adds 68 to the
    // appeal.
    ride_added(c, p, s.types.rides[std::size_t(ride_type)], record.cost, record.capacity[personality], record.appeal[personality]);
    // Holds the size of the latest coaster only, as each purchase overwrites it.
    p.coaster_size = std::uint8_t(size);
    c.ride_bought_year[std::size_t(ride_type)] = purchase_year();
    return true;
}

bool computer_shop_buy(int shop_type, int company) {
    Sim& s = sim();
    if (shop_type < 0 || shop_type >= shop_type_rows || !company_ok(company)) return false;
    CompanyRecord& c = s.companies[std::size_t(company)];
    ParkStats& p = s.parks[c.park];
    const ShopType& type = s.types.shops[std::size_t(shop_type)];
    c.cash = clamp32(std::int64_t(c.cash) - type.build_cost);
    // The class flags are separate bits tested one by one, so a type with both 1 and 2 set enters
    // the food averages and the drink averages.
    if (type.class_flags & 1) {
        // The old count is kept in n because every average below must be weighted by it before the
        // new shop is counted.
        const int n = p.food_shop_count;
        p.food_need_a_avg = with_one_more(p.food_need_a_avg, n, type.need_a);
        p.food_need_b_avg = with_one_more(p.food_need_b_avg, n, type.need_b);
        p.food_price_avg = with_one_more(p.food_price_avg, n, type.price);
        p.food_base_price_avg = with_one_more(p.food_base_price_avg, n, type.base_price);
        p.food_shop_count = std::uint8_t(std::min(n + 1, 255));
        p.shop_count = std::uint8_t(std::min(p.shop_count + 1, 255));
    }
    if (type.class_flags & 2) {
        const int n = p.drink_shop_count;
        p.drink_need_a_avg = with_one_more(p.drink_need_a_avg, n, type.need_a);
        p.drink_need_b_avg = with_one_more(p.drink_need_b_avg, n, type.need_b);
        p.drink_price_avg = with_one_more(p.drink_price_avg, n, type.price);
        p.drink_base_price_avg = with_one_more(p.drink_base_price_avg, n, type.base_price);
        p.drink_shop_count = std::uint8_t(std::min(n + 1, 255));
        p.shop_count = std::uint8_t(std::min(p.shop_count + 1, 255));
    }
    // Service shops keep averages of their prices only, with none for the need amounts.
    if (type.class_flags & 4) {
        const int n = p.service_shop_count;
        p.service_price_avg = with_one_more(p.service_price_avg, n, type.price);
        p.service_base_price_avg = with_one_more(p.service_base_price_avg, n, type.base_price);
        p.service_shop_count = std::uint8_t(std::min(n + 1, 255));
        p.shop_count = std::uint8_t(std::min(p.shop_count + 1, 255));
    }
    // Outside the class blocks, so the cost is booked once however many classes the shop belongs
    // to.
    c.history[0] = clamp32(std::int64_t(c.history[0]) + type.build_cost);
    c.shop_bought_year[std::size_t(shop_type)] = purchase_year();
    return true;
}

}  // namespace wendmoor
