// Batch files run by the command interpreter, with the built-ins they call
// on drives C: and D:. A batch file that loops ends by the watchdog (it
// spends machine time on every line); its paths never leave the drives.
#include "fuzz/support/fuzz_machine.h"
#include "pc/crt/crt.h"
#include "pc/shell/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Reads take the time a hard disk of the day gave them. Without it a
    // copy onto the printer, whose spool file is the copy's own source,
    // reads a few hundred bytes a turn and goes round tens of thousands of
    // times before the budget ends it, spending next to no machine time.
    fuzz::machine("dos.read_rate=1000000");
    // A fortieth of a second is twenty-five lines: every built-in, a CALL
    // or two and a loop's first turns. Most inputs the fuzzer keeps loop
    // until the budget ends them, so the budget sets the target's pace; a
    // longer one only let loops reach higher counts (run for run, as much
    // of the code was reached in the same time with a fortieth as with a
    // fifth of a second).
    fuzz::begin_input(pc::ns_per_s / 40);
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
