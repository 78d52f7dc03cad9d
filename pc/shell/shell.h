// The command interpreter that system() runs: built-in commands as
// COMMAND.COM had them (copy, del, cd, md, rd, type, echo, drive change),
// batch files, and a registry of runners that make files on the machine's
// drives runnable. It never runs anything on the host.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {
struct Machine;
}  // namespace pc

namespace pc::shell {

// Makes this the interpreter the run-time's system() and spawnl() use.
void install_shell(Machine& m);

// A command as the interpreter found it.
struct Program {
    std::string command;             // the command word as typed ("game.exe", "netbios")
    std::string path;                // the file found for it ("C:\WMDEMO\GAME.EXE"), "" when none
    std::vector<std::uint8_t> head;  // the file's first bytes (up to 512), for signatures
};

struct Invocation {
    Program program;
    std::string arguments;  // the rest of the command line, as typed
    // What DOS hands the program: its command tail (the bytes after the
    // length byte, without the carriage return; " " and the arguments when
    // the interpreter runs it) and its environment ("NAME=value", in the
    // block's order): the caller's block for DOS exec, else the machine's.
    std::string tail;
    std::vector<std::string> environment;
};

// A runner claims the programs it recognises (by name, by file, by
// signature) and runs them, returning their exit status. Runners are asked
// in the order they were registered; registering a name again replaces it.
using Matcher = std::function<bool(const Program&)>;
using Runner = std::function<int(const Invocation&)>;
void register_runner(const std::string& name, Matcher matches, Runner run);
void unregister_runner(const std::string& name);

// Runs one command line as "COMMAND /C line" would; returns its status
// (0 done, non-zero for a failed built-in or an unknown command).
int run_command(std::string_view line);

// Runs a program file with its arguments, as the run-time's spawn does;
// -1 when there is no such file or nothing can run it.
int run_file(std::string_view path, std::string_view arguments);

}  // namespace pc::shell
