// What the market screens draw and others borrow: a city's market line of
// one good, the player's warehouse places, goods pictures in columns, rows
// of coins, and a picture flying from one place of the screen to another.
#pragma once
#include <cstdint>

namespace pirovane {

struct CityRecord;

// The places of the market screen's layout (16-pixel font).
struct Point {
    int x, y;
};
Point market_good_place(int good);  // the line of a good; guards at the guards line
Point market_hold_place(int hold);
Point market_slot_place(int slot);

// Picture p (0 to 43) of RESOURCE.BIN, or none while it is not loaded.
const std::uint8_t* goods_picture(int picture);
constexpr int picture_empty = 20;
constexpr int picture_missing = 21;
constexpr int picture_buy_order = 22;  // plus the good

// x and y -1: the market screen's place for the good.
void market_line_draw(int good, int x, int y, int width, const CityRecord* city);
// slot -1 all 32, -2 all 32 moved 32 right and 28 down.
void warehouse_draw(int slot, const CityRecord* city);
void goods_column_draw(int x1, int y, int x2, int row_height);
// 1, or 0 when memory is short.
int coin_pictures_load();
void coin_row_draw(int x, int y, int width, int count, int clear);
void icon_fly(int from_x, int from_y, int to_x, int to_y, const std::uint8_t* picture, int width, int height, int step);

}  // namespace pirovane
