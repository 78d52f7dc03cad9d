#include "pc/sound/mpu401.h"

#include "pc/log.h"
#include "pc/machine.h"
#include "pc/sound/midi_line.h"

namespace pc {

void Mpu401::answer(std::uint8_t b) {
    if (in_count == 16) return;
    in[(in_head + in_count) % 16] = b;
    ++in_count;
}

std::uint8_t Mpu401::read(std::uint16_t p) {
    if (p == port) {
        if (in_count) {
            last_read = in[in_head];
            in_head = (in_head + 1) % 16;
            --in_count;
        }
        return last_read;
    }
    // Bit 6 clear: a byte may be written (always, here); bit 7 clear: one
    // waits to be read.
    return static_cast<std::uint8_t>(in_count ? 0x3F : 0xBF);
}

void Mpu401::write(std::uint16_t p, std::uint8_t v) {
    if (p == port) {
        if (!uart) {
            log_unsupported("MPU-401", "data bytes outside UART mode");
            return;
        }
        midi_line()->send(now(), v);
        return;
    }
    if (v == 0xFF) {
        // Reset: out of UART mode without an answer; otherwise answered, once
        // the interface has woken (it lets the first ack_after - 1 pass).
        if (uart) {
            uart = false;
            return;
        }
        if (ignored < ack_after - 1) {
            ++ignored;
            return;
        }
        answer(0xFE);
        return;
    }
    if (uart || ignored < ack_after - 1) return;  // UART mode knows only the reset
    if (v == 0x3F) uart = true;
    else log_unsupported("MPU-401", "command " + hex_code(v));
    answer(0xFE);
}

void install_mpu401(Machine& m, std::uint16_t port, int ack_after) {
    Mpu401& d = add_device<Mpu401>();
    d.port = port;
    d.ack_after = ack_after;
    Mpu401* p = &d;
    map_ports(port, static_cast<std::uint16_t>(port + 1), [p](std::uint16_t q) { return p->read(q); },
              [p](std::uint16_t q, std::uint8_t v) { p->write(q, v); });
    (void)m;
}

Mpu401* mpu401() { return machine_booted() ? find_device<Mpu401>() : nullptr; }

}  // namespace pc
