#include <string>

#include "installer/installer.h"
#include "pc/crt/crt.h"
#include "pc/machine.h"

namespace {

// The installer runs from its disk: the profile names the disk's drive
// (installer.drive), made current first as a person would type "A:" at the
// prompt before "installer".
int installer_program(int, char**) {
    std::string drive = pc::machine().profile.get("installer.drive");
    if (drive.size() == 1) {
        char letter = static_cast<char>(drive[0] & ~0x20);
        unsigned total = 0;
        if (letter >= 'A' && letter <= 'Z') pc::crt::_dos_setdrive(static_cast<unsigned>(letter - 'A' + 1), &total);
    }
    return installer::installer_main();
}

}  // namespace

int main(int argc, char** argv) { return pc::run_program(installer_program, argc, argv); }
