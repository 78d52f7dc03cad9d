// The machine's log channel. A device model or firmware service that is
// asked for something it does not model (an interrupt controller mode, BCD
// counting, an unknown command or function) says so here, once per kind of
// thing in a run, instead of carrying on silently: "pc: pic does not model
// automatic end of interrupt (ICW4 bit 1)". PC_LOG=<file> appends the lines
// to that file, PC_LOG=- writes them to stderr; without PC_LOG the machine
// says nothing.
#pragma once
#include <string>
#include <string_view>

namespace pc {

void log_unsupported(std::string_view device, std::string_view what);

// Whether PC_LOG's file can be written, checked at start so that a wrong
// name is said at once rather than lost with every line; false with the
// reason in `why`. The file itself is made only by the first line.
bool log_writable(const std::string& path, std::string& why);

// "12h", "4F0Bh": how the log names a command, register or function number.
std::string hex_code(unsigned value, int digits = 2);

}  // namespace pc
