/*
 * Lays a PlayerCommand out as a 14-byte record: eight carried bytes, the player and code bytes,
 * then two 16-bit arguments, in a table built at first use.
 */
#include "wendmoor/sim/game/player_command.h"

namespace wendmoor {

using pc::field;

const pc::RecordCodec<PlayerCommand>& player_command_codec() {
    static const auto codec = pc::record_table<PlayerCommand>("player_command", player_command_size, {
        field("carried", 0, &PlayerCommand::carried),
        field("player", 8, &PlayerCommand::player),
        field("code", 9, &PlayerCommand::code),
        field("arg1", 10, &PlayerCommand::arg1),
        field("arg2", 12, &PlayerCommand::arg2),
    });
    return codec;
}

}  // namespace wendmoor
