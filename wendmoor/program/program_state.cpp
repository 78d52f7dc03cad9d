/*
 * Puts the program's global state back to its starting values, one aggregate at a time;
 * wendmoor_main calls it first, so that switches_read then writes into a fresh program record.
 */
#include "wendmoor/program/program_state.h"

#include "wendmoor/platform/display.h"
#include "wendmoor/platform/input.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/view/anim.h"
#include "wendmoor/view/park_view.h"
#include "wendmoor/view/presentation.h"

namespace wendmoor {

void program_state_reset() {
    program_reset();
    sim_reset();
    presentation_reset();
    input_state_reset();
    display_reset();
    sprite_banks_reset();
    anim_tables_reset();
    park_view_reset();
}

}  // namespace wendmoor
