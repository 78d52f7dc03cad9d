// The park game's input recording (RECORD.GAM), played back frame for
// frame as -P plays it.
#include <algorithm>

#include "fuzz/support/fuzz_machine.h"
#include "fuzz/wendmoor_state.h"
#include "wendmoor/platform/demo_input.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    fuzz::wendmoor::fresh_sim();
    if (!fuzz::put_file("C:\\RECORD.GAM", {data, size})) return 0;
    wendmoor::program().demo_mode = wendmoor::demo_play_back;
    wendmoor::demo_buffer_open();
    // Every record the input holds is played, and two frames more: what
    // the file did not fill (which the input does not decide) is not played
    // to the buffer's end for each input. A recording as long as the buffer
    // (the "full-buffer" seed) plays every slot and steps past the last.
    const std::size_t records = std::min(size / wendmoor::demo_record_size, std::size_t(wendmoor::demo_record_slots));
    for (std::size_t frame = 0; frame < records + 2; ++frame) wendmoor::demo_input_frame();
    wendmoor::demo_buffer_close();
    // The next input starts from a fresh park: one reset an input is enough.
    return 0;
}
