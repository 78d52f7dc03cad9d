// The trading game's animations: any bytes as an FLC or FLI file, every
// frame read at once single buffered at the screen's centre, then as a
// packed stream played looping double buffered until a click queued in
// advance stops it at the first wait.
#include "fuzz/pirovane_video.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/flc_player.h"
#include "pirovane/platform/timer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\ANIM.FLC", {data, size})) return 0;
    fuzz_pv::put_driver();
    fuzz_pv::put_font("C:\\CHAR1616.FNT");
    fuzz_pv::program_start();
    try {
        using namespace pirovane;
        video_init(12, "CHAR1616");
        static bool ticking = false;
        if (!ticking) input_init(input_timer, 0);
        ticking = true;
        streams = StreamShared{};
        for (int packed = 0; packed < 2; ++packed) {
            FlcPlayer p;
            if (flc_open(&p, "ANIM.FLC", 60000, 500000, packed, packed ? flc_double_buffer : 0) == 0) {
                flc_center(&p);
                if (packed) {
                    event_post(nullptr, 2, 0, 0);
                    flc_play(&p, nullptr, 1, 1);
                } else {
                    for (int i = 0; i < flc_frame_count(&p) && flc_frame_read(&p) == 0; ++i) {
                    }
                }
                flc_close(&p);
            }
        }
    } catch (const pc::ProgramExit&) {
    }
    pirovane::streams = pirovane::StreamShared{};
    fuzz_pv::video_release();
    return 0;
}
