// Pieces the interpreter's files share.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pc::shell {

// Arguments split as COMMAND.COM splits them (blanks, commas, semicolons,
// equals signs); switches ("/B") come apart from the names they touch.
struct Arguments {
    std::vector<std::string> names;
    std::vector<std::string> switches;
};
Arguments split_arguments(std::string_view text);

// A built-in command; false when the word is none.
bool run_builtin(std::string_view word, std::string_view rest, int& status);

// Runs one line; depth counts nested batch files.
int run_line(std::string_view line, int depth);

// Output as COMMAND.COM's: through the run-time's console.
void say(std::string_view text);

// Whether text begins with a word, in any case, as DOS compares command
// words and labels.
bool starts_with_word(std::string_view text, std::string_view word);

}  // namespace pc::shell
