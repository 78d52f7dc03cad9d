// The interpreter proper: a command line is a built-in, a batch file, or a
// program file that a registered runner can run, looked for in the
// current directory and then along PATH as COMMAND.COM looks.
#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "pc/crt/crt.h"
#include "pc/crt/runtime.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "pc/shell/commands.h"
#include "pc/shell/runners.h"

namespace pc::shell {

namespace {

constexpr int max_batch_depth = 8;

bool separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

std::string trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(a, b - a + 1));
}

std::string extension(const std::string& name) {
    size_t slash = name.find_last_of("\\/:");
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return dos::upper(name.substr(dot + 1));
}

// Looks for the program file of a command word: as it is when it names its
// extension, else as .COM, .EXE and .BAT in turn, in each directory.
std::string find_program(const std::string& word, bool search_path) {
    static constexpr std::string_view any_kind[] = {".COM", ".EXE", ".BAT"};
    static constexpr std::string_view as_named[] = {""};
    std::span<const std::string_view> extensions;
    std::string ext = extension(word);
    if (ext.empty()) {
        extensions = any_kind;
    } else if (ext == "COM" || ext == "EXE" || ext == "BAT") {
        extensions = as_named;
    } else {
        return {};
    }
    std::vector<std::string> dirs = {""};
    bool has_dir = word.find_first_of("\\/:") != std::string::npos;
    if (search_path && !has_dir) {
        const char* path = crt::getenv("PATH");
        std::string p = path ? path : "";
        size_t start = 0;
        while (start <= p.size()) {
            size_t end = p.find(';', start);
            if (end == std::string::npos) end = p.size();
            std::string d = trim(std::string_view(p).substr(start, end - start));
            if (!d.empty()) dirs.push_back(d);
            start = end + 1;
        }
    }
    dos::OneSearch search;
    for (auto& d : dirs) {
        std::string base = d.empty() ? word : (d.back() == '\\' || d.back() == ':' ? d + word : d + "\\" + word);
        dos::Resolved r;
        if (dos::first_file(base, extensions, r) >= 0) return r.dos_path;
    }
    return {};
}

std::vector<std::uint8_t> head_of(const std::string& path) {
    std::vector<std::uint8_t> head(512);
    int h = crt::open(path.c_str(), crt::O_RDONLY | crt::O_BINARY);
    if (h < 0) return {};
    int got = crt::read(h, head.data(), static_cast<unsigned>(head.size()));
    crt::close(h);
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return head;
}

int run_batch(const std::string& path, std::string_view arguments, int depth);

// Runs a program: a runner that claims it, else a batch file. -1 when
// nothing can run it.
int run_program(const std::string& word, const std::string& path, std::string_view arguments, int depth) {
    Invocation inv;
    inv.program.command = word;
    inv.program.path = path;
    if (!path.empty()) inv.program.head = head_of(path);
    inv.arguments = std::string(arguments);
    if (const RegisteredRunner* r = runner_for(inv.program)) {
        Runner run = r->run;  // the runner may change the registry
        return run(inv);
    }
    if (!path.empty() && extension(path) == "BAT") return run_batch(path, arguments, depth + 1);
    return -1;
}

std::string substitute(const std::string& line, const std::vector<std::string>& params) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%') {
            out += line[i];
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '%') {
            out += '%';
            ++i;
        } else if (i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') {
            size_t k = static_cast<size_t>(line[i + 1] - '0');
            if (k < params.size()) out += params[k];
            ++i;
        } else {
            size_t end = line.find('%', i + 1);
            if (end == std::string::npos) {
                out += line.substr(i);
                break;
            }
            std::string name = line.substr(i + 1, end - i - 1);
            if (const char* v = crt::getenv(name.c_str())) out += v;
            i = end;
        }
    }
    return out;
}

// What reading and parsing one batch line cost the machine: time moves on
// even in a batch file that loops without running anything, so the
// watchdog, a closed window and the break keys can end it.
constexpr Time batch_line_cost = 1 * ns_per_ms;

// Set when the person answered Y: every batch file running ends.
bool batch_terminated = false;
int batches_running = 0;

struct BatchRunning {
    BatchRunning() { ++batches_running; }
    ~BatchRunning() {
        if (--batches_running == 0) batch_terminated = false;
    }
};

// Ctrl+C or Ctrl+Break between lines: DOS asks before it ends the batch job.
bool terminate_batch_asked() {
    say("^C\n");
    for (;;) {
        say("Terminate batch job (Y/N)? ");
        int c = crt::getch();
        if (c == 'y' || c == 'Y' || c == 'n' || c == 'N') {
            say(std::string(1, char(c)) + "\n");
            return c == 'y' || c == 'Y';
        }
        say("\n");
    }
}

int run_batch(const std::string& path, std::string_view arguments, int depth) {
    BatchRunning running;
    if (depth > max_batch_depth) {
        say("Batch file nesting too deep\n");
        return 1;
    }
    std::vector<std::string> lines;
    {
        crt::FILE* f = crt::fopen(path.c_str(), "r");
        if (!f) {
            say("Batch file missing\n");
            return 1;
        }
        char buf[256];
        while (crt::fgets(buf, sizeof buf, f)) {
            std::string l = buf;
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
            lines.push_back(l);
        }
        crt::fclose(f);
    }
    std::vector<std::string> params = {path};
    Arguments a = split_arguments(arguments);
    params.insert(params.end(), a.names.begin(), a.names.end());

    bool echo = true;
    int status = 0;
    for (size_t i = 0; i < lines.size() && !batch_terminated; ++i) {
        Machine& m = machine();
        m.clock.spend(batch_line_cost);
        poll();
        if (dos::break_pressed() && terminate_batch_asked()) {
            batch_terminated = true;
            break;
        }
        std::string line = trim(substitute(lines[i], params));
        if (line.empty() || line[0] == ':') continue;
        bool quiet = line[0] == '@';
        if (quiet) line = trim(line.substr(1));
        std::string upper = dos::upper(line);
        if (upper == "ECHO OFF" || upper == "ECHO ON") {
            echo = upper == "ECHO ON";
            continue;
        }
        if (echo && !quiet) {
            char cwd[80] = {};
            crt::getcwd(cwd, sizeof cwd);
            say(std::string(cwd) + ">" + line + "\n");
        }
        if (upper == "PAUSE") {
            say("Press any key to continue . . .");
            crt::getch();
            say("\n");
            continue;
        }
        if (upper.compare(0, 5, "GOTO ") == 0) {
            std::string label = ":" + trim(upper.substr(5));
            size_t at = lines.size();
            for (size_t k = 0; k < lines.size(); ++k)
                if (dos::upper(trim(lines[k])) == label) at = k;
            if (at == lines.size()) {
                say("Label not found\n");
                return 1;
            }
            i = at;
            continue;
        }
        if (upper.compare(0, 5, "CALL ") == 0) {
            status = run_line(line.substr(5), depth);
            continue;
        }
        status = run_line(line, depth);
    }
    return status;
}

}  // namespace

void say(const std::string& text) { crt::printf("%s", text.c_str()); }

Arguments split_arguments(std::string_view text) {
    Arguments out;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) (cur[0] == '/' ? out.switches : out.names).push_back(cur);
        cur.clear();
    };
    for (char c : text) {
        if (separator(c) || c == '\r' || c == '\n') {
            flush();
        } else if (c == '/' && !cur.empty() && cur[0] != '/') {
            // "name/B": a switch glued to a name.
            flush();
            cur = "/";
        } else if (c == '/' && cur.size() > 1 && cur[0] == '/') {
            flush();
            cur = "/";
        } else {
            cur += c;
        }
    }
    flush();
    return out;
}

namespace {

// A handle of the run-time pointed at a file for the length of one
// command ("> NUL", ">> LOG.TXT", "< ANSWERS.TXT").
struct Redirection {
    int handle = -1, saved = -1;
    // Also runs while the watchdog's or a program's exit passes through the
    // command: the handle must go back, and a second throw from here would
    // end the whole process. So the watchdog waits for the two calls (the
    // run has ended anyway, or ends at the next call after them).
    ~Redirection() {
        if (saved < 0) return;
        Clock& clock = machine().clock;
        Time limit = std::exchange(clock.limit, 0);
        try {
            Regs r;
            r.a.h(0x46);
            r.b.x(static_cast<std::uint16_t>(saved));
            r.c.x(static_cast<std::uint16_t>(handle));
            int86(0x21, r);
            crt::close(saved);
        } catch (...) {
            // A critical error's abort on the way back: the exit that
            // brought us here, or the command's end, ends the run.
        }
        clock.limit = limit;
    }
};

bool redirect(Redirection& red, int handle, const std::string& file, int flags) {
    int h = crt::open(file.c_str(), flags);
    if (h < 0) return false;
    if (flags & crt::O_APPEND) crt::lseek(h, 0, 2);
    Regs dup;
    dup.a.h(0x45);
    dup.b.x(static_cast<std::uint16_t>(handle));
    int86(0x21, dup);
    if (dup.cf) {
        crt::close(h);
        return false;
    }
    Regs force;
    force.a.h(0x46);
    force.b.x(static_cast<std::uint16_t>(h));
    force.c.x(static_cast<std::uint16_t>(handle));
    int86(0x21, force);
    crt::close(h);
    red.handle = handle;
    red.saved = dup.a.x();
    return true;
}

// Takes "> file", ">> file" and "< file" out of a line.
bool take_redirections(std::string& line, std::string& out, bool& append, std::string& in) {
    for (size_t i = 0; i < line.size();) {
        char c = line[i];
        if (c != '>' && c != '<') {
            ++i;
            continue;
        }
        size_t start = i++;
        bool twice = c == '>' && i < line.size() && line[i] == '>';
        if (twice) ++i;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t name = i;
        while (i < line.size() && !separator(line[i]) && line[i] != '>' && line[i] != '<') ++i;
        if (name == i) return false;
        (c == '>' ? out : in) = line.substr(name, i - name);
        if (c == '>') append = twice;
        line.erase(start, i - start);
        i = start;
    }
    return true;
}

}  // namespace

int run_line(std::string_view text, int depth) {
    std::string line = trim(text);
    if (line.empty()) return 0;
    std::string out_file, in_file;
    bool append = false;
    if (!take_redirections(line, out_file, append, in_file)) {
        say("Syntax error\n");
        return 1;
    }
    Redirection to, from;
    if (!in_file.empty() && !redirect(from, 0, in_file, crt::O_RDONLY | crt::O_BINARY)) {
        say("File not found\n");
        return 1;
    }
    if (!out_file.empty() &&
        !redirect(to, 1, out_file, crt::O_WRONLY | crt::O_CREAT | crt::O_BINARY | (append ? crt::O_APPEND : crt::O_TRUNC))) {
        say("File creation error\n");
        return 1;
    }
    line = trim(line);
    if (line.empty()) return 0;
    // The command word ends at a blank, a switch or a separator; "cd.." and
    // "echo." end it at the dot as well.
    size_t end = 0;
    while (end < line.size() && !separator(line[end]) && line[end] != '/' && line[end] != '+') ++end;
    std::string word = line.substr(0, end);
    std::string upper = dos::upper(word);
    for (const char* b : {"CD", "MD", "RD", "ECHO"}) {
        size_t n = std::strlen(b);
        if (upper.size() > n && upper.compare(0, n, b) == 0 && (upper[n] == '.' || upper[n] == '\\')) {
            end = n;
            word = line.substr(0, n);
            break;
        }
    }
    std::string_view rest = std::string_view(line).substr(end);
    int status = 0;
    if (run_builtin(word, rest, status)) return status;
    std::string trimmed_rest = trim(rest);
    int r = run_program(word, find_program(word, true), trimmed_rest, depth);
    if (r < 0) {
        say("Bad command or file name\n");
        return 1;
    }
    return r;
}

int run_command(std::string_view line) { return run_line(line, 0); }

int run_file(std::string_view path, std::string_view arguments) {
    std::string word(trim(path));
    std::string found = find_program(word, false);
    if (found.empty()) {
        // A program the runners know by name needs no file.
        return run_program(word, {}, arguments, 0);
    }
    return run_program(word, found, arguments, 0);
}

void install_shell(Machine&) { crt::set_command_interpreter({run_command, run_file}); }

}  // namespace pc::shell
