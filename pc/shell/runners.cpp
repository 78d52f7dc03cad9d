// The registry of runners: how files on the machine's drives become runnable.
#include "pc/shell/runners.h"

namespace pc::shell {

namespace {
// Built on first call, so registering from another file's static initialiser works too.
std::vector<RegisteredRunner>& registry() {
    static std::vector<RegisteredRunner> runners;
    return runners;
}
}  // namespace

// A known name is replaced in place and keeps its rank; a new one goes last.
void register_runner(const std::string& name, Matcher matches, Runner run) {
    for (auto& r : registry()) {
        if (r.name == name) {
            r.matches = std::move(matches);
            r.run = std::move(run);
            return;
        }
    }
    registry().push_back({name, std::move(matches), std::move(run)});
}

void unregister_runner(const std::string& name) {
    auto& rs = registry();
    for (auto it = rs.begin(); it != rs.end(); ++it) {
        if (it->name == name) {
            rs.erase(it);
            return;
        }
    }
}

// The pointer leads into the vector: registering or unregistering can invalidate it, so callers
// copy `run` before calling it.
const RegisteredRunner* runner_for(const Program& p) {
    // Earliest registered wins; an empty matcher claims nothing.
    for (auto& r : registry())
        if (r.matches && r.matches(p)) return &r;
    return nullptr;
}

}  // namespace pc::shell
