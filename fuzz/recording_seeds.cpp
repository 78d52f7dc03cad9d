#include "fuzz/support/seeds.h"
#include "sampledata/wendmoor/recording_writer.h"

FUZZ_SEEDS(recording) {
    namespace w = sampledata::wendmoor;
    auto year = w::demo_year_frames();
    year.resize(200);
    sink.add("year-start", w::recording_bytes(year));
    // As many records as the buffer holds: play back reaches its last slot.
    sink.add("full-buffer", w::recording_bytes(w::demo_year_frames(w::recording_frames_max)));
    std::vector<w::DemoFrame> frames = {{0x3B, 0, 0, 10, 10}, {0, 1, 1, 1023, 511}, {0x01, 4, 2, 320, 200}};
    auto bytes = w::recording_bytes(frames);
    sink.add("three-frames", bytes);
    bytes.pop_back();
    sink.add("cut-record", bytes);
}
