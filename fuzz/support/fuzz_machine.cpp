#include "fuzz/support/fuzz_machine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "pc/crt/crt.h"
#include "pc/crt/runtime.h"
#include "pc/dos/state.h"

namespace fuzz {

namespace {

std::string& base() {
    static std::string dir;
    return dir;
}

std::string& c_root() {
    static std::string root;
    return root;
}

std::string& d_root() {
    static std::string root;
    return root;
}

void remove_drives() {
    std::error_code ec;
    if (!base().empty()) std::filesystem::remove_all(base(), ec);
}

void empty_directory(const std::string& dir) {
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(entry.path(), ec);
    }
}

// What the last input left open (its loader gave up by a program exit or
// the watchdog half-way through) is closed, as DOS closes a program's files
// when it ends; otherwise the handles run out after a few dozen inputs and
// every later input is refused before it reaches the loader.
void close_what_was_left_open() {
    pc::crt::Runtime& rt = pc::crt::runtime();
    std::vector<pc::crt::FILE*> left;
    for (auto& f : rt.files)
        if (!f->standard) left.push_back(f.get());
    for (pc::crt::FILE* f : left) pc::crt::fclose(f);
    auto& handles = pc::dos::state().handles;
    for (std::size_t h = 5; h < handles.size(); ++h)
        if (handles[h].used) pc::crt::close(static_cast<int>(h));
}

}  // namespace

pc::Machine& machine(std::string_view settings) {
    if (pc::machine_booted()) return pc::machine();
    // In memory where the host has it: every input makes and removes files,
    // and on a disk that is most of an input's time.
    std::error_code ec;
    std::string dir = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
    std::string tmpl = dir + "/dosfive-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    base() = tmpl;
    c_root() = base() + "/c";
    d_root() = base() + "/d";
    std::filesystem::create_directories(c_root());
    std::filesystem::create_directories(d_root());
    std::atexit(remove_drives);
    pc::Profile p;
    p.drives['C'] = c_root();
    p.drives['D'] = d_root();
    p.parse_settings(std::string(settings));
    pc::Machine& m = pc::boot(p);
    m.console_out = [](std::string_view) {};
    return m;
}

const std::string& drive_c() { return c_root(); }
const std::string& drive_d() { return d_root(); }

void begin_input(pc::Time budget) {
    pc::Machine& m = machine();
    // The last input may have ended at its budget: the clock stands at that
    // limit, and the first call below would end this input before it began.
    m.clock.limit = 0;
    close_what_was_left_open();
    empty_directory(c_root());
    empty_directory(d_root());
    pc::crt::chdir("D:\\");
    pc::crt::_dos_setdrive(3, nullptr);
    pc::crt::chdir("C:\\");
    m.clock.limit = m.clock.time + budget;
}

void check_confined() {
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(base(), ec)) {
        std::string p = entry.path().string();
        if (p != c_root() && p != d_root()) {
            std::fprintf(stderr, "fuzz: %s was written outside the drives\n", p.c_str());
            std::abort();
        }
    }
}

bool put_file(const char* dos_path, Input bytes) {
    pc::crt::FILE* f = pc::crt::fopen(dos_path, "wb");
    if (!f) return false;
    bool ok = bytes.empty() || pc::crt::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return pc::crt::fclose(f) == 0 && ok;
}

}  // namespace fuzz
