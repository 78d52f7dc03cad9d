/*
 * Takes a non-blocking flock on the directory's ".running" file and keeps the descriptor in
 * RunLock, whose destructor closes it and so ends the hold. The file's text only names the holder;
 * the lock itself decides.
 */
#include "pc/host/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace pc {

RunLock::~RunLock() {
    if (fd >= 0) close(fd);
}

bool hold_run_directory(const std::string& dir, const std::string& program, RunLock& lock, std::string& holder) {
    std::string path = dir + "/.running";
    bool writable = true;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        writable = false;
        // A lock file that cannot be written can still be locked through a read-only descriptor;
        // it just keeps its old text.
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return true;
    }
    int r;
    do {
        r = flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        char buf[256];
        ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
        std::string said;
        for (ssize_t i = 0; i < n && buf[i] != '\n'; ++i)
            if (buf[i] >= ' ' && buf[i] < 0x7F) said += buf[i];
        // "<pid> <program>", as written below.
        std::size_t space = said.find(' ');
        // "1234 zr" becomes "pid 1234, zr".
        holder = space == std::string::npos ? "pid " + said : "pid " + said.substr(0, space) + ", " + said.substr(space + 1);
        if (said.empty()) holder = "pid unknown";
        close(fd);
        return false;
    }
    // Written only once the lock is held, so a refused copy cannot wipe the holder's name.
    if (writable) {
        std::string line = std::to_string(getpid()) + " " + program + "\n";
        if (ftruncate(fd, 0) == 0) {
            ssize_t w = pwrite(fd, line.data(), line.size(), 0);
            (void)w;  // the lock holds without the name
        }
    }
    if (lock.fd >= 0) close(lock.fd);
    lock.fd = fd;
    return true;
}

}  // namespace pc
