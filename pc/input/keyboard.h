// The keyboard and its controller: set-1 scan bytes through port 60h, one
// byte per IRQ 1; the controller status at 64h; port 61h (the speaker gates
// and the old acknowledge bit); the keyboard's own commands (lights,
// typematic) answered with FAh to polling reads only.
#pragma once
#include <cstdint>
#include <deque>

#include "pc/clock.h"

namespace pc {

struct Machine;

struct KeyboardController {
    std::deque<std::uint8_t> pending;  // scan bytes the keyboard has still to send
    std::uint8_t output = 0;           // the output buffer (port 60h)
    bool output_full = false;
    bool output_is_reply = false;      // the buffer holds a command reply, not a key
    EventId load_event = 0;
    bool enabled = true;               // controller command ADh/AEh
    std::uint8_t command_byte = 0x45;
    std::uint8_t awaiting_data = 0;    // keyboard command waiting for its data byte
    std::uint8_t awaiting_controller = 0;  // controller command waiting for its byte
    std::uint8_t port61 = 0;
    std::uint8_t leds = 0;             // bit 0 Scroll, 1 Num, 2 Caps Lock
    std::uint64_t irq_count = 0;       // scan bytes delivered with IRQ 1

    // Typematic: the last key pressed repeats its make code while held.
    std::uint8_t repeat_code = 0;
    bool repeat_extended = false;
    EventId repeat_event = 0;
    Time repeat_delay = 500 * ns_per_ms;
    Time repeat_interval = 92 * ns_per_ms;  // about 10.9 a second
    Time byte_time = 1 * ns_per_ms;         // one byte on the keyboard's line

    void key(std::uint8_t code, bool down, bool extended);
    std::uint8_t read(std::uint16_t port);
    // For the machine's spin skip: when a read of the port may next differ.
    Time read_change(std::uint16_t port, Time now) const;
    void write(std::uint16_t port, std::uint8_t value);

    void send_bytes(std::uint8_t code, bool down, bool extended);
    void schedule_load();
    void load();
    void reply(std::uint8_t byte);
    void keyboard_command(std::uint8_t value);
};

void install_keyboard_controller(Machine& m);

// A key goes down or up on the keyboard (set-1 code without the break bit;
// extended for the keys that send E0h first). The bytes reach port 60h one
// per IRQ 1.
void key_event(std::uint8_t scancode, bool down, bool extended = false);

}  // namespace pc
