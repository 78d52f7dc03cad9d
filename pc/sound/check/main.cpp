/*
 * Runs the sound check as a program of the pc run-time.
 */
#include "pc/program.h"
#include "pc/sound/check/soundcheck.h"

int main(int argc, char** argv) { return pc::run_program(soundcheck::soundcheck_main, argc, argv); }
