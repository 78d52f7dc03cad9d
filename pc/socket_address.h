// Where a socket to another run goes, as a person writes it in a profile
// or dials it: "[address:]port" or a local socket's path. Only text here:
// the sockets themselves are the host's (pc/host/socket.h).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

struct SocketAddress {
    std::string path;  // a local socket when not empty
    std::string host;  // otherwise an address ("127.0.0.1", "::1") or a host name
    int port = 0;      // 1 to 65535
    // As a person writes it: the path, or "host:port".
    std::string text() const;
};

// Reads "[address:]port" (the port 1 to 65535; `default_host` where no
// address is given; an IPv6 address in brackets) or a local socket's path
// (any text with a '/' in it). False, with why, for anything else.
bool parse_socket_address(std::string_view text, const std::string& default_host, SocketAddress& out,
                          std::string& why);

// A local socket's path is at most this long (the host's limit).
constexpr std::size_t socket_path_most = 107;

}  // namespace pc
