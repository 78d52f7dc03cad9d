/*
 * Starts the program by handing zr_main to the platform's runner.
 */
#include "pc/program.h"
#include "zr/game/program.h"

int main(int argc, char** argv) { return pc::run_program(zr::zr_main, argc, argv); }
