// The trading game's history and high-score files, read and added to as
// the end of a game and the player graphs do. The input's first byte says
// how many of the following bytes are the history; the rest is the table
// of all games.
#include <cstdlib>

#include "fuzz/pirovane_state.h"
#include "fuzz/support/fuzz_machine.h"
#include "pirovane/platform/memory.h"
#include "pirovane/world/history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pirovane;
    fuzz::machine();
    fuzz::begin_input();
    // The returns before the game's calls leave its state as they found it.
    fuzz::pirovane_first_state();
    if (size == 0) return 0;
    std::size_t split = std::size_t(data[0]) * 4;
    if (split > size - 1) split = size - 1;
    if (!fuzz::rewrite_file("C:\\HISTORY.DAT", {data + 1, split})) return 0;
    if (!fuzz::rewrite_file("C:\\HIGH6.DAT", {data + 1 + split, size - 1 - split})) return 0;
    for (std::uint16_t k : {std::uint16_t(0xFFFF), std::uint16_t(3)}) {
        std::uint16_t found = k;
        if (std::uint8_t* ratings = history_ratings_load("Dandolo", 25, &found, 6)) mem_delete(ratings);
    }
    game.settings.game_length = 15;
    game.current_player = 0;
    std::snprintf(game.families[0].name, sizeof game.families[0].name, "Dandolo");
    game.families[0].popularity = 50;
    history_record_add();
    HighScoreRecord entries[high_score_entries];
    high_scores_read(6, entries);
    for (const HighScoreRecord& e : entries)
        if (e.name[15] != 0) std::abort();
    fuzz::pirovane_fresh_state();
    fuzz::end_input();
    return 0;
}
