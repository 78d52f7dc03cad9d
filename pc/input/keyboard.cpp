/*
 * Carries key events to port 60h as scan bytes, one interrupt for each. key() queues bytes in
 * pending, schedule_load() arms a clock event one byte time ahead, and load() moves the front byte
 * to the output buffer and raises IRQ 1. The next byte is not scheduled until a read of port 60h
 * empties the buffer, so the program's reads set the pace. Command replies share that buffer but
 * are placed there at once and raise no interrupt.
 */
#include "pc/input/keyboard.h"

#include <algorithm>

#include "pc/log.h"
#include "pc/machine.h"

namespace pc {

namespace {
constexpr std::size_t keyboard_buffer_bytes = 16;  // the keyboard's own FIFO
constexpr Time refresh_toggle = 15085;              // the memory refresh bit of 61h flips every 15 us
}

void KeyboardController::send_bytes(std::uint8_t code, bool down, bool extended) {
    // Room for two bytes is asked even for a plain key, so an E0h prefix is never queued without
    // its code. With 14 bytes pending a key still fits; with 15 it is dropped.
    if (pending.size() + 2 > keyboard_buffer_bytes) return;  // overrun: the key is lost
    if (extended) pending.push_back(0xE0);
    // Bit 7 marks a release: 1Eh down is sent as 1Eh, up as 9Eh.
    pending.push_back(static_cast<std::uint8_t>((code & 0x7F) | (down ? 0 : 0x80)));
    schedule_load();
}

void KeyboardController::key(std::uint8_t code, bool down, bool extended) {
    Clock& clock = machine().clock;
    if (down) {
        send_bytes(code, true, extended);
        if (repeat_event) clock.cancel(repeat_event);
        repeat_code = code;
        repeat_extended = extended;
        // The repeat event re-arms itself while the key stays down.
        struct Repeat {
            KeyboardController* kc;
            void operator()(Time due) const {
                // This event has already fired, so its id is cleared before anything could try to
                // cancel it.
                kc->repeat_event = 0;
                kc->send_bytes(kc->repeat_code, true, kc->repeat_extended);
                // Counting from the due time rather than the current time keeps the repeat
                // interval from drifting.
                kc->repeat_event = machine().clock.schedule_at(due + kc->repeat_interval, *this);
            }
        };
        repeat_event = clock.schedule_at(clock.now() + repeat_delay, Repeat{this});
    } else {
        // Only the key that is repeating stops the repeat. With A held, then B pressed, releasing
        // A leaves B repeating.
        if (repeat_event && repeat_code == code && repeat_extended == extended) {
            clock.cancel(repeat_event);
            repeat_event = 0;
        }
        send_bytes(code, false, extended);
    }
}

void KeyboardController::schedule_load() {
    // A non-zero load_event means a byte is already on its way, so two loads never overlap.
    if (load_event || pending.empty() || !enabled) return;
    if (output_full && !output_is_reply) return;  // waits until the key byte is read
    Clock& clock = machine().clock;
    load_event = clock.schedule_at(clock.now() + byte_time, [this](Time) { load(); });
}

void KeyboardController::load() {
    load_event = 0;
    // The keyboard may have been disabled during the byte time. The byte then stays in pending,
    // and command AEh schedules it again.
    if (pending.empty() || !enabled) return;
    if (output_full && !output_is_reply) return;
    // An unread command reply gives way to the key: nobody polls for it now.
    output = pending.front();
    pending.pop_front();
    output_full = true;
    output_is_reply = false;
    ++irq_count;
    // Raised last, so that a handler finds the byte and its flags already in place.
    raise_irq(1);
}

void KeyboardController::reply(std::uint8_t byte) {
    // Going back to the front keeps the scan order: an unread 1Eh with 9Eh pending becomes 1Eh,
    // 9Eh again.
    if (output_full && !output_is_reply) pending.push_front(output);  // the key waits its turn
    output = byte;
    output_full = true;
    output_is_reply = true;  // for polling reads: no IRQ 1
}

void KeyboardController::keyboard_command(std::uint8_t value) {
    // Checked before the command switch, so the byte after EDh or F3h is taken as data whatever
    // its value. EDh then 04h sets leds to 4, Caps Lock.
    if (awaiting_data) {
        if (awaiting_data == 0xED) leds = value & 0x07;
        if (awaiting_data == 0xF3)
            log_unsupported("keyboard", "typematic rate and delay (command F3h): keys repeat as at power-on");
        awaiting_data = 0;
        reply(0xFA);
        return;
    }
    switch (value) {
        case 0xED:  // lights: the data byte follows
        case 0xF3:  // typematic rate and delay: the data byte follows
            awaiting_data = value;
            reply(0xFA);
            return;
        case 0xEE: reply(0xEE); return;  // echo
        case 0xF2:                         // identify, reset and the enable/disable commands
        case 0xF4:
        case 0xF5:
        case 0xF6:
        case 0xFF: reply(0xFA); return;
        default:  // resend: not a command this keyboard knows
            log_unsupported("keyboard", "command " + hex_code(value));
            reply(0xFE);
            return;
    }
}

std::uint8_t KeyboardController::read(std::uint16_t port) {
    switch (port) {
        case 0x60: {
            std::uint8_t v = output;
            // Reading clears the flags but not output, so a second read before the next load
            // returns the same byte. Freeing the buffer is also what lets the next pending byte
            // start.
            if (output_full) {
                output_full = false;
                output_is_reply = false;
                schedule_load();
            }
            return v;
        }
        case 0x61: {
            Time t = machine().clock.now();
            bool refresh = (t / refresh_toggle) & 1;
            bool out2 = machine().pit.ch[2].output_at(t);
            // The low four bits read back as written, while bits 4 and 5 follow the clock. The
            // acknowledge bit 7 reads 0.
            return static_cast<std::uint8_t>((port61 & 0x0F) | (refresh ? 0x10 : 0) | (out2 ? 0x20 : 0));
        }
        case 0x64:
            // Bit 1, input buffer full, is never set because writes are handled at once, so a
            // program waiting for it to clear goes straight on.
            return static_cast<std::uint8_t>((output_full ? 0x01 : 0) | 0x04 | 0x10);
        default:
            return 0xFF;
    }
}

Time KeyboardController::read_change(std::uint16_t port, Time now) const {
    switch (port) {
        case 0x60: return output_full ? now : time_never;  // taking a byte frees the buffer
        case 0x61: {
            // The next multiple of the toggle time: at 20000 ns this is (1 + 1) * 15085 = 30170
            // ns.
            Time refresh = (now / refresh_toggle + 1) * refresh_toggle;
            return std::min(refresh, machine().pit.ch[2].output_change(now));
        }
        default: return time_never;  // the status moves with loads (events) and writes
    }
}

void KeyboardController::write(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case 0x60:
            if (awaiting_controller) {
                // The byte after D1h is swallowed here too; otherwise it would reach the keyboard
                // as a command.
                if (awaiting_controller == 0x60) command_byte = value;
                awaiting_controller = 0;
                return;
            }
            keyboard_command(value);
            return;
        case 0x61:
            port61 = value;
            // Bit 0 is the gate of timer channel 2, whose output comes back in bit 5 of reads.
            machine().pit.set_gate(2, value & 0x01);
            return;
        case 0x64:
            switch (value) {
                case 0x20: reply(command_byte); return;
                case 0xD1:
                    log_unsupported("keyboard controller", "the output port (command D1h): the A20 gate is always open");
                    awaiting_controller = value;
                    return;
                case 0x60: awaiting_controller = value; return;
                case 0xAA: reply(0x55); return;
                case 0xAB: reply(0x00); return;
                case 0xAD: enabled = false; return;
                case 0xAE:
                    enabled = true;
                    // Keys queued while the keyboard was disabled start to arrive now.
                    schedule_load();
                    return;
                default:
                    log_unsupported("keyboard controller", "command " + hex_code(value));
                    return;
            }
        default:
            return;
    }
}

void install_keyboard_controller(Machine& m) {
    KeyboardController& kc = add_device<KeyboardController>();
    KeyboardController* p = &kc;
    // The range also takes in 62h and 63h, which read FFh and ignore writes.
    map_ports(0x60, 0x64, [p](std::uint16_t port) { return p->read(port); },
              [p](std::uint16_t port, std::uint8_t v) { p->write(port, v); },
              [p](std::uint16_t port, Time now) { return p->read_change(port, now); });
    (void)m;
}

void key_event(std::uint8_t scancode, bool down, bool extended) {
    if (auto* kc = find_device<KeyboardController>()) kc->key(scancode, down, extended);
}

}  // namespace pc
