#include "pc/serial/line.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "pc/machine.h"

namespace pc {

namespace {

// How often a line on the host's clock looks at its stream.
constexpr Time host_poll_every = 1 * ns_per_ms;
// A frame on the host's clock arrives no later than this after it is read,
// whatever its stamp says.
constexpr Time host_most_ahead = 100 * ns_per_ms;

std::int64_t host_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void pump(Line& l);
void schedule_sync(Line& l, Time at);
void start_polling(Line& l);

void cancel_events(Line& l) {
    Clock& c = machine().clock;
    for (EventId* e : {&l.sync_event, &l.poll_event, &l.read_event}) {
        if (*e) c.cancel(*e);
        *e = 0;
    }
}

void write_frame(Line& l, const std::string& bytes);

// The line is gone: said once on stderr (unless it is an expected refusal),
// and told to its owner when the frames already read have arrived (in step:
// at the peer's last stamp plus the delay, the same moment every run).
void fail(Line& l, LineLoss why, const std::string& what) {
    if (l.phase == Line::Phase::gone || l.phase == Line::Phase::idle) return;
    if (why != LineLoss::refused || l.report_refusal) {
        std::string peer = l.stream ? l.stream->where() : "its peer";
        std::fprintf(stderr, "pc: %s: %s: %s; the line is closed\n", l.label.c_str(), peer.c_str(), what.c_str());
    }
    if (l.stream) l.stream->close();
    l.phase = Line::Phase::gone;
    cancel_events(l);
    Clock& c = machine().clock;
    Time at = l.timing == Line::Timing::in_step ? l.peer_stamp + l.delay : std::max(c.now(), l.last_due);
    std::uint64_t gen = l.generation;
    c.schedule_late_at(at, [&l, gen, why](Time due) {
        if (l.generation == gen && l.on_lost) l.on_lost(due, why);
    });
}

void write_frame(Line& l, const std::string& bytes) {
    if (!l.stream) return;
    bool ok = l.stream->write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    l.said_ms = host_ms();
    // In step the loss waits for the sync, which reads what the peer sent
    // before it went, so that it lands where it would every run.
    if (ok || l.timing == Line::Timing::in_step) return;
    ByteStream::State s = l.stream->state();
    std::string why = l.stream->error();
    fail(l, s == ByteStream::State::refused ? LineLoss::refused
            : s == ByteStream::State::closed ? LineLoss::closed
                                             : LineLoss::broken,
         why.empty() ? "takes no more bytes" : why);
}

// Tells the peer that nothing stamped before t will come from here.
void promise(Line& l, Time t) {
    if (t <= l.sent_stamp) return;
    LineFrame f;
    f.type = LineFrame::time;
    f.stamp = t;
    l.sent_stamp = t;
    write_frame(l, line_frame_bytes(f));
}

// When a frame stamped s arrives here.
Time arrival(Line& l, Time stamp) {
    Time now = machine().clock.now();
    Time due;
    if (l.timing == Line::Timing::host) {
        // Spaced as the peer's clock spaced them, never in the past, and
        // never far ahead whatever the peer's clock says.
        if (!l.have_offset) l.host_offset = now - stamp, l.have_offset = true;
        due = stamp + l.host_offset;
        if (due < now) l.host_offset = now - stamp, due = now;
        if (due > now + host_most_ahead) l.host_offset = now + host_most_ahead - stamp, due = now + host_most_ahead;
    } else {
        due = stamp + l.delay;
    }
    due = std::max(due, l.last_due);
    l.last_due = due;
    return due;
}

// Schedules what the peer sent for when it arrives here.
void deliver(Line& l, const LineFrame& f, bool hello) {
    if (++l.undelivered > line_most_undelivered) {
        fail(l, LineLoss::broken, "sends more than a line can carry");
        return;
    }
    Time due = arrival(l, f.stamp);
    std::uint64_t gen = l.generation;
    machine().clock.schedule_late_at(due, [&l, gen, f, hello](Time at) {
        if (l.generation != gen) return;
        --l.undelivered;
        if (hello) {
            if (l.on_up) l.on_up(at);
        } else if (l.on_frame) {
            l.on_frame(f, at);
        }
    });
}

void took_hello(Line& l, const LineHello& h) {
    if (h.kind != l.kind) {
        fail(l, LineLoss::broken,
             h.kind == LineKind::phone ? "is a telephone line, not a cable" : "is a cable, not a telephone line");
        return;
    }
    l.phase = Line::Phase::up;
    l.peer_stamp = h.stamp;
    if (l.timing == Line::Timing::in_step && !h.in_step) {
        // The peer keeps the host's time (a window): so does this machine.
        l.timing = Line::Timing::host;
        if (l.sync_event) machine().clock.cancel(l.sync_event);
        l.sync_event = 0;
        start_polling(l);
    }
    LineFrame up;
    up.stamp = h.stamp;
    deliver(l, up, true);
}

void pump(Line& l) {
    if (!line_open(l)) return;
    ByteStream::State s = l.stream->state();
    if (s == ByteStream::State::connecting) return;
    if (s == ByteStream::State::open && l.opened_ms < 0) l.opened_ms = l.heard_ms = host_ms();
    std::uint8_t buf[4096];
    for (;;) {
        std::size_t n = l.stream->read(buf, sizeof buf);
        if (n == 0) break;
        l.heard_ms = host_ms();
        l.reader.feed(buf, n);
        LineHello hello;
        LineFrame frame;
        for (;;) {
            LineReader::Item item = l.reader.next(hello, frame);
            if (item == LineReader::Item::none) break;
            if (item == LineReader::Item::bad) {
                fail(l, LineLoss::broken, l.reader.why());
                return;
            }
            if (item == LineReader::Item::hello) {
                took_hello(l, hello);
            } else {
                l.peer_stamp = frame.stamp;
                if (frame.type != LineFrame::time) deliver(l, frame, false);
            }
            if (!line_open(l)) return;
        }
    }
    s = l.stream->state();
    if (s == ByteStream::State::refused) fail(l, LineLoss::refused, l.stream->error());
    else if (s == ByteStream::State::closed) fail(l, LineLoss::closed, l.stream->error());
    else if (s == ByteStream::State::failed) fail(l, LineLoss::broken, l.stream->error());
}

// In step: the machine has come to the peer's last stamp plus the delay and
// goes no further until the peer has said what comes next.
void sync(Line& l, Time due) {
    l.sync_event = 0;
    for (;;) {
        pump(l);
        if (!line_open(l) || l.timing != Line::Timing::in_step) return;
        if (l.phase == Line::Phase::up && l.peer_stamp + l.delay > due) {
            schedule_sync(l, l.peer_stamp + l.delay);
            return;
        }
        if (l.phase == Line::Phase::up) promise(l, due);
        std::int64_t now = host_ms();
        std::int64_t limit = l.phase == Line::Phase::up ? l.heard_ms + line_silence_ms : l.joined_ms + line_join_ms;
        if (now >= limit) {
            if (l.phase == Line::Phase::up)
                fail(l, LineLoss::broken, "has said nothing for " + std::to_string(line_silence_ms / 1000) + " s");
            else
                fail(l, LineLoss::broken, "did not join within " + std::to_string(line_join_ms / 1000) + " s");
            return;
        }
        l.stream->wait(int(std::min<std::int64_t>(limit - now, 1000)));
    }
}

void schedule_sync(Line& l, Time at) {
    std::uint64_t gen = l.generation;
    l.sync_event = machine().clock.schedule_late_at(at, [&l, gen](Time due) {
        if (l.generation == gen) sync(l, due);
    });
}

// On the host's clock: the stream is looked at every millisecond.
void poll_host(Line& l, Time due) {
    l.poll_event = 0;
    pump(l);
    if (!line_open(l)) return;
    std::int64_t now = host_ms();
    if (l.opened_ms >= 0 && now - l.heard_ms >= line_silence_ms) {
        fail(l, LineLoss::broken, "has said nothing for " + std::to_string(line_silence_ms / 1000) + " s");
        return;
    }
    if (l.opened_ms >= 0 && now - l.said_ms >= line_keepalive_ms) {
        LineFrame alive;
        alive.stamp = std::max(due, l.sent_stamp);
        l.sent_stamp = alive.stamp;
        write_frame(l, line_frame_bytes(alive));
        if (!line_open(l)) return;
    }
    std::uint64_t gen = l.generation;
    l.poll_event = machine().clock.schedule_at(due + host_poll_every, [&l, gen](Time at) {
        if (l.generation == gen) poll_host(l, at);
    });
}

void start_polling(Line& l) {
    Clock& c = machine().clock;
    // The machine waits on a peer that keeps the host's time.
    if (c.mode == ClockMode::headless) c.follow_host(true);
    if (l.poll_event) return;
    std::uint64_t gen = l.generation;
    l.poll_event = c.schedule_at(c.now() + host_poll_every, [&l, gen](Time at) {
        if (l.generation == gen) poll_host(l, at);
    });
}

}  // namespace

void line_attach(Line& l, std::unique_ptr<ByteStream> stream, bool joined_at_boot) {
    line_close(l);
    Machine& m = machine();
    Clock& c = m.clock;
    ++l.generation;
    l.stream = std::move(stream);
    l.phase = Line::Phase::joining;
    l.reader = LineReader{};
    l.peer_stamp = c.now();
    l.sent_stamp = -1;
    l.last_due = c.now();
    l.have_offset = false;
    l.undelivered = 0;
    l.joined_ms = l.heard_ms = l.said_ms = host_ms();
    l.opened_ms = -1;

    bool in_step = false;
    std::uint64_t gen = l.generation;
    if (l.stream->shares_clock()) {
        l.timing = Line::Timing::same_clock;
        l.stream->on_readable = [&l, gen] {
            if (l.generation != gen || l.read_event) return;
            Clock& clock = machine().clock;
            l.read_event = clock.schedule_late_at(clock.now(), [&l, gen](Time) {
                if (l.generation != gen) return;
                l.read_event = 0;
                pump(l);
            });
        };
    } else if (joined_at_boot && c.mode == ClockMode::headless) {
        l.timing = Line::Timing::in_step;
        in_step = true;
        schedule_sync(l, c.now() + l.delay);
        if (!l.watched) {
            l.watched = true;
            m.catch_ups.push_back([&l](Time t) {
                if (l.phase == Line::Phase::up && l.timing == Line::Timing::in_step && t >= l.sent_stamp + l.delay / 2)
                    promise(l, t);
            });
        }
    } else {
        l.timing = Line::Timing::host;
        start_polling(l);
    }
    LineHello hello;
    hello.kind = l.kind;
    hello.in_step = in_step;
    hello.stamp = c.now();
    l.sent_stamp = hello.stamp;
    write_frame(l, line_hello_bytes(hello));
    if (l.timing == Line::Timing::same_clock) pump(l);
}

void line_send(Line& l, LineFrame f) {
    if (!line_open(l)) return;
    f.stamp = std::max(f.stamp, l.sent_stamp);
    l.sent_stamp = f.stamp;
    write_frame(l, line_frame_bytes(f));
}

void line_close(Line& l) {
    if (l.phase == Line::Phase::idle) return;
    if (l.stream) {
        l.stream->on_readable = nullptr;
        l.stream->close();
    }
    cancel_events(l);
    ++l.generation;
    l.phase = Line::Phase::idle;
    l.stream.reset();
}

}  // namespace pc
