// Running commands and programs through the command interpreter.
#include <cstdarg>
#include <string>

#include "pc/crt/runtime.h"

namespace pc::crt {

void set_command_interpreter(CommandInterpreter interpreter) { runtime().interpreter = std::move(interpreter); }

// A null command only asks whether commands can be run: COMSPEC must be set and not empty, and an
// interpreter registered. Streams are flushed before the command runs, so buffered output comes
// ahead of the command's own.
int system(const char* command) {
    const char* comspec = getenv("COMSPEC");
    const CommandInterpreter& interpreter = runtime().interpreter;
    bool there = comspec && *comspec && interpreter.run_command;
    if (!command) return there ? 1 : 0;
    if (!there) return fail_errno(enoent);
    flush_all_streams();
    return interpreter.run_command(command);
}

// The argument list must end with a null pointer. arg0 is not passed on: "X", "a", "b" gives the
// tail "a b", joined by spaces without quoting. COMSPEC is not consulted here.
int spawnl(int mode, const char* path, const char* arg0, ...) {
    if (mode != P_WAIT || !path) return fail_errno(einval);
    std::string args;
    va_list ap;
    va_start(ap, arg0);
    // A null arg0 is itself the end of the list, so nothing after it may be fetched.
    if (arg0) {
        while (const char* a = va_arg(ap, const char*)) {
            if (!args.empty()) args += ' ';
            args += a;
        }
    }
    va_end(ap);
    const CommandInterpreter& interpreter = runtime().interpreter;
    if (!interpreter.run_file) return fail_errno(enoent);
    flush_all_streams();
    int status = interpreter.run_file(path, args);
    if (status < 0) return fail_errno(enoent);
    return status;
}

}  // namespace pc::crt
