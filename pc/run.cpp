#include <cstdio>

#include "pc/host/host.h"
#include "pc/machine.h"

namespace pc {

int run_program(int (*main_fn)(int, char**), int argc, char** argv) {
    Profile profile = Profile::from_environment();
    int status = 0;
    try {
        Machine& m = boot(profile);
        start_host(m);
        status = main_fn(argc, argv);
    } catch (const ProgramExit& e) {
        status = e.code;
    } catch (const WatchdogExpired& e) {
        std::fprintf(stderr, "pc: %s\n", e.what());
        status = 124;
    }
    shutdown();
    return status;
}

}  // namespace pc
