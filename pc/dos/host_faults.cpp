// Host faults for tests: a full disk, an I/O error or a kill at a chosen
// file step, so that a program's way of replacing its files can be tried
// at every step without filling a real disk or killing a real process.
#include <cerrno>
#include <string>

#include "pc/dos/state.h"

namespace pc::dos {

namespace {

const char* step_name(HostStep step) {
    switch (step) {
    case HostStep::write: return "write";
    case HostStep::close: return "close";
    case HostStep::commit: return "commit";
    case HostStep::rename: return "rename";
    case HostStep::remove: return "remove";
    }
    return "step";
}

bool prefix_of(const std::string& prefix, const std::string& path) {
    return !path.empty() && path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void inject_fault(const InjectedFault& f) {
    InjectedFault c = f;
    c.path = upper(c.path);
    for (char& ch : c.path)
        if (ch == '/') ch = '\\';
    state().faults.push_back(c);
}

void clear_faults() {
    State& s = state();
    s.faults.clear();
    s.killed = false;
}

bool run_killed() { return state().killed; }

int host_fault(HostStep step, const std::string& dos_path, const std::string& other_path) {
    State& s = state();
    for (auto& f : s.faults) {
        if (f.step != step || f.times == 0) continue;
        if (!f.path.empty() && !prefix_of(f.path, dos_path) && !prefix_of(f.path, other_path)) continue;
        if (f.skip > 0) {
            --f.skip;
            continue;
        }
        if (f.times > 0) --f.times;
        switch (f.fault) {
        case HostFault::no_space: return ENOSPC;
        case HostFault::io_error: return EIO;
        case HostFault::kill:
            s.killed = true;
            throw RunKilled{std::string(step_name(step)) + " " + dos_path};
        }
    }
    return 0;
}

}  // namespace pc::dos
