// UltraMID, the UltraSound's resident MIDI driver, as the machine's own:
// resident from power-on (profile key gus.ultramid) or made resident by
// running a data set's ULTRAMID.EXE (a marker file) through the command
// interpreter, with ULTRASND in the environment it is given naming the
// card. It is found as a DOS program finds it: "ULTRAMID" at offset 103h of
// the segment one of the real-mode vectors 78h-7Dh points into, the vector
// giving its entry, a far procedure taking the function in AX. It plays
// MIDI bytes on the card's voices from the machine's instrument set, and
// streams a program's sounds through the card's memory in halves, asking
// the program's callback for each next part (docs/wavetable-cards.md).
#pragma once
#include <cstdint>
#include <string_view>

namespace pc {
struct Machine;

// The first bytes of the marker file the command interpreter runs as
// UltraMID.
constexpr std::string_view ultramid_marker = "PC RESIDENT DRIVER ULTRAMID\r\n\x1A";

// Makes UltraMID resident: false when there is no UltraSound, no free
// vector among 78h-7Dh, no DOS memory, or it is resident already.
bool ultramid_load();
// Takes it out again (its vector back, its memory freed, its voices
// silent): false when it was not resident.
bool ultramid_unload();
bool ultramid_resident();

// The runner of ULTRAMID.EXE, and UltraMID resident at power-on when the
// profile says so.
void install_ultramid(Machine& m);

}  // namespace pc
