// The command record every input turns into: one per player slot, run once
// a frame on every networked machine.
#pragma once
#include <array>
#include <cstdint>

#include "pc/record_codec.h"

namespace wendmoor {

constexpr std::size_t player_command_size = 14;

struct PlayerCommand {
    std::array<std::uint8_t, 8> carried{};  // not read by the commands; kept in saves and packets
    std::uint8_t player = 0;
    std::uint8_t code = 0;                  // 0 none
    std::uint16_t arg1 = 0;                 // a cell for the building commands
    std::uint16_t arg2 = 0;
};
const pc::RecordCodec<PlayerCommand>& player_command_codec();

}  // namespace wendmoor
