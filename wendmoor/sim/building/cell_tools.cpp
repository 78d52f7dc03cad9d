// The track-piece tools' hooks, empty in this program, and the player's
// marked cell.
#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

void cell_tool_stub_a(int, int, int) {}
void cell_tool_stub_b(int, int, int) {}
int cell_hook_stub(int, int) { return 0; }

void player_marker_hide() {
    PlayerRecord& p = current_player_record();
    if (p.marked_cell <= 0) return;
    p.marked_cell = std::int16_t(-p.marked_cell);
    p.marked_value = std::uint8_t(-p.marked_value);
    cell_hook_stub(p.marked_cell, std::int8_t(p.marked_value));
}

}  // namespace wendmoor
