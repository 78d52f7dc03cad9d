// Running a program's main on a machine of a given profile (tests use
// this; a person's run takes pc::run_program from program.h, which reads
// the profile from the environment).
#pragma once
#include "pc/profile.h"

namespace pc {

// Boots the machine, starts its host, runs main and then the run-time's
// exit list (as returning from main does), and returns the exit status:
// main's value or the one given to exit, as DOS keeps it (8 bits). main
// gets the arguments as given, but argv[0] is the program's DOS path, as
// DOS gives it: the host name, upper case and cut to 8 characters, with
// ".EXE", in the root of the start drive ("C:\PIROVANE.EXE").
int run_program(const Profile& profile, int (*main_fn)(int, char**), int argc, char** argv);

}  // namespace pc
