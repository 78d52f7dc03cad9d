#include "pc/run.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/crt/crt.h"
#include "pc/dos/dos.h"
#include "pc/host/host.h"
#include "pc/host/run_lock.h"
#include "pc/machine.h"

namespace pc {

namespace {

// A DOS program finds its own full DOS path in argv[0] ("C:\PIROVANE.EXE"):
// the host's program name, upper case, in the root of the start drive.
std::string dos_program_path(const char* host_path) {
    std::string name = host_path ? host_path : "PROGRAM";
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    name = dos::upper(name.substr(0, 8));
    if (name.empty()) name = "PROGRAM";
    return std::string(1, dos::current_drive()) + ":\\" + name + ".EXE";
}

}  // namespace

int run_program(const Profile& profile, int (*main_fn)(int, char**), int argc, char** argv) {
    int status = 0;
    try {
        Machine& m = boot(profile);
        start_host(m);
        std::vector<std::string> args(argv, argv + argc);
        if (args.empty()) args.emplace_back();
        args[0] = dos_program_path(argc > 0 ? argv[0] : nullptr);
        std::vector<char*> dos_argv;
        for (auto& a : args) dos_argv.push_back(a.data());
        dos_argv.push_back(nullptr);
        try {
            status = main_fn(static_cast<int>(args.size()), dos_argv.data()) & 0xFF;
            // Returning from main leaves as exit does: the exit list runs.
            crt::run_exit_list();
        } catch (const ProgramExit& e) {
            status = e.code;
        }
    } catch (const ProgramExit& e) {
        status = e.code;
    } catch (const ProfileError& e) {
        std::fprintf(stderr, "pc: %s\n", e.what());
        status = 2;
    } catch (const WatchdogExpired& e) {
        std::fprintf(stderr, "pc: %s\n", e.what());
        status = 124;
    } catch (const dos::RunKilled& e) {
        // A test's injected kill: the run ends where a killed process would.
        std::fprintf(stderr, "pc: the run was killed at its %s (an injected fault)\n", e.what.c_str());
        status = 137;
    }
    shutdown();
    return status;
}

int run_program(int (*main_fn)(int, char**), int argc, char** argv) {
    Profile profile;
    try {
        profile = Profile::from_environment();
    } catch (const ProfileError& e) {
        std::fprintf(stderr, "pc: %s\n", e.what());
        return 2;
    }
    // One copy of a program at a time in a run directory.
    RunLock lock;
    std::string holder;
    std::error_code ec;
    std::string dir = std::filesystem::current_path(ec).string();
    if (!ec && !hold_run_directory(dir, program_invocation_short_name, lock, holder)) {
        std::fprintf(stderr, "pc: the run directory %s is in use by another copy (%s); end that one first\n",
                     dir.c_str(), holder.c_str());
        return 1;
    }
    return run_program(profile, main_fn, argc, argv);
}

}  // namespace pc
