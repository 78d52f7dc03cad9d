/*
 * Recomputes a park's averages from the things standing in it. The old figures are cleared, one
 * pass over the thing table gathers sums for rides, shops and visitors, and the sums are then
 * divided by counts the park record already holds. Those counts are not recounted here, so they
 * must be kept in step with the table whenever a thing is added or removed. The pass also has one
 * effect outside the statistics: it raises staff pay to the current player's rates.
 */
#include "wendmoor/sim/economy/park_averages.h"

#include <cstdint>

#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/staff/staff.h"
#include "wendmoor/sim/things/thing.h"
#include "wendmoor/sim/things/type_tables.h"

namespace wendmoor {

namespace {

// Sums are kept wide and only the quotients stored, so a park of many rides
// or visitors cannot wrap a narrow field before the division.
template <class T>
T average(std::int64_t sum, int count) {
    // An empty park or a missing kind of shop gives 0 instead of a division by zero. The quotient
    // is cut towards zero and must fit T.
    return count > 0 ? T(sum / count) : T(0);
}

struct ShopSums {
    std::int64_t need_a = 0, need_b = 0, price = 0, base_price = 0, win_chance = 0;
};

}  // namespace

// The things are not matched against the company, so the call makes sense only for the company
// whose park the thing table holds. A company or park index outside its table leaves everything
// unchanged.
void park_stats_evaluate(int company) {
    Sim& s = sim();
    if (company < 0 || company >= company_count) return;
    const int park_index = s.companies[std::size_t(company)].park;
    if (park_index >= park_count) return;
    ParkStats& p = s.parks[std::size_t(park_index)];
    const PlayerRecord& player = current_player_record();

    p.mood_total = 0;
    p.mood_avg = 0;
    p.appeal_avg = 0;
    p.speed_avg = 0;
    p.wear_limit_avg = 0;
    p.cycle_length_avg = 0;
    p.wear_avg = 0;
    p.repair_counter = 0;
    p.food_level_avg = p.drink_level_avg = 0;
    p.money_avg = p.time_in_park_avg = 0;
    p.fatigue_avg = 0;
    p.service_price_avg = p.service_base_price_avg = 0;
    p.food_need_a_avg = p.food_need_b_avg = 0;
    p.food_price_avg = p.food_base_price_avg = 0;
    p.drink_need_a_avg = p.drink_need_b_avg = 0;
    p.drink_price_avg = p.drink_base_price_avg = 0;
    p.game_value_avg = 0;
    p.win_chance_avg = 0;
    p.prize_avg = p.chance_price_avg = 0;
    // Things are numbered from 1, so 0 stands for no ride.
    p.most_worn_ride = 0;

    const int month = int(s.game_clock % 12000 / 1000);
    // A running mean over the year's months, which is why the old value is not cleared above.
    // Month 0 takes the capacity as it is; in month 3 an average of 20 and a capacity of 40 give
    // (3 * 20 + 40) / 4 = 25. A second call in the same month would weigh the capacity in again
    // and give 28.
    p.bus_capacity_avg = std::uint8_t((month * p.bus_capacity_avg + p.bus_capacity) / (month + 1));

    std::int64_t speed = 0, wear_limit = 0, cycle = 0, wear = 0;
    std::uint32_t most_wear = 0;
    ShopSums service, food, drink, chance;
    std::int64_t mood = 0, food_level = 0, drink_level = 0, money = 0, time_in_park = 0, fatigue = 0;
    // thing_end is itself a used index, hence the <=; the second test keeps a too large value
    // inside the table.
    for (int i = 1; i <= s.thing_end && i < int(s.things.size()); ++i) {
        Thing& t = s.things[std::size_t(i)];
        switch (t.kind) {
        case M_RIDE: {
            const RideType* type = ride_type_of_link(s.types, t.link);
            // A ride of unknown type adds nothing to the sums but is still part of ride_count if
            // the park counted it, which lowers the averages.
            if (!type) break;
            speed += t.speed;
            wear_limit += type->wear_limit;
            cycle += type->cycle_length;
            wear += t.wear;
            // Only open rides compete, while closed ones still count in the wear average. On equal
            // wear the lower index stays, and a ride without wear is never chosen.
            if (t.wear > most_wear && t.open == 1) {
                most_wear = t.wear;
                p.most_worn_ride = std::int16_t(i);
            }
            break;
        }
        case M_SHOP: {
            const ShopType* type = shop_type_of_link(s.types, t.link);
            if (!type) break;
            // Each shop goes into one sum at most, the first that fits: a service_bit wins over
            // all flags, and class_flags of 3 count as food, not drink. A shop that fits none is
            // left out.
            ShopSums* sums = type->service_bit != 0      ? &service
                             : type->class_flags & 1     ? &food
                             : type->class_flags & 2     ? &drink
                             : type->class_flags & 8     ? &chance
                                                         : nullptr;
            if (!sums) break;
            sums->need_a += type->need_a;
            sums->need_b += type->need_b;
            sums->price += type->price;
            sums->base_price += type->base_price;  // a game's prize
            sums->win_chance += type->win_chance;
            break;
        }
        case M_STAFF: {
            if (t.look >= s.types.staff.size()) break;
            const std::uint16_t staff_class = s.types.staff[t.look].staff_class;
            const std::uint16_t figure = staff_class == class_entertainer ? player.entertainer_pay
                                         : staff_class == class_mechanic  ? player.mechanic_pay
                                         : staff_class == class_handyman  ? player.handyman_pay
                                                                          : 0;
            // Pay is only ever raised: at a rate of 50 someone on 40 goes to 50, and someone on 60
            // keeps 60.
            if (t.pay < figure) t.pay = figure;
            break;
        }
        case M_PERSON:
            if (t.owner < 0) break;
            mood += t.mood;
            food_level += t.food;
            drink_level += t.drink;
            money += t.money;
            // The clock is widened before the subtraction, so a treat_time later than the clock
            // gives a negative span and not a huge wrapped one.
            time_in_park += std::int64_t(s.game_clock) - t.treat_time;
            fatigue += t.fatigue;
            break;
        default: break;
        }
    }

    p.service_price_avg = average<std::uint16_t>(service.price, p.service_shop_count);
    p.service_base_price_avg = average<std::uint16_t>(service.base_price, p.service_shop_count);
    p.food_need_a_avg = average<std::int16_t>(food.need_a, p.food_shop_count);
    p.food_need_b_avg = average<std::int16_t>(food.need_b, p.food_shop_count);
    p.food_price_avg = average<std::uint16_t>(food.price, p.food_shop_count);
    p.food_base_price_avg = average<std::uint16_t>(food.base_price, p.food_shop_count);
    p.drink_need_a_avg = average<std::int16_t>(drink.need_a, p.drink_shop_count);
    p.drink_need_b_avg = average<std::int16_t>(drink.need_b, p.drink_shop_count);
    p.drink_price_avg = average<std::uint16_t>(drink.price, p.drink_shop_count);
    p.drink_base_price_avg = average<std::uint16_t>(drink.base_price, p.drink_shop_count);
    // Unlike its neighbours this divides a total kept in the park record, as appeal_avg does
    // below; the pass gathers no sum for it.
    p.game_value_avg = average<std::uint16_t>(p.game_value_total, p.chance_shop_count);
    p.win_chance_avg = average<std::uint8_t>(chance.win_chance, p.chance_shop_count);
    p.prize_avg = average<std::uint16_t>(chance.base_price, p.chance_shop_count);
    p.chance_price_avg = average<std::uint16_t>(chance.price, p.chance_shop_count);
    p.shop_count = std::uint8_t(p.food_shop_count + p.drink_shop_count + p.service_shop_count + p.chance_shop_count);

    p.mood_total = std::int32_t(mood);
    // Persons with a negative owner were skipped in the sums, so this count must leave them out
    // too for the averages to be true.
    const int visitors = p.visitors_in_park;
    p.mood_avg = average<std::int32_t>(mood, visitors);
    p.food_level_avg = average<std::int16_t>(food_level, visitors);
    p.drink_level_avg = average<std::int16_t>(drink_level, visitors);
    p.money_avg = average<std::uint32_t>(money, visitors);
    p.time_in_park_avg = average<std::uint32_t>(time_in_park, visitors);
    p.fatigue_avg = average<std::int32_t>(fatigue, visitors);

    const int rides = p.ride_count;
    p.appeal_avg = average<std::int16_t>(p.ride_appeal_total, rides);
    p.speed_avg = average<std::uint8_t>(speed, rides);
    p.wear_limit_avg = average<std::int16_t>(wear_limit, rides);
    p.cycle_length_avg = average<std::int16_t>(cycle, rides);
    p.wear_avg = average<std::int32_t>(wear, rides);
}

}  // namespace wendmoor
