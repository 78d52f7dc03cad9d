// The park program's command line.
#pragma once
#include <string>

namespace wendmoor {

// The language codes the -L switch is matched against, in order.
extern const char* const language_codes[10];

extern const char* const switches_usage_text;

// Reads every argument after the program name, each a '-' or '/' and a run
// of switch letters, into the program's settings. An argument that is not
// one (another word, an unknown letter) stops the reading: false, with the
// argument in `refused`.
bool switches_read(int argc, const char* const* argv, std::string* refused = nullptr);

// Tells the player the switch was refused and what the program takes.
void switches_usage(const std::string& refused);

}  // namespace wendmoor
