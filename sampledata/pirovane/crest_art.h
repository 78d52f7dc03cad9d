// "CREST.BIN": the heraldic shields the trading game shows for who holds
// what, 48 by 48 raw pixels each in the game palette, one after the other:
// four crests for each of the four families (pictures 4f to 4f + 3; a
// family's field colour stays, the charge changes), an empty grey shield
// for nobody (16), a black shield with crossed bones for the pirates (17)
// and the arms of the five foreign powers, Genoa, Florence, Rome, France
// and Spain (18 to 22).
#pragma once
#include <cstdint>
#include <vector>

namespace pvdata {

constexpr int crest_pixels = 48;
constexpr int crest_count = 23;

std::vector<std::uint8_t> crest_file();

}  // namespace pvdata
