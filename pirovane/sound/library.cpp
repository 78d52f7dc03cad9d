/*
 * Starts the sound system on the first successful start call and takes it down at exit. The flag
 * snd.snd_config_ok ties the parts together: while it is 0 each start call tries library_start
 * again, and once it is 1 they only set their own switch. library_start registers
 * snd_library_close with the C runtime, so a normal exit undoes the start. The remaining helpers
 * wrap the DPMI and DOS interrupts for page locks, the DOS busy flag and version queries.
 */
#include "pirovane/sound/library.h"

#include <cstring>

#include "pc/program.h"
#include "pirovane/pending.h"
#include "pirovane/platform/dpmi.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/timer.h"
#include "pirovane/sound/config.h"
#include "pirovane/sound/music_timer.h"
#include "pirovane/sound/output.h"
#include "pirovane/sound/pit_tick.h"
#include "pirovane/sound/voices.h"

namespace pirovane {

SoundLibrary snd;
std::int32_t snd_music_on = 0;
std::int32_t snd_effects_on = 0;

namespace {

constexpr const char config_name[] = "zqsound.cfg";
constexpr const char dummy_name[] = "DUMMY.EXE";

// The shared start-up of both start calls: at most one successful read.
void library_start() {
    char config_path[path_buffer_size];
    // A copy of its own, so the configuration path does not depend on what the second
    // path_in_exe_dir call does with its result.
    std::snprintf(config_path, sizeof config_path, "%s", path_in_exe_dir(config_name));
    // Set before the read, because snd_config_read also starts the drivers.
    snd.timer.snd_timer_divisor = pit_tick_divisor;
    snd.snd_config_ok = snd_config_read(config_path, path_in_exe_dir(dummy_name));
    // A failed read registers nothing: the other start call reads again.
    if (!snd.snd_config_ok) return;
    fatal_register_cleanup(snd_voices_stop_all);
    // Reached once per run, as a successful read keeps later calls out. A fatal exit gets only the
    // voice stop registered above.
    pc::crt::atexit(snd_library_close);
    if (!snd.snd_timer_started) {
        timer_tick_start();
        snd.snd_timer_started = 1;
    }
    timer_callback_add(snd_music_timer_callback);
    wave_list_load("QVRWAV.TXT", path_in_exe_dir(dummy_name));
    ultrasound_preload();
    poll_callback_add(snd_voices_service);
}

}  // namespace

void snd_config_ensure(int force) {
    char path[path_buffer_size];
    std::snprintf(path, sizeof path, "%s", path_in_exe_dir(config_name));
    if (!force) {
        // Opened only to learn whether the file exists; its contents are not checked here.
        if (File* f = pc::crt::fopen(path, "r")) {
            pc::crt::fclose(f);
            return;
        }
    }
    if (snd_setup_run(path, 16) == 0) fatal_exit("%s", "");
}

int snd_digital_start() {
    // Set before the start is tried, so it is 1 even when the read fails. The return value tells
    // whether output really runs.
    snd_effects_on = 1;
    if (!snd.snd_config_ok) library_start();
    if (snd.snd_config_ok) snd.snd_digital_on = 1;
    return snd.snd_digital_on;
}

int snd_music_start() {
    if (!snd.snd_config_ok) library_start();
    if (snd.snd_config_ok) snd_music_on = 1;
    return snd_music_on;
}

int snd_library_open() {
    if (snd.snd_config_ok) return 1;
    library_start();
    return snd.snd_config_ok;
}

void snd_library_close() {
    if (!snd.snd_config_ok) return;
    snd_voices_stop_all();
    // The tick stops before the notes are silenced, so the music callback does not run in between.
    timer_tick_stop();
    music_all_notes_off();
    snd_music_shutdown(path_in_exe_dir(dummy_name));
    dig_release();
    snd.snd_digital_on = 0;
    // The busy flag's two bytes, so that no lock outlives the library.
    if (snd.indos_located) {
        snd_mem_unlock(snd.indos_linear, 1);
        snd_mem_unlock(snd.indos_offset, 1);
        // Cleared so that a second close does not unlock the same bytes again and a later locate
        // can lock them anew.
        snd.indos_located = 0;
    }
}

int snd_mem_lock(std::uint32_t address, std::uint32_t size) { return dpmi_lock(address, size); }

// DPMI function 0601h takes the linear address in BX:CX and the size in SI:DI. Address 0x00012345
// with size 1 gives BX 1, CX 0x2345, SI 0 and DI 1. A set carry flag means refusal.
int snd_mem_unlock(std::uint32_t address, std::uint32_t size) {
    pc::Regs r;
    r.a.x(0x0601);
    r.b.x(std::uint16_t(address >> 16));
    r.c.x(std::uint16_t(address));
    r.esi = size >> 16;
    r.edi = size & 0xFFFF;
    pc::int86(0x31, r);
    return r.cf ? 0 : 1;
}

int snd_mem_lock(const void* p, std::uint32_t size) { return snd_mem_lock(dpmi_linear(p), size); }
int snd_mem_unlock(const void* p, std::uint32_t size) { return snd_mem_unlock(dpmi_linear(p), size); }

// DOS function 34h returns the busy flag's address in ES:BX. It is asked twice, once in real mode
// for a linear address (ES 0x0070 and BX 0x0321 give 0xA21) and once through the extender for a
// selector and offset. The mark set first keeps repeated calls from adding locks that the single
// close would not release.
void snd_indos_locate() {
    if (snd.indos_located) return;
    snd.indos_located = 1;
    pc::dpmi::RealModeCall rm{};
    rm.eax = 0x3400;
    dpmi_realmode_int(0x21, rm);
    snd.indos_linear = std::uint32_t(rm.es) * 16 + (rm.ebx & 0xFFFF);
    snd_mem_lock(snd.indos_linear, 1);
    pc::Regs r;
    r.a.x(0x3400);
    pc::int86(0x21, r);
    snd.indos_selector = r.es;
    snd.indos_offset = r.b.e;
    snd_mem_lock(snd.indos_offset, 1);
}

// Only the low 16 bits carry the version, major in AL and minor in AH, so callers mask the result.
std::uint32_t snd_windows_check() {
    pc::dpmi::RealModeCall rm{};
    rm.eax = 0x1600;
    dpmi_realmode_int(0x2F, rm);
    return rm.eax;
}

// The major version is in the low byte and the minor in the high one: DOS 6.22 gives 0x1606.
std::uint16_t snd_dos_version() {
    pc::Regs r;
    r.a.x(0x3000);
    pc::int86(0x21, r);
    return r.a.x();
}

std::uintptr_t snd_stack_pointer() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

std::uint8_t snd_fm_music() { return snd.settings.music_fm; }
std::uint8_t snd_mpu_synth_type() { return snd.settings.mpu_synth; }

}  // namespace pirovane
