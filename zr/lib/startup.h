// The library's front door: what machine the program runs on (the console
// report), what it refuses to run without, the interrupt managers installed
// in their order, and the one way out that prints a pending error after the
// machine has been put back.
#pragma once
#include <cstdint>
#include <string>

#include "zr/lib/lib_error.h"

namespace zr {

namespace check {
constexpr std::uint32_t cpu = 0x1, dos = 0x2, windows = 0x4, vga = 0x8, xms = 0x10, ems = 0x20, vcpi = 0x40,
                        dpmi = 0x80, bmem = 0x100, xmem = 0x200, mouse = 0x400, joystick = 0x800,
                        vbl = 0x1000, sound_blaster = 0x2000;
constexpr std::uint32_t all = 0xFFFFFFFFu;
}  // namespace check

namespace require {
constexpr std::uint32_t vga = 0x1, mouse = 0x2, cpu_386 = 0x4, sound_blaster = 0x10, joystick = 0x20;
}  // namespace require

// The error the program ends with, printed at exit.
struct PendingError {
    LibErrorCode code = 0;
    std::string file_name;
    bool has_file_name = false;
};
extern PendingError pending_error;
// A failure the program goes on after (a save that did not take): its text
// is printed once the machine is restored, without a wait, and the exit
// status stays.
extern PendingError pending_notice;
void note_after_exit(LibErrorCode code, const char* file_name);

std::int16_t detect_cpu();
std::int16_t detect_dos();
std::int16_t detect_windows();
std::int16_t detect_vga();
std::int16_t detect_xms();
std::int16_t detect_ems();
std::int16_t detect_dpmi();
std::int16_t detect_vcpi();

// 0, or -1 when a memory requirement failed.
std::int32_t check_system(std::uint32_t bmem_bytes, std::uint32_t xmem_bytes, std::uint32_t flags);
std::int32_t check_requirements(std::uint32_t flags);
// -1 in vbl or keyboard installs that manager; debug -1 uses manager mode 2;
// video_mode -1 sets no mode.
void install_managers(std::int32_t vbl, std::int32_t keyboard, std::int32_t debug, std::int32_t video_mode);
[[noreturn]] void exit_with_error(LibErrorCode code, const char* file_name = nullptr);
void show_fatal_error();
void print_version(std::uint32_t v);

// The start of every report line, with its label padded so that what
// follows lines up.
std::string report_label(const char* label);

}  // namespace zr
