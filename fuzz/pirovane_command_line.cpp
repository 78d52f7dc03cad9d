// The trading game's command line as start-up reads it: the input is the
// program's arguments, each ended by a NUL byte (a host hands a program any
// bytes but NUL), read with the game's own switches then set back.
#include <string>
#include <vector>

#include "fuzz/support/fuzz_machine.h"
#include "pirovane/world/cmdline.h"
#include "pirovane/world/gamestate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    std::vector<std::string> words{"C:\\PIROVANE.EXE"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i]) {
            word += char(data[i]);
            continue;
        }
        words.push_back(word);
        word.clear();
    }
    if (!word.empty()) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    bool setup = false;
    pirovane::command_line_read(int(words.size()), argv.data(), &setup);
    pirovane::game_state_reset();
    return 0;
}
