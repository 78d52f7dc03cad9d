// The run-time's own state on a booted machine. Shared by the files of
// pc/crt; programs see only crt.h.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/clock.h"
#include "pc/crt/crt.h"
#include "pc/record_codec.h"
#include "pc/regs.h"

namespace pc {
struct Machine;
}  // namespace pc

namespace pc::crt {

// Fits the run-time's state to a freshly booted machine (environment,
// exit list, streams, heap budget, generator).
void install_runtime(Machine& m);

// The command interpreter that system() and spawnl() hand their commands
// to. It is a program on the run-time, above it, so it registers itself
// when the machine is fitted out; without one, nothing can be run.
struct CommandInterpreter {
    std::function<int(std::string_view line)> run_command;
    std::function<int(std::string_view path, std::string_view arguments)> run_file;  // -1: cannot run
};
void set_command_interpreter(CommandInterpreter interpreter);

// What the run-time knows of a handle beyond what DOS knows.
struct HandleMode {
    bool text = false;
    bool append = false;
};

struct FILE {
    int handle = -1;
    bool readable = false, writable = false, append = false, text = true;
    bool eof = false, error = false;
    bool standard = false;           // one of the three standard streams
    std::vector<std::uint8_t> buf;   // raw file bytes, not translated
    size_t pos = 0, len = 0;         // reading: next byte and bytes held
    long buf_start = 0;              // reading: file position of buf[0]
    bool writing = false;            // buf holds bytes still to be written
    int pushed = -1;                 // ungetc
};

struct Runtime {
    std::vector<std::function<void()>> exit_list;
    bool exiting = false;
    std::map<std::string, std::string> environment;  // names as set, looked up without regard to case
    std::string getenv_result;
    RandGenerator rand;
    std::array<HandleMode, 256> handles{};
    std::vector<std::unique_ptr<FILE>> files;
    FILE* std_streams[3] = {nullptr, nullptr, nullptr};
    HardErrorHandler harderr;
    CommandInterpreter interpreter;
    Time start_time = 0;
    int pending_scan = -1;          // getch: the second half of an extended key

    std::size_t heap_budget = 0;
    std::size_t heap_used = 0;
    int fail_allocations = 0;
    std::uint32_t generation = 0;   // blocks from an earlier machine are not counted
};

// The machine's run-time, or a bare one when no machine is booted (so
// rand and the heap work in unit tests of pure code).
Runtime& runtime();

// errno from a DOS error code; both are kept.
void set_dos_error(unsigned dos_error);
int fail_errno(int e);  // sets errno, returns -1
// A DOS service call (int 21h) as the run-time makes it: a failure (carry
// set) is kept as errno and doserrno. Returns the DOS error, 0 on success.
unsigned dos_call(Regs& r);

// Raw DOS handle calls (no text translation).
int dos_read(int handle, void* buf, unsigned n);
int dos_write(int handle, const void* buf, unsigned n);
long dos_seek(int handle, long offset, int whence);

// Formats as vsnprintf does, into a string.
std::string format(const char* fmt, va_list ap);

void flush_all_streams();
void close_all_streams();

// A find_t as it lies in the 43-byte disk transfer area of a search.
const RecordCodec<find_t>& find_codec();

}  // namespace pc::crt
