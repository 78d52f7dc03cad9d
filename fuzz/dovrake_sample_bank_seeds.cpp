/*
 * Hands the sink each generated sound file whose name has something before .SB, then an empty one.
 */
#include "fuzz/support/seeds.h"
#include "sampledata/dovrake/street_data.h"

FUZZ_SEEDS(dovrake_sample_bank) {
    dovrake_data::Files files;
    dovrake_data::add_sounds(files);
    for (const auto& [name, bytes] : files)
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".SB") == 0) sink.add(name, bytes);
    sink.add("empty.sb", fuzz::Bytes{});
}
