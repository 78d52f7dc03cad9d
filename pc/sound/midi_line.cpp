/*
 * Looks for an existing line before adding one, so that senders and listeners meet on the same
 * object.
 */
#include "pc/sound/midi_line.h"

#include "pc/machine.h"

namespace pc {

MidiLine* midi_line() {
    if (!machine_booted()) return nullptr;
    if (MidiLine* line = find_device<MidiLine>()) return line;
    return &add_device<MidiLine>();
}

}  // namespace pc
