/*
 * Holds the one settings object; a reset assigns over it, so references already taken stay valid.
 */
#include "wendmoor/sim/program.h"

namespace wendmoor {

namespace {
Program& instance() {
    static Program p;
    return p;
}
}  // namespace

Program& program() { return instance(); }

void program_reset() { instance() = Program{}; }

}  // namespace wendmoor
