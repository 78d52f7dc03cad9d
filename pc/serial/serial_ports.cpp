/*
 * Reads the serial settings of the profile and builds the ports they ask for. Every setting is
 * checked first, and a bad one throws before a device is added. Each fitted port then gets a UART,
 * its I/O addresses and its BIOS entry, with a modem or a cable plugged in behind it. The UARTs
 * report interrupt changes to one shared SerialPorts device, which combines those on the same
 * line. At shutdown the lines are closed, and the lookup functions find the device of the machine
 * now booted.
 */
#include "pc/serial/serial_ports.h"

#include <string>

#include "pc/machine.h"
#include "pc/socket_address.h"

namespace pc {

namespace {

constexpr std::uint16_t bases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr int irqs[4] = {4, 3, 4, 3};

std::string com_key(int n, const char* rest = "") { return "com" + std::to_string(n) + rest; }

[[noreturn]] void refuse_key(const std::string& key, const std::string& why) {
    throw ProfileError("profile key " + key + ": " + why);
}

// "listen:<where>" or "connect:<where>": what the host will join at boot.
void check_boot_line(const Profile& p, const std::string& key) {
    std::string v = p.get(key);
    bool listen = v.rfind("listen:", 0) == 0;
    bool connect = v.rfind("connect:", 0) == 0;
    if (!listen && !connect)
        refuse_key(key, "\"" + v + "\" is not listen:<where> or connect:<where> ([address:]port or a socket path)");
    SocketAddress at;
    std::string why;
    // 7 and 8 are the lengths of "listen:" and "connect:". A port given alone gets the host
    // 127.0.0.1.
    if (!parse_socket_address(v.substr(listen ? 7 : 8), "127.0.0.1", at, why))
        refuse_key(key, "\"" + v + "\": <where> is " + why);
}

void check_address(const Profile& p, const std::string& key) {
    SocketAddress at;
    std::string why;
    std::string v = p.get(key);
    if (!parse_socket_address(v, "127.0.0.1", at, why)) refuse_key(key, "\"" + v + "\" is not " + why);
}

// COM1 and COM3 share IRQ 4, and COM2 and COM4 share IRQ 3, so a line is high while any UART on it
// drives it. If COM1 stops while COM3 still drives, IRQ 4 stays up.
void update_irq(SerialPorts& ports, int irq) {
    bool level = false;
    for (auto& u : ports.uart)
        if (u && u->irq == irq && u->driving) level = true;
    // The interrupt controller is told only of changes, so a second UART joining a high line
    // raises nothing.
    if (level == ports.irq_level[irq]) return;
    ports.irq_level[irq] = level;
    if (level) raise_irq(irq);
    else lower_irq(irq);
}

}  // namespace

void install_serial_ports(Machine& m) {
    const Profile& p = m.profile;
    std::string kind[4];
    int modem_com = 0;
    for (int n = 1; n <= 4; ++n) {
        std::string key = com_key(n);
        // Without settings, COM1 has the modem, COM2 a cable, and COM3 and COM4 are not fitted.
        kind[n - 1] = p.get(key, n == 1 ? "modem" : n == 2 ? "cable" : "none");
        const std::string& k = kind[n - 1];
        if (k != "modem" && k != "cable" && k != "none") refuse_key(key, "\"" + k + "\" is not modem, cable or none");
        if (k == "modem") {
            if (modem_com)
                refuse_key(key, "the machine has one modem, and COM" + std::to_string(modem_com) + " has it");
            modem_com = n;
        }
        // An address for a cable that is not there is refused rather than ignored.
        if (p.settings.count(com_key(n, ".cable")) && k != "cable")
            refuse_key(com_key(n, ".cable"), "COM" + std::to_string(n) + " has no cable (" + key + "=" + k + ")");
    }
    if (p.settings.count("modem.line") && !modem_com) refuse_key("modem.line", "the machine has no modem");
    // Every line's and number's address is checked before the machine
    // starts; the host joins them when it starts (pc/host/serial_lines.h).
    for (const auto& [key, value] : p.settings) {
        if (key.rfind("modem.dial.", 0) == 0 || key == "modem.listen") check_address(p, key);
        if (key == "modem.line" || (key.size() == 10 && key.rfind("com", 0) == 0 && key.compare(4, 6, ".cable") == 0))
            check_boot_line(p, key);
    }

    SerialPorts& ports = add_device<SerialPorts>();
    SerialPorts* pp = &ports;
    int fitted = 0;
    for (int n = 1; n <= 4; ++n) {
        if (kind[n - 1] == "none") continue;
        // Two fitted ports give 2 << 9 = 0400h in the equipment word.
        ++fitted;
        auto u = std::make_unique<Uart>();
        u->com = n;
        u->base = bases[n - 1];
        u->irq = irqs[n - 1];
        // The callbacks below keep this plain pointer. It stays good when the unique_ptr moves
        // into ports.uart, because the Uart itself does not move.
        Uart* up = u.get();
        up->on_interrupt = [pp, up] { update_irq(*pp, up->irq); };
        map_ports(up->base, static_cast<std::uint16_t>(up->base + 7), [up](std::uint16_t q) { return up->read(q); },
                  [up](std::uint16_t q, std::uint8_t v) { up->write(q, v); },
                  [up](std::uint16_t q, Time now) { return up->read_change(q, now); });
        // The BIOS keeps each port's base in its slot of the data area.
        mem_write16(bda + 2 * std::uint32_t(n - 1), up->base);
        std::string label = "COM" + std::to_string(n);
        if (kind[n - 1] == "cable") {
            auto c = std::make_unique<Cable>();
            cable_plug(*c, *up, label + " cable");
            ports.cable[n - 1] = std::move(c);
        } else {
            ports.modem = std::make_unique<Modem>();
            Modem& modem = *ports.modem;
            modem_plug(modem, *up, label + " modem");
            modem.private_line = p.settings.count("modem.line") > 0;
        }
        ports.uart[n - 1] = std::move(u);
    }
    // The equipment word counts the serial ports in bits 9-11.
    mem_write16(bda + 0x10, static_cast<std::uint16_t>((mem_read16(bda + 0x10) & ~0x0E00) | (fitted << 9)));
    m.on_shutdown.push_back([pp] {
        for (auto& c : pp->cable)
            if (c) line_close(c->line);
        if (pp->modem) {
            line_close(pp->modem->line);
            // Calling an empty std::function would throw, so a modem without unlisten is skipped.
            if (pp->modem->unlisten) pp->modem->unlisten();
        }
    });
}

SerialPorts* serial_ports() { return machine_booted() ? find_device<SerialPorts>() : nullptr; }

Uart* serial_uart(int com) {
    SerialPorts* p = serial_ports();
    // A number outside 1 to 4 gives null, as does a port that is not fitted.
    return p && com >= 1 && com <= 4 ? p->uart[com - 1].get() : nullptr;
}

Cable* serial_cable(int com) {
    SerialPorts* p = serial_ports();
    return p && com >= 1 && com <= 4 ? p->cable[com - 1].get() : nullptr;
}

Modem* serial_modem() {
    SerialPorts* p = serial_ports();
    return p ? p->modem.get() : nullptr;
}

}  // namespace pc
