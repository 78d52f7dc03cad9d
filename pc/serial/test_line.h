// Tests' end of a serial line: an in-process pair whose near end a test
// puts under a machine's line (a cable's, a modem's call) and whose far
// end the test scripts (a peer's bytes and signals, a modem's replies, a
// call's ring and answer), seeing every frame the machine sends with its
// stamp. Also a small interrupt-driven driver for a port, written as a DOS
// program's would be.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host/stream_pair.h"
#include "pc/machine.h"
#include "pc/serial/line.h"
#include "pc/serial/line_wire.h"
#include "pc/serial/serial_ports.h"

namespace pc::test {

struct FarEnd {
    std::unique_ptr<ByteStream> stream;
    LineReader reader;
    bool heard_hello = false;
    LineHello hello;                    // the machine's
    std::vector<LineFrame> frames;      // what the machine sent, time frames left out
    std::function<void(const LineFrame&)> on_frame;
    Time stamp = 0;                     // this end's latest stamp

    // Makes a pair, gives its near end to the caller (to attach or hand to
    // a modem) and keeps the far end, reading what comes.
    std::unique_ptr<ByteStream> make(const std::string& name = "the test's end") {
        StreamPair p = make_stream_pair(name);
        stream = std::move(p.far);
        stream->on_readable = [this] { take(); };
        return std::move(p.near);
    }
    void attach(Line& line, LineKind kind) {
        line_attach(line, make(), false);
        say_hello(kind);
    }
    void take() {
        std::uint8_t buf[512];
        while (std::size_t n = stream->read(buf, sizeof buf)) {
            reader.feed(buf, n);
            LineHello h;
            LineFrame f;
            for (;;) {
                LineReader::Item item = reader.next(h, f);
                if (item == LineReader::Item::none || item == LineReader::Item::bad) break;
                if (item == LineReader::Item::hello) {
                    heard_hello = true;
                    hello = h;
                } else if (f.type != LineFrame::time) {
                    frames.push_back(f);
                    if (on_frame) on_frame(f);
                }
            }
        }
    }
    void raw(std::string_view bytes) {
        stream->write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    void say_hello(LineKind kind) {
        LineHello h;
        h.kind = kind;
        h.stamp = stamp = now();
        raw(line_hello_bytes(h));
    }
    // A frame stamped now (or at `at`, if later than the last one).
    void send(LineFrame::Type type, std::uint8_t value = 0, std::uint16_t divisor = 0, Time at = -1) {
        LineFrame f;
        f.type = type;
        f.stamp = stamp = std::max({stamp, at, now()});
        f.value = value;
        f.divisor = divisor;
        raw(line_frame_bytes(f));
    }
    // Bytes `spacing` apart, the first now.
    void send_bytes(std::string_view bytes, Time spacing) {
        Time t = std::max(stamp, now());
        for (char c : bytes) {
            send(LineFrame::data, static_cast<std::uint8_t>(c), 0, t);
            t += spacing;
        }
    }
    void vanish() { stream->close(); }
    // The data bytes the machine sent.
    std::string data() const {
        std::string s;
        for (const LineFrame& f : frames)
            if (f.type == LineFrame::data) s += char(f.value);
        return s;
    }
    int count(LineFrame::Type type) const {
        int n = 0;
        for (const LineFrame& f : frames) n += f.type == type;
        return n;
    }
};

// A port driven as a DOS program drives it: its own handler on the port's
// vector takes every byte received and feeds the transmitter from a queue.
struct PortDriver {
    std::uint16_t base = 0x3F8;
    int irq = 4;
    std::string received;
    std::vector<Time> received_at;
    std::string to_send;
    std::vector<std::uint8_t> statuses;  // the modem status read on each of its interrupts
    int interrupts = 0;

    void open(std::uint16_t port_base, int line, std::uint16_t divisor) {
        base = port_base;
        irq = line;
        outp(base + 3, 0x80);
        outp(base + 0, static_cast<std::uint8_t>(divisor));
        outp(base + 1, static_cast<std::uint8_t>(divisor >> 8));
        outp(base + 3, 0x03);
        set_vector(static_cast<std::uint8_t>(8 + irq), [this](Regs&) { handle(); });
        outp(0x21, static_cast<std::uint8_t>(inp(0x21) & ~(1 << irq)));
        for (int r = 0; r < 7; ++r) inp(static_cast<std::uint16_t>(base + r));
        outp(base + 4, 0x0B);
        outp(base + 1, 0x0F);
    }
    void handle() {
        ++interrupts;
        for (;;) {
            std::uint8_t iir = inp(base + 2);
            if (iir & 1) break;
            if ((iir & 6) == 4) {
                if (inp(base + 5) & 1) {
                    received += char(inp(base));
                    received_at.push_back(now());
                }
            } else if ((iir & 6) == 2) {
                if ((inp(base + 5) & 0x20) && !to_send.empty()) {
                    outp(base, static_cast<std::uint8_t>(to_send.front()));
                    to_send.erase(0, 1);
                }
            } else if ((iir & 6) == 0) {
                statuses.push_back(inp(base + 6));
            } else {
                inp(base + 5);
            }
        }
        outp(0x20, 0x20);
    }
    void send(std::string_view text) {
        to_send += text;
        // Re-arms the transmitter as drivers do: off, then on again.
        outp(base + 1, 0);
        outp(base + 1, 0x0F);
    }
    void set_dtr(bool on) {
        std::uint8_t m = inp(base + 4);
        outp(base + 4, static_cast<std::uint8_t>(on ? (m | 1) : (m & ~1)));
    }
    std::uint8_t msr() { return inp(base + 6); }
    // What came since the last take.
    std::string take() {
        std::string s = std::move(received);
        received.clear();
        received_at.clear();
        return s;
    }
};

}  // namespace pc::test
