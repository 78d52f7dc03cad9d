// Runs a fuzz target once on every file of the corpus directories (or on
// the files) named on the command line, the way the normal build checks
// that every target still compiles and every saved input still passes
// under the sanitizers. A crash or sanitizer report ends the run; a clean
// run prints how many inputs it ran.
//
// One program holds every target: "fuzz_replay <target> <inputs>...", or
// called through its link "fuzz_<target> <inputs>...".
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/support/replay_targets.h"

namespace {

std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const fuzz::ReplayTarget* find_target(const std::string& name) {
    for (const fuzz::ReplayTarget& t : fuzz::replay_targets())
        if (name == t.name) return &t;
    return nullptr;
}

int usage() {
    std::fprintf(stderr, "usage: fuzz_replay <target> <corpus directory or file>...\ntargets:");
    for (const fuzz::ReplayTarget& t : fuzz::replay_targets()) std::fprintf(stderr, " %s", t.name);
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string called = std::filesystem::path(argc > 0 ? argv[0] : "").filename().string();
    int first = 1;
    std::string name;
    if (called.rfind("fuzz_", 0) == 0 && called != "fuzz_replay") {
        name = called.substr(std::strlen("fuzz_"));
    } else {
        if (argc < 2) return usage();
        name = argv[1];
        first = 2;
    }
    const fuzz::ReplayTarget* target = find_target(name);
    if (!target) {
        std::fprintf(stderr, "%s: no such fuzz target\n", name.c_str());
        return usage();
    }
    std::vector<std::filesystem::path> files;
    for (int i = first; i < argc; ++i) {
        std::filesystem::path p = argv[i];
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (auto& e : std::filesystem::recursive_directory_iterator(p, ec))
                if (e.is_regular_file()) files.push_back(e.path());
        } else if (std::filesystem::is_regular_file(p, ec)) {
            files.push_back(p);
        } else {
            std::fprintf(stderr, "%s: no such corpus\n", argv[i]);
            return 2;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "no corpus inputs given\n");
        return 2;
    }
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        std::vector<std::uint8_t> bytes = read_file(f);
        // An empty input comes as a null pointer from libFuzzer too.
        target->one_input(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    }
    std::printf("%zu inputs ran clean\n", files.size());
    return 0;
}
