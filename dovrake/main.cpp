/*
 * Hands dovrake_main and the command line to pc::run_program, returning its result.
 */
#include "dovrake/dovrake.h"
#include "pc/program.h"

int main(int argc, char** argv) { return pc::run_program(dovrake::dovrake_main, argc, argv); }
