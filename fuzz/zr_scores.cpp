// zr's Hall Of Fame file: whatever "zr_score.lst" holds is read at start-up
// and kept only when it is whole and its checks pass; the table the game
// then shows and saves must still be five entries with ended names.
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
    // A table that was taken passes its own checks again.
    zr::ScoreTable t = zr::score_table;
    std::uint32_t stored = t.check;
    if (zr::score_checksums(t) != stored) std::abort();
    return 0;
}
