// The two 8259 interrupt controllers: master at 20h/21h (IRQ 0-7, vectors
// 08h-0Fh), slave at A0h/A1h (IRQ 8-15, vectors 70h-77h) cascaded on IRQ 2.
#pragma once
#include <cstdint>

namespace pc {

struct Machine;

struct Pic8259 {
    std::uint8_t irr = 0;   // requested
    std::uint8_t isr = 0;   // in service
    std::uint8_t imr = 0xFF;
    std::uint8_t vector_base = 0;
    bool read_isr = false;  // OCW3 selects what a read of the command port returns
    int init_step = 0;      // 0 idle; 1..3 waiting for ICW2..ICW4
    bool want_icw4 = false;

    std::uint8_t read(int a0) const;
    void write(int a0, std::uint8_t v);
    // Highest-priority line that is requested, unmasked and not blocked by a
    // line of equal or higher priority in service; -1 if none. `extra`
    // is an additional request (the cascade input) not kept in irr.
    int best(std::uint8_t extra = 0) const;
    void end_of_interrupt();  // non-specific: the highest in service
};

struct PicPair {
    Pic8259 master{0, 0, 0xB8, 0x08};
    Pic8259 slave{0, 0, 0xFF, 0x70};

    void raise(int irq);
    void lower(int irq);
    // Moves the chosen request into service and returns its vector, or -1.
    int acknowledge();
    bool pending() const;
    // Some line is up and unmasked (the cheap first question of pending()).
    bool requested() const {
        return ((master.irr & ~master.imr) | (slave.irr & ~slave.imr)) != 0;
    }
    std::uint8_t read(std::uint16_t port) const;
    void write(std::uint16_t port, std::uint8_t v);
};

// Puts the machine's pair on its ports.
void install_pic(Machine& m);

}  // namespace pc
