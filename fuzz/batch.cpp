// Batch files run by the command interpreter, with the built-ins they call
// on drives C: and D:. A batch file that loops ends by the watchdog (it
// spends machine time on every line); its paths never leave the drives.
#include "fuzz/support/fuzz_machine.h"
#include "pc/crt/crt.h"
#include "pc/shell/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    // A fifth of a second is still two hundred lines: enough for every
    // built-in and a few nested calls, and a file that loops ends fast.
    fuzz::begin_input(pc::ns_per_s / 5);
    fuzz::keep_file("C:\\ORDER.TXT", std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("order\r\n"), 7));
    // Every input writes it first: left in place for the next one to write
    // over, not removed through DOS and made anew.
    if (!fuzz::rewrite_file("C:\\RUN.BAT", {data, size})) return 0;
    try {
        pc::shell::run_file("C:\\RUN.BAT", "first D:\\SECOND");
    } catch (const pc::WatchdogExpired&) {
    } catch (const pc::ProgramExit&) {
    }
    fuzz::check_confined();
    fuzz::end_input();
    return 0;
}
