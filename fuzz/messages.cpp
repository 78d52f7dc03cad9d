// The message block of a trading game's saved game.
#include "fuzz/pirovane_state.h"
#include "fuzz/support/fuzz_machine.h"

#include "pirovane/world/gamestate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\MSGS.BIN", {data, size})) return 0;
    pirovane::File* f = pc::crt::fopen("C:\\MSGS.BIN", "rb");
    if (f) {
        pirovane::msg_read_file(pirovane::game.msg_queue, f);
        pc::crt::fclose(f);
    }
    // The purge and the post run even when the file did not open, on whatever queue the read left.
    pirovane::game.current_player = 0;
    pirovane::msg_purge_read();
    pirovane::msg_post(0x01, 0, 1, "after the load", -1, 0);
    // The queue is global and outlives this call, so it is emptied before the next input.
    pirovane::msg_free_all();
    return 0;
}
