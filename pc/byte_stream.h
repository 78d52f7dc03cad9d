// A byte connection between this machine and something outside it, as the
// machine's lines see it; the host makes them (sockets to other runs,
// pc/host/socket.h; a test's in-process pairs, pc/host/stream_pair.h).
// What travels on it is its user's business (the serial line's frames, a
// network session's blocks). Nothing here blocks unless asked to wait.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace pc {

struct ByteStream {
    enum class State {
        connecting,  // a connection on its way (or a listener waiting for its one peer)
        open,
        refused,     // nobody takes connections there
        failed,      // anything else that went wrong (error() says what)
        closed,      // the peer closed it, or it was closed here
    };

    virtual ~ByteStream() = default;
    // Where it goes, for messages: "127.0.0.1:2400", "/tmp/line".
    virtual std::string where() const = 0;
    // Moves a connection in progress on; the state as it now stands.
    virtual State state() = 0;
    // Why it is refused, failed or closed; empty while all is well.
    virtual std::string error() const = 0;
    // Up to n bytes that have come; 0 when none has (state() then tells a
    // stream that has ended from one that is quiet).
    virtual std::size_t read(std::uint8_t* dst, std::size_t n) = 0;
    // Queues bytes to go and sends what it can; false when the stream is
    // not open or its peer has stopped taking bytes (it is then failed).
    virtual bool write(const std::uint8_t* src, std::size_t n) = 0;
    // Waits up to ms milliseconds of host time for bytes, a connection or
    // a change of state; true when something happened.
    virtual bool wait(int ms) = 0;
    virtual void close() = 0;

    // An in-process stream lives on the machine's own clock and thread: it
    // calls on_readable when bytes arrive, and its far end's stamps are
    // this machine's time.
    virtual bool shares_clock() const { return false; }
    std::function<void()> on_readable;
};

}  // namespace pc
