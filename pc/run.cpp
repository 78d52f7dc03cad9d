#include "pc/run.h"

#include <cstdio>

#include "pc/crt/crt.h"
#include "pc/host/host.h"
#include "pc/machine.h"

namespace pc {

int run_program(const Profile& profile, int (*main_fn)(int, char**), int argc, char** argv) {
    int status = 0;
    try {
        Machine& m = boot(profile);
        start_host(m);
        try {
            status = main_fn(argc, argv) & 0xFF;
            // Returning from main leaves as exit does: the exit list runs.
            crt::run_exit_list();
        } catch (const ProgramExit& e) {
            status = e.code;
        }
    } catch (const ProgramExit& e) {
        status = e.code;
    } catch (const WatchdogExpired& e) {
        std::fprintf(stderr, "pc: %s\n", e.what());
        status = 124;
    }
    shutdown();
    return status;
}

int run_program(int (*main_fn)(int, char**), int argc, char** argv) {
    return run_program(Profile::from_environment(), main_fn, argc, argv);
}

}  // namespace pc
