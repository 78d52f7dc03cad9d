/*
 * Probes the machine through BIOS, DOS and driver calls, prints a console line for what it finds,
 * installs the interrupt managers and carries an error to the program's exit. The detections store
 * their findings in shared state such as system_info and return -1 for found and 0 for not found.
 * check_requirements probes nothing itself, so check_system must have run the matching detections
 * before it. install_managers registers show_fatal_error as an exit handler, and exit_with_error
 * only stores the error and exits, leaving the printing to that handler.
 */
#include "zr/lib/startup.h"

#include <cstring>

#include "pc/program.h"
#include "zr/lib/irq.h"
#include "zr/lib/joystick.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/memory.h"
#include "zr/lib/mouse.h"
#include "zr/lib/sound_blaster.h"
#include "zr/lib/system_info.h"
#include "zr/lib/vbl.h"
#include "zr/lib/video.h"

namespace zr {

PendingError pending_error;
PendingError pending_notice;

// Only one notice is kept, so a later call replaces an earlier one. The name is copied into a
// string, so the caller's buffer need not last until exit.
void note_after_exit(LibErrorCode code, const char* file_name) {
    pending_notice.code = code;
    pending_notice.has_file_name = file_name != nullptr;
    pending_notice.file_name = file_name ? file_name : "";
}

namespace {

constexpr std::uint32_t flag_vm = 1u << 17;
constexpr std::uint32_t flag_ac = 1u << 18;

const char* const error_mark = "\xAE<ERROR>\xAF";

void require_line(const char* text) {
    pc::crt::printf("%s", error_mark);
    pc::crt::printf("%s", text);
}

// Several flags may print together. The newline comes even with no flag set, since it ends the
// line that report_label began.
void print_hook_flags(std::uint32_t flags) {
    if (flags & irq_hook::real_mode_template) pc::crt::printf("(REAL) ");
    if (flags & irq_hook::dpmi) pc::crt::printf("(DPMI) ");
    if (flags & irq_hook::dos) pc::crt::printf("(D4GW) ");
    pc::crt::printf("\n");
}

// The key held by its character (not its scan code).
bool w_held() { return char_held('W'); }

}  // namespace

// Pads the label to 25 characters: "80486 CPU detected." has 19 and gets 6 spaces. A longer label
// is not cut, so its details would start further right.
std::string report_label(const char* label) {
    std::string s = "  \xFE\xDB\xFE ";
    std::string l = label;
    if (l.size() < 25) l.append(25 - l.size(), ' ');
    return s + l;
}

void print_version(std::uint32_t v) {
    if (v == 0xFFFFFFFFu) {
        pc::crt::printf("\n");
        return;
    }
    pc::crt::printf("(Version %x.%x%x)\n", v >> 8, (v >> 4) & 15, v & 15);
}

std::int16_t detect_cpu() {
    bool saved = pc::save_flags();
    pc::cli();
    std::uint32_t flags = pc::read_eflags();
    system_info.cpu_type = 0x386;
    // A 386 holds the AC bit fixed while a 486 lets it change, so a flip that can be read back
    // proves the 486.
    pc::write_eflags(flags ^ flag_ac);
    if ((pc::read_eflags() ^ flags) & flag_ac) system_info.cpu_type = 0x486;
    // Puts the AC bit back as it was but keeps bit 9, the interrupt flag, clear: interrupts stay
    // off until restore_flags brings back the caller's state.
    pc::write_eflags(flags & ~(1u << 9));
    // Bit 0 of the machine status word is protection enable. If it is clear the mode is 0, real;
    // otherwise the VM flag decides between 2, virtual, and 1, protected. The numbers index the
    // mode texts in check_system.
    system_info.cpu_mode = (pc::read_msw() & 1) == 0 ? 0 : (flags & flag_vm) ? 2 : 1;
    system_info.cpu_iopl = (flags >> 12) & 3;
    pc::restore_flags(saved);
    return -1;
}

std::int16_t detect_dos() {
    pc::Regs r;
    r.a.x(0x3000);
    pc::int86(0x21, r);
    unsigned minor = r.a.h();
    system_info.dos_present = -1;
    // DOS returns the major number in AL and a binary minor in AH, which is split into decimal
    // digits for print_version: 6 and 22 become 622h.
    system_info.dos_version = std::uint32_t(r.a.l()) << 8 | (minor / 10) << 4 | minor % 10;
    return -1;
}

std::int16_t detect_windows() {
    if (!pc::crt::getenv("WINDIR")) return system_info.windows_present = 0;
    system_info.windows_version = 0x0310;
    return system_info.windows_present = -1;
}

std::int16_t detect_vga() {
    pc::Regs r;
    r.a.x(0x1A00);
    pc::int86(0x10, r);
    // AL comes back as 1Ah only where the BIOS knows this call. BL is then the active display's
    // code, and 7 to 12 takes in the VGA and MCGA displays.
    bool present = r.a.l() == 0x1A && r.b.l() >= 7 && r.b.l() <= 12;
    system_info.vga_memory_kb = 256;
    return system_info.vga_present = present ? -1 : 0;
}

std::int16_t detect_xms() {
    pc::Regs r;
    r.a.x(0x4300);
    pc::int86(0x2F, r);
    if (r.a.l() != 0x80) return system_info.xms_present = 0;
    pc::Regs entry;
    entry.a.x(0x4310);
    pc::int86(0x2F, entry);
    return system_info.xms_present = -1;
}

std::int16_t detect_ems() {
    // Each real-mode vector is four bytes, offset then segment, so this is the segment of the INT
    // 67h handler. An EMS driver is a DOS device, whose name stands 10 bytes into that segment.
    std::uint16_t segment = pc::mem_read16(0x67 * 4 + 2);
    char name[4];
    pc::mem_read(pc::seg_off(segment, 10), name, 4);
    // The driver must be recognised before INT 67h is called, since a zero vector leads to no
    // handler.
    if (pc::mem_read32(0x67 * 4) == 0 || std::memcmp(name, "EMMX", 4) != 0) return system_info.ems_present = 0;
    system_info.ems_present = -1;
    pc::Regs r;
    r.a.h(0x46);
    pc::int86(0x67, r);
    // AL holds the version as two BCD digits, so 40h becomes 400h and prints as 4.00. If this call
    // fails the driver still counts as present.
    if (r.a.h() == 0) system_info.ems_version = std::uint32_t(r.a.l()) << 4;
    return -1;
}

std::int16_t detect_dpmi() {
    pc::Regs r;
    r.a.x(0x1687);
    pc::int86(0x2F, r);
    // Here zero means success, unlike the XMS check, which looks for 80h.
    if (r.a.x() != 0) return system_info.dpmi_present = 0;
    unsigned d = r.d.x();
    system_info.dpmi_version = (d / 100 % 10) << 8 | (d / 10 % 10) << 4 | d % 10;
    system_info.dpmi_private_paragraphs = r.si();
    system_info.dpmi_entry_segment = r.es;
    system_info.dpmi_entry_offset = r.di();
    // INT 31h belongs to the DPMI host, so it is called only once a host has answered. It returns
    // the interrupt bases of the two interrupt controllers in DH and DL.
    pc::Regs bases;
    bases.a.x(0x0400);
    pc::int86(0x31, bases);
    system_info.pic_master_base = bases.d.h();
    system_info.pic_slave_base = bases.d.l();
    return system_info.dpmi_present = -1;
}

std::int16_t detect_vcpi() {
    // VCPI shares INT 67h with EMS, so the vector is tested for zero before the call here too.
    if (pc::mem_read32(0x67 * 4) == 0) return system_info.vcpi_present = 0;
    pc::Regs r;
    r.a.x(0xDE00);
    pc::int86(0x67, r);
    if (r.a.h() != 0) return system_info.vcpi_present = 0;
    system_info.vcpi_version = r.b.x();
    return system_info.vcpi_present = -1;
}

// Missing hardware only leaves its line out; the two memory tests alone can turn the result to -1.
// A failure does not stop the later checks, so one run reports everything asked for.
std::int32_t check_system(std::uint32_t bmem_bytes, std::uint32_t xmem_bytes, std::uint32_t flags) {
    std::int32_t result = 0;
    auto line = [](const char* label) { pc::crt::printf("%s", report_label(label).c_str()); };
    if ((flags & check::cpu) && detect_cpu()) {
        char label[32];
        std::snprintf(label, sizeof label, "80%x CPU detected.", static_cast<unsigned>(system_info.cpu_type));
        line(label);
        static const char* const modes[] = {"(Real Mode IOPL:%u)\n", "(Protected Mode IOPL:%u)\n",
                                            "(Virtual Mode IOPL:%u)\n"};
        pc::crt::printf(modes[system_info.cpu_mode % 3], static_cast<unsigned>(system_info.cpu_iopl));
    }
    if ((flags & check::dos) && detect_dos()) {
        line("DOS  System detected.");
        print_version(system_info.dos_version);
    }
    if ((flags & check::windows) && detect_windows()) {
        line("WINDOWS System detected.");
        print_version(system_info.windows_version);
    }
    if ((flags & check::vga) && detect_vga()) {
        line("VGA  Card detected.");
        pc::crt::printf("(\xF2 %u Kb)\n", static_cast<unsigned>(system_info.vga_memory_kb));
    }
    if ((flags & check::xms) && detect_xms()) {
        line("XMS  Driver detected.");
        print_version(system_info.xms_version);
    }
    if ((flags & check::ems) && detect_ems()) {
        line("EMS  Driver detected.");
        print_version(system_info.ems_version);
    }
    if ((flags & check::vcpi) && detect_vcpi()) {
        line("VCPI Driver detected.");
        print_version(system_info.vcpi_version);
    }
    if ((flags & check::dpmi) && detect_dpmi()) {
        line("DPMI Driver detected.");
        print_version(system_info.dpmi_version);
    }
    if (flags & check::bmem) {
        // A trial: the block is taken to prove that the size can be had, then given back through
        // the selector in memory rather than its address. The largest block is measured after
        // that, so it is not reduced by the trial.
        std::uint32_t block = reserve_B_mem(bmem_bytes);
        if (!block) {
            pc::crt::printf("%s", error_mark);
            pc::crt::printf("   You need at least %u KB free of CONVENTIONAL memory.\n", bmem_bytes / 1024);
            result = -1;
        } else {
            free_B_mem(memory.bmem_selector);
        }
        std::uint32_t largest = largest_dos_block();
        line("B-MEM enough free space.");
        pc::crt::printf("(Use %u Kb of %u Kb)\n", bmem_bytes / 1024, largest / 1024);
    }
    if (flags & check::xmem) {
        void* block = reserve_X_mem(xmem_bytes);
        if (!block) {
            pc::crt::printf("%s", error_mark);
            pc::crt::printf("   You need at least %u KB free of EXTENDED memory.\n", xmem_bytes / 1024);
            result = -1;
        } else {
            free_X_mem(block);
        }
        // Conventional memory is held while the DPMI figure is taken, so that the report shows
        // what is left with that block in use. It is freed only if it was obtained.
        std::uint32_t low = reserve_B_mem(bmem_bytes);
        std::uint32_t largest = largest_dpmi_block();
        line("X-MEM enough free space.");
        pc::crt::printf("(Use %u Kb of %u+%u Kb)\n", xmem_bytes / 1024, largest / 1024,
                        (memory.largest_dos - bmem_bytes) / 1024);
        if (low) free_B_mem(memory.bmem_selector);
    }
    if ((flags & check::mouse) && detect_mouse()) {
        line("MOUSE Driver detected.");
        print_version(mouse.version);
    }
    if ((flags & check::joystick) && detect_joystick()) {
        line("JOYSTICK detected.");
        pc::crt::printf("(IO Port $%X)\n", 0x201u);
    }
    if (flags & check::sound_blaster) {
        if (detect_sound_blaster()) {
            line(system_info.sb_pro == 1 ? "SB PRO detected." : "SOUNDBLASTER detected.");
            pc::crt::printf("(IO Port $%X, INT %X, DMA %X)\n", static_cast<unsigned>(sb_port), unsigned(system_info.sb_irq),
                            unsigned(system_info.sb_dma));
            line("DSP  detected.");
            print_version(system_info.sb_dsp_version);
        } else if (sb_port >= 0x200 && sb_port <= 0x2FF) {
            // The card answers at its port but its jumpers put it where we
            // cannot hear it.
            const char* what = system_info.sb_irq == 0xFF ? "\xFA\xF9\xFA SOUNDBLASTER cannot find Interrupt"
                                                            : "\xF9\xFE\xF9 SOUNDBLASTER cannot find DMA";
            // FFh marks the part that was not found. If both are FFh the interrupt text is the one
            // shown. A machine without a card has sb_port at -1, fails the range test above and
            // prints nothing.
            if (system_info.sb_irq == 0xFF || system_info.sb_dma == 0xFF) {
                pc::crt::printf("\xE4 %s (IO Port $%X, INT %X, DMA %X)\n             Change the jumper on your card to "
                                "enjoy the sound !\n",
                                what, static_cast<unsigned>(sb_port), unsigned(system_info.sb_irq),
                                unsigned(system_info.sb_dma));
                pc::crt::printf("             <Press SPACE BAR to continue>\n");
                // With the keyboard manager in, the key is read from its state once a frame, and
                // the wait ends only when current_char is a space and previous_char is not.
                // Without it, getch does the waiting.
                if (keyb_manager_installed()) {
                    do {
                        wait_vbl(1);
                    } while (keyb.current_char != ' ' || keyb.previous_char == ' ');
                } else {
                    while (pc::crt::getch() != ' ') {
                    }
                }
            }
        }
    }
    if ((flags & check::vbl) && detect_vbl()) {
        line("VBL  compatibility.");
        // The period the manager will be set to: measured now, as detection
        // keeps none of its measurements.
        pc::crt::printf("(Synchro $%X)\n", static_cast<unsigned>(measure_frame_period()));
    }
    return result;
}

// Reports every missing item rather than stopping at the first, and returns -1 if there was at
// least one.
std::int32_t check_requirements(std::uint32_t flags) {
    std::int32_t result = 0;
    auto fail = [&](const char* text) {
        require_line(text);
        result = -1;
    };
    if ((flags & require::mouse) && !mouse.present) fail("   You need a Microsoft compatible mouse driver.\n");
    if ((flags & require::vga) && !system_info.vga_present) fail("   You need a VGA card.\n");
    if ((flags & require::cpu_386) && system_info.cpu_type < 0x386) fail("   You need a 386 CPU or better.\n");
    if ((flags & require::sound_blaster) && !system_info.sb_present)
        fail("   You need a SoundBlaster compatible sound card.\n");
    if ((flags & require::joystick) && !joystick.present) fail("   You need a JOYSTICK.\n");
    return result;
}

void install_managers(std::int32_t vbl_wanted, std::int32_t keyboard, std::int32_t debug, std::int32_t video_mode) {
    // Exit handlers run in reverse order of registration. Registered before the managers go in,
    // this one runs after any handler registered later, so its text comes last.
    pc::crt::atexit(show_fatal_error);
    keyb.break_callback = [](LibErrorCode code, const char* name) { exit_with_error(code, name); };
    // The pause flag and the hooks are wired before Init_vbl_manager, so they are in place when
    // the manager starts.
    vbl.pause_flag = &keyb.pause_flag;
    vbl.hooks[0] = keyb_options_step;
    vbl.hooks[1] = keyb_poll;
    vbl.hooks[2] = update_mouse;
    vbl.hooks[3] = update_joystick;
    set_display_start(static_cast<std::uint32_t>(video.pages[video.displayed & 3].offset));
    // Port 21h is the mask of the first interrupt controller, and bit 0 shuts off IRQ 0, the
    // timer. show_fatal_error clears the bit again at exit.
    pc::outp(0x21, static_cast<std::uint8_t>(pc::inp(0x21) | 1));
    std::uint32_t mode = 4;
    if (debug == -1) {
        pc::crt::printf("%s", report_label("DEBUG compatibility. \n").c_str());
        mode = 2;
    }
    if (keyboard == -1) {
        // A manager that fails to install prints its error and the program goes on. The line below
        // depends on whether it is really installed, not on this code.
        if (LibErrorCode e = Init_keyb_manager(mode)) pc::crt::printf("%s\n", lib_error_text(e));
        if (keyb_manager_installed()) {
            pc::crt::printf("%s", report_label("KEYB. manager installed.").c_str());
            print_hook_flags(keyb.record.flags);
        }
    }
    if (vbl_wanted == -1 && vbl.compatible == -1) {
        if (LibErrorCode e = Init_vbl_manager(mode)) pc::crt::printf("%s\n", lib_error_text(e));
        if (vbl_manager_installed()) {
            pc::crt::printf("%s", report_label("VBL  manager installed.").c_str());
            print_hook_flags(vbl.record.flags);
        }
    }
    // 50 frames to read the report; holding W holds it longer.
    for (int frames = 0; frames < 50;) {
        wait_vbl(1);
        if (!w_held()) ++frames;
    }
    // The mode is set only after the report has had its time on screen. The mouse gets the clip
    // rectangle as it stands after Init_vm and starts at its centre, rounded down: 0 to 319 gives
    // 159.
    if (video_mode != -1) {
        Init_vm(video_mode);
        set_mouse_box(video.clip_x0, video.clip_y0, video.clip_x1, video.clip_y1);
        set_mouse_pos((video.clip_x0 + video.clip_x1) / 2, (video.clip_y0 + video.clip_y1) / 2);
    }
}

// Prints nothing itself, so the text appears only if install_managers has registered the exit
// handler. Code 0 ends with status 0 and no error text; any other code gives status 1.
void exit_with_error(LibErrorCode code, const char* file_name) {
    pending_error.code = code;
    pending_error.has_file_name = file_name != nullptr;
    pending_error.file_name = file_name ? file_name : "";
    pc::crt::exit(code == 0 ? 0 : 1);
}

void show_fatal_error() {
    pc::outp(0x21, static_cast<std::uint8_t>(pc::inp(0x21) & ~1));
    if (pending_error.code != 0) {
        // A code without a text prints as empty, and the file name and the wait for a key still
        // follow.
        const char* text = lib_error_text(pending_error.code);
        pc::crt::printf("%s", text ? text : "");
        if (pending_error.has_file_name) pc::crt::printf("%s\n", pending_error.file_name.c_str());
        pc::crt::printf("\n\n<Press any key>\n");
        pc::crt::getch();
    }
    // Comes after the key wait, so with both pending the notice is the last text on the screen.
    if (pending_notice.code != 0) {
        const char* text = lib_error_text(pending_notice.code);
        pc::crt::printf("%s", text ? text : "");
        if (pending_notice.has_file_name) pc::crt::printf("%s\n", pending_notice.file_name.c_str());
    }
    pc::sti();
}

}  // namespace zr
