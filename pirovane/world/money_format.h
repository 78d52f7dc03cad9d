// The one way Florins are written on every screen and in every message:
// the whole number with its thousands separated by ",".
#pragma once
#include <cstdint>

namespace pirovane {

// Room for the longest text, "-2,147,483,648" and its end.
constexpr int money_text_size = 16;

// Writes into buffer (at least money_text_size bytes) and returns it.
char* money_format(std::int32_t value, char* buffer);

}  // namespace pirovane
