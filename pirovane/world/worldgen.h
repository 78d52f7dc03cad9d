// A random world in place of the historic one: land and sea, mountain
// ranges, forests, hills, deserts beside the mountains, rivers from the
// coast inland, the map file's cities on new sites, and Venice on a site
// with water, land and neighbours enough.
#pragma once
#include <cstdint>

namespace pirovane {

struct WorldParams {
    std::int32_t ocean;      // percent of the world
    std::int32_t mountains;  // percent of the land
    std::int32_t hills;      // weight
    std::int32_t forest;     // percent of the land
    std::int32_t desert;     // percent of the land
    std::int32_t large_rivers;
    std::int32_t small_rivers;
    std::int32_t scatter;    // first seeds of the minority of land and sea
};

// What the player gets when he takes the default parameters.
constexpr WorldParams world_default_params{55, 10, 15, 35, 5, 10, 20, 10};

// Asks whether to take the default parameters; 1 after generating with
// them, else what the parameter dialog gives (0 cancelled).
int world_generate_ask();

// The dialog of the generator's parameters: 0 when cancelled, else what
// generating with them gave.
int world_params_dialog();

// The scatter of the dialog's text: at most 50, 20 when 2 or less.
int world_scatter_from_text(const char* text);

// Makes the world on the map grid and the city list read from the map
// file. 1 when made; 0, after a message, when no world with a site for
// Venice came out of a bounded number of tries (the city list is then as
// the map file had it).
int world_generate(const WorldParams& params);

}  // namespace pirovane
