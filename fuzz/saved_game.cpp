// The blocks of a trading game's saved game, read in the order a load reads
// them: the map with its roads, chart and exploration layers, the cities
// in their saved form, the groups.
#include "fuzz/pirovane_state.h"
#include "fuzz/support/fuzz_machine.h"
#include "pirovane/world/mapfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pirovane;
    fuzz::machine();
    fuzz::begin_input();
    fuzz::pirovane_fresh_state();
    if (fuzz::put_file("C:\\SAVE.GAM", {data, size})) {
        try {
            File* f = pc::crt::fopen("C:\\SAVE.GAM", "rb");
            if (f) {
                if (map_read(f, 0, 1) == 0) {
                    game.city_list = citylist_new();
                    citylist_read(game.city_list, f, 1);
                    groups_read(f);
                }
                pc::crt::fclose(f);
            }
        } catch (const pc::ProgramExit&) {
        }
    }
    fuzz::pirovane_fresh_state();
    return 0;
}
