// Running a program's main on a machine of a given profile (tests use
// this; a person's run takes pc::run_program from machine.h, which reads
// the profile from the environment).
#pragma once
#include "pc/profile.h"

namespace pc {

// Boots the machine, starts its host, runs main and then the run-time's
// exit list (as returning from main does), and returns the exit status:
// main's value or the one given to exit, as DOS keeps it (8 bits).
int run_program(const Profile& profile, int (*main_fn)(int, char**), int argc, char** argv);

}  // namespace pc
