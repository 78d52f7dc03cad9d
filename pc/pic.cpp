#include "pc/pic.h"

#include "pc/log.h"
#include "pc/machine.h"

namespace pc {

namespace {

void unsupported(std::string_view what) { log_unsupported("interrupt controller", what); }

}  // namespace

std::uint8_t Pic8259::read(int a0) const {
    if (a0) return imr;
    return read_isr ? isr : irr;
}

void Pic8259::write(int a0, std::uint8_t v) {
    if (!a0) {
        if (v & 0x10) {  // ICW1 starts initialisation
            if (v & 0x08) unsupported("level-triggered interrupts (ICW1 bit 3)");
            if (v & 0x02) unsupported("a single controller without its cascade (ICW1 bit 1)");
            init_step = 1;
            want_icw4 = v & 1;
            imr = 0;
            isr = 0;
            read_isr = false;
            return;
        }
        if (v & 0x08) {  // OCW3
            // The selection lasts until another OCW3 has bit 1 set: 0Bh selects isr, 0Ah selects
            // irr.
            if (v & 0x02) read_isr = v & 0x01;
            if (v & 0x04) unsupported("the poll command (OCW3 bit 2)");
            if ((v & 0x60) == 0x60) unsupported("special mask mode (OCW3)");
            return;
        }
        // OCW2
        int cmd = v >> 5;
        if (cmd == 1) end_of_interrupt();           // 20h non-specific EOI
        else if (cmd == 3) isr &= ~(1u << (v & 7));  // 60h+n specific EOI
        else if (cmd != 2) unsupported("priority rotation (OCW2 command " + hex_code(v & 0xE0) + ")");
        return;
    }
    switch (init_step) {
        case 1:
            vector_base = v & 0xF8;
            init_step = 2;
            return;
        case 2:
            init_step = want_icw4 ? 3 : 0;
            return;
        case 3:
            if (!(v & 0x01)) unsupported("8080 mode (ICW4 bit 0 clear)");
            if (v & 0x02) unsupported("automatic end of interrupt (ICW4 bit 1)");
            if (v & 0x10) unsupported("special fully nested mode (ICW4 bit 4)");
            init_step = 0;
            return;
        default:
            imr = v;
    }
}

int Pic8259::best(std::uint8_t extra) const {
    std::uint8_t req = static_cast<std::uint8_t>((irr | extra) & ~imr);
    for (int i = 0; i < 8; ++i) {
        if (isr & (1u << i)) return -1;
        if (req & (1u << i)) return i;
    }
    return -1;
}

void Pic8259::end_of_interrupt() {
    for (int i = 0; i < 8; ++i) {
        if (isr & (1u << i)) {
            isr &= ~(1u << i);
            return;
        }
    }
}

void PicPair::raise(int irq) {
    if (irq == 2) irq = 9;  // the AT bus routes IRQ 2 to the slave's line 1
    if (irq < 8) master.irr |= 1u << irq;
    else slave.irr |= 1u << (irq - 8);
}

void PicPair::lower(int irq) {
    if (irq == 2) irq = 9;
    if (irq < 8) master.irr &= ~(1u << irq);
    else slave.irr &= ~(1u << (irq - 8));
}

int PicPair::acknowledge() {
    int s = slave.best();
    int m = master.best(s >= 0 ? 0x04 : 0);
    if (m < 0) return -1;
    master.isr |= 1u << m;
    if (m != 2 || s < 0) {
        master.irr &= ~(1u << m);
        return master.vector_base + m;
    }
    slave.irr &= ~(1u << s);
    slave.isr |= 1u << s;
    return slave.vector_base + s;
}

bool PicPair::pending() const {
    int s = slave.best();
    return master.best(s >= 0 ? 0x04 : 0) >= 0;
}

std::uint8_t PicPair::read(std::uint16_t port) const {
    // Bit 7 tells A0h/A1h from 20h/21h, and bit 0 becomes the chip's a0 input.
    return (port & 0x80) ? slave.read(port & 1) : master.read(port & 1);
}

void PicPair::write(std::uint16_t port, std::uint8_t v) {
    if (port & 0x80) slave.write(port & 1, v);
    else master.write(port & 1, v);
}

void install_pic(Machine& m) {
    // The controllers' registers change only when written or when a device
    // raises a line (an event); reading them changes nothing.
    auto no_change = [](std::uint16_t, Time) { return time_never; };
    auto read = [&m](std::uint16_t p) { return m.pic.read(p); };
    auto write = [&m](std::uint16_t p, std::uint8_t v) { m.pic.write(p, v); };
    map_ports(0x20, 0x21, read, write, no_change);
    map_ports(0xA0, 0xA1, read, write, no_change);
}

}  // namespace pc
