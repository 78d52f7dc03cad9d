// The host terminal as the keyboard of a headless run without a script:
// raw mode while the machine runs (restored at exit, also on a fatal
// signal), each byte or escape sequence typed turned into the keys that
// would type it.
#pragma once
#include <string>

namespace pc {

// Raw mode when stdin is a terminal; false otherwise (nothing changes).
bool terminal_input_start();
// Reads what was typed and sends it to the keyboard.
void terminal_input_poll();
void terminal_input_stop();

// Standard input that is not a terminal (a pipe, a file, /dev/null): its
// bytes are typed as a terminal's would be. False when there is none.
bool piped_input_start();
// Reads what has come without waiting; false once the input has ended.
bool piped_input_poll();

// Sends the keys for bytes as a terminal delivers them (escape sequences
// for the cursor, editing and function keys included).
void terminal_send_bytes(const std::string& bytes);

}  // namespace pc
