// The park program's command line.
#pragma once

namespace wendmoor {

// The language codes the -L switch is matched against, in order.
extern const char* const language_codes[10];

// Reads every argument after the program name that begins with '-' or '/'
// as a run of switch letters into the program's settings; other arguments
// and unknown letters are ignored.
void switches_read(int argc, const char* const* argv);

}  // namespace wendmoor
