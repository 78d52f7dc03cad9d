// What the window's tests (the machine's and the programs') share: a private
// X server (Xvfb) of the test's own, and the test binary started again on
// it to run one child test that opens the window. The child drives the
// window through the host's own event queue (pc/host/sdl_host.h) and finds
// the time its process has used.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pc::test {

// A program of the test's own, ended (and waited for) when the test is.
struct Started {
    pid_t pid = -1;
    Started() = default;
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    ~Started() { stop(); }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                break;
            }
            usleep(10 * 1000);
        }
        pid = -1;
    }
};

// Starts args[0] from the PATH, its output thrown away; it inherits the
// descriptors not made close-on-exec, but for close_fd. It is ended with
// the test's process, should that be killed before it could stop it.
inline bool start(Started& s, const std::vector<std::string>& args, int close_fd = -1) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t parent = getpid();
    s.pid = fork();
    if (s.pid < 0) return false;
    if (s.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        if (close_fd >= 0) close(close_fd);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return true;
}

inline bool installed(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// An X server of the test's own. Xvfb chooses a display no other server
// holds (its lock file is taken atomically) and names it once it listens,
// so tests started at the same moment on one machine never share one.
inline bool start_virtual_display(Started& server, std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    bool started = start(server,
                         {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                          "tcp"},
                         fds[0]);
    close(fds[1]);
    std::string said;
    // However long a loaded machine takes; a server that fails closes the pipe.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (started && said.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd pfd{fds[0], POLLIN, 0};
        if (poll(&pfd, 1, 1000) <= 0) continue;
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        said.append(buf, std::size_t(n));
    }
    close(fds[0]);
    if (said.empty() || said.find('\n') == std::string::npos) return false;
    display = ":" + said.substr(0, said.find('\n'));
    return true;
}

// A window manager on that display, up once it has announced itself on the
// root window (SDL looks there when it starts to know whether one runs).
inline bool start_window_manager(Started& wm, const std::string& display) {
    if (!start(wm, {"evilwm", "-display", display, "-fn", "fixed"})) return false;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string ask = "xprop -display " + display + " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'";
    while (std::chrono::steady_clock::now() < end) {
        if (std::system(ask.c_str()) == 0) return true;
        if (waitpid(wm.pid, nullptr, WNOHANG) == wm.pid) {
            wm.pid = -1;
            return false;
        }
        usleep(50 * 1000);
    }
    return false;
}

inline std::string self_path() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = '\0';
    return self;
}

// Runs the child tests of this binary matching `filter` on a private
// display (with a window manager when `with_wm` and one is installed),
// PC_WINDOW_CHILD=1 and `env` ("NAME=value ...", shell-quoted by the
// caller) in their environment; their output comes back in `output`. False
// (the test skipped) when there is no Xvfb. The child gets at most
// `seconds` before it is cut short, ahead of CTest's own limit.
inline bool run_window_child(const std::string& filter, const std::string& env, std::string& output,
                             int& status, bool with_wm = false, bool* wm_running = nullptr, int seconds = 240) {
    if (!installed("Xvfb")) return false;
    Started server, wm;
    std::string display;
    if (!start_virtual_display(server, display)) {
        ADD_FAILURE() << "Xvfb named no display";
        status = -1;
        return true;
    }
    bool have_wm = with_wm && installed("evilwm") && installed("xprop");
    if (have_wm) {
        EXPECT_TRUE(start_window_manager(wm, display)) << "the window manager did not come up on " << display;
    }
    if (wm_running) *wm_running = wm.pid > 0;
    // The system's display libraries (loaded by SDL at run time) keep a few
    // blocks to the end, which the leak checker cannot attribute: the child
    // runs without it.
    std::string cmd = "env -u PC_SCRIPT -u PC_PROFILE -u PC_HOST ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" DISPLAY=" +
                      display + " PC_WINDOW_CHILD=1 PC_WINDOW_MANAGER=" + (wm.pid > 0 ? "1" : "0") +
                      " SDL_AUDIODRIVER=dummy " + env + " timeout -k 10 " + std::to_string(seconds) + " '" +
                      self_path() + "' --gtest_filter='" + filter + "' </dev/null 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot start " << cmd;
        status = -1;
        return true;
    }
    output.clear();
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) output += buf;
    status = pclose(p);
    wm.stop();
    server.stop();
    return true;
}

// Whether this process is a window child (see run_window_child).
inline bool window_child() { return std::getenv("PC_WINDOW_CHILD") != nullptr; }

// The processor time this process has used (user and system), in seconds.
inline double process_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The processor time the calling thread has used, in seconds: the
// machine's own, without what a display library's threads draw.
inline double thread_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace pc::test
