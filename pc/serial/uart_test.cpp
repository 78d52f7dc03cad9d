#include "pc/serial/uart.h"

#include <gtest/gtest.h>

#include "pc/serial/serial_ports.h"
#include "pc/serial/test_line.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

using test::FarEnd;
using test::run_for;

constexpr std::uint16_t com1 = 0x3F8, com2 = 0x2F8;

TEST(Uart, PortsSitWhereTheBiosSaysAndStartAsItLeavesThem) {
    test::boot_with("com1=modem;com2=cable;com3=cable;com4=none");
    EXPECT_EQ(mem_read16(0x400), 0x3F8);
    EXPECT_EQ(mem_read16(0x402), 0x2F8);
    EXPECT_EQ(mem_read16(0x404), 0x3E8);
    EXPECT_EQ(mem_read16(0x406), 0);
    EXPECT_EQ((mem_read16(0x410) >> 9) & 7, 3);
    EXPECT_EQ(inp(0x2E8 + 5), 0xFF);  // nothing answers where no port is fitted
    for (std::uint16_t base : {0x3F8, 0x2F8, 0x3E8}) {
        SCOPED_TRACE(base);
        EXPECT_EQ(inp(base + 1), 0x00);  // IER
        EXPECT_EQ(inp(base + 2), 0x01);  // IIR: nothing pending, no FIFOs
        EXPECT_EQ(inp(base + 3), 0x03);  // 8 bits, no parity, one stop bit
        EXPECT_EQ(inp(base + 4), 0x00);
        EXPECT_EQ(inp(base + 5), 0x60);  // holding and shift registers empty
    }
    EXPECT_EQ(serial_uart(3)->irq, 4);
    EXPECT_EQ(serial_uart(2)->irq, 3);
    shutdown();
}

TEST(Uart, RegistersReadBackAsTheChipKeepsThem) {
    test::boot_with("com2=cable");
    struct Case {
        const char* what;
        std::uint8_t reg, written, read;
    } cases[] = {
        {"scratch", 7, 0x5A, 0x5A},
        {"interrupt enable keeps bits 0-3", 1, 0xFF, 0x0F},
        {"modem control keeps bits 0-4", 4, 0xFF, 0x1F},
        {"line control", 3, 0x1F, 0x1F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        outp(com2 + c.reg, c.written);
        EXPECT_EQ(inp(com2 + c.reg), c.read);
    }
    outp(com2 + 4, 0);
    outp(com2 + 1, 0);
    // The divisor latch stands at 0 and 1 while LCR bit 7 is set.
    outp(com2 + 3, 0x83);
    outp(com2 + 0, 0x34);
    outp(com2 + 1, 0x12);
    EXPECT_EQ(inp(com2 + 0), 0x34);
    EXPECT_EQ(inp(com2 + 1), 0x12);
    outp(com2 + 3, 0x03);
    EXPECT_EQ(serial_uart(2)->divisor, 0x1234);
    EXPECT_EQ(inp(com2 + 1), 0x00);  // IER again
    // Asking for the FIFOs is noted once and changes nothing.
    outp(com2 + 2, 0x07);
    outp(com2 + 2, 0xC7);
    EXPECT_EQ(inp(com2 + 2) & 0xC0, 0);
    EXPECT_EQ(machine().logged.count("pc: UART does not model its FIFOs (FCR bit 0): it works as a 16450\n"), 1u);
    shutdown();
}

// Everything pending at once is reported highest first, each cleared by
// what clears it on the chip.
TEST(Uart, InterruptIdentificationGoesByPriority) {
    test::boot_with("com2=cable");
    FarEnd far;
    far.attach(serial_cable(2)->line, LineKind::cable);
    run_for(20 * ns_per_ms);
    outp(com2 + 1, 0x0F);  // THR is empty: enabling its interrupt raises it
    EXPECT_EQ(inp(com2 + 2), 0x02);
    outp(com2 + 1, 0x00);
    outp(com2 + 1, 0x0F);
    far.send(LineFrame::signals, 0x03);  // DTR and RTS: CTS, DSR and DCD here
    far.send_bytes("ab", 1 * ns_per_us);  // the second overruns the first
    run_for(11 * ns_per_ms);
    EXPECT_EQ(inp(com2 + 2), 0x06);
    EXPECT_EQ(inp(com2 + 5), 0x63);  // DR and OE, transmitter empty
    EXPECT_EQ(inp(com2 + 2), 0x04);
    EXPECT_EQ(inp(com2 + 0), 'b');
    EXPECT_EQ(inp(com2 + 2), 0x02);  // reading IIR takes the THRE interrupt
    EXPECT_EQ(inp(com2 + 2), 0x00);
    EXPECT_EQ(inp(com2 + 6), 0xBB);  // CTS, DSR, DCD and their deltas
    EXPECT_EQ(inp(com2 + 2), 0x01);
    EXPECT_EQ(inp(com2 + 6), 0xB0);
    shutdown();
}

TEST(Uart, Out2GatesTheInterruptAndPortsShareTheirLine) {
    test::boot_with("com1=cable;com3=cable");
    int calls = 0;
    set_vector(0x0C, [&](Regs&) {
        ++calls;
        inp(com1 + 2);
        inp(0x3E8 + 2);
        outp(0x20, 0x20);
    });
    outp(0x21, static_cast<std::uint8_t>(inp(0x21) & ~0x10));
    outp(com1 + 1, 0x02);
    poll();
    EXPECT_EQ(calls, 0) << "without OUT2 nothing reaches the controller";
    EXPECT_EQ(inp(com1 + 2), 0x02);
    outp(com1 + 1, 0x00);
    outp(com1 + 4, 0x08);
    outp(com1 + 1, 0x02);
    poll();
    EXPECT_EQ(calls, 1);
    // Two ports on IRQ 4: the line is down only when neither drives it.
    cli();
    outp(com1 + 1, 0x00);
    outp(0x3E8 + 4, 0x08);
    outp(com1 + 1, 0x02);
    outp(0x3E8 + 1, 0x02);
    EXPECT_TRUE(serial_ports()->irq_level[4]);
    inp(com1 + 2);
    EXPECT_TRUE(serial_ports()->irq_level[4]) << "COM3 still drives the line";
    inp(0x3E8 + 2);
    EXPECT_FALSE(serial_ports()->irq_level[4]);
    sti();
    shutdown();
}

// A character takes its bits at the divisor's rate: 1 start bit, the data
// bits, the parity bit, the stop bits, each 1/115200 s times the divisor.
TEST(Uart, CharactersTakeTheirBitTimes) {
    struct Case {
        std::uint16_t divisor;
        std::uint8_t lcr;
        Time ns;
    } cases[] = {
        {3, 0x03, 260417},       // 38400 baud, 8N1: 10 bits of 26.04 us
        {12, 0x03, 1041667},     // 9600
        {96, 0x03, 8333333},     // 1200
        {1047, 0x03, 90885417},  // 110
        {1, 0x1B, 95486},        // 115200, 8 bits with even parity: 11 bits
        {12, 0x07, 1145833},     // 8 bits, 2 stop bits
        {12, 0x04, 781250},      // 5 bits, 1.5 stop bits: 7.5 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divisor);
        test::boot_with("com2=cable");
        FarEnd far;
        far.attach(serial_cable(2)->line, LineKind::cable);
        run_for(20 * ns_per_ms);
        outp(com2 + 3, 0x80 | c.lcr);
        outp(com2 + 0, static_cast<std::uint8_t>(c.divisor));
        outp(com2 + 1, static_cast<std::uint8_t>(c.divisor >> 8));
        outp(com2 + 3, c.lcr);
        outp(com2 + 0, 'x');
        Time start = now();
        EXPECT_EQ(inp(com2 + 5) & 0x60, 0x20) << "the shift register took it: THR empty, TEMT not";
        outp(com2 + 0, 'y');
        EXPECT_EQ(inp(com2 + 5) & 0x60, 0x00);
        run_for(2 * c.ns + ns_per_ms);
        EXPECT_EQ(inp(com2 + 5) & 0x60, 0x60);
        std::vector<LineFrame> sent;
        for (const LineFrame& f : far.frames)
            if (f.type == LineFrame::data) sent.push_back(f);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].stamp - start, c.ns);
        EXPECT_EQ(sent[1].stamp - sent[0].stamp, c.ns) << "the second follows the first without a gap";
        EXPECT_EQ(sent[1].value, 'y' & (0xFF >> (3 - (c.lcr & 3))));
        shutdown();
    }
}

TEST(Uart, ACharacterNotReadBeforeTheNextIsAnOverrun) {
    for (bool read_between : {true, false}) {
        SCOPED_TRACE(read_between);
        test::boot_with("com2=cable");
        FarEnd far;
        far.attach(serial_cable(2)->line, LineKind::cable);
        run_for(20 * ns_per_ms);
        Time char_time = serial_uart(2)->char_time();
        far.send_bytes("12", char_time);
        run_for(10 * ns_per_ms + char_time / 2);
        EXPECT_EQ(inp(com2 + 5) & 0x03, 0x01);
        if (read_between) {
            EXPECT_EQ(inp(com2), '1');
        }
        run_for(char_time);
        EXPECT_EQ(inp(com2 + 5) & 0x03, read_between ? 0x01 : 0x03);
        EXPECT_EQ(inp(com2), '2') << "the later character overwrites the unread one";
        EXPECT_EQ(inp(com2 + 5) & 0x03, 0x00) << "reading LSR cleared OE";
        shutdown();
    }
}

// On the host's clock the machine's events run late, in bunches: bytes
// that come together there wait for the program to read the one before,
// unless it reads nothing for 50 ms.
TEST(Uart, OnTheHostsClockALateHostIsNoOverrun) {
    Profile windowed;
    windowed.realtime = true;
    test::boot_with("com2=cable", windowed);
    FarEnd far;
    far.attach(serial_cable(2)->line, LineKind::cable);
    run_for(20 * ns_per_ms);
    far.send_bytes("abc", 1 * ns_per_us);
    run_for(15 * ns_per_ms);
    EXPECT_EQ(inp(com2 + 5) & 0x03, 0x01);
    EXPECT_EQ(inp(com2), 'a');
    run_for(2 * ns_per_ms);
    EXPECT_EQ(inp(com2 + 5) & 0x03, 0x01);
    EXPECT_EQ(inp(com2), 'b');
    run_for(60 * ns_per_ms);  // the program takes longer than any host's hiccup
    far.send_bytes("d", 0);
    run_for(60 * ns_per_ms);
    EXPECT_EQ(inp(com2 + 5) & 0x03, 0x03);
    EXPECT_EQ(inp(com2), 'd');
    shutdown();
}

TEST(Uart, LoopbackTurnsTheOutputsBackToTheInputs) {
    test::boot_with("com2=cable");
    FarEnd far;
    far.attach(serial_cable(2)->line, LineKind::cable);
    run_for(20 * ns_per_ms);
    outp(com2 + 4, 0x0B);  // DTR, RTS, OUT2 out on the cable
    run_for(ns_per_ms);
    ASSERT_FALSE(far.frames.empty());
    EXPECT_EQ(far.frames.back().type, LineFrame::signals);
    EXPECT_EQ(far.frames.back().value, 0x03);
    outp(com2 + 4, 0x1B);  // loopback
    EXPECT_EQ(far.frames.back().value, 0x00) << "the outputs go inactive on the connector";
    inp(com2 + 6);
    outp(com2 + 4, 0x15);  // loopback with DTR and OUT1: DSR and RI
    EXPECT_EQ(inp(com2 + 6) & 0xF0, 0x60);
    outp(com2 + 4, 0x1A);  // RTS and OUT2: CTS and DCD; RI's trailing edge
    EXPECT_EQ(inp(com2 + 6), 0x90 | 0x01 | 0x02 | 0x04 | 0x08);
    std::size_t sent = far.frames.size();
    outp(com2 + 1, 0x01);
    outp(com2, 0x5A);
    run_for(serial_uart(2)->char_time());
    EXPECT_EQ(inp(com2 + 2), 0x04) << "the chip still tells the cause";
    EXPECT_FALSE(serial_ports()->irq_level[3]) << "but OUT2's pin is held off";
    EXPECT_EQ(inp(com2), 0x5A);
    EXPECT_EQ(far.frames.size(), sent) << "nothing went out on the cable";
    shutdown();
}

TEST(Uart, ACableCarriesSignalsAndTellsARateItDoesNotShare) {
    test::boot_with("com2=cable");
    FarEnd far;
    far.attach(serial_cable(2)->line, LineKind::cable);
    run_for(20 * ns_per_ms);
    struct Case {
        std::uint8_t far_signals, msr;
    } cases[] = {{0x01, 0xA0}, {0x02, 0x10}, {0x03, 0xB0}, {0x00, 0x00}};
    for (const Case& c : cases) {
        far.send(LineFrame::signals, c.far_signals);
        run_for(11 * ns_per_ms);
        EXPECT_EQ(inp(com2 + 6) & 0xF0, c.msr) << int(c.far_signals);
    }
    // The far end at 38400 while this port stays at 9600: the byte comes
    // garbled, with a framing error.
    far.send(LineFrame::format, 0x03, 3);
    far.send(LineFrame::data, 'A');
    run_for(11 * ns_per_ms);
    EXPECT_EQ(inp(com2 + 5) & 0x09, 0x09);
    EXPECT_NE(inp(com2), 'A');
    far.send(LineFrame::format, 0x03, 12);
    far.send(LineFrame::data, 'A');
    run_for(11 * ns_per_ms);
    EXPECT_EQ(inp(com2 + 5) & 0x09, 0x01);
    EXPECT_EQ(inp(com2), 'A');
    shutdown();
}

// A peer that sends what a line does not carry, or goes, is a lost line:
// a word on stderr, the carrier gone, and nothing else.
TEST(Uart, AGarbledOrVanishedPeerIsALostCarrier) {
    struct Case {
        const char* what;
        std::function<void(FarEnd&)> act;
        const char* said;
    } cases[] = {
        {"garbage", [](FarEnd& f) { f.raw("GET / HTTP/1.0\r\n"); }, "sent a frame of a type there is not (47h)"},
        {"vanished", [](FarEnd& f) { f.vanish(); }, "closed the connection"},
        {"a ring on a cable", [](FarEnd& f) { f.send(LineFrame::ring); }, "sent a ring frame, which its kind of line does not carry"},
        {"time going back",
         [](FarEnd& f) {
             f.raw(line_frame_bytes(LineFrame{LineFrame::data, 5, 'x', 0}));
         },
         "sent a frame stamped before the one ahead of it"},
        {"unknown signals", [](FarEnd& f) { f.send(LineFrame::signals, 0x84); }, "sent signals that are not DTR and RTS (84h)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::boot_with("com2=cable");
        FarEnd far;
        far.attach(serial_cable(2)->line, LineKind::cable);
        run_for(20 * ns_per_ms);
        far.send(LineFrame::signals, 0x03);
        run_for(11 * ns_per_ms);
        EXPECT_EQ(inp(com2 + 6) & 0x80, 0x80);
        testing::internal::CaptureStderr();
        c.act(far);
        run_for(30 * ns_per_ms);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("pc: COM2 cable: the test's end: ") + c.said + "; the line is closed"),
                  std::string::npos)
            << err;
        EXPECT_EQ(inp(com2 + 6), 0x0B) << "carrier, DSR and CTS gone, with their deltas";
        // The port goes on working for a program that carries on.
        outp(com2, 'z');
        run_for(2 * ns_per_ms);
        EXPECT_EQ(inp(com2 + 5) & 0x60, 0x60);
        shutdown();
    }
}

TEST(Uart, AHelloOfAnotherKindOfLineIsRefused) {
    test::boot_with("com2=cable");
    FarEnd far;
    testing::internal::CaptureStderr();
    far.attach(serial_cable(2)->line, LineKind::phone);
    run_for(20 * ns_per_ms);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is a telephone line, not a cable; the line is closed"), std::string::npos) << err;
    EXPECT_FALSE(line_open(serial_cable(2)->line));
    shutdown();
}

}  // namespace
}  // namespace pc
