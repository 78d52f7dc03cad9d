/*
 * Keeps a fixed table of clean-up routines in the platform state and, on a fatal exit, runs them
 * in the order they were registered before it puts timer, mouse and screen back and ends the
 * program.
 */
#include "pirovane/platform/fatal.h"

#include <cstdarg>
#include <cstdio>

#include "pc/program.h"
#include "pirovane/pending.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/video.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {


int fatal_register_cleanup(CleanupRoutine routine) {
    FatalCleanups& c = platform.fatal_cleanups;
    if (c.count >= fatal_cleanup_capacity) return 0;
    c.routines[c.count++] = routine;
    return 1;
}

void fatal_exit(const char* format, ...) {
    for (int i = 0; i < platform.fatal_cleanups.count; ++i) platform.fatal_cleanups.routines[i]();
    timer_tick_stop();
    char message[128];
    if (!format) {
        std::snprintf(message, sizeof message, "Critical Memory Error!");
    } else {
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(message, sizeof message, format, ap);
        va_end(ap);
    }
    // Printing comes after the switch, so the message lands on the text screen.
    mouse_hide();
    video_text_mode();
    pc::crt::printf("%s\n", message);
    pc::crt::exit(1);
}

}  // namespace pirovane
