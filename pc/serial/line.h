// The machine's side of a line to another machine (docs/serial-line.md):
// a cable's or a telephone line's frames out and in, each arriving at a
// machine time worked out from its sender's stamp, on a ByteStream that
// pc/host provides (a socket, or a test's in-process pair).
//
// A line that a headless machine joined at boot, to a peer that did the
// same, runs in step: a frame stamped s arrives at s + delay, and the
// machine never runs past the peer's latest stamp + delay, waiting for the
// peer there when it must (each side tells the other its time as it goes,
// and before it waits). Two such runs see every frame at the same machine
// time every time. Any other line runs on the host's clock from its
// connection on (a headless machine's clock then follows the host's), its
// frames spaced as their stamps were. An in-process pair shares the
// machine's own clock: s + delay, with nothing to wait for.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pc/clock.h"
#include "pc/byte_stream.h"
#include "pc/serial/line_wire.h"

namespace pc {

enum class LineLoss {
    refused,  // nobody took the connection
    closed,   // the peer closed it
    broken,   // the peer sent what a line does not carry, fell silent, or the host's connection failed
};

struct Line {
    // Set by what the line is plugged into (a cable's UART, a modem).
    std::function<void(const LineFrame& frame, Time at)> on_frame;
    std::function<void(Time at)> on_up;  // the peer's hello has arrived
    std::function<void(Time at, LineLoss why)> on_lost;  // not called for a line closed here

    std::string label;  // what its messages on stderr call it: "COM2 cable", "modem"
    LineKind kind = LineKind::cable;
    Time delay = 10 * ns_per_ms;
    // Whether a refused connection is worth a line on stderr (a cable's
    // peer that is not there) or is the answer itself (a busy number).
    bool report_refusal = true;

    enum class Phase { idle, joining, up, gone };
    enum class Timing { same_clock, in_step, host };
    Phase phase = Phase::idle;
    Timing timing = Timing::host;

    std::unique_ptr<ByteStream> stream;
    LineReader reader;
    std::uint64_t generation = 0;  // events of an earlier connection find a newer one and do nothing
    Time peer_stamp = 0;           // the peer's latest stamp: it sends nothing stamped earlier
    Time sent_stamp = -1;          // this end's latest stamp
    Time last_due = 0;             // when the latest frame arrives here
    Time host_offset = 0;          // host timing: a stamp plus this is its machine time here
    bool have_offset = false;
    int undelivered = 0;           // frames read and not yet arrived
    EventId sync_event = 0, poll_event = 0, read_event = 0;
    std::int64_t joined_ms = 0, opened_ms = -1, heard_ms = 0, said_ms = 0;  // host times
    bool watched = false;          // its promise is sent from the machine's catch-ups
};

// Puts a new connection under the line (closing what it had): says hello
// and takes the peer's from the stream. `joined_at_boot` asks for running
// in step when this machine is headless.
void line_attach(Line& line, std::unique_ptr<ByteStream> stream, bool joined_at_boot);
// Sends a frame; its stamp is never before the line's last one. Nothing
// goes before the line is attached or after it is gone.
void line_send(Line& line, LineFrame frame);
// Closes the line on purpose: no message, no on_lost.
void line_close(Line& line);
// The peer's hello has arrived and the line is not gone.
inline bool line_up(const Line& line) { return line.phase == Line::Phase::up; }
// Attached and not gone (joining or up).
inline bool line_open(const Line& line) {
    return line.phase == Line::Phase::joining || line.phase == Line::Phase::up;
}

// The host-time limits a line keeps: a peer that says nothing for this
// long, or one that does not come at all when joined at boot, is gone.
constexpr int line_silence_ms = 30000;
constexpr int line_join_ms = 60000;
// A line on the host's clock says its time this often when it has
// nothing else to say, so that its peer can tell silence from quiet.
constexpr int line_keepalive_ms = 1000;
// Frames read and not yet arrived: a peer sending more than any line
// could carry in its delay is gone.
constexpr int line_most_undelivered = 4096;

}  // namespace pc
