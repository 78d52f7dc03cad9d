/*
 * Holds the single input state and refreshes its key before the demo step runs.
 */
#include "wendmoor/platform/input.h"

#include "wendmoor/pending.h"
#include "wendmoor/platform/demo_input.h"
#include "wendmoor/sim/program.h"

namespace wendmoor {

InputState& input_state() {
    static InputState state;
    return state;
}

void input_state_reset() { input_state() = InputState{}; }

void input_poll_frame() {
    Program& p = program();
    InputState& in = input_state();
    // While playback has a nonzero key_scan or key_modifiers, key_code is kept, not overwritten
    // from the keyboard.
    const bool key_still_played = p.demo_mode == demo_play_back && (in.key_scan != 0 || in.key_modifiers != 0);
    if (!key_still_played) in.key_code = keycode_read_translated();
    if (demo_mode_on()) demo_input_frame();
}

}  // namespace wendmoor
