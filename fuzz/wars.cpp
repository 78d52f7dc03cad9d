// The trading game's historic wars: a war file (War*.DAT) read as a new
// game reads it, or the wars' block of a saved game. The input's first
// byte chooses: even, the rest is the war file; odd, the saved block.
#include <cstdlib>
#include <cstring>

#include "fuzz/pirovane_state.h"
#include "fuzz/support/fuzz_machine.h"
#include "pirovane/world/saved_game.h"
#include "pirovane/world/wars.h"
#include "pirovane/world/gamestate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pirovane;
    fuzz::machine();
    fuzz::begin_input();
    fuzz::pirovane_fresh_state();
    if (size == 0) return 0;
    fuzz::pirovane_small_world();
    const char* name = data[0] & 1 ? "C:\\WARS.BIN" : "C:\\WARX.DAT";
    if (!fuzz::put_file(name, {data + 1, size - 1})) return 0;
    try {
        if (data[0] & 1) {
            if (File* f = pc::crt::fopen(name, "rb")) {
                wars_read(saved_game_running(), f);
                pc::crt::fclose(f);
            }
        } else {
            wars_load();
        }
        // What was taken is sound enough for the wars' step.
        for (WarRecord* w = game.war_list; w; w = w->next) {
            if (w->origin < 0 || w->origin >= game.city_list->count || w->target < 0 ||
                w->target >= game.city_list->count || w->unit_count > 15 || !std::memchr(w->name, 0, sizeof w->name))
                std::abort();
        }
    } catch (const pc::ProgramExit&) {
    }
    fuzz::pirovane_fresh_state();
    return 0;
}
