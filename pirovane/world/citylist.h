// The city list: every city of the world in one array sorted by position,
// so the city on a cell is found by bisection; the city part of map files,
// saved games and the modem turn exchange; and the travel table a map file
// carries.
#pragma once
#include <cstdint>

#include "pirovane/world/binio.h"

namespace pirovane {

constexpr int goods_count = 20;

struct CityRecord {
    std::int16_t x;
    std::int16_t y;
    char name[20];
    std::uint16_t price[goods_count];         // tenths of a Florin
    std::uint16_t base_price[goods_count];    // a map file holds it divided by 10
    std::uint16_t stock[goods_count];         // 1/256 units
    std::uint16_t normal_stock[goods_count];  // a map file holds whole units
    std::uint8_t availability[goods_count];
    std::uint8_t good_flags[goods_count];     // bit 0 offered here, bits 1-3 export range
    std::uint8_t culture;                     // 0 European, 1 Asian, 2 Arabic, 3 European
    std::uint8_t relic;                       // relic number + 1, 0 none
    std::uint8_t relic_factor;
    std::uint8_t plague;
    std::uint8_t hire[15];                    // unit types for hire, ended by 255; bit 7 unavailable now
    std::uint8_t open_to[4];
    std::uint8_t holder;
    std::int32_t damage;
    std::uint8_t max_stock[goods_count];
    std::uint8_t warehouse_goods[4][32];      // good + 1 in bits 0-5, bit 6 sell order, bit 7 buy order
    std::uint16_t warehouse_quantity[4][32];  // Florins paid for each slot's load
    std::uint8_t warehouse_slots[4];

    bool operator==(const CityRecord&) const = default;
};

struct CityList {
    std::int32_t failures = 0;
    CityRecord* cities = nullptr;
    std::int16_t count = 0;
    std::int16_t capacity = 0;
    std::uint16_t plague_timer = 0;
    std::uint8_t* travel = nullptr;  // count x count bytes, row-major, or none
};

// The forms of a stored city record.
enum CityForm { city_form_map = 0, city_form_saved = 1, city_form_exchange = 2 };

// The fields after the name, in the form's order.
const pc::RecordCodec<CityRecord>& city_codec_tail(int form);
// The position, which map files and saved games hold before the name.
const pc::RecordCodec<CityRecord>& city_codec_head();

// A list object from the program's heap, and its end.
CityList* citylist_new();
void citylist_delete(CityList* list);

void citylist_create(CityList* list, int capacity);
void citylist_read(CityList* list, File* f, int saved_game);
int citylist_read_transfer(CityList* list, File* f);
int city_read(CityRecord* city, File* f, int mode);
int citylist_write(CityList* list, File* f, int mode);
int city_write(const CityRecord* city, File* f, int mode);
// Inserts a copy at its sorted place; the index, or -1 when a city already
// stands on that cell.
int citylist_add(CityList* list, const CityRecord& city);
void citylist_destroy(CityList* list);
int citylist_search(const CityList* list, int x, int y, std::uint32_t* status, int mode);
int citylist_index_at(const CityList* list, int x, int y);
CityRecord* citylist_find_by_name(CityList* list, const char* text);
int city_distance(const CityRecord* city, int x, int y, int mode);

// The city on a cell of the game's list, or none.
CityRecord* city_at(int x, int y);

}  // namespace pirovane
