#include <cctype>

#include "fuzz/support/seeds.h"
#include "fuzz/wendmoor_parts.h"
#include "sampledata/wendmoor/park_art.h"

FUZZ_SEEDS(wendmoor_data_set) {
    const auto& set = sampledata::wendmoor::park_data_files();
    const char* const names[] = {"mspr-0.inf",   "mdspr-0.dat", "mdspr-0.tab", "mdfra-0.ani", "mdsta-0.ani", "mdele-0.ani",
                                 "mdblk-0.dat",  "mdblk-0.tab", "mpalette.dat", "mpointer.dat", "mpointer.tab", "mfont-0.dat",
                                 "mfont-0.tab",  "mreq-0.dat",  "mreq-0.tab",  "mglass-0.dat", "mpanel-0.dat", "mpanel-0.tab"};
    std::vector<fuzz::Bytes> files;
    for (const char* n : names) files.push_back(set.at(std::string("data/") + n));
    sink.add("park", fuzz::wendmoor::join(files));
    // Without the glass table, and with the block table cut short.
    auto less = files;
    less[15].clear();
    less[7].resize(less[7].size() / 2);
    sink.add("park-broken", fuzz::wendmoor::join(less));
}
