// The exit list and the ways a program ends.
#include "pc/crt/runtime.h"
#include "pc/machine.h"

namespace pc::crt {

int atexit(void (*fn)()) {
    if (!fn) return -1;
    return atexit_fn(fn);
}

int atexit_fn(std::function<void()> fn) {
    if (!fn) return -1;
    runtime().exit_list.push_back(std::move(fn));
    return 0;
}

void run_exit_list() {
    Runtime& rt = runtime();
    // Each routine is taken off before it runs, so one that calls exit
    // does not run again and the rest still run once.
    while (!rt.exit_list.empty()) {
        std::function<void()> fn = std::move(rt.exit_list.back());
        rt.exit_list.pop_back();
        fn();
    }
    close_all_streams();
}

void exit(int status) {
    run_exit_list();
    Regs r;
    r.a.h(0x4C);
    r.a.l(static_cast<std::uint8_t>(status));
    if (machine_booted()) int86(0x21, r);
    throw ProgramExit{status & 0xFF};
}

void abort() {
    static const char text[] = "Abnormal program termination\r\n";
    if (machine_booted()) dos_write(2, text, sizeof text - 1);
    throw ProgramExit{3};
}

}  // namespace pc::crt
