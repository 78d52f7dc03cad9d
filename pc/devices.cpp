#include "pc/devices.h"

#include "pc/bios_timer.h"
#include "pc/crt/runtime.h"
#include "pc/dma.h"
#include "pc/dos/dos.h"
#include "pc/dpmi/dpmi.h"
#include "pc/dpmi/vds.h"
#include "pc/input/bios_keyboard.h"
#include "pc/input/gameport.h"
#include "pc/input/keyboard.h"
#include "pc/input/mouse.h"
#include "pc/machine.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/serial/serial_ports.h"
#include "pc/shell/archive_runner.h"
#include "pc/shell/shell.h"
#include "pc/sound/mixer.h"
#include "pc/sound/sound.h"
#include "pc/sound/ultramid.h"
#include "pc/video/vga.h"

namespace pc {

// One line a device, in the order a PC's power-on would set them up.
void install_devices(Machine& m) {
    install_cpu(m);
    install_pic(m);
    install_pit(m);
    install_bios_timer(m);
    install_video(m);
    install_keyboard_controller(m);
    install_bios_keyboard(m);
    install_gameport(m);
    install_serial_ports(m);
    install_audio(m);
    install_dma(m);
    dos::install_dos(m);
    install_sound(m);  // before the run-time, which takes BLASTER from the profile
    install_vds(m);
    dpmi::install_dpmi(m);
    crt::install_runtime(m);
    shell::install_shell(m);
    shell::install_archive_runner(m);
    install_ultramid(m);  // a resident driver: needs DOS memory and the interpreter
    install_mouse(m);
}

}  // namespace pc
