// The interpreter's side of the runner registry.
#pragma once
#include "pc/shell/shell.h"

namespace pc::shell {

struct RegisteredRunner {
    std::string name;
    Matcher matches;
    Runner run;
};

// The first runner that claims the program, or nullptr.
const RegisteredRunner* runner_for(const Program& p);

}  // namespace pc::shell
