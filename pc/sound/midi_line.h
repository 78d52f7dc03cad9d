// The machine's MIDI line: what the MIDI interfaces send (the MPU-401's data
// port in UART mode, the Monterey's MIDI queue) goes out here, each byte
// with its machine time, to whoever listens (the MIDI log, a synthesiser,
// a card that reads its own exclusive messages, tests).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/clock.h"

namespace pc {

struct MidiLine {
    std::vector<std::function<void(Time, std::uint8_t)>> listeners;

    void send(Time t, std::uint8_t b) {
        for (auto& l : listeners) l(t, b);
    }
};

// The booted machine's line, fitted on first use; null without a machine.
MidiLine* midi_line();

}  // namespace pc
