/*
 * Runs the park program through pc::run_program and returns its result.
 */
#include "pc/program.h"
#include "wendmoor/program/startup.h"

int main(int argc, char** argv) { return pc::run_program(wendmoor::wendmoor_main, argc, argv); }
