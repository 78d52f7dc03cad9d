#include "installer/installer.h"
#include "pc/program.h"

namespace {

// The installer runs from its disk: build/installer/launch starts the
// machine on the disk's drive (dos.start_drive), as a person would type
// "A:" at the prompt before "installer".
int installer_program(int, char**) { return installer::installer_main(); }

}  // namespace

int main(int argc, char** argv) { return pc::run_program(installer_program, argc, argv); }
