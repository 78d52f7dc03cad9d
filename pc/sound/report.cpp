/*
 * Formats a line about a device request and writes it the first time the machine meets that exact
 * text, so a different value counts as new.
 */
#include "pc/sound/report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "pc/machine.h"

namespace pc {

namespace {
struct Reported {
    std::set<std::string> seen;
};
}  // namespace

void report_unmodelled(const char* device, const char* what, unsigned value) {
    if (!machine_booted()) return;
    Reported* r = find_device<Reported>();
    if (!r) r = &add_device<Reported>();
    char line[160];
    std::snprintf(line, sizeof line, "%s: %s %02Xh is not modelled", device, what, value);
    // Recorded before PC_LOG is read, so a line met while it was unset stays unwritten later.
    if (!r->seen.insert(line).second) return;
    const char* log = std::getenv("PC_LOG");
    if (!log || !*log) return;
    std::FILE* f = std::strcmp(log, "-") == 0 ? stderr : std::fopen(log, "a");
    if (!f) return;
    std::fprintf(f, "pc: %s\n", line);
    if (f != stderr) std::fclose(f);
}

}  // namespace pc
