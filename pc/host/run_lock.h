// A person's run holds the directory it runs in (its run directory) for as
// long as it runs: a second copy of a program there would write its saved
// games over the first's. The hold is a lock on ".running" in the
// directory (a name DOS programs cannot see), naming the process that
// holds it; the system lets the lock go when that process ends, however it
// ends, so a copy that was killed leaves nothing that stops the next one.
#pragma once
#include <string>

namespace pc {

struct RunLock {
    int fd = -1;
    RunLock() = default;
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;
    ~RunLock();
};

// Takes the lock of dir for this process (program names it in the lock
// file). False when another process holds it, with holder saying which
// ("pid 1234, zr"). A directory where no lock file can be made or opened
// (read-only, and none there) is not held, and true is returned: no copy
// can write there anyway.
bool hold_run_directory(const std::string& dir, const std::string& program, RunLock& lock, std::string& holder);

}  // namespace pc
