// The trading game's animations: any bytes as an FLC or FLI file, every
// frame read at once single buffered at the screen's centre, then as a
// packed stream played looping double buffered until a click queued in
// advance stops it at the first wait.
#include "fuzz/pirovane_video.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/flc_player.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/platform_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    fuzz_pv::display_open();
    if (!fuzz::put_file("C:\\ANIM.FLC", {data, size})) return 0;
    try {
        using namespace pirovane;
        static bool ticking = false;
        if (!ticking) input_init(input_timer, 0);
        ticking = true;
        // A ring smaller than the game's keeps the plain stream's buffer
        // (the ring and 100,512 bytes of look-ahead) under 128 KB, above
        // which the address sanitizer maps and unmaps fresh memory for
        // every allocation. Plain frames up to the ring's size are read
        // (packed ones up to 100,000 bytes); it wraps sooner, which the
        // reader must handle all the same.
        constexpr std::int32_t ring = 28000;
        for (int packed = 0; packed < 2; ++packed) {
            FlcPlayer p;
            if (flc_open(&p, "ANIM.FLC", ring, 500000, packed, packed ? flc_double_buffer : 0) == 0) {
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
    // A stream left open by an input that ended early is forgotten; the
    // calibrated reading rate and the poll hook stay, as in the game.
    pirovane::platform.streams.open = nullptr;
    fuzz_pv::display_reset();
    return 0;
}
