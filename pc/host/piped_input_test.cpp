#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/crt/crt.h"
#include "pc/machine.h"
#include "pc/program.h"

namespace pc {
namespace {

// Bytes piped into a headless run without a script are typed, then the
// machine waits for more without keeping the host busy. The run is a child
// (this binary again) whose standard input is a pipe, so that its own CPU
// time can be read when it ends.
TEST(PipedInput, IsTypedThenTheMachineIdles) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    std::string out = testing::TempDir() + "piped_input_" + std::to_string(getpid()) + ".txt";
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        close(in[0]);
        close(in[1]);
        std::FILE* f = std::freopen(out.c_str(), "w", stdout);
        if (!f) _exit(99);
        dup2(STDOUT_FILENO, STDERR_FILENO);
        setenv("PC_PIPED_CHILD", "1", 1);
        setenv("PC_HOST", "headless", 1);
        setenv("PC_TIME_LIMIT", "3", 1);
        unsetenv("PC_SCRIPT");
        unsetenv("PC_PROFILE");
        execl(self, self, "--gtest_filter=PipedInputChild.*", static_cast<char*>(nullptr));
        _exit(98);
    }
    close(in[0]);
    const char typed[] = "ab\n";
    ASSERT_EQ(write(in[1], typed, sizeof typed - 1), ssize_t(sizeof typed - 1));
    close(in[1]);  // the end of the input
    int status = 0;
    rusage use{};
    ASSERT_EQ(wait4(child, &status, 0, &use), child);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                 double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    std::ifstream f(out);
    std::stringstream text;
    text << f.rdbuf();
    std::remove(out.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << text.str();
    EXPECT_EQ(WEXITSTATUS(status), 0) << text.str();
    EXPECT_NE(text.str().find("[  PASSED  ] 1 test"), std::string::npos) << text.str();
    // Three seconds of machine time on the host's clock, asleep once the
    // keys are in (the child measures its idle part itself): a spinning
    // machine would take the whole core.
    EXPECT_GE(wall, 3.0);
    EXPECT_LT(cpu, 0.5 * wall) << cpu << " s of CPU in " << wall << " s";
    std::printf("piped run: %.2f s of CPU in %.2f s\n%s", cpu, wall, text.str().c_str());
}

std::string received;
double idle_from_cpu = 0, idle_from_wall = 0;

double cpu_seconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}
double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int wait_for_keys(int, char**) {
    for (;;) {
        Regs r;
        r.a.h(0x00);
        int86(0x16, r);
        received += char(r.a.l());
        if (received.size() == 3) idle_from_cpu = cpu_seconds(), idle_from_wall = wall_seconds();
    }
}

TEST(PipedInputChild, KeysArriveAndTheLimitEndsTheWait) {
    if (!std::getenv("PC_PIPED_CHILD")) GTEST_SKIP() << "runs inside PipedInput.IsTypedThenTheMachineIdles";
    char name[] = "waiter";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(run_program(wait_for_keys, 1, argv), 124);
    EXPECT_EQ(received, "ab\r");
    // From the last key to the time limit the machine only waits.
    double cpu = cpu_seconds() - idle_from_cpu, wall = wall_seconds() - idle_from_wall;
    std::printf("idle: %.3f s of CPU in %.2f s (%.1f %% of a core)\n", cpu, wall, 100 * cpu / wall);
    EXPECT_GT(wall, 2.0);
    EXPECT_LT(cpu, 0.10 * wall);
}

}  // namespace
}  // namespace pc
