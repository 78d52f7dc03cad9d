/*
 * Runs the companies' periodic turns and, for computer companies, simulates a whole park from
 * totals and averages instead of single visitors. rivals_step counts each company's ticks and,
 * when its period is up, hands a computer company to computer_company_month. That first lets
 * computer_park_month move visitors, money, mood and wear, then pays the staff, and then makes the
 * business decisions through a Month, which carries profit, free money and loan pressure from one
 * step to the next. The steps share the park and company records and the random generator, so
 * their order is part of the result.
 */
#include "wendmoor/sim/companies/rivals.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "wendmoor/sim/companies/company_record.h"
#include "wendmoor/sim/companies/computer_params.h"
#include "wendmoor/sim/companies/computer_purchases.h"
#include "wendmoor/sim/economy/park_averages.h"
#include "wendmoor/sim/economy/park_stats.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

namespace {

// The park's figures are worked out wide and stored held within their
// fields, so years of a busy park cannot wrap a count or an average.
template <class T>
void put(T& field, std::int64_t value) {
    // The limits come from the field's own type, so an unsigned count taken below 0 stays at 0
    // instead of wrapping to its largest value.
    field = T(std::clamp<std::int64_t>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// A division whose divisor may be 0 in a damaged or empty park: 0 then.
std::int64_t div_or_0(std::int64_t a, std::int64_t b) { return b == 0 ? 0 : a / b; }

// One random term of a company: 0 to its risk.
int risk_draw(const CompanyRecord& c) { return sim_random_next() % (c.risk + 1); }

// Marks plan_ride_type as empty; it has to stay outside the range of ride types.
constexpr std::uint8_t no_plan = 255;
constexpr std::int32_t loan_step = 50000;
constexpr int ride_attempt_count = 10;
// Starting point for the searches in ride_attempts, where the lowest score wins; a type has to
// come in below it to be chosen at all.
constexpr std::int64_t no_score = 10000000;

// A shop's price in percent of its base price; a type without a base price
// counts as sold at its base.
std::int64_t price_percent(std::int64_t price, std::int64_t base) { return base == 0 ? 100 : price * 100 / base; }

// ---- the park's month ----

// An average over `stay` visitors re-weighted for `arrivals` who bring
// `brought` each; nobody left clears it.
template <class T>
void reweigh(T& average, std::int64_t stay, std::int64_t arrivals, std::int64_t brought) {
    const std::int64_t n = stay + arrivals;
    // With 30 staying at an average of 8 and 10 arriving with 0, the result is (30 * 8 + 0) / 40 =
    // 6.
    put(average, n <= 0 ? 0 : (stay * std::int64_t(average) + arrivals * brought) / n);
}

// The buyers of one class of food or drink shops, and what they change.
struct ShopClass {
    std::uint8_t count;
    std::int16_t need_a, need_b;
    std::uint16_t price, base_price;
};

// Sells one class of shops to the visitors and books the effect on hunger, thirst, money, mood and
// cash. visitors must be above 0, since the new averages divide by it. own_level refers to the
// live average in s, so it is tested before any sale changes it.
void shop_class_month(ParkStats& s, CompanyRecord& c, const ShopClass& k, std::int16_t& own_level, std::int64_t visitors,
                      std::int64_t rides) {
    if (own_level >= 5 || k.need_a <= 0 || s.litter_count >= 250 || k.count == 0) return;
    const std::int64_t v = visitors;
    std::int64_t h = 0;
    std::int64_t divisor = 1;
    for (int i = 0; i < k.count; ++i) {
        // The first shop reaches every visitor who is not too tired, and a further one reaches
        // fewer while there are under four rides per shop. With 100 rested visitors, 2 shops and 4
        // rides the second divisor is 1 + 4 - 2 = 3, so h is 100 + 33 = 133.
        if (i > 0) divisor += 4 - rides / k.count;
        h += div_or_0(v * (12000 - s.fatigue_avg) / 12000, divisor);
    }
    const std::int64_t key = 128 * (std::int64_t(k.need_a) + k.need_b) + 64 * k.count + s.mood_avg / 4 +
                             std::int64_t(s.money_avg) / 16 - 64 * (std::int64_t(s.food_level_avg) + s.drink_level_avg);
    const std::int64_t percent = price_percent(k.price, k.base_price);
    // A key of 750, a price of 120 and 120 percent give 750 - 60 - 120 + 125 = 695; with h at 133
    // that makes 695 * 133 / 1024 = 90 buyers. The upper bound lets each visitor buy twice on
    // average.
    const std::int64_t buyers = std::clamp<std::int64_t>((key - k.price / 2 - percent + 125) * h / 1024, 0, 2 * v);
    if (buyers == 0) return;
    // Taken before the levels are updated below, so the mood gain rests on how visitors felt
    // before they bought.
    const std::int64_t mood_gain = s.food_level_avg + s.mood_avg + s.drink_level_avg - (percent - 125) / 4;
    put(s.food_level_avg, (v * s.food_level_avg + buyers * k.need_a) / v);
    put(s.drink_level_avg, (v * s.drink_level_avg + buyers * k.need_b) / v);
    put(s.money_avg, (v * std::int64_t(s.money_avg) - buyers * k.price) / v);
    // The base price is what the goods cost the company, so selling below it lowers cash and
    // takings.
    const std::int64_t profit = buyers * (std::int64_t(k.price) - k.base_price);
    put(c.cash, c.cash + profit);
    put(s.shop_takings, s.shop_takings + profit);
    put(s.mood_avg, (v * s.mood_avg + buyers * mood_gain) / v);
}

// The bought ride type that breaks for good: the largest appeal x capacity
// x age.
int ride_to_break(const CompanyRecord& c, std::int64_t year) {
    const TypeTables& types = sim().types;
    int worst = -1;
    std::int64_t worst_score = -1;
    for (int t = 0; t < ride_type_rows; ++t) {
        const std::uint8_t bought = c.ride_bought_year[std::size_t(t)];
        if (bought == 0 || bought == 255) continue;
        const RideType& type = types.rides[std::size_t(t)];
        // Undoes the plus one of the stored year: stored as 4 and looked at in year 5, the ride is
        // 2 years old. A ride from this year scores 0, which still beats the starting -1, so it
        // can be picked when nothing older exists.
        const std::int64_t age = year + 1 - bought;
        const std::int64_t score = std::int64_t(type.appeal) * type.capacity * age;
        if (score > worst_score) {
            worst = t;
            worst_score = score;
        }
    }
    return worst;
}

// The ride's figures taken out of the park's averages.
void ride_broken(ParkStats& s, CompanyRecord& c, int ride_type, std::int64_t year) {
    const RideType& type = sim().types.rides[std::size_t(ride_type)];
    // A coaster's cost, appeal and capacity come from the size table, the other rides' from their
    // type. The size is checked first because it indexes that table.
    const bool coaster = type.start_state == 6 && s.coaster_size < coaster_sizes;
    const CoasterSize* size = coaster ? &coaster_size_table[s.coaster_size] : nullptr;
    const std::size_t personality = std::min<std::size_t>(c.personality, 4);
    const std::int64_t cost = size ? size->cost : type.price;
    const std::int64_t appeal = size ? size->appeal[personality] : type.appeal;
    const std::int64_t capacity = size ? size->capacity[personality] : type.capacity;

    const std::int64_t held = year + 1 - c.ride_bought_year[std::size_t(ride_type)];
    // history counts back in years, with this year at 0. A ride stored as 4 that breaks in year 5
    // takes its cost off history[2]; one older than the history changes nothing there.
    if (held >= 0 && held < std::int64_t(c.history.size())) put(c.history[std::size_t(held)], c.history[std::size_t(held)] - cost);
    // Clearing the year puts the type back among those ride_attempts may buy. It has to follow the
    // use of the year just above.
    c.ride_bought_year[std::size_t(ride_type)] = 0;
    ++s.wreck_count;
    put(s.rank_bonus, s.rank_bonus - 1);
    // Keeps the count from before the removal, which the averages below need as their old weight.
    const std::int64_t n = s.ride_count;
    put(s.ride_count, n - 1);
    put(s.ride_appeal_total, s.ride_appeal_total - appeal);
    put(s.ride_capacity_total, s.ride_capacity_total - capacity);
    // With the last ride gone there is nothing to average, and n - 1 would be a divisor of 0.
    if (n <= 1) {
        s.ride_appeal_total = 0;
        s.ride_capacity_total = 0;
        s.appeal_avg = 0;
        s.speed_avg = 0;
        s.wear_avg = 0;
        s.wear_limit_avg = 0;
        s.cycle_length_avg = 0;
        return;
    }
    // Reverses an average: 2 rides at 3, less one at 4, leave (3 * 2 - 4) / 1 = 2.
    const auto without = [&](auto& average, std::int64_t value) { put(average, (std::int64_t(average) * n - value) / (n - 1)); };
    put(s.appeal_avg, s.ride_appeal_total / (n - 1));
    without(s.speed_avg, type.speed);
    without(s.wear_limit_avg, type.wear_limit);
    without(s.cycle_length_avg, type.cycle_length);
}

}  // namespace

// Moves the park on by one month: leavers and arrivals first, then shops, rides and mood, then
// wear and accidents, and last the waiting time and fatigue that decide who leaves next month. A
// closed park is left untouched.
void computer_park_month(ParkStats& s, CompanyRecord& c) {
    if (s.park_open == 0) return;
    Sim& sm = sim();
    std::int64_t v = s.visitors_in_park;
    const std::int64_t f = s.fatigue_avg;
    const std::int64_t r = s.ride_count;
    const std::int64_t time = s.time_in_park_avg;

    // Those who leave: tired of waiting, tired out, and tired of too few rides.
    std::int64_t e = time <= 2500 ? 0 : (time - 2500) * v / 2048;
    if (f > 4000) e += (f - 4000) * v / 8192;
    // Each ride adds 375 to the fatigue visitors put up with. The test for rides also guards the
    // division.
    if (r > 0 && f > 375 * r) e += v * (f - 375 * r) / (2625 * r);
    const std::int64_t leavers = std::max<std::int64_t>(0, std::min({e * 3 / 4, v, std::int64_t(50)}));
    // Must come before mood_avg is worked out anew, so that leavers are counted with the mood they
    // had.
    put(s.mood_total, s.mood_total + leavers * s.mood_avg);

    // Those the bus brings, by the park's appeal against its entry price.
    std::int64_t arrivals = 0;
    const std::int64_t appeal = s.ride_appeal_total;
    if (appeal >= 2 && v <= 799) {
        const std::int64_t low = appeal * 160 / 128;
        const std::int64_t span = appeal * 320 / 128 - low;
        // The price is fair at 1.25 times the appeal, and demand falls from there. With appeal 40,
        // price 75, bus 40 and bonus 4, low and span are both 50, so 44 - 25 * 24 / 50 = 32 want
        // to come and 24 arrive.
        std::int64_t b = std::int64_t(s.bus_capacity) + s.rank_bonus -
                         div_or_0((std::int64_t(s.entry_price) - low) * (s.rank_bonus + 20), span);
        b = std::clamp<std::int64_t>(b, 0, s.bus_capacity);
        // A bus that would take the park past 800 is turned away whole. v still includes this
        // month's leavers here.
        if (v + b > 800) b = 0;
        arrivals = b * 3 / 4;
    }
    put(s.last_arrivals, arrivals);
    put(s.visitors_this_year, std::int64_t(s.visitors_this_year) + arrivals);
    put(s.mood_avg, v > 0 ? ((v - leavers) * s.mood_avg + arrivals * 50) / v : 0);

    const std::int64_t stay = v - leavers;
    reweigh(s.food_level_avg, stay, arrivals, 0);
    reweigh(s.drink_level_avg, stay, arrivals, 0);
    reweigh(s.money_avg, stay, arrivals, 2000 - std::int64_t(s.entry_price));
    reweigh(s.time_in_park_avg, stay, arrivals, 0);
    reweigh(s.fatigue_avg, stay, arrivals, 0);
    // From here on v is the new number of visitors, while the steps above needed the old one.
    v = stay + arrivals;
    put(s.visitors_in_park, v);
    const std::int64_t gate = arrivals * s.entry_price;
    put(c.cash, c.cash + gate);
    put(s.gate_takings, s.gate_takings + gate);
    // An empty park has to stop here, because nearly everything below divides by v.
    if (v <= 0) {
        s.mood_avg = 0;
        s.time_in_park_avg = 0;
        s.fatigue_avg = 0;
        return;
    }

    // The shops.
    shop_class_month(s, c, {s.food_shop_count, s.food_need_a_avg, s.food_need_b_avg, s.food_price_avg, s.food_base_price_avg},
                     s.food_level_avg, v, r);
    // Runs on the levels, money and mood that the food sales have just left, so swapping the two
    // calls would change the outcome.
    shop_class_month(s, c,
                     {s.drink_shop_count, s.drink_need_a_avg, s.drink_need_b_avg, s.drink_price_avg, s.drink_base_price_avg},
                     s.drink_level_avg, v, r);
    if (arrivals > 0 && s.service_shop_count > 0) {
        // Only this month's arrivals use the service shops, each at most once per shop, which
        // makes reach the upper bound for buyers.
        const std::int64_t reach = arrivals * s.service_shop_count;
        const std::int64_t percent = price_percent(s.service_price_avg, s.service_base_price_avg);
        const std::int64_t buyers =
            std::clamp<std::int64_t>((std::int64_t(s.money_avg) / 8 + s.mood_avg + 4 * percent - 500) * reach / 512, 0, reach);
        put(s.money_avg, (v * std::int64_t(s.money_avg) - buyers * s.service_price_avg) / v);
        const std::int64_t profit = buyers * (std::int64_t(s.service_price_avg) - s.service_base_price_avg);
        put(c.cash, c.cash + profit);
        put(s.shop_takings, s.shop_takings + profit);
    }

    // The riders, fewer for each further ride as the park fills.
    std::int64_t riders = 0;
    if (r > 0) {
        std::int64_t divisor = 1;
        for (std::int64_t i = 0; i < r; ++i) {
            // A capacity total of 60 over 3 rides gives 40 / 1 + 40 / 2 + 40 / 3 = 73. The divisor
            // stops at 6, so from the sixth ride on each adds the same share.
            riders += 2 * std::int64_t(s.ride_capacity_total) / r / divisor;
            if (divisor < 6) ++divisor;
        }
        if (s.cycle_length_avg > 0) riders = riders * 1000 / s.cycle_length_avg;
        riders = std::clamp<std::int64_t>(riders, 0, v);
    }
    if (riders > 0) {
        put(s.food_level_avg, s.food_level_avg - 1);
        put(s.drink_level_avg, s.drink_level_avg - 1);
    }
    const std::int64_t mood = s.mood_avg;
    const std::int64_t intensity = s.speed_avg;
    // Mood weighted over two groups. Those without a ride are moved by hunger, thirst, waiting and
    // the number of rides; riders gain from appeal and from a low speed_avg, 16 for each step
    // below 6.
    std::int64_t sum = (mood + 4 * std::int64_t(s.food_level_avg) + 4 * std::int64_t(s.drink_level_avg) - 64 - 8 * r -
                        std::int64_t(s.time_in_park_avg) / 64) * (v - riders) +
                       riders * (4 * std::int64_t(s.appeal_avg) + mood + appeal / 8 + 16 * (6 - intensity)) + mood / 32;
    put(s.mood_avg, sum / v);
    if (s.entertainer_count > 0 && s.mood_avg < 0) {
        sum += std::int64_t(s.entertainer_wage / 4) * 8 * s.entertainer_count + v * s.mood_avg;
        put(s.mood_avg, sum / v);
    }

    // Litter the handymen leave behind spoils the mood.
    put(s.litter_count, std::max<std::int64_t>(0, std::int64_t(s.litter_count) - 32 * std::int64_t(s.handyman_count)));
    put(s.mood_avg, s.mood_avg - s.litter_count);

    // Wear, repairs, a ride breaking for good and accidents.
    if (riders > 1) {
        put(s.repair_counter, std::int64_t(s.repair_counter) + 1);
        // With a cycle of 300, a counter of 16, wear 20 and speed 4, the new wear is 1 + 2 + 20 -
        // 4 + 7 = 26. A growing repair counter makes wear rise faster month by month.
        put(s.wear_avg, std::int64_t(s.cycle_length_avg) / 256 + std::int64_t(s.repair_counter) / 8 + s.wear_avg - intensity + 7);
        const std::int64_t limit = s.wear_limit_avg;
        if (s.wear_avg > limit * 3 / 4 && r > 0) {
            const std::int64_t mechanics = std::max<std::int64_t>(0, s.mechanic_count);
            // Too few mechanics remove only their share: wear 40 with 1 mechanic for 4 rides falls
            // to 30, and the counter rises by 10 / 4 = 2. One mechanic per ride clears all wear,
            // at the full 10 on the counter.
            if (mechanics < r) {
                put(s.wear_avg, std::int64_t(s.wear_avg) * (r - mechanics) / r);
                put(s.repair_counter, std::int64_t(s.repair_counter) + 10 * mechanics / r);
            } else {
                s.wear_avg = 0;
                put(s.repair_counter, std::int64_t(s.repair_counter) + 10);
            }
        }
        const std::int64_t year = sm.game_clock / ticks_per_year;
        // Wear above twice the limit destroys at most one ride in a month; the accident branch
        // covers only the range between the limit and its double. limit was read earlier, so the
        // loss of a ride cannot shift this choice.
        if (s.wear_avg > 2 * limit) {
            const int broken = ride_to_break(c, year);
            if (broken >= 0) ride_broken(s, c, broken, year);
        } else if (s.wear_avg > limit) {
            std::int64_t d = 0;
            // At least 1024 here guarantees that range is at least 1 and the remainder below has a
            // valid divisor.
            if (riders * s.wear_avg / 1024 >= 1) {
                const std::int64_t range = riders * s.wear_avg / 1000;
                d = sim_random_next() % range;
                // Drawing a second time below the first result favours small accidents. A range of
                // 4 gives at most 3, and then at most 2.
                if (d != 0) d = sim_random_next() % d;
                d = std::min(d, riders);
            }
            if (d > 0) {
                put(s.mood_avg, s.mood_avg - 1000 * d / v);
                put(s.accident_count, std::int64_t(s.accident_count) + 1);
            }
        }
    }

    // Riders start again from 1000 less the cycle length, the others wait 1000 longer. With 60 of
    // 100 riding, time 2000 and cycle 300, the average is (40 * 3000 + 60 * 700) / 100 = 1620.
    // Fatigue rises only through those without a ride.
    put(s.time_in_park_avg, ((v - riders) * (std::int64_t(s.time_in_park_avg) + 1000) +
                             riders * (1000 - std::int64_t(s.cycle_length_avg))) / v);
    put(s.fatigue_avg, (riders * std::int64_t(s.fatigue_avg) + (v - riders) * (std::int64_t(s.fatigue_avg) + 1000)) / v);
}

namespace {

// ---- the business decisions ----

struct Month {
    ParkStats& s;
    CompanyRecord& c;
    const AiParams& a = ai_params();
    std::int64_t e = 0;  // the month's profit estimate
    std::int64_t h = 0;  // money still free this month
    std::int64_t p = 0;  // loan pressure

    int pers() const { return c.personality; }
    int level() const { return c.level; }
    int second() const { return c.second_column; }
    int third() const { return c.third_column; }
    std::int64_t trait(int i) const { return c.traits[std::size_t(i)]; }
    bool planning() const { return s.plan_ride_type != no_plan; }
    // By personality and level, the tables' common index.
    std::int64_t by_level(const AiParamTable& t) const { return ai_at(t, pers(), level()); }
    std::int64_t park_value() const { return std::int64_t(s.shares_total) * s.share_price; }

    // Leaves the check against the park's value to its callers. Clearing the pressure keeps the
    // same need from causing a second loan.
    void borrow() {
        put(c.loan, std::int64_t(c.loan) + loan_step);
        put(c.cash, std::int64_t(c.cash) + loan_step);
        p = 0;
    }

    // Takes the wage from the free money at once so that later steps see less of it. The cash
    // itself first pays for the new employee next month, since wages are paid before decisions.
    void hire(std::int16_t& count, std::int64_t wage) {
        put(count, std::int64_t(count) + 1);
        put(s.staff_count, std::int64_t(s.staff_count) + 1);
        h -= wage;
    }
    // False means there was nobody to dismiss, which lets staff move on to the next kind.
    bool dismiss(std::int16_t& count) {
        if (count <= 0) return false;
        --count;
        put(s.staff_count, std::int64_t(s.staff_count) - 1);
        put(s.staff_dismissed, std::int64_t(s.staff_dismissed) + 1);
        return true;
    }

    void staff();
    void shops(bool food);
    void rides();
    void ride_attempts();
    // A purchase relieves the loan pressure more when the park's mood is already above its goal.
    void ride_bought() { p -= ai_at(a.mood_goal, pers(), level()) < s.mood_avg ? 25 : 10; }
    void service_shops();
    void scenery_and_land();
    void intensity();
    void prices();
    void loan();
};

// Without profit, at most one employee goes, entertainers first and mechanics last, and the
// pressure rises. With profit, each kind is compared with its threshold in turn, until the free
// money runs out.
void Month::staff() {
    const std::int64_t wear = s.wear_avg;
    const std::int64_t litter = s.litter_count;
    const std::int64_t wear_limit = by_level(a.wear_limit), wear_base = by_level(a.wear_base);
    const std::int64_t litter_limit = by_level(a.litter_limit);
    if (e < 1) {
        if (dismiss(s.entertainer_count)) {
            p += 3;
            h += s.entertainer_wage;
        } else if (dismiss(s.handyman_count)) {
            p += litter > 4 * litter_limit ? 10 : 5;
            h += s.handyman_wage;
        } else if (wear < wear_limit && dismiss(s.mechanic_count)) {
            p += wear_base < wear ? 20 : 10;
            h += s.mechanic_wage;
        }
        return;
    }
    // Traits and a random draw lower the threshold, so such companies hire earlier. A base of 30
    // with traits 5 and 3 at 8 and a draw of 0 gives 30 - 2 - 1 = 27.
    if (wear_base - trait(5) / 4 - trait(3) / 8 - risk_draw(c) < wear) {
        // Wear past its limit forces the hire; otherwise the profit must cover the wage and no
        // ride may be saved for.
        if (wear_limit < wear || (e - s.mechanic_wage > 0 && !planning())) hire(s.mechanic_count, s.mechanic_wage);
        else p += 1;
    } else if (dismiss(s.mechanic_count)) {
        p -= 10;
    }
    if (h < 1) {
        p += 2;
        return;
    }
    const std::int64_t handymen = s.handyman_count;
    if (litter_limit - 4 * trait(5) - 2 * trait(3) - 2 * trait(4) - 4 * risk_draw(c) < litter) {
        // Litter above twice the limit per handyman, counting the new one, overrides both profit
        // and plan: with a limit of 20 and 2 handymen that is 120.
        if (2 * litter_limit * (handymen + 1) < litter || (e - std::int64_t(s.handyman_wage) * (handymen + 1) > 0 && !planning()))
            hire(s.handyman_count, s.handyman_wage);
        else p += 1;
    } else if (dismiss(s.handyman_count)) {
        p -= 10;
    }
    if (h < 1) {
        p += 2;
        return;
    }
    const std::int64_t entertainers = s.entertainer_count;
    if (s.mood_avg < by_level(a.entertain_goal) + 4 * trait(3) + 8 * trait(4) + 16 * risk_draw(c)) {
        // Entertainers have no urgent case, so a saved plan blocks hiring them however low the
        // mood is.
        if (e - 4 * (entertainers + 1) * std::int64_t(s.entertainer_wage) > 0 && !planning())
            hire(s.entertainer_count, s.entertainer_wage);
        else p += 1;
    } else if (dismiss(s.entertainer_count)) {
        p -= 5;
    }
}

// Food shops, or drink shops: one more when the park has few for its rides,
// the best of the types not bought yet that the company can afford.
void Month::shops(bool food) {
    const std::int64_t count = food ? s.food_shop_count : s.drink_shop_count;
    if (s.accident_count >= by_level(a.accident_limit)) return;
    const std::int64_t per_shop = std::max<std::int64_t>(1, by_level(a.rides_per_shop));
    // With 7 rides, 3 rides per shop and a draw of 0, the park is served at 7 / 3 + 1 = 3 shops.
    if (count >= (std::int64_t(s.ride_count) - risk_draw(c) / 2) / per_shop + 1) return;
    const Sim& sm = sim();
    const std::int64_t first_weight = by_level(food ? a.food_quality_weight : a.drink_quality_weight);
    const std::int64_t second_weight = by_level(food ? a.drink_quality_weight : a.food_quality_weight);
    const std::int64_t floor = food ? by_level(a.shop_cash_reserve) : 0;
    int best = -1;
    std::int64_t best_score = 0;
    for (int t = 0; t < type_rows_used(sm.types.shops); ++t) {
        const ShopType& type = sm.types.shops[std::size_t(t)];
        // A type selling both food and drink that was bought in the food pass is skipped in the
        // drink pass, because its year is then set.
        if (!(type.class_flags & (food ? 1 : 2)) || c.shop_bought_year[std::size_t(t)] != 0) continue;
        if (std::int64_t(c.cash) - type.build_cost - c.loan / 16 <= floor) {
            p += 1;
            continue;
        }
        // The lowest score wins: cost raises it, while price and the needs served lower it when
        // their weights are positive.
        const std::int64_t score = by_level(a.shop_cost_weight) * type.build_cost - by_level(a.shop_price_weight) * type.price -
                                   first_weight * type.need_a - second_weight * type.need_b;
        if (best < 0 || score < best_score) {
            best = t;
            best_score = score;
        }
    }
    // The company's number comes from its address, so c must be an element of sim().companies and
    // not a copy.
    if (best >= 0) computer_shop_buy(best, int(&c - &sim().companies[0]));
}

// The size of coaster a budget buys: the l with cost(l - 1) < budget <
// cost(l); none at or below the cheapest, at a size's cost exactly, or
// above the dearest.
int coaster_size_for(std::int64_t budget) {
    for (int l = 1; l < coaster_sizes; ++l)
        if (coaster_size_table[std::size_t(l - 1)].cost < budget && budget < coaster_size_table[std::size_t(l)].cost) return l;
    return -1;
}

bool coaster_kind(const RideType& t) { return t.start_state == 6; }

// Follows up a saved plan while it is fresh and this month's profit and free money both exceed the
// budget noted with it. If cash is still short, the plan waits and nothing else is bought; a plan
// that fails these tests gives way to a new search.
void Month::rides() {
    const Sim& sm = sim();
    const int company = int(&c - &sim().companies[0]);
    const std::int64_t patience = ai_at(a.plan_patience, pers(), second());
    if (planning() && s.plan_ride_type < ride_type_rows && s.plan_budget < e && s.plan_budget < h &&
        (std::int64_t(sm.game_clock) - s.plan_time) / ticks_per_month < patience + 3) {
        const int type = s.plan_ride_type;
        const RideType& t = sm.types.rides[std::size_t(type)];
        int size = -1;
        std::int64_t price = t.price;
        if (coaster_kind(t)) {
            size = coaster_size_for(by_level(a.coaster_budget) * c.cash / 1024);
            if (size < 0) return;
            price = coaster_size_table[std::size_t(size)].cost;
        }
        if (by_level(a.ride_cash_reserve) < c.cash - price - c.loan / 8) {
            if (size >= 0 && t.rider_kind == 2) computer_coaster_buy(type, size, company);
            else computer_ride_buy(type, company);
            s.plan_ride_type = no_plan;
            s.plan_time = -1;
            ride_bought();
        }
        return;
    }
    ride_attempts();
}

// Each attempt scores the unbought types, lower being better. now and u hold the best one
// affordable today; overall and best also admit coasters and rides that some months of saving
// would pay for. The gap between the two decides between buying and planning.
void Month::ride_attempts() {
    const Sim& sm = sim();
    const int company = int(&c - &sim().companies[0]);
    const std::int64_t months_made = std::int64_t(sm.game_clock) / 1000 * 12 + 1;
    const std::int64_t cost_weight = ai_at(a.ride_cost_weight, second(), level());
    const std::int64_t appeal_weight = ai_at(a.ride_appeal_weight, second(), level());
    const std::int64_t capacity_weight = by_level(a.ride_capacity_weight);
    const std::int64_t reserve = by_level(a.ride_cash_reserve);
    const std::int64_t patience = ai_at(a.plan_patience, pers(), second());
    const std::size_t personality = std::min<std::size_t>(c.personality, 4);
    for (int attempt = 0; attempt < ride_attempt_count; ++attempt) {
        std::int64_t u = no_score, best = no_score;
        int now = -1, overall = -1, overall_size = -1;
        for (int t = 0; t < type_rows_used(sm.types.rides); ++t) {
            const RideType& type = sm.types.rides[std::size_t(t)];
            if (c.ride_bought_year[std::size_t(t)] != 0) continue;
            // A research_cost of 125 holds the type back until months_made reaches (125 - 5) / 10
            // = 12.
            if (months_made < (std::int64_t(type.research_cost) - 5) / 10) continue;
            if (coaster_kind(type)) {
                const int size = coaster_size_for(by_level(a.coaster_budget) * c.cash / 1024);
                if (size < 0) continue;
                const CoasterSize& z = coaster_size_table[std::size_t(size)];
                const std::int64_t y = cost_weight * z.cost * (trait(0) / 2 + 1) -
                                       appeal_weight * z.appeal[personality] * (trait(2) / 2 + 1) -
                                       capacity_weight * z.capacity[personality] * (trait(4) / 2 + 1);
                // The draw helps only the challenger, and the plain score is what gets stored. A
                // slightly worse type later in the table can therefore replace a better one.
                if (y - 3000 * risk_draw(c) < best) {
                    overall = t;
                    overall_size = size;
                    best = y;
                }
                continue;
            }
            const std::int64_t price = type.price;
            const std::int64_t y = cost_weight * price * (trait(0) / 3 + 1) - appeal_weight * type.appeal * (trait(2) / 3 + 1) -
                                   capacity_weight * type.capacity * (trait(4) / 3 + 1);
            if (c.cash - price - c.loan / 8 < 1) {
                p += 1;
            } else if (y - 3000 * risk_draw(c) < u) {
                now = t;
                u = y;
                if (y < best) {
                    overall = t;
                    overall_size = -1;
                    best = y;
                }
            }
            if (h > 0) {
                // Counts on the free money of all the months the company is willing to wait, so a
                // ride too dear today can still become overall.
                if (reserve < c.cash + h * patience - price - c.loan / 16) {
                    if (y - 3000 * risk_draw(c) < best) {
                        overall = t;
                        overall_size = -1;
                        best = y;
                    }
                } else {
                    p += 1;
                }
            }
        }
        if (now < 0 && overall < 0) {
            // With rides in the park, a fruitless search only builds pressure, and it repeats: a
            // mood below the goal adds up to 50 over ten attempts.
            if (s.ride_capacity_total > 0) {
                const std::int64_t goal = by_level(a.mood_goal);
                if (s.mood_avg < goal) p += 5;
                else if (s.mood_avg > goal) p += 1;
                continue;
            }
            // A park without ride capacity borrows instead and searches again with the new cash,
            // as long as its value covers the larger loan.
            if (park_value() >= std::int64_t(c.loan) + loan_step) {
                borrow();
                continue;
            }
            return;
        }
        // With u at 9000 and a margin of 2000, a best of 6500 is worth saving for, while 7500 is
        // bought at once.
        if (best < u - ai_at(a.plan_margin, pers(), level())) {
            s.plan_ride_type = std::uint8_t(overall);
            put(s.plan_time, sm.game_clock);
            // rides later asks for a profit above this figure, so the plan goes ahead only once
            // the company earns more than today.
            put(s.plan_budget, e);
            return;
        }
        if (overall >= 0) {
            const RideType& type = sm.types.rides[std::size_t(overall)];
            if (overall_size >= 0 && type.rider_kind == 2) computer_coaster_buy(overall, overall_size, company);
            else computer_ride_buy(overall, company);
            s.plan_ride_type = no_plan;
            s.plan_time = -1;
            ride_bought();
        }
        return;
    }
}

// Service shops, all of them, once the company is well off.
void Month::service_shops() {
    const Sim& sm = sim();
    // At level 3 this takes more than 60000 in cash, and each purchase below must leave more than
    // 30000 after an eighth of the loan. Cash is read again for every shop.
    if (c.cash <= (6 - std::int64_t(level())) * 20000) return;
    for (int t = 0; t < type_rows_used(sm.types.shops); ++t) {
        const ShopType& type = sm.types.shops[std::size_t(t)];
        if (type.service_bit == 0 || c.shop_bought_year[std::size_t(t)] != 0) continue;
        if (std::int64_t(c.cash) - type.build_cost - c.loan / 8 > 60000 - std::int64_t(level()) * 10000)
            computer_shop_buy(t, int(&c - &sim().companies[0]));
    }
}

void Month::scenery_and_land() {
    const std::int64_t will = trait(5);
    if (will <= 0) return;
    std::int64_t n = will;
    const std::int64_t scenery_floor = ai_at(a.scenery_reserve, second(), level());
    if (c.cash - 100 * will < scenery_floor) n = (c.cash - scenery_floor) / 100;
    if (n > 0) {
        put(s.scenery_count, std::int64_t(s.scenery_count) + n);
        put(c.cash, std::int64_t(c.cash) - n);
    }
    // A will of 12 at personality 2 gives 12 / 3 = 4 lots, which cost 20000 and add 36 to
    // land_count. If that would break the reserve, only the lots that fit above it are bought.
    std::int64_t land = will / (std::int64_t(pers()) + 1);
    const std::int64_t land_floor = ai_at(a.land_reserve, second(), level());
    if (c.cash - 5000 * land < land_floor) land = (c.cash - land_floor) / 5000;
    if (land > 0) {
        put(s.land_count, std::int64_t(s.land_count) + 9 * land);
        put(c.cash, std::int64_t(c.cash) - 5000 * land);
    }
    // The will is used up by what was bought. Once it is at or below 0, the check at the top ends
    // this spending.
    put(c.traits[5], will - std::max<std::int64_t>(n, 0) - std::max<std::int64_t>(land, 0));
}

// Moves speed_avg by at most one step a month, within 0 to 6. A lower speed lifts the riders' mood
// but adds wear, so it falls when mood is poor and wear low, and rises in the opposite case.
void Month::intensity() {
    const std::int64_t mood = s.mood_avg, wear = s.wear_avg;
    if (mood < ai_at(a.intensity_mood_floor, pers(), third()) - 20 * trait(2) - 20 * trait(4) &&
        wear < ai_at(a.wear_limit, pers(), third()) && s.speed_avg > 0)
        --s.speed_avg;
    else if (ai_at(a.intensity_mood_ceiling, pers(), third()) < mood && ai_at(a.wear_base, pers(), third()) < wear &&
             s.speed_avg < 6)
        ++s.speed_avg;
}

void Month::prices() {
    const std::int64_t appeal = s.ride_appeal_total;
    const std::int64_t base = appeal * 160 / 128, top = appeal * 320 / 128;
    const std::int64_t room = std::int64_t(s.bus_capacity) + s.rank_bonus;
    const std::int64_t want = room + trait(0) / 8 + risk_draw(c) / 2 - by_level(a.price_restraint) - trait(1) / 8;
    // With appeal 40, room 44 and want 33, the price is 50 + 50 * 33 / 44 = 87. A want equal to
    // room gives the top price of 100, and a room of 0 leaves the base.
    put(s.entry_price, std::max<std::int64_t>(0, base + div_or_0((top - base) * want, room)));
    const std::int64_t markup = by_level(a.shop_markup) + 2 * trait(0);
    const auto marked = [&](std::uint16_t& price, std::uint16_t base_price) {
        // A base price of 100 at a markup of 30 sells for 130. Starting from the base each time
        // keeps markups from piling up over the months.
        put(price, std::int64_t(base_price) + std::int64_t(base_price) * markup / 100);
    };
    marked(s.food_price_avg, s.food_base_price_avg);
    marked(s.drink_price_avg, s.drink_base_price_avg);
    marked(s.service_price_avg, s.service_base_price_avg);
}

void Month::loan() {
    const std::int64_t target = by_level(a.cash_target);
    // Missing cash weighs far more than spare cash: 6400 below the target adds 100, 6400 above it
    // takes off only 3.
    if (c.cash < target) p += (target - c.cash) / 64;
    else p -= (c.cash - target) / 2048;
    put(c.loan_pressure, p);
    // Read back so that the tests below use the value as held within the field.
    p = c.loan_pressure;
    if (p > c.loan / 256 + 100 && park_value() * 128 / 128 >= std::int64_t(c.loan) + loan_step) {
        borrow();
    } else if (p < -100 && c.loan >= loan_step && c.cash > loan_step) {
        put(c.loan, std::int64_t(c.loan) - loan_step);
        put(c.cash, std::int64_t(c.cash) - loan_step);
        p = 0;
    }
    // Between two and three times the target the level stays as it is, which keeps a company near
    // one threshold from switching back and forth every month.
    if (c.cash < 2 * target) c.level = std::uint8_t(ai_at(a.fallback_level, pers(), third()));
    else if (c.cash > 3 * target && c.level != c.level_orig) c.level = c.level_orig;
}

void computer_company_month(CompanyRecord& c) {
    Sim& sm = sim();
    if (c.park >= park_count) return;
    ParkStats& s = sm.parks[c.park];
    // Runs first so that this month's gate and shop takings are part of the profit estimate below.
    computer_park_month(s, c);

    const std::int64_t pay = std::int64_t(s.mechanic_count) * s.mechanic_wage + std::int64_t(s.handyman_count) * s.handyman_wage +
                             std::int64_t(s.entertainer_count) * s.entertainer_wage;
    put(c.cash, std::int64_t(c.cash) - pay);
    put(s.staff_costs, std::int64_t(s.staff_costs) + pay);

    Month m{s, c};
    // The months begun this year, counting the current one, so the divisor is at least 1 even on
    // the year's first tick.
    const std::int64_t months = sm.game_clock % ticks_per_year / ticks_per_month + 1;
    const std::int64_t interest = std::int64_t(sm.interest_rate) * c.loan / 16384;
    m.e = (std::int64_t(s.gate_takings) + s.shop_takings) / months - std::int64_t(s.staff_costs) / months - interest;
    if (c.loan > 0) put(c.cash, std::int64_t(c.cash) - interest);
    m.h = m.e;
    m.p = c.loan_pressure;

    // Staff come first because hiring reduces the free money that a ride plan is tested against.
    // The loan comes last: it needs the pressure gathered by all the other steps, and it may
    // change the level they read.
    m.staff();
    m.shops(true);
    m.shops(false);
    m.rides();
    m.service_shops();
    m.scenery_and_land();
    m.intensity();
    m.prices();
    m.loan();
    // loan stored the pressure before a loan or repayment could clear it, so the final value is
    // written again.
    put(c.loan_pressure, m.p);
}

}  // namespace

void rivals_step() {
    Sim& s = sim();
    for (int i = 0; i < company_count; ++i) {
        CompanyRecord& c = s.companies[std::size_t(i)];
        if (c.state == company_none) continue;
        c.tick_counter = std::int16_t(c.tick_counter + 1);
        // Companies act only once per period; the counter restarts for human companies too.
        if (c.tick_counter < std::int32_t(c.period)) continue;
        c.tick_counter = 0;
        switch (c.state) {
        case company_local_human:
            // Of the companies in this state, only the current one has its park evaluated here.
            if (i == current_company_index()) park_stats_evaluate(i);
            break;
        case company_other_human: break;
        default: computer_company_month(c); break;
        }
    }
}

}  // namespace wendmoor
