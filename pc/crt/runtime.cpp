// The run-time's state and what it takes from the machine's profile at boot.
#include "pc/crt/runtime.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "pc/machine.h"

namespace pc::crt {

// Both live outside Runtime, so booting another machine does not reset them.
int errno_value = 0;
int doserrno_value = 0;

namespace {

constexpr std::size_t default_heap_budget = 16 * 1024 * 1024 + 256 * 1024;
std::uint32_t boots = 0;

// Later steps overwrite earlier ones: the two defaults, then the profile's map, then the env.
// settings, then the variables copied from the host.
void fill_environment(Runtime& rt, const Profile& p) {
    rt.environment["COMSPEC"] = "C:\\COMMAND.COM";
    rt.environment["PATH"] = "C:\\";
    for (auto& [name, value] : p.environment) rt.environment[name] = value;
    // env.NAME=value sets a variable; env_from_host=NAME,NAME copies the
    // host's (nothing else of the host's environment is seen).
    for (auto& [key, value] : p.settings)
        if (key.size() > 4 && key.compare(0, 4, "env.") == 0) rt.environment[key.substr(4)] = value;
    std::stringstream names(p.get("env_from_host"));
    std::string name;
    while (std::getline(names, name, ',')) {
        if (name.empty()) continue;
        // A name the host does not have leaves whatever value was set before.
        if (const char* v = std::getenv(name.c_str())) rt.environment[name] = v;
    }
}

}  // namespace

// Looked up afresh on each call, so a reference kept across a shutdown must not be used. The bare
// state is made on first use and then lasts as long as the process.
Runtime& runtime() {
    if (machine_booted()) {
        if (Runtime* rt = find_device<Runtime>()) return *rt;
    }
    static Runtime bare = [] {
        Runtime rt;
        rt.heap_budget = default_heap_budget;
        return rt;
    }();
    return bare;
}

void install_runtime(Machine& m) {
    Runtime& rt = add_device<Runtime>();
    const Profile& p = m.profile;
    fill_environment(rt, p);
    long budget = p.get_int_in("heap.budget", -1, -1, 0x7FFFFFFF);
    // A budget of 0 is honoured and lets no block with any bytes through; only a negative value
    // selects the default.
    rt.heap_budget = budget >= 0 ? static_cast<std::size_t>(budget) : default_heap_budget;
    // Counts from 1 and is never reset, while the bare state keeps 0. A block's header can thus
    // tell which run-time it was charged to.
    rt.generation = ++boots;
    rt.start_time = m.clock.time;
    rt.handles[0].text = rt.handles[1].text = rt.handles[2].text = true;
    rt.handles[3].text = rt.handles[4].text = true;
}

// A success leaves both error values untouched, so they are meaningful only after a failure.
unsigned dos_call(Regs& r) {
    int86(0x21, r);
    if (!r.cf) return 0;
    set_dos_error(r.a.x());
    return r.a.x();
}

void set_dos_error(unsigned e) {
    doserrno_value = static_cast<int>(e);
    switch (e) {
    case 0: errno_value = eok; break;
    case 2:
    case 3:
    case 0x12: errno_value = enoent; break;
    case 4: errno_value = emfile; break;
    case 5: errno_value = eacces; break;
    case 6: errno_value = ebadf; break;
    case 7:
    case 8: errno_value = enomem; break;
    case 0x0F: errno_value = enodev; break;
    case 0x10: errno_value = eacces; break;
    case 0x11: errno_value = exdev; break;
    case 0x50: errno_value = eexist; break;
    case 0x1D:
    case 0x1E:
    case 0x1F:
    case 0x53: errno_value = eio; break;
    case 0x27: errno_value = enospc; break;
    // A code without an entry, such as 1, becomes einval; the exact number can still be read from
    // doserrno_value.
    default: errno_value = einval; break;
    }
}

int fail_errno(int e) {
    errno_value = e;
    return -1;
}

// The first pass uses up its argument list, so it works on a copy and ap stays fresh for a second
// pass. Up to 511 characters fit the small buffer; from 512 on, the string gets one byte more for
// the terminating NUL, which is then cut off.
std::string format(const char* fmt, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, ap);
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace pc::crt
