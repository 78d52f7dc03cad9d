// DOS path operations as a program makes them through the run-time: one
// operation a line ("md A\B", "write A\F.TXT text", "ren F.TXT ..\G.TXT",
// "find *.*", ...) on drives C: and D:. Whatever the paths say, nothing may
// appear outside the drives' host directories. A read of the console (CON,
// CON.TXT) waits for a key nobody types: path operations spend no machine
// time, so a short budget ends that wait, and the input with it.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_machine.h"
#include "pc/crt/crt.h"

namespace {

namespace crt = pc::crt;

void run_line(const std::string& line, std::vector<int>& handles) {
    std::istringstream words(line);
    std::string op, a, b;
    words >> op >> a;
    std::getline(words, b);
    if (!b.empty() && b[0] == ' ') b.erase(0, 1);
    const char* p = a.c_str();
    if (op == "md") {
        crt::mkdir(p);
    } else if (op == "rd") {
        crt::rmdir(p);
    } else if (op == "cd") {
        crt::chdir(p);
    } else if (op == "write" || op == "append") {
        crt::FILE* f = crt::fopen(p, op == "write" ? "wb" : "ab");
        if (f) {
            crt::fwrite(b.data(), 1, b.size(), f);
            crt::fclose(f);
        }
    } else if (op == "read") {
        crt::FILE* f = crt::fopen(p, "rb");
        if (f) {
            char buf[64];
            while (crt::fread(buf, 1, sizeof buf, f) == sizeof buf) {
            }
            crt::fclose(f);
        }
    } else if (op == "open") {
        int h = crt::open(p, crt::O_RDWR | crt::O_CREAT | crt::O_BINARY);
        if (h >= 0) handles.push_back(h);
    } else if (op == "seek" && !handles.empty()) {
        crt::lseek(handles.back(), std::strtol(a.c_str(), nullptr, 0), 0);
        crt::write(handles.back(), b.data(), unsigned(b.size()));
    } else if (op == "del") {
        crt::remove(p);
    } else if (op == "ren") {
        crt::rename(p, b.c_str());
    } else if (op == "find") {
        crt::find_t f;
        for (unsigned r = crt::_dos_findfirst(p, 0x37, &f); r == 0; r = crt::_dos_findnext(&f)) {
        }
        crt::_dos_findclose(&f);
    } else if (op == "attr") {
        unsigned attrib = 0;
        if (crt::_dos_getfileattr(p, &attrib) == 0) crt::_dos_setfileattr(p, std::strtoul(b.c_str(), nullptr, 0) & 0x27);
    } else if (op == "drive" && !a.empty()) {
        crt::_dos_setdrive(unsigned(std::uint8_t(a[0] & 0x1F)), nullptr);  // 'C' and 'c' are 3
    } else if (op == "access") {
        crt::access(p, 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input(pc::ns_per_s / 5);
    std::istringstream in(fuzz::text({data, size}));
    std::vector<int> handles;
    int lines = 0;
    try {
        for (std::string line; std::getline(in, line) && lines < 64; ++lines) run_line(line, handles);
        for (int h : handles) crt::close(h);
    } catch (const pc::WatchdogExpired&) {
        // The machine's time is spent: a close would end the input again,
        // outside this catch. The next input's begin_input closes what this
        // one left open, as DOS closes a program's files when it ends.
    }
    fuzz::check_confined();
    return 0;
}
