// The one way out of the game: registered clean-ups, the timer removed, the
// cursor hidden, text mode, the message on the console, exit code 1. A
// normal quit leaves this way too, with an empty message.
#pragma once

namespace pirovane {

using CleanupRoutine = void (*)();
constexpr int fatal_cleanup_capacity = 10;

struct FatalCleanups {
    CleanupRoutine routines[fatal_cleanup_capacity] = {};
    int count = 0;
};

// 1 when registered, 0 when ten are registered already.
int fatal_register_cleanup(CleanupRoutine routine);

// A null format gives "Critical Memory Error!"; the message is cut at 127
// characters.
[[noreturn]] void fatal_exit(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pirovane
