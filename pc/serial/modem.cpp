/*
 * Plays a modem between a UART and a phone line, driven by callbacks and clock events. Bytes from
 * the computer enter at Modem::from_uart, which by mode sends them down the line, abandons a
 * connecting call or feeds the command parser that ends in execute. Line events enter through
 * take_frame, line_up_here and line_gone. Calls begin in dial, pick_up or ring, go live in connect
 * and finish in end_call, which returns the shared Modem state to command mode. Everything said to
 * the computer passes through one queue paced by the UART's character time. modem_plug must run
 * before any of it.
 */
#include "pc/serial/modem.h"

#include <cctype>
#include <cstdio>

#include "pc/log.h"
#include "pc/machine.h"
#include "pc/serial/uart.h"

namespace pc {

namespace {

constexpr Time ring_every = 6 * ns_per_s;
constexpr Time ring_length = 2 * ns_per_s;
constexpr Time accept_every = 1 * ns_per_ms;
constexpr std::size_t most_to_uart = 65536;
// Counts the characters after AT; a 41st makes the whole line an error.
constexpr std::size_t most_typed = 40;

// The order matters: say() uses these values as indexes into its tables of words and numbers.
enum class Result { ok, connect, ring, no_carrier, error, busy, no_answer };

// The numbers of the CONNECT results by rate; other rates say 1.
int connect_code(long rate) {
    switch (rate) {
        case 1200: return 5;
        case 2400: return 10;
        case 4800: return 11;
        case 9600: return 12;
        case 7200: return 13;
        case 12000: return 14;
        case 14400: return 15;
        case 19200: return 16;
        case 38400: return 17;
        case 57600: return 18;
        case 115200: return 19;
        default: return 1;
    }
}

Clock& clock() { return machine().clock; }

// An id of 0 means nothing is scheduled. Handlers that fire set their own id to 0 first, so a
// later cancel never passes the clock an event that has already run.
void cancel(EventId& e) {
    if (e) clock().cancel(e);
    e = 0;
}

void send_to_uart(Modem& m, Time at);

void say_bytes(Modem& m, Time at, const std::string& text) {
    for (char c : text) {
        if (m.to_uart.size() >= most_to_uart) {
            log_unsupported("modem", "more than 64 KB waiting for the computer (the rest is dropped)");
            break;
        }
        m.to_uart.push_back(static_cast<std::uint8_t>(c));
    }
    // Starts the chain only when none is running; otherwise the pending event reaches the new
    // bytes in their turn. A second chain would deliver characters faster than the line rate.
    if (!m.to_uart_event && !m.to_uart.empty()) send_to_uart(m, at);
}

// Schedules the next character for the UART, one character time after the
// one before (or after now).
void send_to_uart(Modem& m, Time at) {
    // uart_free is when the last character was delivered, so text queued just after it still waits
    // a full character time, while after an idle spell the wait counts from at.
    Time start = std::max(at, m.uart_free);
    Modem* mp = &m;
    m.to_uart_event = clock().schedule_at(start + m.uart->char_time(), [mp](Time due) {
        mp->to_uart_event = 0;
        if (mp->to_uart.empty()) return;
        std::uint8_t b = mp->to_uart.front();
        mp->to_uart.pop_front();
        mp->uart_free = due;
        mp->uart->receive(due, b);
        if (!mp->to_uart.empty()) send_to_uart(*mp, due);
    });
}

// Verbose results are words between CR LF pairs; the others are a number and a CR. BUSY, for
// example, is index 5 and goes out as 7, and a connection at 2400 baud goes out as 10. The rate is
// the UART's at this moment.
void say(Modem& m, Time at, Result r) {
    static const char* const words[] = {"OK", "CONNECT", "RING", "NO CARRIER", "ERROR", "BUSY", "NO ANSWER"};
    static const int numbers[] = {0, 1, 2, 3, 4, 7, 8};
    int i = int(r);
    char text[40];
    if (m.verbose) {
        if (r == Result::connect) std::snprintf(text, sizeof text, "\r\nCONNECT %ld\r\n", m.uart->baud());
        else std::snprintf(text, sizeof text, "\r\n%s\r\n", words[i]);
    } else {
        int n = r == Result::connect ? connect_code(m.uart->baud()) : numbers[i];
        std::snprintf(text, sizeof text, "%d\r", n);
    }
    say_bytes(m, at, text);
}

// Builds the whole set of inputs from carrier and ring_on each time, so callers must change those
// fields before calling. CTS and DSR are on throughout.
void show_inputs(Modem& m, Time at) {
    std::uint8_t in = Uart::msr_cts | Uart::msr_dsr;
    if (m.carrier) in |= Uart::msr_dcd;
    if (m.ring_on) in |= Uart::msr_ri;
    m.uart->set_inputs(at, in);
}

void send_signal(Modem& m, Time at, LineFrame::Type type) {
    LineFrame f;
    f.type = type;
    f.stamp = at;
    line_send(m.line, f);
}

void stop_ringing(Modem& m, Time at) {
    m.ringing = false;
    m.rings = 0;
    m.ring_on = false;
    cancel(m.ring_event);
    cancel(m.ri_event);
    show_inputs(m, at);
}

// failed may be null. It is set when listening cannot start and is otherwise left alone, so a
// caller has to initialise it to false.
void update_listening(Modem& m, Time at, bool* failed = nullptr);

// The call is over: carrier and ringing off, back to commands, the call's
// own connection closed (a private line stays), and the result said.
void end_call(Modem& m, Time at, const Result* result) {
    // Has to be read before the fields below are cleared, or no result would ever be said. With no
    // call in progress the modem stays silent even when a result is given.
    bool had_call = m.carrier || m.mode != Modem::Mode::command || m.ringing;
    m.carrier = false;
    m.call_rang = false;
    m.mode = Modem::Mode::command;
    m.pluses = 0;
    // Without this an escape still waiting out its guard time would fire after the call and leave
    // the modem in escaped mode with no carrier.
    cancel(m.escape_event);
    cancel(m.wait_event);
    // Carrier is already false here, so the show_inputs inside stop_ringing drops DCD along with
    // the ring indicator.
    stop_ringing(m, at);
    if (!m.private_line) line_close(m.line);
    if (result && had_call) say(m, at, *result);
    update_listening(m, at);
}

// Hangs up from this end: the other end hears it.
void hang_up(Modem& m, Time at, const Result* result) {
    // Sent before end_call, which closes the line of a call that has its own connection. A modem
    // merely waiting in answering mode has nobody to tell.
    if (line_open(m.line) && (m.carrier || m.mode == Modem::Mode::dialing || m.ringing))
        send_signal(m, at, LineFrame::hang_up);
    end_call(m, at, result);
}

// Both ends come through here, the answering one from answer_now and the calling one when the
// answer frame arrives. DCD goes up before CONNECT is said.
void connect(Modem& m, Time at) {
    cancel(m.wait_event);
    stop_ringing(m, at);
    m.mode = Modem::Mode::online;
    m.carrier = true;
    m.pluses = 0;
    m.last_from_uart = at;
    show_inputs(m, at);
    say(m, at, Result::connect);
    // If listening was on only because of answering mode, it stops now. With S0 above 0 it goes on
    // during the call, and poll_calls turns further callers away.
    update_listening(m, at);
}

void answer_now(Modem& m, Time at) {
    // The answer goes ahead of any data: the caller drops data frames until this frame has put it
    // online.
    send_signal(m, at, LineFrame::answer);
    connect(m, at);
}

// One ring, repeated every 6 seconds until the call is answered or ended. RI is on for the first 2
// seconds of each, so from a first ring at 0 s it is on at 0-2, 6-8 and 12-14 s.
void ring(Modem& m, Time at) {
    m.ring_event = 0;
    ++m.rings;
    m.ring_on = true;
    show_inputs(m, at);
    Modem* mp = &m;
    cancel(m.ri_event);
    m.ri_event = clock().schedule_at(at + ring_length, [mp](Time due) {
        mp->ri_event = 0;
        mp->ring_on = false;
        show_inputs(*mp, due);
    });
    say(m, at, Result::ring);
    // RING is said first, so the computer sees RING and then CONNECT. With S0 at 2 and DTR on, the
    // call is answered at the second ring, 6 seconds after the first; after a bare ATA the first
    // ring is enough.
    if (m.mode == Modem::Mode::answering || (m.s0 > 0 && m.rings >= m.s0 && m.uart->dtr())) {
        answer_now(m, at);
        return;
    }
    m.ring_event = clock().schedule_at(at + ring_every, [mp](Time due) { ring(*mp, due); });
}

// Waits S7 seconds for the call to connect.
void start_wait(Modem& m, Time at) {
    cancel(m.wait_event);
    Modem* mp = &m;
    m.wait_event = clock().schedule_at(at + Time(m.s7) * ns_per_s, [mp](Time due) {
        mp->wait_event = 0;
        // Chosen before hang_up, since end_call clears both mode and call_rang. A call that rang
        // unanswered gives NO ANSWER; one that never got as far as ringing, or a wait to answer,
        // gives NO CARRIER.
        Result r = mp->mode == Modem::Mode::dialing && mp->call_rang ? Result::no_answer : Result::no_carrier;
        hang_up(*mp, due, &r);
    });
}

// Whether a call coming in on a connection of its own finds the modem free.
bool free_for_a_call(const Modem& m) {
    return !m.carrier && !m.ringing && (m.mode == Modem::Mode::command || m.mode == Modem::Mode::answering) &&
           !line_open(m.line);
}

// Refuses a call that has come while the modem is busy: hello, hang-up, gone.
void refuse(std::unique_ptr<ByteStream> s, Time at) {
    // The hello has to come first, as the other end's reader accepts no frame before it. The
    // hang-up frame is what makes a dialing modem say BUSY.
    LineHello h;
    h.kind = LineKind::phone;
    h.stamp = at;
    LineFrame f;
    f.type = LineFrame::hang_up;
    f.stamp = at;
    std::string bytes = line_hello_bytes(h) + line_frame_bytes(f);
    s->write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    s->close();
}

// Takes whatever calls are waiting, then looks again a millisecond later for as long as listening
// is on. Each call is tested afresh, since the one before may have taken the modem.
void poll_calls(Modem& m, Time at) {
    m.accept_event = 0;
    while (m.listening && m.accept) {
        std::unique_ptr<ByteStream> s = m.accept();
        if (!s) break;
        if (free_for_a_call(m)) line_attach(m.line, std::move(s), false);  // it rings when its ring comes
        else refuse(std::move(s), at);
    }
    if (!m.listening) return;
    Modem* mp = &m;
    m.accept_event = clock().schedule_at(at + accept_every, [mp](Time due) { poll_calls(*mp, due); });
}

// Takes calls (on its own connections) while it would answer them.
void update_listening(Modem& m, Time at, bool* failed) {
    // A private line never listens: its calls arrive as ring frames on the line it already has.
    bool want = !m.private_line && (m.s0 > 0 || m.mode == Modem::Mode::answering);
    if (want && !m.listening && m.listen) {
        std::string why;
        if (!m.listen(why)) {
            std::fprintf(stderr, "pc: %s: cannot take calls: %s\n", m.line.label.c_str(), why.c_str());
            if (failed) *failed = true;
            // listening stays false, so the next call of this function tries again.
            return;
        }
        m.listening = true;
        poll_calls(m, at);
    } else if (!want && m.listening) {
        // Cleared along with the poll event, so poll_calls does not schedule itself again after
        // unlisten.
        m.listening = false;
        cancel(m.accept_event);
        if (m.unlisten) m.unlisten();
    }
}

// Answers a ringing call at once. Otherwise it waits in answering mode, where ring() picks up the
// first ring, for at most S7 seconds. Nothing is said yet: CONNECT, NO CARRIER or ERROR comes when
// the outcome is known.
void pick_up(Modem& m, Time at) {
    if (m.ringing) {
        answer_now(m, at);
        return;
    }
    m.mode = Modem::Mode::answering;
    bool failed = false;
    update_listening(m, at, &failed);
    if (failed) {
        m.mode = Modem::Mode::command;
        say(m, at, Result::error);
        return;
    }
    start_wait(m, at);
}

// The rest of the command line is the number. From "T 555 " the T is skipped and the spaces
// trimmed, leaving "555"; a lone "T" leaves nothing, and an empty number acts like the A command.
void dial(Modem& m, Time at, std::string text) {
    // One T or P before the number chooses tone or pulse; neither matters here.
    std::size_t i = text.find_first_not_of(' ');
    if (i != std::string::npos && (std::toupper(static_cast<unsigned char>(text[i])) == 'T' ||
                                   std::toupper(static_cast<unsigned char>(text[i])) == 'P'))
        ++i;
    std::string number = i == std::string::npos ? "" : text.substr(i);
    std::size_t a = number.find_first_not_of(' '), b = number.find_last_not_of(' ');
    number = a == std::string::npos ? "" : number.substr(a, b - a + 1);
    if (number.empty()) {
        pick_up(m, at);
        return;
    }
    // Must come before the new call is set up, because hang_up ends by setting command mode and
    // closing a line that is not private.
    if (m.ringing) {
        // Going off-hook to dial drops the call that rang.
        hang_up(m, at, nullptr);
    }
    if (m.private_line) {
        if (!line_open(m.line)) {
            say(m, at, Result::no_carrier);
            return;
        }
        m.mode = Modem::Mode::dialing;
        // The line is already up, so the ring goes out at once and the call counts as rung from
        // the start.
        m.call_rang = true;
        send_signal(m, at, LineFrame::ring);
        start_wait(m, at);
        return;
    }
    std::string why;
    std::unique_ptr<ByteStream> s = m.dial ? m.dial(number, why) : nullptr;
    if (!s) {
        std::fprintf(stderr, "pc: %s: cannot dial %s: %s\n", m.line.label.c_str(), number.c_str(),
                     why.empty() ? "no calls go out" : why.c_str());
        say(m, at, Result::no_carrier);
        return;
    }
    m.mode = Modem::Mode::dialing;
    // The ring has to wait for the connection: line_up_here sends it and sets this flag. Until
    // then a lost line is judged by its LineLoss reason in line_gone.
    m.call_rang = false;
    line_attach(m.line, std::move(s), false);
    start_wait(m, at);
}

void reset(Modem& m, Time at) {
    // Done while S0 still has its old value, so listening may continue through this call. The
    // update_listening at the end of execute sees S0 at 0 and stops it.
    hang_up(m, at, nullptr);
    m.echo = true;
    m.verbose = true;
    m.s0 = 0;
    m.s7 = 50;
    m.s12 = 50;
}

// A digit after a command letter (none: 0); -1 when it is not one.
int command_digit(const std::string& line, std::size_t& i) {
    if (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) return line[i++] - '0';
    return 0;
}

// Runs the commands from left to right and stops at the first bad one; those before it keep their
// effect. So "E0Q" turns echo off and then says ERROR. A, D and O use up the line and give their
// own results, while other lines end in a single OK or ERROR.
void execute(Modem& m, Time at, const std::string& line) {
    std::size_t i = 0;
    bool bad = false;
    while (i < line.size() && !bad) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i++])));
        if (c == ' ') continue;
        switch (c) {
            case 'A': pick_up(m, at); return;
            case 'D': dial(m, at, line.substr(i)); return;
            case 'E':
            case 'V': {
                int n = command_digit(line, i);
                // A missing digit counts as 0, so a bare E turns echo off and a bare V selects
                // numbers.
                if (n > 1) bad = true;
                else if (c == 'E') m.echo = n == 1;
                else m.verbose = n == 1;
                break;
            }
            case 'X':
                if (command_digit(line, i) > 4) bad = true;  // taken: every result is always given
                break;
            case 'Z':
                if (command_digit(line, i) > 1) bad = true;
                else reset(m, at);
                break;
            case 'H': {
                // H and H0 hang up; H1 is accepted and changes nothing.
                int n = command_digit(line, i);
                if (n > 1) bad = true;
                else if (n == 0) hang_up(m, at, nullptr);
                break;
            }
            case 'O':
                if (command_digit(line, i) > 1) {
                    bad = true;
                } else if (m.mode == Modem::Mode::escaped && m.carrier) {
                    m.mode = Modem::Mode::online;
                    m.pluses = 0;
                    // Restarts the guard time, so a '+' typed straight after going back online
                    // does not begin an escape.
                    m.last_from_uart = at;
                    say(m, at, Result::connect);
                    return;
                } else {
                    say(m, at, Result::no_carrier);
                    return;
                }
                break;
            case 'S': {
                int reg = 0, digits = 0;
                while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && digits < 3)
                    reg = reg * 10 + (line[i++] - '0'), ++digits;
                // The number must be followed by '?' or '=', so a line that ends after the
                // register is an error.
                if (digits == 0 || i >= line.size()) {
                    bad = true;
                    break;
                }
                int* target = reg == 0 ? &m.s0 : reg == 7 ? &m.s7 : reg == 12 ? &m.s12 : nullptr;
                if (!target) {
                    log_unsupported("modem", "S register " + std::to_string(reg));
                    bad = true;
                    break;
                }
                if (line[i] == '?') {
                    ++i;
                    char text[16];
                    // Three digits with leading zeros: S7 at its reset value reads as 050.
                    std::snprintf(text, sizeof text, m.verbose ? "\r\n%03d\r\n" : "%03d\r\n", *target);
                    say_bytes(m, at, text);
                } else if (line[i] == '=') {
                    ++i;
                    int v = 0;
                    digits = 0;
                    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && digits < 3)
                        v = v * 10 + (line[i++] - '0'), ++digits;
                    // S7=300 is an error and leaves the register as it was, while S7= with no
                    // digits stores 0.
                    if (v > 255) bad = true;
                    else *target = v;
                } else {
                    bad = true;
                }
                break;
            }
            default: {
                std::string what = c == '&' && i < line.size()
                                       ? std::string("&") + char(std::toupper(static_cast<unsigned char>(line[i])))
                                       : std::string(1, c);
                log_unsupported("modem", "the command " + what);
                bad = true;
                break;
            }
        }
    }
    if (!bad) {
        bool failed = false;
        // Makes a changed S0 take effect: after S0=2 the modem starts taking calls here, and after
        // S0=0 it stops. If it cannot listen, the line ends in ERROR although S0 keeps its new
        // value.
        update_listening(m, at, &failed);
        bad = failed;
    }
    say(m, at, bad ? Result::error : Result::ok);
}

// A character typed to the modem in command mode.
void type_char(Modem& m, Time at, std::uint8_t b) {
    // Echoes before parsing, so characters that the parser ignores are echoed too, and the echo of
    // the CR comes ahead of the result.
    if (m.echo) say_bytes(m, at, std::string(1, char(b)));
    char u = static_cast<char>(std::toupper(b));
    switch (m.typing) {
        case Modem::Typing::seek_a:
            if (u == 'A') m.typing = Modem::Typing::seek_t;
            return;
        case Modem::Typing::seek_t:
            if (u == 'T') {
                m.typing = Modem::Typing::line;
                m.typed.clear();
                m.typed_too_long = false;
            } else if (u == '/') {
                m.typing = Modem::Typing::seek_a;
                // A/ repeats the last line at once, without waiting for a CR.
                execute(m, at, m.last_command);
            } else if (u != 'A') {
                // A second A is left in seek_t, so "AAT" still begins a command.
                m.typing = Modem::Typing::seek_a;
            }
            return;
        case Modem::Typing::line:
            if (b == '\r') {
                m.typing = Modem::Typing::seek_a;
                m.last_command = m.typed;
                if (m.typed_too_long) say(m, at, Result::error);
                else execute(m, at, m.typed);
            } else if (b == 0x08 || b == 0x7F) {
                // Takes back the last stored character but does not clear typed_too_long: a line
                // that once went past 40 characters stays an error.
                if (!m.typed.empty()) m.typed.pop_back();
            } else if (b >= 0x20) {
                if (m.typed.size() >= most_typed) m.typed_too_long = true;
                else m.typed += char(b);
            }
            return;
    }
}

void online_byte(Modem& m, Time at, std::uint8_t b) {
    // S12 counts in fiftieths of a second: 50 gives 50 * 20 ms, a guard time of one second.
    Time guard = Time(m.s12) * 20 * ns_per_ms;
    // Anything after the third '+' within the guard time is data after all.
    bool broke_escape = m.escape_event != 0;
    cancel(m.escape_event);
    if (b == '+' && !broke_escape) {
        // The first '+' needs a silence of at least the guard time before it, and the next two
        // must each follow within less. With a guard of 1 s and the last data at 0 s, pluses at
        // 1.2, 1.4 and 1.6 s count 1, 2, 3, and the escape comes at 2.6 s if nothing else is
        // typed.
        if (m.pluses > 0 && m.pluses < 3 && at - m.last_from_uart < guard) ++m.pluses;
        else m.pluses = at - m.last_from_uart >= guard ? 1 : 0;
        if (m.pluses == 3) {
            Modem* mp = &m;
            m.escape_event = clock().schedule_at(at + guard, [mp](Time due) {
                mp->escape_event = 0;
                mp->pluses = 0;
                // Carrier stays on and the line stays open, so the O command can go back to the
                // call.
                mp->mode = Modem::Mode::escaped;
                mp->typing = Modem::Typing::seek_a;
                say(*mp, due, Result::ok);
            });
        }
    } else {
        m.pluses = 0;
    }
    m.last_from_uart = at;
    // The pluses are sent as data as well, including those that turn out to be an escape.
    LineFrame f;
    f.type = LineFrame::data;
    f.stamp = at;
    f.value = b;
    line_send(m.line, f);
}

void take_frame(Modem& m, const LineFrame& f, Time at) {
    switch (f.type) {
        case LineFrame::data:
            // Data is passed on only while online; what arrives in escaped mode is dropped, not
            // kept for later.
            if (m.mode == Modem::Mode::online) say_bytes(m, at, std::string(1, char(f.value)));
            break;
        case LineFrame::ring:
            // A repeated ring frame must not restart the count of rings or the timing of the ones
            // under way.
            if (m.ringing) break;
            if (m.carrier || (m.mode != Modem::Mode::command && m.mode != Modem::Mode::answering)) {
                // Busy with a call of its own: on a private line the caller
                // hears it engaged (a call's own connection cannot ring
                // twice, so there it is only nonsense, and ignored).
                if (m.private_line) send_signal(m, at, LineFrame::hang_up);
                break;
            }
            m.ringing = true;
            m.rings = 0;
            ring(m, at);
            break;
        case LineFrame::answer:
            // An answer counts only for a call that has been rung; at any other time it is
            // ignored.
            if (m.mode == Modem::Mode::dialing && m.call_rang) connect(m, at);
            break;
        // Uses end_call and not hang_up, so no hang-up is sent back to the end that has just hung
        // up. While dialing, this frame means the number is engaged.
        case LineFrame::hang_up: {
            if (m.carrier) {
                Result r = Result::no_carrier;
                end_call(m, at, &r);
            } else if (m.mode == Modem::Mode::dialing) {
                Result r = Result::busy;
                end_call(m, at, &r);
            } else if (m.ringing) {
                // The caller gave up: the ringing stops, nothing is said.
                end_call(m, at, nullptr);
            }
            break;
        }
        default: break;
    }
}

void line_up_here(Modem& m, Time at) {
    // A call going out rings at the other end once the line is there.
    if (!m.private_line && m.mode == Modem::Mode::dialing) {
        m.call_rang = true;
        send_signal(m, at, LineFrame::ring);
    }
}

void line_gone(Modem& m, Time at, LineLoss why) {
    // Before the ring went out, a refused connection counts as a busy number and any other loss as
    // NO CARRIER. Once it has rung, the reason no longer matters.
    if (m.mode == Modem::Mode::dialing && !m.call_rang) {
        Result r = why == LineLoss::refused ? Result::busy : Result::no_carrier;
        end_call(m, at, &r);
    } else if (m.carrier || m.mode == Modem::Mode::dialing) {
        Result r = Result::no_carrier;
        end_call(m, at, &r);
    } else {
        // A ringing or idle modem loses its line without a word to the computer.
        end_call(m, at, nullptr);
    }
}

}  // namespace

void Modem::from_uart(Time at, std::uint8_t b) {
    // Without DTR the modem takes nothing from the computer.
    if (!uart->dtr()) return;
    switch (mode) {
        case Mode::online: online_byte(*this, at, b); return;
        case Mode::dialing:
        case Mode::answering: {
            // A key pressed while a call connects abandons it.
            Result r = Result::no_carrier;
            // The key itself is used up: it is neither sent down the line nor taken as part of a
            // command.
            hang_up(*this, at, &r);
            return;
        }
        case Mode::command:
        case Mode::escaped: type_char(*this, at, b); return;
    }
}

void Modem::uart_outputs(Time at) {
    if (uart->dtr()) return;
    // DTR dropping hangs up and gives up a call on its way; a call that
    // rings here rings on.
    if (carrier || mode != Mode::command) hang_up(*this, at, nullptr);
    // A half-typed command is forgotten, so the computer has to begin again with AT.
    typing = Typing::seek_a;
}

// The callbacks hold the addresses of m and u, so both must stay in place for as long as any of
// them can be called.
void modem_plug(Modem& m, Uart& u, const std::string& label) {
    m.uart = &u;
    m.line.kind = LineKind::phone;
    m.line.label = label;
    m.line.report_refusal = false;  // a refused call is a busy number
    Modem* mp = &m;
    u.on_transmit = [mp](Time at, std::uint8_t b) { mp->from_uart(at, b); };
    u.on_outputs = [mp](Time at) { mp->uart_outputs(at); };
    // A phone line carries no format frames, so changes of the character format are not passed on.
    u.on_format = nullptr;
    m.line.on_up = [mp](Time at) { line_up_here(*mp, at); };
    m.line.on_frame = [mp](const LineFrame& f, Time at) { take_frame(*mp, f, at); };
    m.line.on_lost = [mp](Time at, LineLoss why) { line_gone(*mp, at, why); };
    // Raises CTS and DSR from the start, so the computer finds the modem there before any call.
    show_inputs(m, 0);
}

}  // namespace pc
