// What a computer company buys for its park, which exists only in its
// statistics: a ride, a roller coaster of a size, a shop.
#pragma once
#include <array>
#include <cstdint>

namespace wendmoor {

// The six roller-coaster sizes a computer company chooses from: the cost,
// and the capacity and appeal by personality.
struct CoasterSize {
    std::int32_t cost;
    std::array<std::uint8_t, 5> capacity;
    std::array<std::uint8_t, 5> appeal;
};
constexpr int coaster_sizes = 6;
extern const std::array<CoasterSize, coaster_sizes> coaster_size_table;

// Each returns false and changes nothing for a type or company outside its
// table.
bool computer_ride_buy(int ride_type, int company);
bool computer_coaster_buy(int ride_type, int size, int company);
bool computer_shop_buy(int shop_type, int company);

}  // namespace wendmoor
