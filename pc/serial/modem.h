// A Hayes modem on a UART, its telephone line a Line (pc/serial/line.h)
// to another run: command mode with the AT commands E, V, X (taken), Z,
// S0, S7, S12 (set and asked), A, D (T and P), H and O; online mode with
// the "+++" escape and its guard times; DTR dropping hangs up; DCD follows
// the carrier, DSR and CTS stay high, RI rings. Results as words or
// numbers: OK, CONNECT with the rate the computer talks to it at, RING
// every 6 s, NO CARRIER, ERROR, BUSY (the call refused), NO ANSWER (S7
// passed while it rang). Everything it says reaches the UART at the
// UART's own rate.
//
// A call is made over its own connection (dial and listen below) or, with
// a private line joined at boot, over that line whatever the number. A
// call rings at the other end, which answers or hangs up; there is no
// voice call on such a line, so picking up (ATA, or ATD with no number)
// takes only a call that rings, or arrives within S7.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "pc/byte_stream.h"
#include "pc/serial/line.h"

namespace pc {

struct Uart;

struct Modem {
    Uart* uart = nullptr;

    // Settings, as Z restores them.
    bool echo = true;
    bool verbose = true;
    int s0 = 0;   // rings before it answers by itself (0: never)
    int s7 = 50;  // seconds a call may take to connect
    int s12 = 50;  // the escape's guard time in 50ths of a second

    enum class Mode {
        command,    // taking commands
        dialing,    // a call going out, until it connects or fails
        answering,  // picking up: waiting up to S7 for a call
        online,     // connected: bytes go over the line
        escaped,    // connected, taking commands after "+++"
    };
    Mode mode = Mode::command;

    // The command being typed: nothing until "AT", then up to 40 characters.
    enum class Typing { seek_a, seek_t, line };
    Typing typing = Typing::seek_a;
    std::string typed;
    bool typed_too_long = false;
    std::string last_command;  // for "A/"

    // The call.
    Line line;                  // a call's own connection, or the private line
    bool private_line = false;  // one line to one other run, joined at boot
    bool carrier = false;
    bool ringing = false;        // a call rings here
    bool ring_on = false;        // RI
    int rings = 0;
    bool call_rang = false;      // a call dialled from here rings at the other end
    EventId ring_event = 0, ri_event = 0, wait_event = 0;

    // What it says to the computer, one character time after another.
    std::deque<std::uint8_t> to_uart;
    Time uart_free = 0;  // when the last character it sent arrived
    EventId to_uart_event = 0;

    // The escape: three '+' between two guard times of nothing.
    Time last_from_uart = 0;
    int pluses = 0;
    EventId escape_event = 0;

    // How calls reach other runs: sockets (set up with the ports), or a
    // test's in-process pairs. dial returns null with why for a number
    // that goes nowhere; listen starts taking calls; accept hands over
    // one that has come in.
    std::function<std::unique_ptr<ByteStream>(const std::string& number, std::string& why)> dial;
    std::function<bool(std::string& why)> listen;
    std::function<std::unique_ptr<ByteStream>()> accept;
    std::function<void()> unlisten;
    bool listening = false;
    EventId accept_event = 0;

    // From the UART: a character it has sent, DTR or RTS changed.
    void from_uart(Time at, std::uint8_t byte);
    void uart_outputs(Time at);
};

// Wires the modem to the UART; its line's frames come to it from here on.
void modem_plug(Modem& modem, Uart& uart, const std::string& label);

}  // namespace pc
