// The serial ports' lines to other runs, on the host's sockets: the lines
// a profile joins at boot (comN.cable, modem.line) and the modem's calls
// (dialled to address:port or modem.dial.<number>, taken at
// modem.listen). The host joins them when it starts; the keys were
// checked when the machine booted.
#pragma once

namespace pc {
struct Machine;
void join_serial_lines(Machine& m);
}  // namespace pc
