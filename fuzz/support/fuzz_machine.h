// What every fuzz target shares: one machine booted per process (booting
// costs far more than most inputs, so a target that booted per input would
// run a hundred inputs a second instead of thousands), drives C: and D: of
// their own that each input starts from empty, and a machine-time budget per
// input so that a loader that never returns is reported as a hang.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace fuzz {

using Input = std::span<const std::uint8_t>;

// The machine of this process, booted on first use with "key=value;..."
// settings (only the first call's settings count), headless, C: mapped
// onto a fresh temporary directory that is removed at exit. Console text
// is dropped.
pc::Machine& machine(std::string_view settings = {});

// The host directories C: and D: map to. They are the only entries of one
// temporary directory, so anything else there came off a drive.
const std::string& drive_c();
const std::string& drive_d();

// Aborts (a finding) when anything was written beside the drives' host
// directories, that is, when a DOS path led off its drive.
void check_confined();

// Starts one input: what the last input left open closed, C: and D:
// emptied (but for the files of keep_file that are as they were written), the current directory its root, and a fresh machine-time budget
// (headless watchdog) from now on, also after an input that ran out of time.
void begin_input(pc::Time budget = 10 * pc::ns_per_s);

// Ends one input, as its last call: what it left open closed, the roots
// current again, and what it left on C: and D: removed through DOS (but for
// the files of keep_file that are as they were written), so that DOS's
// directory indexes stay its own and the input gives back within itself
// what DOS took for its files. begin_input still empties what is left; when
// nothing is, it need not list the drives again.
void end_input();

// Writes bytes to a file of drive C: through DOS's handle calls (create,
// write, close), as the program's own copy or download would have put them there.
// Returns false when DOS refused the name or the write.
bool put_file(const char* dos_path, Input bytes);

// Puts a file on the root of C: or D: as put_file does, for a target whose
// every input writes that file before anything reads the drive (the input
// itself, or a part of it): end_input leaves it in place while it is a
// writable file, for the next input's call to write over, instead of
// removing it through DOS and making it anew (the history target's two
// files cost two DOS removes and two new entries for every input).
bool rewrite_file(const char* dos_path, Input bytes);

// Puts a file every input needs and none changes (a driver, a font, the
// files beside the one fuzzed) on the root of C: or D:, as put_file does,
// but only when it is not there as it was last written: begin_input leaves
// such a file in place unless an input changed, replaced or removed it.
// Writing the same file for every input cost more than many inputs' own work.
bool keep_file(const char* dos_path, Input bytes);

// Puts a file that is the input itself (a saved game of fixed size, most
// of whose bytes are alike from input to input) in place as put_file does,
// but keeps it and the directories on its way across begin_input while
// they are as this call left them, and then writes again only the
// stretches that differ from the last input's file (growing or cutting it
// to the new length) into the host file, as DOS would have left them.
// Writing 381 KB anew, in a directory made anew, for every input cost more
// than the loader. Called before the input's program runs: a file that
// this input's begin_input found as written is not looked at again.
bool update_file(const char* dos_path, Input bytes);

// Removes a file of update_file that this input has not, through the
// run-time's remove as the target's own call did, and marks it removed:
// the next update_file of that path makes it anew.
void remove_updated(const char* dos_path);

// The input as text (bytes as they are, no terminator inside).
inline std::string text(Input bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace fuzz

// The entry point every target defines; libFuzzer calls it, and so does
// the corpus driver of the normal build.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
