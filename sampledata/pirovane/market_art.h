// The pictures of the market, the warehouses and the budget, in the game
// palette: the Buy/Sell and warehouse screens' backgrounds (with the trash
// bin), the budget's ledger, the goods' 32 by 32 pictures of RESOURCE.BIN
// and the coins the politics screens count with.
#pragma once
#include <cstdint>
#include <vector>

#include "sampledata/pirovane/toolkit_art.h"

namespace pvdata {

// RESOURCE.BIN: 44 pictures of 32 by 32 raw pixels (0 transparent): goods
// 0 to 19, 20 an empty place, 21 a place that does not exist, 22 + g the
// buy-order picture of good g, two unused.
constexpr int resource_picture_size = 32;
constexpr int resource_picture_count = 44;
Bytes resource_pictures();

// "SCRN\BUYSELL.PCX" and "SCRN\WAREHOUS.PCX", 640 by 480 (the trash bin at
// x 567-618, y 369-434), and "SCRN\ENDTURN.PCX", 576 by 320.
Bytes buysell_background();
Bytes warehouse_background();
Bytes endturn_background();

// "coins.bin" (two 16 by 16 coins: a small silver one, a large gold one)
// and "coin.bin" (the same, 8 by 8).
Bytes coin_pictures(int size);

// Every file above under its name in the data set.
std::vector<NamedFile> market_files();

}  // namespace pvdata
