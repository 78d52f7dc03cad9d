#include "wendmoor/sim/saves/file_replace.h"

#include <algorithm>
#include <vector>

#include "pc/program.h"
#include "wendmoor/sim/saves/dosfile.h"

namespace wendmoor {

namespace crt = pc::crt;

namespace {

// The largest file the game replaces is a saved game (381,309 bytes); a
// copy longer than this is no copy of ours.
constexpr std::size_t copy_limit = 1u << 20;

std::string with_last_letter(const std::string& name, char letter) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + "." + letter;
    const std::size_t extension = name.size() - dot - 1;
    if (extension < 3) return name + letter;
    return name.substr(0, name.size() - 1) + letter;
}

bool exists(const std::string& name) { return crt::access(name.c_str(), 0) == 0; }

// A copy read whole (no more than the limit and one byte); false when it
// cannot be read or is longer than any file of ours.
bool read_copy(const std::string& name, std::vector<std::uint8_t>& bytes) {
    const int h = dosfile_open(name.c_str(), dosfile_read_only);
    if (h < 0) return false;
    bytes.assign(copy_limit + 1, 0);
    std::size_t got = 0;
    int n = 0;
    while (got < bytes.size()) {
        const unsigned piece = unsigned(std::min<std::size_t>(bytes.size() - got, 32768));
        n = dosfile_read(h, bytes.data() + got, piece);
        if (n <= 0) break;
        got += std::size_t(n);
    }
    dosfile_close(h);
    bytes.resize(got);
    return n >= 0 && got <= copy_limit;
}

ReplaceResult failed(ReplaceFault fault, int error) { return {fault, error}; }

}  // namespace

std::string replace_new_name(const std::string& name) { return with_last_letter(name, '$'); }
std::string replace_old_name(const std::string& name) { return with_last_letter(name, '~'); }

ReplaceResult file_replace(const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::string fresh = replace_new_name(name);
    const std::string kept = replace_old_name(name);
    crt::errno_value = 0;
    const int h = dosfile_open(fresh.c_str(), dosfile_create_mode);
    if (h < 0) return failed(ReplaceFault::create, crt::errno_value);
    std::size_t written = 0;
    int error = 0;
    while (written < bytes.size()) {
        const unsigned piece = unsigned(std::min<std::size_t>(bytes.size() - written, 32768));
        crt::errno_value = 0;
        const int n = crt::write(h, bytes.data() + written, piece);
        if (n < 0 || unsigned(n) != piece) {
            // A full disk takes fewer bytes without an error.
            error = n < 0 ? crt::errno_value : crt::enospc;
            break;
        }
        written += piece;
    }
    crt::errno_value = 0;
    const bool closed = crt::close(h) == 0;
    if (written != bytes.size() || !closed) {
        const ReplaceResult r = written != bytes.size() ? failed(ReplaceFault::write, error)
                                                        : failed(ReplaceFault::close, crt::errno_value);
        crt::remove(fresh.c_str());
        return r;
    }
    const bool had_old = exists(name);
    if (had_old) {
        crt::remove(kept.c_str());
        crt::errno_value = 0;
        if (crt::rename(name.c_str(), kept.c_str()) != 0) {
            const ReplaceResult r = failed(ReplaceFault::aside, crt::errno_value);
            crt::remove(fresh.c_str());
            return r;
        }
    }
    crt::errno_value = 0;
    if (crt::rename(fresh.c_str(), name.c_str()) != 0) {
        const ReplaceResult r = failed(ReplaceFault::in_place, crt::errno_value);
        // The old file goes back under its name; should that fail too, the
        // start-up recovery finds it aside.
        if (had_old) crt::rename(kept.c_str(), name.c_str());
        crt::remove(fresh.c_str());
        return r;
    }
    // A kept copy that cannot be removed now is a stray the next start-up
    // removes: the new file stands.
    if (had_old) crt::remove(kept.c_str());
    return {};
}

const char* replace_fault_words(const ReplaceResult& r) {
    switch (r.error) {
    case crt::enospc: return "the disk is full";
    case crt::eacces: return "the directory cannot be written";
    case crt::enoent: return "its directory is missing";
    case crt::eio: return "the disk could not be written";
    default: break;
    }
    switch (r.fault) {
    case ReplaceFault::none: return "nothing went wrong";
    case ReplaceFault::create: return "the file could not be created";
    case ReplaceFault::write:
    case ReplaceFault::close: return "the disk could not be written";
    case ReplaceFault::aside:
    case ReplaceFault::in_place: return "the file could not be renamed";
    }
    return "the disk could not be written";
}

void file_replace_recover(const std::string& name, WholeCheck whole) {
    const std::string fresh = replace_new_name(name);
    const std::string kept = replace_old_name(name);
    if (!exists(name)) {
        std::vector<std::uint8_t> bytes;
        // The new copy is complete only once closed, so it comes first;
        // one cut short or damaged gives way to the old.
        if (exists(fresh) && read_copy(fresh, bytes) && whole(bytes)) {
            crt::rename(fresh.c_str(), name.c_str());
        } else {
            crt::remove(fresh.c_str());
            if (exists(kept)) crt::rename(kept.c_str(), name.c_str());
        }
    }
    if (exists(name)) {
        crt::remove(fresh.c_str());
        crt::remove(kept.c_str());
    }
}

}  // namespace wendmoor
