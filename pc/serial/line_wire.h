// The serial line's bytes between two machines (docs/serial-line.md): a
// hello, then frames, each stamped with its sender's machine time. A
// cable's frames carry bytes, the sender's DTR and RTS and its character
// format; a telephone line's carry bytes and a call's ring, answer and
// hang-up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/clock.h"

namespace pc {

enum class LineKind : std::uint8_t { cable = 1, phone = 2 };

struct LineHello {
    LineKind kind = LineKind::cable;
    bool in_step = false;  // the sender is a headless machine that joined the line at boot
    Time stamp = 0;        // the sender's machine time when it said hello
};

struct LineFrame {
    enum Type : std::uint8_t { time = 1, data = 2, signals = 3, format = 4, ring = 5, answer = 6, hang_up = 7 };
    Type type = time;
    Time stamp = 0;
    // data: the byte; signals: bit 0 DTR, bit 1 RTS; format: the line
    // control register's bits 0-5 (word length, stop bits, parity).
    std::uint8_t value = 0;
    std::uint16_t divisor = 0;  // format: the divisor latch (0 stands for 65536)
};

constexpr std::size_t line_hello_size = 17;
constexpr std::size_t line_frame_most = 12;    // the longest frame (format)
constexpr Time line_stamp_limit = Time(1) << 62;  // stamps from here on are refused

std::string line_hello_bytes(const LineHello& hello);
std::string line_frame_bytes(const LineFrame& frame);
// Whether a kind of line carries a type of frame.
bool line_frame_fits(LineKind kind, LineFrame::Type type);
// "data", "ring", ... for messages and tests.
const char* line_frame_name(LineFrame::Type type);

// Reads a peer's bytes: its hello, then its frames. Nothing is trusted:
// the hello must be a line's of a known version and kind, every frame a
// type that kind of line carries, with its stamp below the limit and never
// before the one ahead of it, and its values in range. The first fault
// makes the reader bad for good, with why() saying what it was.
class LineReader {
  public:
    enum class Item { none, hello, frame, bad };

    // Takes more of the peer's bytes; next() takes them apart. A caller
    // feeds what it has read and calls next() until none, so what waits
    // here is never more than one read and a part of a frame.
    void feed(const std::uint8_t* bytes, std::size_t n);
    Item next(LineHello& hello, LineFrame& frame);
    const std::string& why() const { return why_; }
    bool bad() const { return bad_; }
    // The peer's latest stamp (its hello's, then its frames').
    Time last_stamp() const { return last_stamp_; }

  private:
    Item fail(std::string why);

    std::string buf_;
    std::size_t at_ = 0;
    bool have_hello_ = false;
    bool bad_ = false;
    LineKind kind_ = LineKind::cable;
    Time last_stamp_ = 0;
    std::string why_;
};

}  // namespace pc
