// Sockets to other runs of the machine: TCP, or a local socket by its
// path (pc/socket_address.h). Only this file touches the host's sockets; a
// line or a network session sees them as ByteStreams (pc/byte_stream.h).
// Nothing blocks except a stream's or listener's wait, and the name
// look-up of an address that is not written as numbers.
#pragma once
#include <memory>
#include <string>

#include "pc/byte_stream.h"
#include "pc/socket_address.h"

namespace pc {

// Connects once, in the background: the stream is connecting until it is
// open, refused (nobody listens there: every address the name gives was
// refused) or failed.
std::unique_ptr<ByteStream> socket_connect(const SocketAddress& to);
// Connects, trying again every `every_ms` while the connection is refused
// or fails, for up to `for_ms` (a peer that is still starting); then it
// is refused or failed as the last try was.
std::unique_ptr<ByteStream> socket_connect_retrying(const SocketAddress& to, int for_ms, int every_ms);
// Listens for one peer: connecting until one has come (the listener then
// closes, so a second finds nobody), failed when the address cannot be
// listened on.
std::unique_ptr<ByteStream> socket_accept_one(const SocketAddress& at);

// Takes connections at an address until closed. A local socket's path is
// made by the listener (a stale one left by a run that ended is replaced,
// anything else there is refused) and removed when it closes.
struct SocketListener {
    SocketListener() = default;
    SocketListener(const SocketListener&) = delete;
    SocketListener& operator=(const SocketListener&) = delete;
    ~SocketListener() { close(); }

    bool open(const SocketAddress& at, std::string& why);
    bool is_open() const { return fd >= 0; }
    // A connection that has come (open), or null when none waits.
    std::unique_ptr<ByteStream> accept();
    // Waits up to ms for a connection; true when one waits.
    bool wait(int ms);
    void close();

    int fd = -1;
    SocketAddress at;
    bool made_path = false;
};

}  // namespace pc
