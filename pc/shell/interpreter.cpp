// The interpreter proper: a command line is a built-in, a batch file, or a
// program file that a registered runner can run, looked for in the
// current directory and then along PATH as COMMAND.COM looks.
#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "pc/crt/crt.h"
#include "pc/crt/runtime.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "pc/shell/commands.h"
#include "pc/shell/runners.h"

namespace pc::shell {

bool starts_with_word(std::string_view text, std::string_view word) {
    return text.size() >= word.size() && dos::same_letters(text.substr(0, word.size()), word);
}

namespace {

constexpr int max_batch_depth = 8;

bool separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

std::string_view trimmed(std::string_view s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string_view extension(std::string_view name) {
    size_t slash = name.find_last_of("\\/:");
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return name.substr(dot + 1);
}

// Whether a directory of PATH is the current one ("C:\\" while that is the
// root of the current drive C:, or "C:"), where the word was just looked
// for: the same look-up again would find nothing.
bool is_current_directory(std::string_view d) {
    if (d.size() < 2 || d.size() > 3 || d[1] != ':' || dos::upper(d[0]) != dos::current_drive()) return false;
    return d.size() == 2 || (d[2] == '\\' && dos::current_directory(d[0]).empty());
}

// Looks for the program file of a command word: as it is when it names its
// extension, else as .COM, .EXE and .BAT in turn, in each directory.
std::string find_program(const std::string& word, bool search_path) {
    static constexpr std::string_view any_kind[] = {".COM", ".EXE", ".BAT"};
    static constexpr std::string_view as_named[] = {""};
    std::span<const std::string_view> extensions;
    std::string_view ext = extension(word);
    if (ext.empty()) {
        extensions = any_kind;
    } else if (dos::same_letters(ext, "COM") || dos::same_letters(ext, "EXE") || dos::same_letters(ext, "BAT")) {
        extensions = as_named;
    } else {
        return {};
    }
    dos::OneSearch search;
    dos::Resolved r;
    if (dos::first_file(word, extensions, r) >= 0) return r.dos_path;
    bool has_dir = word.find_first_of("\\/:") != std::string::npos;
    if (!search_path || has_dir) return {};
    // The directories of PATH in its order, each looked in as it stands in
    // the variable (blanks around a name are not part of it).
    const char* path = crt::getenv("PATH");
    std::string_view p = path ? path : "";
    std::string base;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(';', start);
        if (end == std::string_view::npos) end = p.size();
        std::string_view d = trimmed(p.substr(start, end - start));
        start = end + 1;
        if (d.empty() || is_current_directory(d)) continue;
        base.assign(d);
        if (d.back() != '\\' && d.back() != ':') base += '\\';
        base += word;
        if (dos::first_file(base, extensions, r) >= 0) return r.dos_path;
    }
    return {};
}

std::vector<std::uint8_t> head_of(const std::string& path) {
    std::uint8_t head[512];
    int h = crt::open(path.c_str(), crt::O_RDONLY | crt::O_BINARY);
    if (h < 0) return {};
    int got = crt::read(h, head, sizeof head);
    crt::close(h);
    return std::vector<std::uint8_t>(head, head + (got > 0 ? got : 0));
}

int run_batch(const std::string& path, std::string_view arguments, int depth);

// The machine's environment as a program's copy of it.
std::vector<std::string> current_environment() {
    std::vector<std::string> env;
    for (const auto& [name, value] : crt::runtime().environment) env.push_back(name + "=" + value);
    return env;
}

// Runs a program: a runner that claims it, else a batch file. -1 when
// nothing can run it.
int run_program(const std::string& word, const std::string& path, std::string_view arguments, int depth) {
    Invocation inv;
    inv.program.command = word;
    inv.program.path = path;
    if (!path.empty()) inv.program.head = head_of(path);
    inv.arguments = std::string(arguments);
    if (const RegisteredRunner* r = runner_for(inv.program)) {
        if (!arguments.empty()) inv.tail = " " + inv.arguments;
        inv.environment = current_environment();
        Runner run = r->run;  // the runner may change the registry
        return run(inv);
    }
    if (!path.empty() && dos::same_letters(extension(path), "BAT")) return run_batch(path, arguments, depth + 1);
    return -1;
}

// The line with its %0-%9 and %NAME% replaced, into `out` (a buffer each
// batch file keeps for its lines).
void substitute(std::string_view line, const std::vector<std::string>& params, std::string& out) {
    out.clear();
    std::string name;
    for (size_t i = 0; i < line.size();) {
        size_t mark = line.find('%', i);
        if (mark == std::string_view::npos) {
            out.append(line.substr(i));
            break;
        }
        out.append(line.substr(i, mark - i));
        i = mark;
        if (i + 1 < line.size() && line[i + 1] == '%') {
            out += '%';
            i += 2;
        } else if (i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') {
            size_t k = static_cast<size_t>(line[i + 1] - '0');
            if (k < params.size()) out += params[k];
            i += 2;
        } else {
            size_t end = line.find('%', i + 1);
            if (end == std::string_view::npos) {
                out.append(line.substr(i));
                break;
            }
            // As a C string: a name goes only up to a NUL in it.
            name.assign(line.substr(i + 1, end - i - 1));
            if (const char* v = crt::getenv(name.c_str())) out += v;
            i = end + 1;
        }
    }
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

// What a running batch file holds: its lines, parameters, labels and the
// buffers its lines are put together in. Taken from a pool and given back,
// so that a file that calls itself or another on every pass does not
// allocate them anew each time; a nested file takes one of its own.
struct BatchText {
    std::string text;                 // the lines, one after the other
    std::vector<size_t> ends;         // where each line ends in text
    std::vector<std::string> params;  // %0 to %9
    // The labels (upper case, without their colon) with their lines,
    // taken at the first GOTO: a file that loops jumps on every pass.
    std::vector<std::pair<size_t, std::string>> labels;
    bool labels_taken = false;
    std::string substituted, shown;

    std::string_view line(size_t i) const {
        size_t start = i == 0 ? 0 : ends[i - 1];
        return std::string_view(text).substr(start, ends[i] - start);
    }
};

class PooledBatchText {
public:
    PooledBatchText() {
        if (pool().empty()) {
            held_ = std::make_unique<BatchText>();
        } else {
            held_ = std::move(pool().back());
            pool().pop_back();
        }
        held_->text.clear();
        held_->ends.clear();
        held_->params.clear();
        held_->labels.clear();
        held_->labels_taken = false;
    }
    ~PooledBatchText() { pool().push_back(std::move(held_)); }
    PooledBatchText(const PooledBatchText&) = delete;
    PooledBatchText& operator=(const PooledBatchText&) = delete;
    BatchText* operator->() { return held_.get(); }

private:
    static std::vector<std::unique_ptr<BatchText>>& pool() {
        static std::vector<std::unique_ptr<BatchText>> spare;
        return spare;
    }
    std::unique_ptr<BatchText> held_;
};

int run_batch(const std::string& path, std::string_view arguments, int depth) {
    BatchRunning running;
    if (depth > max_batch_depth) {
        say("Batch file nesting too deep\n");
        return 1;
    }
    PooledBatchText batch;
    {
        crt::FILE* f = crt::fopen(path.c_str(), "r");
        if (!f) {
            say("Batch file missing\n");
            return 1;
        }
        char buf[256];
        while (crt::fgets(buf, sizeof buf, f)) {
            size_t n = std::strlen(buf);  // a NUL ends the line
            while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) --n;
            batch->text.append(buf, n);
            batch->ends.push_back(batch->text.size());
        }
        crt::fclose(f);
    }
    std::vector<std::string>& params = batch->params;
    params.push_back(path);
    Arguments a = split_arguments(arguments);
    params.insert(params.end(), a.names.begin(), a.names.end());

    const size_t count = batch->ends.size();
    bool echo = true;
    int status = 0;
    for (size_t i = 0; i < count && !batch_terminated; ++i) {
        Machine& m = machine();
        m.clock.spend(batch_line_cost);
        poll();
        if (dos::break_pressed() && terminate_batch_asked()) {
            batch_terminated = true;
            break;
        }
        substitute(batch->line(i), params, batch->substituted);
        std::string_view line = trimmed(batch->substituted);
        if (line.empty() || line[0] == ':') continue;
        bool quiet = line[0] == '@';
        if (quiet) line = trimmed(line.substr(1));
        bool echo_on = dos::same_letters(line, "ECHO ON");
        if (echo_on || dos::same_letters(line, "ECHO OFF")) {
            echo = echo_on;
            continue;
        }
        if (echo && !quiet) {
            char cwd[80] = {};
            crt::getcwd(cwd, sizeof cwd);
            std::string& shown = batch->shown;
            shown.assign(cwd);
            shown += '>';
            shown += line;
            shown += '\n';
            say(shown);
        }
        if (dos::same_letters(line, "PAUSE")) {
            say("Press any key to continue . . .");
            crt::getch();
            say("\n");
            continue;
        }
        if (starts_with_word(line, "GOTO ")) {
            auto& labels = batch->labels;
            if (!batch->labels_taken) {
                for (size_t k = 0; k < count; ++k) {
                    std::string_view l = trimmed(batch->line(k));
                    if (!l.empty() && l[0] == ':') labels.emplace_back(k, dos::upper(l.substr(1)));
                }
                batch->labels_taken = true;
            }
            // The last line that has the label is the one jumped to.
            std::string_view label = trimmed(line.substr(5));
            auto hit = std::find_if(labels.rbegin(), labels.rend(), [label](const auto& l) { return dos::same_letters(label, l.second); });
            if (hit == labels.rend()) {
                say("Label not found\n");
                return 1;
            }
            i = hit->first;
            continue;
        }
        if (starts_with_word(line, "CALL ")) {
            status = run_line(line.substr(5), depth);
            continue;
        }
        status = run_line(line, depth);
    }
    return status;
}

}  // namespace

// As printf("%s") writes it, a NUL ending the text, in one write.
void say(std::string_view text) {
    size_t n = text.find('\0');
    crt::write(1, text.data(), static_cast<unsigned>(n == std::string_view::npos ? text.size() : n));
}

Arguments split_arguments(std::string_view text) {
    Arguments out;
    // The argument being read is always text[start, i): each character
    // joins it or begins the next one.
    size_t start = 0;
    auto flush = [&](size_t i) {
        if (i > start) (text[start] == '/' ? out.switches : out.names).emplace_back(text.substr(start, i - start));
        start = i;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (separator(c) || c == '\r' || c == '\n') {
            flush(i);
            start = i + 1;
        } else if (c == '/' && (i - start > 1 || (i > start && text[start] != '/'))) {
            // "name/B" (a switch glued to a name) and "/A/B" come apart.
            flush(i);
        }
    }
    flush(text.size());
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
    std::string_view line = trimmed(text);
    if (line.empty()) return 0;
    std::string out_file, in_file, taken;
    bool append = false;
    if (line.find_first_of("<>") != std::string_view::npos) {
        taken.assign(line);
        if (!take_redirections(taken, out_file, append, in_file)) {
            say("Syntax error\n");
            return 1;
        }
        line = trimmed(taken);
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
    if (line.empty()) return 0;
    // The command word ends at a blank, a switch or a separator; "cd.." and
    // "echo." end it at the dot as well.
    size_t end = 0;
    while (end < line.size() && !separator(line[end]) && line[end] != '/' && line[end] != '+') ++end;
    for (std::string_view b : {"CD", "MD", "RD", "ECHO"}) {
        size_t n = b.size();
        if (end > n && starts_with_word(line, b) && (line[n] == '.' || line[n] == '\\')) {
            end = n;
            break;
        }
    }
    std::string word(line.substr(0, end));
    std::string_view rest = line.substr(end);
    int status = 0;
    if (run_builtin(word, rest, status)) return status;
    int r = run_program(word, find_program(word, true), trimmed(rest), depth);
    if (r < 0) {
        say("Bad command or file name\n");
        return 1;
    }
    return r;
}

int run_command(std::string_view line) { return run_line(line, 0); }

int run_file(std::string_view path, std::string_view arguments) {
    std::string word(trimmed(path));
    std::string found = find_program(word, false);
    if (found.empty()) {
        // A program the runners know by name needs no file.
        return run_program(word, {}, arguments, 0);
    }
    return run_program(word, found, arguments, 0);
}

namespace {

// DOS exec (4B00h): the file as named, run by the runner that claims it
// with the caller's command tail and environment. A batch file is not a
// program DOS can load.
int exec_file(const dos::ExecRequest& q) {
    std::string found = find_program(q.path, false);
    if (found.empty()) return -1;
    Invocation inv;
    inv.program.command = q.path;
    inv.program.path = found;
    inv.program.head = head_of(found);
    inv.tail = q.tail;
    inv.arguments = std::string(trimmed(q.tail));
    inv.environment = q.inherit_environment ? current_environment() : q.environment;
    const RegisteredRunner* r = runner_for(inv.program);
    if (!r) return -2;
    Runner run = r->run;  // the runner may change the registry
    return run(inv) & 0xFF;
}

}  // namespace

void install_shell(Machine&) {
    crt::set_command_interpreter({run_command, run_file});
    dos::set_exec(exec_file);
}

}  // namespace pc::shell
