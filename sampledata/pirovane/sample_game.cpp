/*
 * Boots a machine with the given directory as drive C, runs the game's own set-up and turn code
 * with nobody at the controls, and saves the result. Paths and the random seed are set before the
 * world is loaded, and seat 0 turns human after loading, so the set-up treats it like the other
 * seats. The steps share the global pirovane::game. The result is carried in ok, which turns true
 * only when savegame_write returns 0.
 */
#include "sampledata/pirovane/sample_game.h"

#include <cstdio>
#include <cstring>

#include "pc/crt/crt.h"
#include "pc/machine.h"
#include "pc/machine_calls.h"
#include "pc/profile.h"
#include "pirovane/platform/files.h"
#include "pirovane/screens/new_game_setup.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/savegame.h"
#include "pirovane/world/newgame.h"
#include "pirovane/world/turnloop.h"

namespace pvdata {

bool write_sample_game(const std::string& directory) {
    pc::Profile profile;
    profile.time_limit_s = 100000;
    profile.drives['C'] = directory;
    pc::boot(profile);
    bool ok = false;
    try {
        static char program[] = "C:\\PIROVANE.EXE";
        char* argv[] = {program, nullptr};
        pirovane::path_init(argv);
        pc::crt::srand(1502);
        // The set-up as a player leaves it with every seat the computer's.
        pirovane::new_game_players_reset();
        for (int p = 0; p < pirovane::player_count; ++p) pirovane::game.families[p].type = 3;
        if (pirovane::new_game_world_load()) {
            // The first seat is a person's: the game waits for him after
            // three turns of the others.
            pirovane::FamilyRecord& you = pirovane::game.families[0];
            you.type = pirovane::player_human;
            std::snprintf(you.name, sizeof you.name, "Ziani");
            for (int turn = 0; turn < 3 * 4; ++turn) {
                pirovane::player_turn_end();
                if (!pirovane::next_player()) break;
            }
            // The counted turns need not stop on seat 0, so play goes on until the human's seat is
            // current and the saved game opens on it.
            while (pirovane::game.current_player != 0) {
                pirovane::player_turn_end();
                if (!pirovane::next_player()) break;
            }
            std::snprintf(pirovane::game.game_file_name, sizeof pirovane::game.game_file_name, "C:\\SAMPLE.GAM");
            ok = pirovane::savegame_write(nullptr, "C:\\SAMPLE.GAM") == 0;
        }
    } catch (const pc::ProgramExit& e) {
        std::fprintf(stderr, "the game ended while its sample was made (code %d)\n", e.code);
    }
    // Reached after a ProgramExit too, since that is caught above.
    pc::shutdown();
    if (!ok) std::fprintf(stderr, "cannot write %s/SAMPLE.GAM\n", directory.c_str());
    return ok;
}

}  // namespace pvdata
