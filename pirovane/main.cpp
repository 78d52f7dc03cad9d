/*
 * Hands the game's entry point and command line to pc::run_program.
 */
#include "pc/program.h"
#include "pirovane/world/startup.h"

int main(int argc, char** argv) { return pc::run_program(pirovane::pirovane_main, argc, argv); }
