#include "pc/input/press_hold.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "pc/input/keyboard.h"
#include "pc/input/mouse.h"
#include "pc/machine.h"
#include "pc/video/vga.h"

namespace pc {

namespace {

// A press not seen for longer than this is let go whatever the program did
// meanwhile (a program that masked the timer or stopped looking).
constexpr Time longest_hold = 300 * ns_per_ms;
// How often held presses are looked at, in machine time.
constexpr Time check_interval = 2 * ns_per_ms;

// Keys by scan code (256 and up for the E0h ones), buttons from 512.
constexpr int button_id = 512;

struct Press {
    int id = 0;
    std::uint64_t delivered_at = 0;  // the device's count once the press is through
    Time sent = 0;
    Time through = -1;               // machine time it was seen through (-1: not yet)
    std::uint64_t ticks = 0;         // timer interrupts raised by then
};

struct Change {
    int id = 0;
    bool down = false;
};

struct PressHold {
    std::vector<Press> presses;  // presses still too young to let go
    std::deque<Change> waiting;  // changes held back, in the order made
    unsigned buttons = 0;        // the buttons as the mouse has them
    EventId check = 0;

    static std::uint64_t device_count(int id) {
        if (id >= button_id) {
            MouseDriver* d = find_device<MouseDriver>();
            return d ? d->irq_count : 0;
        }
        KeyboardController* kc = find_device<KeyboardController>();
        return kc ? kc->irq_count : 0;
    }

    void send(const Change& c) {
        if (c.id >= button_id) {
            unsigned bit = 1u << (c.id - button_id);
            buttons = c.down ? (buttons | bit) : (buttons & ~bit);
            mouse_buttons(buttons);
        } else {
            key_event(std::uint8_t(c.id & 0xFF), c.down, c.id >= 256);
        }
        if (!c.down) return;
        Press p;
        p.id = c.id;
        p.sent = machine().clock.now();
        if (c.id >= button_id) {
            MouseDriver* d = find_device<MouseDriver>();
            p.delivered_at = d ? d->irq_count + 1 : 0;
        } else if (KeyboardController* kc = find_device<KeyboardController>()) {
            // Every byte now waiting, this key's last, comes with its IRQ 1.
            p.delivered_at = kc->irq_count + kc->pending.size();
        }
        presses.erase(std::remove_if(presses.begin(), presses.end(), [&](const Press& q) { return q.id == c.id; }),
                      presses.end());
        presses.push_back(p);
    }

    static Time frame_time() {
        Vga* v = vga();
        Time f = v ? v->nominal_frame_length() : 0;
        return f > 0 ? f : ns_per_s / 70;
    }

    // Whether the program has had a frame and a timer tick since the press
    // came through to it.
    bool seen(Press& p) {
        Machine& m = machine();
        Time t = m.clock.now();
        if (p.through < 0) {
            // A press the device lost (its buffer full) is not waited for.
            if (device_count(p.id) < p.delivered_at) return t - p.sent >= longest_hold;
            p.through = t;
            p.ticks = m.pit.irq0_count;
        }
        if (t - p.through >= longest_hold) return true;
        return t - p.through >= frame_time() && m.pit.irq0_count > p.ticks;
    }

    bool held(int id) {
        for (Press& p : presses)
            if (p.id == id) return !seen(p);
        return false;
    }

    // Changes go in the order they were made: a release held back keeps
    // whatever came after it waiting too, so that a key pressed with Shift
    // (or after it) never meets a Shift that has been let go already.
    void run() {
        while (!waiting.empty()) {
            const Change& c = waiting.front();
            if (!c.down && held(c.id)) break;
            Change next = c;
            waiting.pop_front();
            send(next);
        }
        presses.erase(std::remove_if(presses.begin(), presses.end(), [&](Press& p) { return seen(p); }),
                      presses.end());
        arm();
    }

    void arm() {
        if (check || waiting.empty()) return;
        Clock& clock = machine().clock;
        check = clock.schedule_at(clock.now() + check_interval, [this](Time) {
            check = 0;
            run();
        });
    }

    void change(int id, bool down) {
        waiting.push_back({id, down});
        run();
    }
};

PressHold& hold() {
    PressHold* h = find_device<PressHold>();
    return h ? *h : add_device<PressHold>();
}

}  // namespace

void host_key(std::uint8_t scancode, bool down, bool extended) {
    hold().change((scancode & 0x7F) | (extended ? 256 : 0), down);
}

void host_buttons(unsigned mask) {
    PressHold& h = hold();
    // What the host has now, against what it asked for last (the mouse may
    // still have an older state while releases wait).
    unsigned asked = h.buttons;
    for (const Change& c : h.waiting) {
        if (c.id < button_id) continue;
        unsigned bit = 1u << (c.id - button_id);
        asked = c.down ? (asked | bit) : (asked & ~bit);
    }
    for (int b = 0; b < 3; ++b) {
        unsigned bit = 1u << b;
        if ((mask ^ asked) & bit) h.change(button_id + b, (mask & bit) != 0);
    }
}

bool host_presses_held() {
    PressHold* h = find_device<PressHold>();
    return h && !h->waiting.empty();
}

}  // namespace pc
