#include "pc/serial/line.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "pc/host/serial_lines.h"
#include "pc/host/socket.h"
#include "pc/serial/serial_ports.h"
#include "pc/serial/test_line.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

using test::run_for;

// A loopback port bound and not listening: connections to it are refused,
// and nothing else can take it while the socket is held.
struct HeldPort {
    int fd = -1;
    int port = 0;
    HeldPort() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
        port = ntohs(a.sin_port);
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    ~HeldPort() {
        if (fd >= 0) close(fd);
    }
};

// A port no one was using a moment ago, for a run that listens on it.
int free_port() { return HeldPort().port; }

// One machine's side of a two-machine run: its port at 38400 baud, what it
// says and when, and what it hears with the machine time of each byte.
// The answering side sends every letter it hears back in upper case, so
// what one machine sees depends on when the other saw what it sent.
std::string play_side(const std::string& settings, bool modem, bool first) {
    join_serial_lines(test::boot_with(settings));
    test::PortDriver port;
    port.open(0x3F8, 4, 3);
    Line& line = modem ? serial_modem()->line : serial_cable(1)->line;
    std::string log;
    auto note = [&log](const char* what) {
        log += std::to_string(now()) + " " + what + "\n";
    };
    Time end = 400 * ns_per_ms, speak = 40 * ns_per_ms;
    machine().clock.schedule_at(end, [](Time) {});
    machine().clock.schedule_at(speak, [](Time) {});
    if (modem) {
        run_for(5 * ns_per_ms);
        port.send(first ? "ATDT 555\r" : "ATS0=1\r");
    }
    bool sent = false;
    std::size_t seen = 0;
    std::string heard;
    while (now() < end) {
        halt();
        if (first && !sent && now() >= speak) {
            port.send(std::string("ping, the quick brown fox jumps over the lazy dog. ") + std::string(200, 'z'));
            sent = true;
        }
        for (; seen < port.received.size(); ++seen) {
            char c = port.received[seen];
            heard += c;
            log += std::to_string(port.received_at[seen]) + " " + std::to_string(int(c)) + "\n";
            if (!first && c >= 'a' && c <= 'z' && (!modem || (port.msr() & 0x80))) port.send(std::string(1, char(c - 32)));
        }
    }
    note(line.timing == Line::Timing::in_step ? "in step" : "not in step");
    log += "heard: " + heard + "\n";
    shutdown();
    return log;
}

struct TwoRuns {
    std::string here, there;
};

// Runs the two sides at once, the second in a child process.
TwoRuns play_both(const std::string& here_settings, const std::string& there_settings, bool modem) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        // The other run's end closes the line at the close: said on stderr,
        // expected here.
        std::freopen("/dev/null", "w", stderr);
        std::string log = play_side(there_settings, modem, false);
        std::size_t done = 0;
        while (done < log.size()) {
            ssize_t n = write(out[1], log.data() + done, log.size() - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        _exit(0);
    }
    close(out[1]);
    TwoRuns r;
    testing::internal::CaptureStderr();
    r.here = play_side(here_settings, modem, true);
    testing::internal::GetCapturedStderr();
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) r.there.append(buf, std::size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return r;
}

// Two headless runs joined at boot keep in step: the same bytes at the
// same machine times, run after run, however the host schedules them.
TEST(SerialLine, TwoMachinesJoinedAtBootRunInStep) {
    struct Case {
        const char* what;
        bool modem;
        const char* here;
        const char* there;
    } cases[] = {
        {"a cable over TCP", false, "com1=cable;com2=none;com1.cable=listen:127.0.0.1:%d",
         "com1=cable;com2=none;com1.cable=connect:%d"},
        {"a private telephone line", true, "com1=modem;com2=none;modem.line=connect:127.0.0.1:%d",
         "com1=modem;com2=none;modem.line=listen:%d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoRuns runs[2];
        for (TwoRuns& r : runs) {
            int port = free_port();
            char here[160], there[160];
            std::snprintf(here, sizeof here, c.here, port);
            std::snprintf(there, sizeof there, c.there, port);
            r = play_both(here, there, c.modem);
        }
        EXPECT_EQ(runs[0].here, runs[1].here);
        EXPECT_EQ(runs[0].there, runs[1].there);
        const std::string& here = runs[0].here;
        const std::string& there = runs[0].there;
        EXPECT_NE(here.find("in step"), std::string::npos);
        EXPECT_NE(there.find("in step"), std::string::npos);
        std::string lower = "ping, the quick brown fox jumps over the lazy dog. " + std::string(200, 'z');
        std::string upper;
        for (char ch : lower)
            if (ch >= 'a' && ch <= 'z') upper += char(ch - 32);
        EXPECT_NE(there.find("heard: " + std::string(c.modem ? "ATS0=1\r\r\nOK\r\n\r\nRING\r\n\r\nCONNECT 38400\r\n" : "") +
                             lower + "\n"),
                  std::string::npos)
            << there;
        EXPECT_NE(here.find(upper), std::string::npos) << here;
        if (!c.modem) {
            // The first byte left its port at 40 ms and some microseconds,
            // its last stop bit 260 us later, and came 10 ms after that.
            Time first = std::stoll(there.substr(0, there.find(' ')));
            EXPECT_GE(first, 50 * ns_per_ms + 260 * ns_per_us);
            EXPECT_LT(first, 50 * ns_per_ms + 400 * ns_per_us);
        }
    }
}

// Waits in host time (the machine follows it) until `done` or the limit.
bool wait_for(const std::function<bool()>& done, Time limit = 5 * ns_per_s) {
    Time end = now() + limit;
    while (!done() && now() < end) run_for(5 * ns_per_ms);
    return done();
}

// Two runs' modems call each other as two people's would: one takes calls
// at modem.listen, the other dials its address; a number nobody answers is
// busy.
TEST(SerialLine, ModemsCallEachOtherOverTcp) {
    int port = free_port();
    std::string address = "127.0.0.1:" + std::to_string(port);
    pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stderr);
        join_serial_lines(test::boot_with("com1=modem;com2=none;modem.listen=" + address));
        test::PortDriver answerer;
        answerer.open(0x3F8, 4, 3);
        answerer.send("ATE0S0=1\r");
        std::size_t echoed = 0;
        bool over = wait_for(
            [&] {
                std::size_t at = answerer.received.find("CONNECT 38400\r\n");
                if (at != std::string::npos)
                    for (echoed = std::max(echoed, at + 15); echoed < answerer.received.size(); ++echoed)
                        if (char c = answerer.received[echoed]; c >= 'a' && c <= 'z') answerer.send(std::string(1, char(c - 32)));
                return answerer.received.find("NO CARRIER") != std::string::npos;
            },
            20 * ns_per_s);
        shutdown();
        _exit(over ? 0 : 1);
    }
    join_serial_lines(test::boot_with("com1=modem;com2=none"));
    test::PortDriver caller;
    caller.open(0x3F8, 4, 3);
    caller.send("ATE0\r");
    EXPECT_TRUE(wait_for([&] { return caller.received.find("OK") != std::string::npos; }));
    caller.take();
    HeldPort nobody;
    caller.send("ATDT 127.0.0.1:" + std::to_string(nobody.port) + "\r");
    EXPECT_TRUE(wait_for([&] { return caller.received.find("BUSY") != std::string::npos; })) << caller.received;
    // The other run may not be listening yet: busy until it is.
    bool connected = false;
    for (int tries = 0; tries < 50 && !connected; ++tries) {
        caller.take();
        caller.send("ATDT " + address + "\r");
        wait_for([&] { return caller.received.find("\r\n", 2) != std::string::npos; });
        connected = caller.received.find("CONNECT 38400") != std::string::npos;
        if (!connected) run_for(100 * ns_per_ms);
    }
    ASSERT_TRUE(connected) << caller.received;
    EXPECT_NE(caller.msr() & 0x80, 0);
    caller.take();
    caller.send("hello");
    EXPECT_TRUE(wait_for([&] { return caller.received == "HELLO"; })) << caller.received;
    caller.set_dtr(false);
    run_for(50 * ns_per_ms);
    EXPECT_EQ(caller.msr() & 0x80, 0);
    shutdown();
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other run heard the call end";
}

// A raw socket as the peer of a machine that keeps the host's time.
struct RawPeer {
    int fd = -1;
    ~RawPeer() {
        if (fd >= 0) close(fd);
    }
    bool connect_to(int port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < 100; ++i) {
            if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
            run_for(10 * ns_per_ms);
        }
        return false;
    }
    void send(const std::string& bytes) { ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size())); }
};

Profile windowed() {
    Profile p;
    p.realtime = true;
    return p;
}

TEST(SerialLine, ASocketPeerSpeakingAnythingElseIsCutOff) {
    LineHello hello;
    hello.kind = LineKind::cable;
    LineFrame dtr{LineFrame::signals, 1, 0x01, 0};
    struct Case {
        const char* what;
        std::string bytes;
        bool then_goes;
        const char* said;
    } cases[] = {
        {"another protocol", "SSH-2.0-x\r\n", false, "sent something that is not a line's hello"},
        {"a hello of a later version", std::string("pcline\x02\x01", 8) + std::string(9, '\0'), false,
         "speaks version 2 of the line, not 1"},
        {"a frame of no type", line_hello_bytes(hello) + line_frame_bytes(dtr) + "\x2A", false,
         "sent a frame of a type there is not (2Ah)"},
        {"a peer that goes", line_hello_bytes(hello) + line_frame_bytes(dtr), true, "closed the connection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int port = free_port();
        join_serial_lines(test::boot_with("com1=cable;com2=none;com1.cable=listen:" + std::to_string(port), windowed()));
        RawPeer peer;
        ASSERT_TRUE(peer.connect_to(port));
        testing::internal::CaptureStderr();
        peer.send(c.bytes);
        if (c.then_goes) {
            run_for(50 * ns_per_ms);
            EXPECT_EQ(inp(0x3F8 + 6) & 0xA0, 0xA0) << "DTR from the peer: DSR and DCD";
            // It takes what it was sent and goes.
            char buf[256];
            while (recv(peer.fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
            }
            close(peer.fd);
            peer.fd = -1;
        }
        run_for(50 * ns_per_ms);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("pc: COM1 cable: 127.0.0.1:")), std::string::npos) << err;
        EXPECT_NE(err.find(std::string(c.said) + "; the line is closed"), std::string::npos) << err;
        EXPECT_EQ(inp(0x3F8 + 6) & 0xB0, 0) << "no carrier";
        shutdown();
    }
}

TEST(SerialLine, AConnectingEndWaitsForItsPeerToListen) {
    int port = free_port();
    join_serial_lines(test::boot_with("com1=cable;com2=none;com1.cable=connect:" + std::to_string(port), windowed()));
    run_for(300 * ns_per_ms);
    SocketListener listener;
    SocketAddress at;
    std::string why;
    ASSERT_TRUE(parse_socket_address(std::to_string(port), "127.0.0.1", at, why));
    ASSERT_TRUE(listener.open(at, why)) << why;
    std::unique_ptr<ByteStream> s;
    for (int i = 0; i < 200 && !s; ++i) {
        run_for(5 * ns_per_ms);
        s = listener.accept();
    }
    ASSERT_TRUE(s) << "the machine tried again and got through";
    LineReader reader;
    LineHello hello;
    LineFrame frame;
    std::uint8_t buf[64];
    for (int i = 0; i < 100 && reader.next(hello, frame) == LineReader::Item::none; ++i) {
        s->wait(10);
        if (std::size_t n = s->read(buf, sizeof buf)) reader.feed(buf, n);
    }
    EXPECT_EQ(hello.kind, LineKind::cable);
    EXPECT_FALSE(hello.in_step) << "a machine on the host's clock";
    shutdown();
}

// A local socket's path serves as well as a port, and a stale socket left
// behind by a run that ended is taken over; anything else there is not.
TEST(SerialLine, ALocalSocketPathIsALineToo) {
    std::string dir = testing::TempDir() + "serial-line-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::string path = dir + "/line";
    {
        SocketListener stale;
        SocketAddress at;
        std::string why;
        ASSERT_TRUE(parse_socket_address(path, "", at, why));
        ASSERT_TRUE(stale.open(at, why)) << why;
        stale.made_path = false;  // as a run killed before it could clean up
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    join_serial_lines(test::boot_with("com1=cable;com2=none;com1.cable=listen:" + path, windowed()));
    SocketAddress at;
    std::string why;
    ASSERT_TRUE(parse_socket_address(path, "", at, why));
    std::unique_ptr<ByteStream> s = socket_connect(at);
    for (int i = 0; i < 100 && s->state() == ByteStream::State::connecting; ++i) s->wait(10);
    ASSERT_EQ(s->state(), ByteStream::State::open) << s->error();
    LineHello hello;
    hello.kind = LineKind::cable;
    std::string bytes = line_hello_bytes(hello) + line_frame_bytes(LineFrame{LineFrame::signals, 1, 0x03, 0});
    s->write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    run_for(50 * ns_per_ms);
    EXPECT_EQ(inp(0x3F8 + 6) & 0xB0, 0xB0);
    shutdown();
    EXPECT_FALSE(std::filesystem::exists(path)) << "the listener took its path away";
    // A file that is not a socket is left alone, and the line says why.
    { std::FILE* f = std::fopen(path.c_str(), "w"); std::fclose(f); }
    testing::internal::CaptureStderr();
    join_serial_lines(test::boot_with("com1=cable;com2=none;com1.cable=listen:" + path, windowed()));
    run_for(10 * ns_per_ms);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is there and is not a socket; the line is closed"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::exists(path));
    shutdown();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pc
