#include "pc/host/host.h"

#include <cstdio>
#include <string_view>

#include "pc/host/audio_midi.h"
#include "pc/host/sdl_host.h"
#include "pc/machine.h"

namespace pc {

void start_host(Machine& m) {
    // Console text goes to stdout (the machine's default); DOS puts it on
    // the screen through the BIOS teletype, as on a PC.
    if (!m.profile.midi.empty()) start_midi_log(m, m.profile.midi);
    if (m.profile.host == HostKind::sdl) {
        if (start_sdl_host(m)) return;
        std::fprintf(stderr, "pc: no window can be opened; running in the terminal\n");
    }
    start_headless_host(m);
}

#ifndef PC_HAVE_SDL
bool start_sdl_host(Machine&) { return false; }
bool sdl_window_snapshot(ScreenImage&) { return false; }
void sdl_window_close() {}
#endif

}  // namespace pc
