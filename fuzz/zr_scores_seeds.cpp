/*
 * Seeds the score-file fuzzer with the built-in table, an edited table and that table one byte too
 * long.
 */
#include <cstring>

#include "fuzz/support/seeds.h"
#include "zr/game/scores.h"

namespace {

fuzz::Bytes bytes_of(const zr::ScoreTable& t) {
    fuzz::Bytes b(zr::score_table_size);
    pc::record_write(zr::score_table_codec(), t, b.data());
    return b;
}

}  // namespace

FUZZ_SEEDS(zr_scores) {
    zr::ScoreTable t = zr::builtin_score_table();
    sink.add("builtin.lst", bytes_of(t));
    t.entries[0].score = 123456;
    std::memcpy(t.entries[0].name, "NEW ONE", 7);
    // The first call refreshes the entries' own checks, so the second returns a value with no
    // mismatches.
    zr::score_checksums(t);
    t.check = zr::score_checksums(t);
    sink.add("new-best.lst", bytes_of(t));
    auto longer = bytes_of(t);
    longer.push_back(0);
    sink.add("long.lst", longer);
}
