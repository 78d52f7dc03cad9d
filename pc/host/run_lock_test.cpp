#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pc/host/run_lock.h"
#include "pc/program.h"
#include "pc/test_drive.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

// Another copy: a process that takes the lock and waits to be ended.
pid_t copy_holding(const fs::path& dir) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        RunLock lock;
        std::string holder;
        char ok = hold_run_directory(dir.string(), "zr", lock, holder) ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(ready[1]);
    char ok = 0;
    if (read(ready[0], &ok, 1) != 1 || ok != 'y') pid = -1;
    close(ready[0]);
    return pid;
}

int quick_main(int, char**) { return 7; }

// A person's run in the directory: the program's status, or the machine's
// when it refused to start; what it said on stderr.
int run_in(const fs::path& dir, std::string& said) {
    fs::path was = fs::current_path();
    fs::current_path(dir);
    setenv("PC_HOST", "headless", 1);
    ::testing::internal::CaptureStderr();
    char name[] = "zr";
    char* argv[] = {name, nullptr};
    int status = run_program(quick_main, 1, argv);
    said = ::testing::internal::GetCapturedStderr();
    unsetenv("PC_HOST");
    fs::current_path(was);
    return status;
}

// One copy at a time: a second is refused, naming the first; once the
// first is killed (its lock file left behind) the next runs.
TEST(RunLock, ASecondCopyIsRefusedAndAKilledOnesLockIsTakenOver) {
    test::TempDirectory dir{"dosfive-run-lock"};
    pid_t first = copy_holding(dir.path);
    ASSERT_GT(first, 0);
    std::string said;
    EXPECT_EQ(run_in(dir.path, said), 1);
    std::string expected = "pc: the run directory " + dir.path.string() + " is in use by another copy (pid " +
                           std::to_string(first) + ", zr); end that one first\n";
    EXPECT_EQ(said, expected);

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    ASSERT_TRUE(fs::exists(dir.path / ".running"));
    EXPECT_EQ(run_in(dir.path, said), 7) << said;

    // While this process holds it, the lock file names it.
    RunLock mine;
    std::string holder;
    ASSERT_TRUE(hold_run_directory(dir.path.string(), "pc_tests", mine, holder));
    EXPECT_EQ(test::get(dir.path / ".running"), std::to_string(getpid()) + " pc_tests\n");
    RunLock again;
    EXPECT_FALSE(hold_run_directory(dir.path.string(), "zr", again, holder));
    EXPECT_EQ(holder, "pid " + std::to_string(getpid()) + ", pc_tests");
}

}  // namespace
}  // namespace pc
