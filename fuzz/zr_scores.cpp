// zr's Hall Of Fame file: whatever "zr_score.lst" holds is read at start-up
// and kept only when it is whole and its checks pass; the table the game
// then shows is saved and loads back unchanged.
#include <cstdlib>
#include <cstring>

#include "fuzz/support/fuzz_machine.h"
#include "zr/game/scores.h"
#include "zr/lib/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\ZR_SCORE.LST", {data, size})) return 0;
    zr::files = zr::FileState{};
    zr::files.data_file_routine = zr::descramble_data_file;
    zr::score_table = zr::builtin_score_table();
    zr::load_scores();
    // Whatever table the game holds now, taken or built in, is saved so that
    // it loads back as it was. (A taken table need not re-check to its stored
    // value: the table check counts the entries whose own checks mismatched,
    // and taking the table refreshes those.)
    if (zr::save_scores() != zr::err::none) std::abort();
    const zr::ScoreTable saved = zr::score_table;
    zr::score_table = zr::builtin_score_table();
    zr::load_scores();
    if (!(zr::score_table == saved)) std::abort();
    return 0;
}
