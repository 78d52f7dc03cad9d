#include "installer/installer.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
    return pc::run_program([](int, char**) { return installer::installer_main(); }, argc, argv);
}
