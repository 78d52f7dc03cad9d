// The year's end, as the awards ceremony runs it in its course: the books
// opened for the new year before its pages, and closed when the player
// leaves them, with the prize the trophies won.
#pragma once
#include <cstdint>

namespace wendmoor {

// The month's ledger emptied, the share market's year, the ceremony's count
// of finished players cleared and the companies a player asked for set up.
void year_end_begin();
// Every park's yearly counters cleared, the prize booked, the companies'
// traits a year on (from the first year's end) and the wait until every
// player has finished the ceremony.
void year_end_finish(std::int32_t prize);

}  // namespace wendmoor
