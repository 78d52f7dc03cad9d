#include "pc/log.h"

#include <cstdio>

#include "pc/machine.h"

namespace pc {

void log_unsupported(std::string_view device, std::string_view what) {
    if (!machine_booted()) return;
    Machine& m = machine();
    std::string line = "pc: " + std::string(device) + " does not model " + std::string(what) + "\n";
    if (!m.logged.insert(line).second) return;
    const std::string& to = m.profile.log;
    if (to.empty()) return;
    if (to == "-") {
        std::fputs(line.c_str(), stderr);
        return;
    }
    // Opened for each line: lines are few, and a run that has nothing to
    // say leaves no file behind.
    if (std::FILE* f = std::fopen(to.c_str(), "a")) {
        std::fputs(line.c_str(), f);
        std::fclose(f);
    }
}

std::string hex_code(unsigned value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*Xh", digits, value);
    return buf;
}

}  // namespace pc
