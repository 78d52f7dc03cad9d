// fuzz_seeds <dir>: writes every registered target's seeds into
// <dir>/<target>/. Files whose bytes are unchanged are left alone, so a
// running fuzzer's corpus beside them is not disturbed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "fuzz/support/seeds.h"

namespace fuzz {

namespace {

std::map<std::string, SeedWriter>& writers() {
    static std::map<std::string, SeedWriter> w;
    return w;
}

struct DirectorySink : SeedSink {
    std::filesystem::path dir;
    bool failed = false;
    void add(const std::string& name, const Bytes& bytes) override {
        std::filesystem::path p = dir / name;
        std::ifstream in(p, std::ios::binary);
        if (in && Bytes(std::istreambuf_iterator<char>(in), {}) == bytes) return;
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", p.c_str());
            failed = true;
        }
    }
};

}  // namespace

bool register_seeds(const char* target, SeedWriter writer) {
    writers()[target] = writer;
    return true;
}

}  // namespace fuzz

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <dir>\n");
        return 2;
    }
    bool failed = false;
    for (auto& [target, writer] : fuzz::writers()) {
        fuzz::DirectorySink sink;
        sink.dir = std::filesystem::path(argv[1]) / target;
        // A seed a writer no longer makes would otherwise stay in a build
        // made before, and every fuzzing run there would start from it.
        std::filesystem::remove_all(sink.dir);
        std::filesystem::create_directories(sink.dir);
        writer(sink);
        failed |= sink.failed;
    }
    return failed ? 1 : 0;
}
