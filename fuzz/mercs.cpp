// The trading game's mercenary companies: a company file (Merc*.STS) read
// as a new game reads it beside the home army's and fleet's, or the
// companies' block of a saved game. The input's first byte chooses: even,
// the rest is the company file; odd, the saved block.
#include <cstdlib>
#include <cstring>

#include "fuzz/pirovane_state.h"
#include "fuzz/support/fuzz_machine.h"
#include "pirovane/world/saved_game.h"
#include "pirovane/world/mercs.h"
#include "pirovane/world/gamestate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pirovane;
    fuzz::machine();
    fuzz::begin_input();
    fuzz::pirovane_fresh_state();
    if (size == 0) return 0;
    fuzz::pirovane_small_world();
    const char* homes[][2] = {
        {"C:\\HOMEA.STS", "Home Army\r\n0\r\nVenice\r\n7\r\n14\r\n"},
        {"C:\\HOMEF.STS", "Home Fleet\r\n0\r\nVenice\r\n11\r\n"},
    };
    for (const auto& h : homes) fuzz::keep_file(h[0], {reinterpret_cast<const std::uint8_t*>(h[1]), std::strlen(h[1])});
    const char* name = data[0] & 1 ? "C:\\MERCS.BIN" : "C:\\MERCX.STS";
    if (!fuzz::put_file(name, {data + 1, size - 1})) return 0;
    try {
        if (data[0] & 1) {
            if (File* f = pc::crt::fopen(name, "rb")) {
                int failures = mercs_read(saved_game_running(), f);
                pc::crt::fclose(f);
                // What was taken is sound enough for the rules to use.
                if (failures == 0) {
                    for (MercCompany* c = game.merc_list; c; c = c->next) {
                        if (c->unit_count < 1 || c->unit_count > 15 || !std::memchr(c->name, 0, sizeof c->name))
                            std::abort();
                        merc_upkeep(c);
                    }
                }
            }
        } else {
            mercs_load();
            for (MercCompany* c = game.merc_list; c; c = c->next) {
                if (c->unit_count > 15 || !std::memchr(c->name, 0, sizeof c->name)) std::abort();
                for (int i = 0; i < c->unit_count; ++i)
                    if (c->units[i] < 7 || c->units[i] > 14) std::abort();
            }
        }
    } catch (const pc::ProgramExit&) {  // "Missing Files!" and the like
    }
    fuzz::pirovane_fresh_state();
    return 0;
}
