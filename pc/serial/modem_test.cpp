/*
 * Each test boots a machine with the modem on COM1 and types at it through the UART, as a DOS
 * program would, then compares what comes back and what reached the other end of the call. Bench
 * replaces the modem's dial, listen, accept and unlisten with functions that hand it in-process
 * streams, whose far ends the test scripts. Nothing happens until run_for lets the machine's time
 * pass, so a test queues bytes or frames, runs for a stated time and then takes the result. Taking
 * clears what was received, so each check sees only what came since the last one.
 */
#include "pc/serial/modem.h"

#include <gtest/gtest.h>

#include <deque>

#include "pc/serial/serial_ports.h"
#include "pc/serial/test_line.h"
#include "pc/serial/uart.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

using test::FarEnd;
using test::run_for;

// A machine with the modem on COM1, driven at 38400 baud by an interrupt
// driver, whose calls go to far ends the test holds.
struct Bench {
    test::PortDriver port;
    Modem* modem = nullptr;
    // Calls made by call_in are appended here too. Each FarEnd is held by pointer, so its address
    // stays the same when the vector grows; its stream's callback and the references tests keep
    // depend on that.
    std::vector<std::unique_ptr<FarEnd>> called;   // each call dialled, in order
    std::vector<std::string> numbers;              // what was dialled
    std::function<void(FarEnd&)> callee;           // how a dialled far end starts
    // Near ends of incoming calls, waiting until the modem asks for them through accept.
    std::deque<std::unique_ptr<ByteStream>> calls_in;
    bool listening = false, listen_fails = false;

    explicit Bench(const std::string& settings = "") {
        test::boot_with("com1=modem;com2=none;" + settings);
        modem = serial_modem();
        modem->dial = [this](const std::string& number, std::string& why) -> std::unique_ptr<ByteStream> {
            // Noted before the number can be refused, so a dial that fails is counted in numbers
            // but adds nothing to called.
            numbers.push_back(number);
            if (number == "nowhere") {
                why = "no such number";
                return nullptr;
            }
            called.push_back(std::make_unique<FarEnd>());
            // make creates the stream that the callee's script writes to, so it has to come first.
            // The script runs before the modem gets the near end, so even a far end that vanishes
            // at once does so before dial returns.
            std::unique_ptr<ByteStream> near = called.back()->make("the callee");
            if (callee) callee(*called.back());
            return near;
        };
        modem->listen = [this](std::string& why) {
            why = "the test says no";
            // The reason is filled in either way; only the returned value tells whether calls are
            // taken.
            return listening = !listen_fails;
        };
        modem->accept = [this]() -> std::unique_ptr<ByteStream> {
            // Null means that no call is waiting.
            if (calls_in.empty()) return nullptr;
            auto s = std::move(calls_in.front());
            calls_in.pop_front();
            return s;
        };
        modem->unlisten = [this] { listening = false; };
        // Divisor 3 gives 115200 / 3 = 38400 baud. Opening the port also raises DTR, without which
        // the modem takes no commands.
        port.open(0x3F8, 4, 3);
    }
    // The machine is shut down here, while the members still exist: its shutdown calls unlisten,
    // which writes to this Bench, and the interrupt handler points into port.
    ~Bench() { shutdown(); }

    // Types a command and returns what the modem said within `wait`.
    std::string command(const std::string& text, Time wait = 50 * ns_per_ms) {
        // At 38400 baud the default 50 ms has room for about 190 characters each way. Anything
        // received earlier and not yet taken is returned as well.
        port.send(text);
        run_for(wait);
        return port.take();
    }
    // A call coming in: its far end says hello (and rings, unless told not to).
    FarEnd& call_in(bool ring = true) {
        // The hello and the ring are written before the modem accepts the stream, so they wait in
        // it until it is picked up.
        auto far = std::make_unique<FarEnd>();
        calls_in.push_back(far->make("the caller"));
        far->say_hello(LineKind::phone);
        if (ring) far->send(LineFrame::ring);
        called.push_back(std::move(far));
        return *called.back();
    }
    // Bit 7 of the modem status register is DCD.
    bool carrier() { return port.msr() & 0x80; }
};

TEST(Modem, TakesItsCommandsAndAnswersInWordsOrNumbers) {
    Bench b;
    // The cases share one modem and run in order, so settings carry over. ATE0 is still echoed,
    // because echo is on while it is typed, and the AT after it returns only its result. S7=30
    // lasts until ATZ, and ATV0 turns the results that follow it into numbers. With echo on, the
    // first \r is the typed one and the \r\n after it opens the reply.
    struct Case {
        const char* typed;
        const char* said;
    } cases[] = {
        {"AT\r", "AT\r\r\nOK\r\n"},
        {"at\r", "at\r\r\nOK\r\n"},
        {"noise AT\r", "noise AT\r\r\nOK\r\n"},  // nothing counts before "AT"
        {"ATE0\r", "ATE0\r\r\nOK\r\n"},
        {"AT\r", "\r\nOK\r\n"},  // no echo now
        {"AT ZE0V1X1\r", "\r\nOK\r\n"},
        {"ATS7?\r", "\r\n050\r\n\r\nOK\r\n"},
        {"AT S7=30 S0=0\r", "\r\nOK\r\n"},
        {"ATS7?S12?\r", "\r\n030\r\n\r\n050\r\n\r\nOK\r\n"},
        {"ATS12=256\r", "\r\nERROR\r\n"},
        {"ATS9=1\r", "\r\nERROR\r\n"},  // a register this modem does not have
        {"ATQ0\r", "\r\nERROR\r\n"},
        {"AT&F\r", "\r\nERROR\r\n"},
        {"ATX4\r", "\r\nOK\r\n"},
        {"ATX5\r", "\r\nERROR\r\n"},
        {"ATE2\r", "\r\nERROR\r\n"},
        {"ATH\r", "\r\nOK\r\n"},
        {"ATO\r", "\r\nNO CARRIER\r\n"},  // no call to go back to
        {"ATV0\r", "0\r"},
        {"ATFOO\r", "4\r"},
        {"ATO\r", "3\r"},
        {"ATZ\r", "\r\nOK\r\n"},  // back to echo and words
        {"ATE1X9\b1\r", "ATE1X9\b1\r\r\nOK\r\n"},
        {"A/", "A/\r\nOK\r\n"},  // the last command again
        {"AT0123456789012345678901234567890123456789X\r",
         "AT0123456789012345678901234567890123456789X\r\r\nERROR\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(b.command(c.typed), c.said) << c.typed;
    // An earlier case set S7 to 30, so 50 here can only come from ATZ.
    EXPECT_EQ(b.modem->s7, 50) << "Z restored the settings";
    // Each character comes at the port's rate: 10 bits at 38400 baud.
    b.port.send("AT\r");
    run_for(50 * ns_per_ms);
    ASSERT_GE(b.port.received_at.size(), 3u);
    // A start bit, eight data bits and a stop bit take 10 / 38400 s, or 260417 ns when rounded.
    // Entries 1 and 2 are the echoes of T and the carriage return, since ATZ turned echo back on.
    EXPECT_EQ(b.port.received_at[2] - b.port.received_at[1], 260417);
}

TEST(Modem, ADialledCallConnectsOrTellsWhyNot) {
    // Each case runs twice on a fresh machine, once for words and once for numbers. An `after` of
    // 0 means that the result comes within 100 ms of dialling.
    struct Case {
        const char* what;
        std::function<void(FarEnd&)> callee;
        const char* words;
        const char* number;
        Time after;  // when the result comes, from the dial
    } cases[] = {
        {"answered",
         [](FarEnd& f) {
             // The handler is stored in the FarEnd it captures, so the reference lasts as long as
             // the handler does.
             f.on_frame = [&f](const LineFrame& fr) {
                 if (fr.type == LineFrame::ring) f.send(LineFrame::answer);
             };
             f.say_hello(LineKind::phone);
         },
         "CONNECT 38400", "17", 0},
        {"refused while ringing",
         [](FarEnd& f) {
             // Hanging up in reply to the ring is what makes this BUSY; the last case closes the
             // stream without a word and gets NO CARRIER.
             f.on_frame = [&f](const LineFrame& fr) {
                 if (fr.type == LineFrame::ring) f.send(LineFrame::hang_up);
             };
             f.say_hello(LineKind::phone);
         },
         "BUSY", "7", 0},
        {"rings and rings", [](FarEnd& f) { f.say_hello(LineKind::phone); }, "NO ANSWER", "8", 5 * ns_per_s},
        {"gone before a word", [](FarEnd& f) { f.vanish(); }, "NO CARRIER", "3", 0},
    };
    for (const Case& c : cases) {
        for (bool words : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (words ? " in words" : " in numbers"));
            Bench b;
            b.callee = c.callee;
            // Without echo, what is taken later holds nothing but the result. S7=5 cuts the wait
            // for an answer from 50 s to 5 s.
            b.command(words ? "ATE0S7=5\r" : "ATE0V0S7=5\r");
            testing::internal::CaptureStderr();
            b.port.send("ATDT 10.0.0.1:2400\r");
            // The 19 characters take about 5 ms to send, so S7 runs out near 5.005 s, between the
            // checks at 4.9 s and 5.1 s.
            if (c.after > 0) {
                run_for(c.after - 100 * ns_per_ms);
                EXPECT_EQ(b.port.take(), "") << "nothing before S7 has passed";
                run_for(200 * ns_per_ms);
            } else {
                run_for(100 * ns_per_ms);
            }
            testing::internal::GetCapturedStderr();
            // A word has \r\n on both sides, as in "\r\nBUSY\r\n", while a number is followed by
            // \r alone, as in "7\r".
            std::string said = words ? std::string("\r\n") + c.words + "\r\n" : std::string(c.number) + "\r";
            EXPECT_EQ(b.port.take(), said);
            ASSERT_EQ(b.numbers.size(), 1u);
            // The T and the space after it are not part of the number.
            EXPECT_EQ(b.numbers[0], "10.0.0.1:2400");
            // rfind from position 0 tests for a prefix, so DCD must be on for the CONNECT case and
            // off for the others.
            EXPECT_EQ(b.carrier(), std::string(c.words).rfind("CONNECT", 0) == 0);
        }
    }
}

TEST(Modem, NumbersAreTakenAfterTheirToneOrPulse) {
    Bench b;
    b.command("ATE0\r");
    testing::internal::CaptureStderr();
    // With no T or P after the D, the number starts at once, and its small letters are kept.
    EXPECT_EQ(b.command("ATDnowhere\r"), "\r\nNO CARRIER\r\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("pc: COM1 modem: cannot dial nowhere: no such number"), std::string::npos) << err;
    // No callee is set, so the far end stays silent and the call is still going out when the 50 ms
    // are over.
    EXPECT_EQ(b.command("ATDP5551234\r"), "");
    // A character typed during dialling drops the call. That has to happen before the next ATD,
    // since the modem takes commands again only once the call has ended.
    EXPECT_EQ(b.command("x"), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(b.command("ATD T localhost:23\r"), "");
    ASSERT_EQ(b.numbers.size(), 3u);
    EXPECT_EQ(b.numbers[1], "5551234");
    EXPECT_EQ(b.numbers[2], "localhost:23");
}

// However the call ends from the far side, the program hears NO CARRIER
// and sees DCD go; a far end that breaks the line is named on stderr.
TEST(Modem, AConnectedCallCarriesBytesUntilTheOtherEndHangsUp) {
    // The garbled case writes plain text where frames are expected: its first byte, '+', is 2Bh
    // and is read as a frame type. The signals frame does exist, but belongs to a cable and not to
    // a telephone line.
    struct Case {
        const char* what;
        std::function<void(FarEnd&)> end;
        const char* said;  // on stderr; none for a call hung up
    } cases[] = {
        {"hung up", [](FarEnd& f) { f.send(LineFrame::hang_up); }, nullptr},
        {"vanished", [](FarEnd& f) { f.vanish(); }, "closed the connection"},
        {"garbled", [](FarEnd& f) { f.raw("+++ATH\r"); }, "sent a frame of a type there is not (2Bh)"},
        {"a cable's frame", [](FarEnd& f) { f.send(LineFrame::signals, 0x01); },
         "sent a signals frame, which its kind of line does not carry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.callee = [](FarEnd& f) {
            f.on_frame = [&f](const LineFrame& fr) {
                if (fr.type == LineFrame::ring) f.send(LineFrame::answer);
            };
            f.say_hello(LineKind::phone);
        };
        b.command("ATE0\r");
        EXPECT_EQ(b.command("ATDT127.0.0.1:2400\r"), "\r\nCONNECT 38400\r\n");
        EXPECT_TRUE(b.carrier());
        FarEnd& far = *b.called[0];
        b.port.send("hello");
        // The bytes are stamped 0 to 1.2 ms from now, 300 us apart, which is more than the 260 us
        // a character takes at this rate. They cross the "hello" going the other way.
        far.send_bytes("there", 300 * ns_per_us);
        run_for(50 * ns_per_ms);
        EXPECT_EQ(far.data(), "hello");
        EXPECT_EQ(b.port.take(), "there");
        // Capturing starts just before the call ends, so the text holds only what the ending
        // causes.
        testing::internal::CaptureStderr();
        c.end(far);
        run_for(20 * ns_per_ms);
        std::string err = testing::internal::GetCapturedStderr();
        if (c.said) {
            // The message joins the modem's label, the name given to the stream when the pair was
            // made, and the reason.
            EXPECT_NE(err.find(std::string("pc: COM1 modem: the callee: ") + c.said + "; the line is closed"),
                      std::string::npos)
                << err;
        } else {
            EXPECT_EQ(err, "");
        }
        EXPECT_EQ(b.port.take(), "\r\nNO CARRIER\r\n");
        EXPECT_FALSE(b.carrier());
        // The modem is back in command mode with its settings kept: the missing echo shows that E0
        // still holds.
        EXPECT_EQ(b.command("AT\r"), "\r\nOK\r\n");
    }
}

TEST(Modem, RingsEverySixSecondsAndAnswersOnTheRingS0Says) {
    Bench b;
    b.command("ATE0S0=2\r");
    // A nonzero S0 is enough to make the modem listen for calls.
    EXPECT_TRUE(b.listening);
    FarEnd& far = b.call_in();
    run_for(20 * ns_per_ms);
    EXPECT_EQ(b.port.take(), "\r\nRING\r\n");
    EXPECT_EQ(b.port.msr() & 0x40, 0x40) << "RI while it rings";
    // Cleared so that the interrupt counted below is the one for RI going off.
    b.port.statuses.clear();
    run_for(2 * ns_per_s);
    EXPECT_EQ(b.port.msr() & 0x40, 0) << "RI off after two seconds";
    ASSERT_EQ(b.port.statuses.size(), 1u);
    // Bit 2 records that RI has dropped and bit 6 is RI itself, so 04h under the mask 44h means it
    // has ended and is now low.
    EXPECT_EQ(b.port.statuses[0] & 0x44, 0x04) << "the trailing edge interrupted";
    // This ends about 5.92 s after the call came in, just short of the second ring; the next 200
    // ms pass the 6 s mark. The second RING reaches S0=2, so CONNECT follows it directly.
    run_for(3900 * ns_per_ms);
    EXPECT_EQ(b.port.take(), "");
    run_for(200 * ns_per_ms);
    EXPECT_EQ(b.port.take(), "\r\nRING\r\n\r\nCONNECT 38400\r\n");
    EXPECT_EQ(far.count(LineFrame::answer), 1);
    EXPECT_TRUE(b.carrier());
    // A second call while this one is up finds the modem engaged.
    FarEnd& second = b.call_in(false);
    run_for(5 * ns_per_ms);
    EXPECT_TRUE(second.heard_hello);
    EXPECT_EQ(second.count(LineFrame::hang_up), 1);
    EXPECT_EQ(second.stream->state(), ByteStream::State::closed);
    EXPECT_TRUE(b.carrier());
}

TEST(Modem, PickingUpTakesOnlyACallThatRingsOrComesWithinS7) {
    {
        SCOPED_TRACE("a call already ringing");
        Bench b;
        b.command("ATE0\r");
        b.modem->s0 = 0;
        b.command("ATS0=5\r");  // listens, but would not answer yet
        b.call_in();
        run_for(20 * ns_per_ms);
        EXPECT_EQ(b.port.take(), "\r\nRING\r\n");
        // One ring is below S0=5, so it is ATA that answers here and not the ring count.
        EXPECT_EQ(b.command("ATA\r"), "\r\nCONNECT 38400\r\n");
    }
    {
        SCOPED_TRACE("a call coming within S7");
        Bench b;
        b.command("ATE0S7=3\r");
        EXPECT_FALSE(b.listening) << "S0=0 takes no calls";
        // Two of the three seconds of S7 pass without a word, and the modem listens while it waits
        // although S0 is 0.
        EXPECT_EQ(b.command("ATA\r", 2 * ns_per_s), "");
        EXPECT_TRUE(b.listening);
        b.call_in();
        run_for(20 * ns_per_ms);
        EXPECT_EQ(b.port.take(), "\r\nRING\r\n\r\nCONNECT 38400\r\n");
    }
    {
        SCOPED_TRACE("no call within S7");
        Bench b;
        b.command("ATE0S7=3\r");
        // ATD without a number picks up just as ATA does. The two waits end at 2.9 s and 3.1 s, on
        // either side of S7=3.
        EXPECT_EQ(b.command("ATD\r", 2900 * ns_per_ms), "");
        run_for(200 * ns_per_ms);
        EXPECT_EQ(b.port.take(), "\r\nNO CARRIER\r\n");
        // With the wait over and S0 at 0, listening stops again.
        EXPECT_FALSE(b.listening);
    }
    {
        SCOPED_TRACE("no calls can be taken");
        Bench b;
        b.listen_fails = true;
        testing::internal::CaptureStderr();
        // Setting S0 has to start listening, so the command itself fails when that is not
        // possible. Echo is still on in this block.
        EXPECT_EQ(b.command("ATS0=1\r"), "ATS0=1\r\r\nERROR\r\n");
        EXPECT_NE(testing::internal::GetCapturedStderr().find("pc: COM1 modem: cannot take calls: the test says no"),
                  std::string::npos);
    }
}

// "+++" escapes to commands only with the guard time (S12 fiftieths of a
// second) of nothing before it and after it, the three close together.
TEST(Modem, TheEscapeNeedsItsGuardTimes) {
    // The guard is S12 times 20 ms: 1000 ms for 50 and 500 ms for 25. Each case that must not
    // escape breaks one of the three times and keeps to the other two.
    struct Case {
        const char* what;
        int s12;
        Time before, between, after;
        bool escapes;
    } cases[] = {
        {"guarded", 50, 1100 * ns_per_ms, 100 * ns_per_ms, 1100 * ns_per_ms, true},
        {"a shorter guard", 25, 600 * ns_per_ms, 100 * ns_per_ms, 600 * ns_per_ms, true},
        {"too soon after data", 50, 500 * ns_per_ms, 100 * ns_per_ms, 1100 * ns_per_ms, false},
        {"too far apart", 50, 1100 * ns_per_ms, 1100 * ns_per_ms, 1100 * ns_per_ms, false},
        {"data right behind", 50, 1100 * ns_per_ms, 100 * ns_per_ms, 500 * ns_per_ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.callee = [](FarEnd& f) {
            f.on_frame = [&f](const LineFrame& fr) {
                if (fr.type == LineFrame::ring) f.send(LineFrame::answer);
            };
            f.say_hello(LineKind::phone);
        };
        b.command("ATE0S12=" + std::to_string(c.s12) + "\r");
        b.command("ATDT1.2.3.4:5\r");
        b.port.send("data");
        // The silence before the first plus is counted from the last character of "data", which
        // leaves about 1 ms after the send.
        run_for(c.before);
        for (int i = 0; i < 3; ++i) {
            b.port.send("+");
            run_for(c.between);
        }
        // Only "data right behind" gets here: 500 ms is less than its guard of 1000 ms. The loop
        // has already waited 100 ms after the third plus, so 400 ms more puts the x at 500 ms.
        if (c.after < Time(c.s12) * 20 * ns_per_ms) {
            run_for(c.after - c.between);
            b.port.send("x");
        }
        run_for(Time(c.s12) * 20 * ns_per_ms + 100 * ns_per_ms);
        std::string said = b.port.take();
        EXPECT_EQ(said, c.escapes ? "\r\nOK\r\n" : "");
        // Only the first seven characters are compared, because one case has an x after the
        // pluses.
        EXPECT_EQ(b.called[0]->data().substr(0, 7), "data+++") << "the pluses go over the line";
        EXPECT_TRUE(b.carrier());
        // Without an escape the modem is still online, and the commands below would go over the
        // line as data.
        if (!c.escapes) continue;
        EXPECT_EQ(b.command("ATO\r"), "\r\nCONNECT 38400\r\n");
        b.port.send("more");
        run_for(50 * ns_per_ms);
        // What follows "data+++" is just "more", so ATO was taken as a command and not sent to the
        // far end.
        EXPECT_EQ(b.called[0]->data().substr(7), "more");
        // "more" has restarted the guard time, so a new silence is needed before the next pluses.
        run_for(1100 * ns_per_ms);
        b.port.send("+++");
        run_for(1200 * ns_per_ms);
        EXPECT_EQ(b.port.take(), "\r\nOK\r\n");
        EXPECT_EQ(b.command(" ATH0\r"), "\r\nOK\r\n");
        EXPECT_EQ(b.called[0]->count(LineFrame::hang_up), 1);
        EXPECT_FALSE(b.carrier());
    }
}

TEST(Modem, DroppingDtrHangsUp) {
    Bench b;
    b.callee = [](FarEnd& f) {
        f.on_frame = [&f](const LineFrame& fr) {
            if (fr.type == LineFrame::ring) f.send(LineFrame::answer);
        };
        f.say_hello(LineKind::phone);
    };
    b.command("ATE0\r");
    b.command("ATDT1.2.3.4:5\r");
    ASSERT_TRUE(b.carrier());
    std::uint8_t cts_dsr = b.port.msr() & 0x30;
    EXPECT_EQ(cts_dsr, 0x30) << "CTS and DSR stay high";
    // Only DTR is cleared; the other modem control bits stay, so the port's interrupts keep
    // working.
    b.port.set_dtr(false);
    run_for(10 * ns_per_ms);
    EXPECT_FALSE(b.carrier());
    EXPECT_EQ(b.called[0]->count(LineFrame::hang_up), 1);
    EXPECT_EQ(b.command("AT\r"), "") << "without DTR the modem takes nothing";
    b.port.set_dtr(true);
    // There is still no echo, so dropping DTR ended the call without restoring the settings.
    EXPECT_EQ(b.command("AT\r"), "\r\nOK\r\n");
}

TEST(Modem, AKeyWhileDiallingGivesUpTheCall) {
    Bench b;
    // The far end greets but never answers, so the call goes on ringing.
    b.callee = [](FarEnd& f) { f.say_hello(LineKind::phone); };
    b.command("ATE0\r");
    b.command("ATDT1.2.3.4:5\r");
    // The x ends the call and is not kept as the start of a command.
    EXPECT_EQ(b.command("x"), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(b.called[0]->count(LineFrame::hang_up), 1);
}

// With a private line every call goes over it, whatever the number.
TEST(Modem, APrivateLineCarriesEveryCall) {
    Bench b;
    b.modem->private_line = true;
    FarEnd far;
    // The test's stream goes under the modem's own line, where a joined private line would be; the
    // 20 ms that follow let both ends exchange hellos.
    far.attach(b.modem->line, LineKind::phone);
    run_for(20 * ns_per_ms);
    b.command("ATE0\r");
    far.on_frame = [&far](const LineFrame& fr) {
        if (fr.type == LineFrame::ring) far.send(LineFrame::answer);
    };
    EXPECT_EQ(b.command("ATDT5551234\r"), "\r\nCONNECT 38400\r\n");
    // dial was never called, so the number typed did not matter.
    EXPECT_TRUE(b.numbers.empty());
    // A ring while the call is up is answered engaged.
    far.on_frame = nullptr;
    far.send(LineFrame::ring);
    run_for(20 * ns_per_ms);
    // The only hang_up so far is the refusal of this second ring; the call already up keeps its
    // carrier.
    EXPECT_EQ(far.count(LineFrame::hang_up), 1);
    EXPECT_TRUE(b.carrier());
    far.send(LineFrame::hang_up);
    run_for(20 * ns_per_ms);
    EXPECT_EQ(b.port.take(), "\r\nNO CARRIER\r\n");
    // The line stays for the next call, which rings here.
    far.send(LineFrame::ring);
    run_for(20 * ns_per_ms);
    EXPECT_EQ(b.port.take(), "\r\nRING\r\n");
    EXPECT_EQ(b.command("ATA\r"), "\r\nCONNECT 38400\r\n");
    // Hanging up ended the call but not the connection, which is why a second call could use the
    // same line.
    EXPECT_TRUE(line_up(b.modem->line));
}

}  // namespace
}  // namespace pc
