// The built-in commands the programs use, with COMMAND.COM's messages.
#include <cstring>
#include <string>

#include "pc/crt/crt.h"
#include "pc/dos/dos.h"
#include "pc/shell/commands.h"

namespace pc::shell {

namespace {

std::string upper(std::string s) { return dos::upper(s); }

// The directory part of a path as typed ("DATA\" of "data\*.txt", "D:" of "d:x").
std::string dir_part(const std::string& path) {
    // The separator stays on the result, so join can append a name without adding another one.
    size_t cut = path.find_last_of("\\/");
    if (cut != std::string::npos) return path.substr(0, cut + 1);
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    return {};
}

// Adds no backslash after a colon: "D:" and "x" give "D:x", in that drive's current directory,
// where "D:\x" would mean its root.
std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    char last = dir.back();
    if (last == '\\' || last == '/' || last == ':') return dir + name;
    return dir + "\\" + name;
}

bool resolves(const std::string& path, dos::Resolved& r) { return dos::resolve(path, r) == dos::ok; }

// Names of the plain files a pattern matches, in the order DOS finds them.
std::vector<std::string> matches(const std::string& pattern) {
    // The names are gathered before the caller acts on them, so files created or removed later
    // cannot disturb the search. They come without their directory, which callers put back with
    // dir_part and join.
    std::vector<std::string> out;
    crt::find_t f;
    for (unsigned e = crt::_dos_findfirst(pattern.c_str(), 0x01, &f); e == 0; e = crt::_dos_findnext(&f))
        out.push_back(f.name);
    return out;
}

// A name built from a wildcard target ("*.BAK" for "A.TXT" gives "A.BAK").
std::string map_name(const std::string& name, const std::string& target) {
    // Both names become 11 characters, eight for the name and three for the extension, padded with
    // blanks. "*.BAK" turns into eight '?' and BAK, so A.TXT keeps its first eight places and
    // takes BAK for the last three.
    dos::FcbName src = dos::to_fcb(name), pat = dos::pattern_fcb(target), out;
    for (size_t i = 0; i < 11; ++i) out[i] = pat[i] == '?' ? src[i] : pat[i];
    return dos::from_fcb(out);
}

enum class CopyResult { ok, cannot_create, disk_full, cannot_read };

// Copies one file, either replacing the target or adding to its end. The result tells copy which
// message to print and whether to go on with the next source.
CopyResult copy_bytes(const std::string& from, const std::string& to, bool append) {
    int in = crt::open(from.c_str(), crt::O_RDONLY | crt::O_BINARY);
    if (in < 0) return CopyResult::cannot_read;
    // O_TRUNC empties an existing target at once, so the caller must have ruled out that source
    // and target are the same file.
    int flags = crt::O_WRONLY | crt::O_BINARY | crt::O_CREAT | (append ? crt::O_APPEND : crt::O_TRUNC);
    int out = crt::open(to.c_str(), flags);
    if (out < 0) {
        crt::close(in);
        return CopyResult::cannot_create;
    }
    // One buffer kept for every copy: only the bytes just read are written
    // from it, and a batch file may copy in every line.
    static std::vector<char> buf(32768);
    CopyResult result = CopyResult::ok;
    for (;;) {
        int got = crt::read(in, buf.data(), static_cast<unsigned>(buf.size()));
        if (got < 0) {
            result = CopyResult::cannot_read;
            break;
        }
        if (got == 0) break;
        // A count below the one asked for is taken to mean that the disk is full.
        int put = crt::write(out, buf.data(), static_cast<unsigned>(got));
        if (put != got) {
            result = CopyResult::disk_full;
            break;
        }
    }
    crt::close(in);
    crt::close(out);
    // An incomplete target is removed when the disk is full. When appending, this also removes
    // what earlier sources had put into it.
    if (result == CopyResult::disk_full) crt::remove(to.c_str());
    return result;
}

// Works in three stages: the first argument is split and expanded into a list of sources, the
// target is classified as directory, device, wildcard or plain file, and then the sources are
// copied one by one. Returns 0 when at least one file was copied and nothing failed.
int copy(std::string_view rest) {
    Arguments args = split_arguments(rest);
    if (args.names.empty()) {
        say("Required parameter missing\n");
        return 1;
    }
    if (args.names.size() > 2) {
        say("Too many parameters - " + args.names[2] + "\n");
        return 1;
    }
    // Sources: one name or pattern, or several joined with "+" (their
    // contents go one after the other into the target).
    std::vector<std::string> patterns;
    {
        std::string s = args.names[0];
        size_t start = 0;
        for (size_t plus; (plus = s.find('+', start)) != std::string::npos; start = plus + 1)
            if (plus > start) patterns.push_back(s.substr(start, plus - start));
        // Takes the piece after the last plus sign. Empty pieces are skipped, so "a.txt++b.txt"
        // gives two patterns and "+" alone gives none, which the empty source list below reports.
        if (start < s.size()) patterns.push_back(s.substr(start));
    }
    bool concatenate = patterns.size() > 1;
    // Without a second name the files go to the current directory.
    std::string target = args.names.size() > 1 ? args.names[1] : ".";

    // shown is the text for messages, with the directory in upper case; path is what gets opened.
    struct Source {
        std::string shown, path;
    };
    std::vector<Source> sources;
    // Source names are printed when files are joined or a wildcard is used; a plain copy of one
    // file prints just the count.
    bool listed = concatenate;
    for (std::string pattern : patterns) {
        dos::Resolved r;
        // A directory as a source stands for its files, so "data" becomes "data\*.*". Devices are
        // excluded from this.
        if (!dos::has_wildcards(pattern) && resolves(pattern, r) && r.exists && r.is_dir && r.device == dos::Device::none)
            pattern = join(pattern, "*.*");
        if (dos::has_wildcards(pattern)) listed = true;
        std::string dir = dir_part(pattern);
        auto names = matches(pattern);
        // A pattern without a match ends the command when it stands alone. Among several joined
        // with "+" it is passed over, and the test after the loop covers the case where none
        // matched.
        if (names.empty() && !concatenate) {
            say("File not found - " + upper(pattern) + "\n");
            say("        0 file(s) copied\n");
            return 1;
        }
        for (auto& n : names) sources.push_back({upper(dir) + n, join(dir, n)});
    }
    if (sources.empty()) {
        say("File not found - " + upper(args.names[0]) + "\n");
        say("        0 file(s) copied\n");
        return 1;
    }

    dos::Resolved t;
    bool target_ok = resolves(target, t);
    // t is read only if the target resolved; otherwise both flags are false and the command ends
    // just below.
    bool to_dir = target_ok && t.exists && t.is_dir;
    bool to_device = target_ok && t.device != dos::Device::none;
    bool wild_target = dos::has_wildcards(target);
    if (!target_ok) {
        say("Invalid directory\n");
        say("        0 file(s) copied\n");
        return 1;
    }
    // Several sources into one plain file are joined into it.
    bool joining = concatenate || (!to_dir && !to_device && !wild_target && sources.size() > 1);

    int copied = 0;
    bool failed = false;
    std::string first_target;
    for (size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        // Strips drive and directory: "DATA\A.TXT" gives "A.TXT".
        std::string name = s.shown.substr(s.shown.find_last_of("\\:/") == std::string::npos ? 0 : s.shown.find_last_of("\\:/") + 1);
        // A directory target keeps the source's name, a wildcard target has its last part filled
        // in from that name, and anything else is used as typed. With A.TXT, the target
        // "OLD\*.BAK" gives "OLD\A.BAK".
        std::string dest = to_dir ? join(target, name) : wild_target ? join(dir_part(target), map_name(name, target.substr(dir_part(target).size()))) : target;
        dos::Resolved a, b;
        // Compares resolved paths, so two spellings of one file are recognised. This has to
        // precede copy_bytes, which would empty the file before reading it.
        if (resolves(s.path, a) && resolves(dest, b) && b.device == dos::Device::none && a.dos_path == b.dos_path) {
            say("File cannot be copied onto itself\n");
            failed = true;
            continue;
        }
        if (listed) say(s.shown + "\n");
        // When joining, later sources are appended; in other cases each target is started afresh.
        CopyResult res = copy_bytes(s.path, dest, joining && i > 0);
        if (res == CopyResult::cannot_create) {
            say("File creation error - " + upper(dest) + "\n");
            failed = true;
            // Failing to create the target or running out of space ends the loop, whereas a source
            // that cannot be read is reported and the next one is tried.
            break;
        }
        if (res == CopyResult::disk_full) {
            say("Insufficient disk space\n");
            failed = true;
            break;
        }
        if (res == CopyResult::cannot_read) {
            say("File not found - " + s.shown + "\n");
            failed = true;
            continue;
        }
        // Counts targets and not sources: three files joined into one are reported as 1 file
        // copied.
        if (!joining || i == 0) ++copied;
    }
    char line[64];
    std::snprintf(line, sizeof line, "%9d file(s) copied\n", copied);
    say(line);
    return (failed || copied == 0) ? 1 : 0;
}

// Deletes the files matching the first name given; a directory name stands for the files in it.
// The directory itself stays.
int del(std::string_view rest) {
    Arguments args = split_arguments(rest);
    if (args.names.empty()) {
        say("Required parameter missing\n");
        return 1;
    }
    std::string pattern = args.names[0];
    dos::Resolved r;
    if (!dos::has_wildcards(pattern) && resolves(pattern, r) && r.exists && r.is_dir && r.device == dos::Device::none)
        pattern = join(pattern, "*.*");
    auto names = matches(pattern);
    if (names.empty()) {
        say("File not found\n");
        return 1;
    }
    std::string dir = dir_part(pattern);
    bool failed = false;
    // A file that cannot be removed does not stop the others, but it makes the final status 1.
    for (auto& n : names) {
        if (crt::remove(join(dir, n).c_str()) != 0) {
            say("Access denied - " + upper(dir) + n + "\n");
            failed = true;
        }
    }
    return failed ? 1 : 0;
}

// With no argument, or with just a drive such as "d:", it prints the current directory and changes
// nothing. Other arguments go to chdir.
int cd(std::string_view rest) {
    Arguments args = split_arguments(rest);
    if (args.names.empty() || (args.names[0].size() == 2 && args.names[0][1] == ':')) {
        char letter = args.names.empty() ? dos::current_drive() : dos::upper(args.names[0][0]);
        // Tested before the directory is asked for, since the letter may be anything the user
        // typed.
        if (!dos::drive_valid(letter)) {
            say("Invalid drive\n");
            return 1;
        }
        say(std::string(1, letter) + ":\\" + dos::current_directory(letter) + "\n");
        return 0;
    }
    if (crt::chdir(args.names[0].c_str()) != 0) {
        say("Invalid directory\n");
        return 1;
    }
    return 0;
}

int md(std::string_view rest) {
    Arguments args = split_arguments(rest);
    if (args.names.empty()) {
        say("Required parameter missing\n");
        return 1;
    }
    if (crt::mkdir(args.names[0].c_str()) != 0) {
        say("Unable to create directory\n");
        return 1;
    }
    return 0;
}

int rd(std::string_view rest) {
    Arguments args = split_arguments(rest);
    if (args.names.empty()) {
        say("Required parameter missing\n");
        return 1;
    }
    // One message names the possible causes together, because the result is tested only for
    // success or failure.
    if (crt::rmdir(args.names[0].c_str()) != 0) {
        say("Invalid path, not directory,\nor directory not empty\n");
        return 1;
    }
    return 0;
}

int type(std::string_view rest) {
    Arguments args = split_arguments(rest);
    if (args.names.empty()) {
        say("Required parameter missing\n");
        return 1;
    }
    // Text mode turns CR LF pairs into single newlines before they reach say.
    int h = crt::open(args.names[0].c_str(), crt::O_RDONLY | crt::O_TEXT);
    if (h < 0) {
        say("File not found - " + upper(args.names[0]) + "\n");
        return 1;
    }
    char buf[4096];
    int got;
    while ((got = crt::read(h, buf, sizeof buf)) > 0) say(std::string_view(buf, static_cast<size_t>(got)));
    crt::close(h);
    return 0;
}

int echo(std::string_view rest) {
    // "echo." prints an empty line; "echo text" prints the text. The
    // on/off state belongs to batch files, which handle it themselves.
    if (!rest.empty() && rest[0] == '.') {
        say(std::string(rest.substr(1)) + "\n");
        return 0;
    }
    // Drops just the one character that separates the command from its text, so further blanks in
    // front of the text are printed.
    if (!rest.empty()) rest.remove_prefix(1);
    if (rest.find_first_not_of(" \t") == std::string_view::npos) {
        say("ECHO is on\n");
        return 0;
    }
    say(std::string(rest) + "\n");
    return 0;
}

}  // namespace

// Returns whether the word is a built-in command, not whether it succeeded; success is in status.
// The spelling's case is ignored, and rest is handed on unchanged to the command.
bool run_builtin(std::string_view word, std::string_view rest, int& status) {
    if (dos::same_letters(word, "COPY")) status = copy(rest);
    else if (dos::same_letters(word, "DEL") || dos::same_letters(word, "ERASE")) status = del(rest);
    else if (dos::same_letters(word, "CD") || dos::same_letters(word, "CHDIR")) status = cd(rest);
    else if (dos::same_letters(word, "MD") || dos::same_letters(word, "MKDIR")) status = md(rest);
    else if (dos::same_letters(word, "RD") || dos::same_letters(word, "RMDIR")) status = rd(rest);
    else if (dos::same_letters(word, "TYPE")) status = type(rest);
    else if (dos::same_letters(word, "ECHO")) status = echo(rest);
    else if (dos::same_letters(word, "REM")) status = 0;
    else if (word.size() == 2 && word[1] == ':' && dos::upper(word[0]) >= 'A' && dos::upper(word[0]) <= 'Z') {
        char letter = dos::upper(word[0]);
        unsigned total = 0, now = 0;
        // Drives are numbered from 1 for A, so 'C' gives 3. Success is judged by reading the
        // current drive back and comparing, not by the set call itself.
        crt::_dos_setdrive(static_cast<unsigned>(letter - 'A' + 1), &total);
        crt::_dos_getdrive(&now);
        status = now == static_cast<unsigned>(letter - 'A' + 1) ? 0 : 1;
        if (status) say("Invalid drive\n");
    } else {
        // status is left untouched here, so the caller must not read it after false.
        return false;
    }
    return true;
}

}  // namespace pc::shell
