// The city economy: prices and stocks that drift back to their normal
// levels, buying and selling load by load, disturbances around a city,
// the players' standing warehouse orders, and the markets of a new game.
#pragma once
#include <cstdint>

namespace pirovane {

struct CityRecord;
struct CityList;

// The Florins one load at a price (tenths of a Florin) costs or fetches.
inline int load_price(int price) { return (price + 5) / 10; }
// The guard kind a city offers in place of the one asked for.
int city_guard_kind(const CityRecord* city, int good);

int city_item_price_check(const CityRecord* city, int good, std::int32_t money);
int city_item_buy(CityRecord* city, int* good, std::int32_t* money);
int city_item_sell(CityRecord* city, int good, std::int32_t* money);
int citylist_disturb_area(CityList* list, int x, int y, int radius, int strength);
void citylist_market_step(CityList* list);
void citylist_warehouses_step(CityList* list);
int warehouse_enlarge_offer(CityRecord* city);
void citylist_new_game_market(CityList* list);
void citylist_hire_lists_build(CityList* list);

}  // namespace pirovane
