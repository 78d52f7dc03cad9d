/*
 * Seeds each driver the kit names, then damaged forms of VS640480 and no bytes at all.
 */
#include "fuzz/support/seeds.h"
#include "kits/vdriver/vdriver.h"

FUZZ_SEEDS(pirovane_video_driver) {
    for (const std::string& name : vdriver::driver_names()) sink.add(name, vdriver::driver_file(name));
    auto cut = vdriver::driver_file("VS640480");
    cut.resize(0x40);
    sink.add("header-cut", cut);
    auto crossed = vdriver::driver_file("VS640480");
    crossed[0x1C] = 0x5C;  // set mode leads to the line's code
    sink.add("entries-crossed", crossed);
    // No bytes still make a file, so video_init meets a driver of length 0.
    sink.add("empty", fuzz::Bytes{});
}
