// Running a program headless from an input script, as the walk-throughs
// and showcases do, and the check that what it snapped is a screen. The
// snapshots go to PC_SNAP_DIR when it is set (so a person can look at
// them), else to a directory of the test's own.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "pc/profile.h"
#include "pc/run.h"
#include "pc/test_drive.h"
#include "pc/test_screen.h"
#include "pirovane/testing/gui_fixture.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/testing/test_support.h"

namespace pirovane::testing {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program did not exit
    std::string console;
    std::filesystem::path snaps;
};

using ProgramMain = int (*)(int, char**);

// Runs `script` (a file) headless for at most time_limit_s seconds of
// machine time, in `work` (a directory the test owns).
//
// Without main_fn it is the game itself as a person starts it: its own
// process, in a copy of the generated data set (work/run), so nothing of
// this process's state leaks in or out.
//
// With main_fn (a showcase's), that main runs in this process with `work`
// as drive C, which the test has filled; every stand-in and test switch
// is reset first, then `steer` sets what this run wants, and afterwards
// the machine's and the toolkit's globals are forgotten and the switches
// reset again. What else the main leaves behind the test clears itself.
inline ProgramRun program_run(const std::filesystem::path& work, const std::filesystem::path& script,
                              int time_limit_s, ProgramMain main_fn = nullptr,
                              const std::function<void()>& steer = {}) {
    ProgramRun run;
    const char* wanted = std::getenv("PC_SNAP_DIR");
    run.snaps = wanted && *wanted ? std::filesystem::path(wanted) : work / "snaps";
    std::filesystem::create_directories(run.snaps);
    if (!main_fn) {
        const std::filesystem::path dir = work / "run";
        std::filesystem::copy(PIROVANE_DATA_SET, dir, std::filesystem::copy_options::recursive);
        const std::filesystem::path console = work / "console.txt";
        const std::string command = "cd '" + dir.string() + "' && PC_HOST=headless PC_TIME_LIMIT=" +
                                    std::to_string(time_limit_s) + " PC_SCRIPT='" + script.string() +
                                    "' PC_SNAP_DIR='" + run.snaps.string() + "' '" + PIROVANE_PROGRAM + "' > '" +
                                    console.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
        run.console = pc::test::get(console);
        return run;
    }
    pc::Profile p;
    p.drives['C'] = work.string();
    p.script = script.string();
    p.snap_dir = run.snaps.string();
    p.time_limit_s = time_limit_s;
    char program[] = "C:\\PIROVANE.EXE";
    char* argv[] = {program, nullptr};
    test_support_reset();
    if (steer) steer();
    ::testing::internal::CaptureStdout();
    run.status = pc::run_program(p, main_fn, 1, argv);
    run.console = ::testing::internal::GetCapturedStdout();
    platform_forget();
    toolkit_forget(false);
    test_support_reset();
    return run;
}

// Whether the PNG is a 640 by 480 screen with a picture on it: more than a
// handful of colours, so neither a blank nor a cleared screen.
inline ::testing::AssertionResult is_screen_picture(const std::filesystem::path& png) {
    const auto shot = pc::test::read_png(png.string());
    if (shot.width != 640 || shot.height != 480)
        return ::testing::AssertionFailure() << png << " is " << shot.width << " by " << shot.height
                                             << ", not a 640 by 480 PNG";
    const std::set<std::uint32_t> colours(shot.rgb.begin(), shot.rgb.end());
    if (colours.size() <= 8)
        return ::testing::AssertionFailure() << png << " has only " << colours.size() << " colours";
    return ::testing::AssertionSuccess();
}

// Whether two snapshots differ inside a rectangle (a missing or smaller
// picture counts as no change, so the caller's expectation fails).
inline bool snapshots_differ_in(const std::filesystem::path& a, const std::filesystem::path& b, int x, int y,
                                int width, int height) {
    const auto one = pc::test::read_png(a.string()), two = pc::test::read_png(b.string());
    if (one.width < x + width || two.width < x + width || one.height < y + height || two.height < y + height)
        return false;
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i)
            if (one.at(i, j) != two.at(i, j)) return true;
    return false;
}

}  // namespace pirovane::testing
