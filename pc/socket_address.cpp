/*
 * Turns the text of a socket address into its parts and back. The parser tries the forms in turn:
 * a '/' anywhere makes a path, a leading '[' a bracketed address, and otherwise the last colon
 * parts host from port. The result is cleared first and filled in last, so a refusal leaves it
 * empty, with the reason in why.
 */
#include "pc/socket_address.h"

#include <algorithm>

namespace pc {

namespace {

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string SocketAddress::text() const {
    if (!path.empty()) return path;
    // Brackets keep the host's own colons apart from the port's: ::1 and 80 give [::1]:80.
    if (host.find(':') != std::string::npos) return "[" + host + "]:" + std::to_string(port);
    return host + ":" + std::to_string(port);
}

bool parse_socket_address(std::string_view text, const std::string& default_host, SocketAddress& out,
                          std::string& why) {
    out = SocketAddress{};
    if (text.find('/') != std::string_view::npos) {
        if (text.size() > socket_path_most) {
            why = "a socket path of at most " + std::to_string(socket_path_most) + " characters";
            return false;
        }
        if (text.find('\0') != std::string_view::npos) {
            why = "a socket path without NUL characters";
            return false;
        }
        out.path = std::string(text);
        return true;
    }
    std::string_view host, port = text;
    if (!text.empty() && text.front() == '[') {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            why = "[address]:port, an address and a port, or a socket path";
            return false;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else if (std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        // An unbracketed ::1 splits into host ":" and port "1"; the colon left in the host refuses
        // it.
        if (host.empty() || host.find(':') != std::string_view::npos) {
            why = "[address:]port (an IPv6 address in brackets) or a socket path";
            return false;
        }
    }
    // Digits and length are checked before stoi, which throws on empty or huge text.
    if (!all_digits(port) || port.size() > 5 || std::stoi(std::string(port)) < 1 ||
        std::stoi(std::string(port)) > 65535) {
        why = "[address:]port with a port from 1 to 65535, or a socket path (with a '/')";
        return false;
    }
    out.host = host.empty() ? default_host : std::string(host);
    out.port = std::stoi(std::string(port));
    return true;
}

}  // namespace pc
