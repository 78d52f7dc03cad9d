#include "pc/devices.h"

#include "pc/bios_timer.h"
#include "pc/crt/crt.h"
#include "pc/dos/dos.h"
#include "pc/dpmi/dpmi.h"
#include "pc/machine.h"

namespace pc {

// One line a device, in the order a PC's power-on would set them up.
void install_devices(Machine& m) {
    install_bios_timer(m);
    dos::install_dos(m);
    dpmi::install_dpmi(m);
    crt::install_runtime(m);
}

}  // namespace pc
