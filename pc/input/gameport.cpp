/*
 * Keeps no running timers for the joystick: a write to the port only stores the clock, and each
 * read compares the time since then with the pulse length of every axis. The host moves the sticks
 * through joystick_set, which finds the device that install_gameport added and does nothing when
 * there is none.
 */
#include "pc/input/gameport.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc {

// A centred axis, 0.5, gives 24.2 + 550 = 574.2 us.
Time GamePort::pulse(double position) {
    // A 0-100 kilohm stick through the port's timer: about 24 us plus
    // 11 us per kilohm.
    return static_cast<Time>((24.2 + 1100.0 * std::clamp(position, 0.0, 1.0)) * double(ns_per_us));
}

std::uint8_t GamePort::read() {
    // The shift and inversion make pressed buttons read 0: buttons = 1 gives E0h.
    std::uint8_t v = static_cast<std::uint8_t>(~(buttons << 4) & 0xF0);
    if (fired < 0) return v;
    Time elapsed = machine().clock.now() - fired;
    for (int a = 0; a < 4; ++a) {
        bool connected = a < sticks * 2;
        // An axis with nothing connected never ends its pulse.
        if (!connected || elapsed < pulse(axis[a])) v |= static_cast<std::uint8_t>(1u << a);
    }
    return v;
}

void GamePort::write() { fired = machine().clock.now(); }

void install_gameport(Machine& m) {
    long sticks = m.profile.get_int_in("joystick", 0, 0, 2);
    if (sticks <= 0) return;
    GamePort& g = add_device<GamePort>();
    g.sticks = sticks >= 2 ? 2 : 1;
    GamePort* p = &g;
    map_ports(0x201, 0x201, [p](std::uint16_t) { return p->read(); }, [p](std::uint16_t, std::uint8_t) { p->write(); });
    // Bit 12 of the BIOS equipment word reports a game adapter.
    mem_write16(0x410, static_cast<std::uint16_t>(mem_read16(0x410) | 0x1000));
}

void joystick_set(int stick, double x, double y, unsigned buttons) {
    GamePort* g = find_device<GamePort>();
    if (!g || stick < 0 || stick > 1) return;
    g->axis[stick * 2] = (std::clamp(x, -1.0, 1.0) + 1) / 2;
    g->axis[stick * 2 + 1] = (std::clamp(y, -1.0, 1.0) + 1) / 2;
    unsigned shift = unsigned(stick) * 2;
    g->buttons = (g->buttons & ~(3u << shift)) | ((buttons & 3u) << shift);
}

}  // namespace pc
