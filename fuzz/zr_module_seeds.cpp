/*
 * Writes test tunes made with 4 and 8 as module files, then the first cut to 3,232 bytes.
 */
#include "fuzz/support/seeds.h"
#include "sampledata/zr/module_writer.h"

FUZZ_SEEDS(zr_module) {
    sink.add("tune-4", zrdata::module_bytes(zrdata::test_tune(4)));
    sink.add("tune-8", zrdata::module_bytes(zrdata::test_tune(8)));
    auto cut = zrdata::module_bytes(zrdata::test_tune(4));
    cut.resize(1084 + 2 * 1024 + 100);
    sink.add("samples-cut", cut);
}
