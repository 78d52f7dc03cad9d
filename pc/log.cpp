/*
 * Writes one line for each distinct unsupported request of a booted machine, to a file or to
 * stderr, and tests beforehand whether that file could be written.
 */
#include "pc/log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/machine.h"

namespace pc {

void log_unsupported(std::string_view device, std::string_view what) {
    if (!machine_booted()) return;
    Machine& m = machine();
    std::string line = "pc: " + std::string(device) + " does not model " + std::string(what) + "\n";
    // The set belongs to the machine, so a new boot says each line again.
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

bool log_writable(const std::string& path, std::string& why) {
    if (path.empty() || path == "-") return true;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            why = std::strerror(EISDIR);
            return false;
        }
        if (::access(path.c_str(), W_OK) == 0) return true;
        why = std::strerror(errno);
        return false;
    }
    // Only a missing file goes on to the directory test; other failures are final.
    if (errno != ENOENT) {
        why = std::strerror(errno);
        return false;
    }
    const std::size_t slash = path.find_last_of('/');
    // "machine.log" gives ".", "/machine.log" gives "/", and "/tmp/machine.log" gives "/tmp".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (::stat(dir.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = std::strerror(ENOTDIR);
        return false;
    }
    // Making a file needs both write and search permission on its directory.
    if (::access(dir.c_str(), W_OK | X_OK) == 0) return true;
    why = std::strerror(errno);
    return false;
}

std::string hex_code(unsigned value, int digits) {
    char buf[16];
    // Pads with zeros but never cuts: 3 with two digits gives "03h", 4F0Bh keeps all four.
    std::snprintf(buf, sizeof buf, "%0*Xh", digits, value);
    return buf;
}

}  // namespace pc
