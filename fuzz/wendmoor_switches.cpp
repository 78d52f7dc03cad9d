// The park game's command line: the arguments, split at NUL bytes, read as
// its switches. An argument that is no switch is refused and named; what is
// taken stays within the settings' ranges.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_machine.h"
#include "wendmoor/program/switches.h"
#include "wendmoor/sim/program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    wendmoor::program_reset();
    // DOS gives a program at most 127 bytes of command line.
    std::vector<std::string> words(1, "WENDMOOR");
    std::string word;
    for (std::size_t i = 0; i < size && i < 127; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += char(data[i]);
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    std::string refused;
    if (wendmoor::switches_read(int(argv.size()), argv.data(), &refused)) {
        const wendmoor::Program& p = wendmoor::program();
        if (p.language > 9 || p.demo_mode > 2) std::abort();
    } else {
        bool named = false;
        for (const std::string& w : words) named = named || w == refused;
        if (!named) std::abort();
        wendmoor::switches_usage(refused);
    }
    return 0;
}
