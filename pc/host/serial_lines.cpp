#include "pc/host/serial_lines.h"

#include <memory>
#include <string>

#include "pc/host/socket.h"
#include "pc/machine.h"
#include "pc/serial/serial_ports.h"

namespace pc {

namespace {

// A connecting end of a line joined at boot tries this often while its
// peer is not there yet (for as long as line_join_ms).
constexpr int connect_retry_ms = 200;

SocketAddress address(const std::string& text) {
    SocketAddress at;
    std::string why;
    parse_socket_address(text, "127.0.0.1", at, why);  // checked at boot
    return at;
}

// "listen:<where>" or "connect:<where>" as the stream of a line joined at boot.
std::unique_ptr<ByteStream> boot_line_stream(const std::string& value) {
    if (value.rfind("listen:", 0) == 0) return socket_accept_one(address(value.substr(7)));
    return socket_connect_retrying(address(value.substr(8)), line_join_ms, connect_retry_ms);
}

// A headless machine waits on other runs in their time from here on.
void take_host_time() {
    Clock& c = machine().clock;
    if (c.mode == ClockMode::headless) c.follow_host(true);
}

// Calls go out by sockets: a number written address:port goes there, any
// other is looked up as modem.dial.<number>; calls come in at modem.listen.
void connect_modem(const Profile& p, Modem& modem) {
    SocketAddress listen_at = address(p.get("modem.listen", "127.0.0.1:2400"));
    auto listener = std::make_shared<SocketListener>();
    modem.dial = [](const std::string& number, std::string& why) -> std::unique_ptr<ByteStream> {
        const Profile& prof = machine().profile;
        SocketAddress to;
        std::string key = "modem.dial." + number;
        if (prof.settings.count(key)) {
            to = address(prof.get(key));
        } else if (number.find(':') == std::string::npos || !parse_socket_address(number, "", to, why) ||
                   !to.path.empty()) {
            why = "it is not address:port and the profile has no " + key;
            return nullptr;
        }
        take_host_time();
        return socket_connect(to);
    };
    modem.listen = [listener, listen_at](std::string& why) {
        if (!listener->open(listen_at, why)) {
            why = listen_at.text() + ": " + why;
            return false;
        }
        take_host_time();
        return true;
    };
    modem.accept = [listener] { return listener->accept(); };
    modem.unlisten = [listener] { listener->close(); };
}

}  // namespace

void join_serial_lines(Machine& m) {
    SerialPorts* ports = serial_ports();
    if (!ports) return;
    const Profile& p = m.profile;
    for (int n = 1; n <= 4; ++n) {
        std::string key = "com" + std::to_string(n) + ".cable";
        if (Cable* c = serial_cable(n); c && p.settings.count(key)) line_attach(c->line, boot_line_stream(p.get(key)), true);
    }
    if (Modem* modem = serial_modem()) {
        if (modem->private_line) line_attach(modem->line, boot_line_stream(p.get("modem.line")), true);
        else connect_modem(p, *modem);
    }
}

}  // namespace pc
