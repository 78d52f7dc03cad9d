// The machine's environment, as DOS programs see it: the profile's, never
// the host's. Names are matched without regard to case, so "windir" and
// "WINDIR" find the same variable.
#include <cstring>
#include <string>

#include "pc/crt/runtime.h"
#include "pc/dos/names.h"

namespace pc::crt {

namespace {

std::map<std::string, std::string>::iterator lookup(Runtime& rt, std::string_view name) {
    for (auto it = rt.environment.begin(); it != rt.environment.end(); ++it)
        if (dos::same_letters(it->first, name)) return it;
    return rt.environment.end();
}

}  // namespace

const char* getenv(const char* name) {
    if (!name || !*name) return nullptr;
    Runtime& rt = runtime();
    auto it = lookup(rt, name);
    if (it == rt.environment.end()) return nullptr;
    return it->second.c_str();
}

int putenv(const char* name_equals_value) {
    if (!name_equals_value) return fail_errno(einval);
    const char* eq = std::strchr(name_equals_value, '=');
    if (!eq || eq == name_equals_value) return fail_errno(einval);
    Runtime& rt = runtime();
    std::string name(name_equals_value, eq);
    auto it = lookup(rt, name);
    if (eq[1] == '\0') {
        if (it != rt.environment.end()) rt.environment.erase(it);
        return 0;
    }
    if (it != rt.environment.end()) it->second = eq + 1;
    else rt.environment[name] = eq + 1;
    return 0;
}

}  // namespace pc::crt
