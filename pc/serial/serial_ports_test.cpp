/*
 * Boots machines from short settings strings and checks which ports they get, or which key the
 * error names when the boot is refused. The last test calls the address parser directly, without a
 * machine.
 */
#include "pc/serial/serial_ports.h"

#include <gtest/gtest.h>

#include "pc/socket_address.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

TEST(SerialPorts, AMachineHasAModemOnCom1AndACableOnCom2) {
    // With no settings given, the defaults of install_serial_ports decide what is fitted.
    test::boot_with("");
    ASSERT_TRUE(serial_modem());
    EXPECT_EQ(serial_modem()->uart, serial_uart(1));
    ASSERT_TRUE(serial_cable(2));
    EXPECT_FALSE(serial_uart(3));
    EXPECT_FALSE(serial_uart(4));
    EXPECT_FALSE(serial_modem()->listening) << "it takes no calls until it would answer one";
    shutdown();
}

// A setting the ports cannot take stops the boot, naming its key.
TEST(SerialPorts, SettingsTheyCannotTakeStopTheBoot) {
    // Each row has one fault: an unknown kind, a second modem, a key for something not fitted, a
    // missing listen: or connect:, or a bad address. Ports 0 and 65536 lie just outside the range
    // accepted.
    struct Case {
        const char* settings;
        const char* key;
    } cases[] = {
        {"com1=fax", "com1"},
        {"com3=modem", "com3"},  // COM1 has the modem already
        {"com3.cable=listen:5000", "com3.cable"},
        {"com1=none;modem.line=listen:5000", "modem.line"},
        {"com2.cable=5000", "com2.cable"},
        {"com2.cable=listen:", "com2.cable"},
        {"com2.cable=connect:host:0", "com2.cable"},
        {"com2.cable=listen:65536", "com2.cable"},
        {"com2.cable=listen:[::1:5000", "com2.cable"},
        {"modem.line=dial:5000", "modem.line"},
        {"modem.listen=everywhere", "modem.listen"},
        {"modem.listen=a:b:2400", "modem.listen"},
        {"modem.dial.555=nowhere", "modem.dial.555"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        try {
            test::boot_with(c.settings);
            ADD_FAILURE() << "booted";
        } catch (const ProfileError& e) {
            // The key is compared together with its colon at the very start of the message, so an
            // error about com2 would not pass for one about com2.cable.
            EXPECT_EQ(std::string(e.what()).rfind(std::string("profile key ") + c.key + ":", 0), 0u) << e.what();
        }
    }
    shutdown();
}

// A port alone takes the default host, and the brackets around an IPv6 address are removed. Text
// read as a socket path leaves the host empty and the port 0.
TEST(SerialPorts, AddressesAreReadAsWritten) {
    struct Case {
        const char* text;
        const char* path;
        const char* host;
        int port;
    } cases[] = {
        {"2400", "", "127.0.0.1", 2400},
        {"0.0.0.0:2401", "", "0.0.0.0", 2401},
        {"[::1]:7", "", "::1", 7},
        {"pc2.lan:65535", "", "pc2.lan", 65535},
        {"/tmp/line", "/tmp/line", "", 0},
        {"./line", "./line", "", 0},
    };
    for (const Case& c : cases) {
        SocketAddress a;
        std::string why;
        ASSERT_TRUE(parse_socket_address(c.text, "127.0.0.1", a, why)) << c.text << ": " << why;
        EXPECT_EQ(a.path, c.path);
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
    }
}

}  // namespace
}  // namespace pc
