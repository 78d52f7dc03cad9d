/*
 * Recognises an archive by its first bytes, checks the whole image in memory, and then writes its
 * files and directories into the current directory. The registered runner passes the program's
 * path to run_game_archive, which reads the image and has check_game_archive turn it into items
 * holding names, offsets and sizes. A first pass over the items looks for names already taken, and
 * a second pass creates things. The order matters: the first change to the disk comes after the
 * last check, and Made records what was created so that a later failure can be undone.
 */
#include "pc/shell/archive_runner.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "pc/crt/crt.h"
#include "pc/shell/game_archive_format.h"
#include "pc/shell/shell.h"

namespace pc::shell {

namespace ga = game_archive;

namespace {

// The most bytes asked for in one read or write call, 32768; longer data takes several calls.
constexpr unsigned io_chunk = 0x8000;
constexpr unsigned attr_directory = 0x10;

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

// A name from a damaged archive may hold anything; only show what prints.
std::string printable(const std::string& s) {
    std::string out;
    // Bytes of 0x80 and up become '?' whether char is signed or not: they are either negative or
    // above 0x7E.
    for (char c : s) out += (c >= 0x20 && c < 0x7F) ? c : '?';
    return out;
}

// Joins the first n components, so n = 2 of data, snd, snds0-0.dat gives "data\snd". n must not
// exceed the number of parts.
std::string join(const std::vector<std::string>& parts, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += (i ? "\\" : "") + parts[i];
    return s;
}

// is_dir is written only when the path exists, so callers set it beforehand.
bool exists(const std::string& path, bool* is_dir = nullptr) {
    unsigned attr = 0;
    if (crt::_dos_getfileattr(path.c_str(), &attr) != 0) return false;
    if (is_dir) *is_dir = (attr & attr_directory) != 0;
    return true;
}

bool read_whole(const std::string& path, std::vector<std::uint8_t>& image) {
    int h = crt::open(path.c_str(), crt::O_RDONLY | crt::O_BINARY);
    if (h < 0) return false;
    long len = crt::filelength(h);
    bool ok = len >= 0;
    if (ok) {
        image.resize(static_cast<std::size_t>(len));
        std::size_t done = 0;
        while (ok && done < image.size()) {
            unsigned n = static_cast<unsigned>(std::min<std::size_t>(io_chunk, image.size() - done));
            int got = crt::read(h, image.data() + done, n);
            // A read of nothing before the stated length is reached counts as a failure; otherwise
            // the loop would not end.
            if (got <= 0) ok = false;
            else done += static_cast<std::size_t>(got);
        }
    }
    crt::close(h);
    return ok;
}

// With n = 0 there is no write call, and the open alone leaves an empty file.
bool write_whole(const std::string& path, const std::uint8_t* p, std::size_t n) {
    int h = crt::open(path.c_str(), crt::O_WRONLY | crt::O_CREAT | crt::O_TRUNC | crt::O_BINARY);
    if (h < 0) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < n) {
        unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(io_chunk, n - done));
        ok = crt::write(h, p + done, chunk) == static_cast<int>(chunk);
        done += chunk;
    }
    // The close stands first so that it also happens after a failed write, and its own failure
    // counts too.
    return crt::close(h) == 0 && ok;
}

// What the unpacker made so far, undone in reverse when a later write fails.
struct Made {
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    // Files go first because rmdir takes only empty directories; the reverse order then removes
    // "data\snd" before "data".
    void undo() {
        for (auto it = files.rbegin(); it != files.rend(); ++it) crt::remove(it->c_str());
        for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) crt::rmdir(it->c_str());
    }
};

int refuse(const std::string& program, const std::string& why) {
    crt::printf("%s: %s, nothing unpacked\n", program.c_str(), why.c_str());
    return 1;
}

}  // namespace

bool is_game_archive(const std::uint8_t* head, std::size_t n) {
    // The length is tested first, so memcmp does not read past a short head.
    return n >= ga::signature.size() && std::memcmp(head, ga::signature.data(), ga::signature.size()) == 0;
}

// Each test relies on the ones before it: signature, header, exact image size, then the entries.
// After a failure items may hold the entries accepted so far, so use them only when the result is
// true.
bool check_game_archive(const std::vector<std::uint8_t>& image, std::vector<ArchiveItem>& items, std::string& error) {
    items.clear();
    const std::string truncated = "not a complete archive";
    const std::string damaged = "damaged archive";
    if (!is_game_archive(image.data(), image.size())) {
        error = "not a game archive";
        return false;
    }
    ga::Header h;
    if (!record_decode(ga::header_codec(), image, h)) {
        error = truncated;
        return false;
    }
    if (h.version != ga::version || h.file_count > ga::max_files) {
        error = damaged;
        return false;
    }
    // Summed in 64 bits so that large header values cannot wrap. With a 16-byte header and 72-byte
    // entries, one file of 9 bytes gives 16 + 72 = 88 and a total of 97.
    std::uint64_t data_start = ga::header_size + std::uint64_t(h.file_count) * ga::entry_size;
    std::uint64_t total = data_start + h.data_size;
    if (image.size() != total) {
        error = image.size() < total ? truncated : damaged;
        return false;
    }

    std::uint64_t offset = data_start;
    std::set<std::string> names, files;  // upper case: DOS names ignore it
    for (std::uint32_t i = 0; i < h.file_count; ++i) {
        ga::Entry e;
        // The exact size test above guarantees that the whole entry table lies inside the image.
        record_read(ga::entry_codec(), e, image.data() + ga::header_size + i * ga::entry_size);
        ArchiveItem item;
        if (!ga::field_name(e, item.name)) {
            error = damaged;
            return false;
        }
        item.parts = ga::split_name(item.name);
        if (item.parts.empty()) {
            error = "unsafe file name " + printable(item.name);
            return false;
        }
        item.is_dir = ga::is_directory_name(item.name);
        // Must come before the checksum, which reads e.size bytes from offset.
        if (offset + e.size > total || (item.is_dir && e.size != 0)) {
            error = damaged;
            return false;
        }
        // Entries store no offset: the data blocks lie one after another in entry order, so each
        // begins where the previous one ended.
        item.offset = static_cast<std::size_t>(offset);
        item.size = e.size;
        offset += e.size;
        if (ga::crc32(image.data() + item.offset, item.size) != e.crc) {
            error = damaged;
            return false;
        }
        // Built from the parts, without a closing backslash, so a file "park" and a directory
        // "PARK\" give the same key and clash.
        std::string key = upper(join(item.parts, item.parts.size()));
        if (!names.insert(key).second) {
            error = damaged;
            return false;
        }
        // Looked up after the loop, when all names are known, so the order of the entries does not
        // matter.
        if (!item.is_dir) files.insert(key);
        items.push_back(std::move(item));
    }
    // Catches data bytes at the end that belong to no entry.
    if (offset != total) {
        error = damaged;
        return false;
    }
    // A file where another entry needs a directory.
    for (const ArchiveItem& item : items)
        for (std::size_t n = 1; n < item.parts.size(); ++n)
            if (files.count(upper(join(item.parts, n)))) {
                error = damaged;
                return false;
            }
    return true;
}

int run_game_archive(const std::string& program, const std::string& path) {
    std::vector<std::uint8_t> image;
    if (!read_whole(path, image)) return refuse(program, "cannot read the archive");
    std::vector<ArchiveItem> items;
    std::string error;
    if (!check_game_archive(image, items, error)) return refuse(program, error);

    // Nothing is overwritten: every name must be free, every directory on
    // the way either there already or free to make.
    for (const ArchiveItem& item : items) {
        // A file's last part is its own name, a directory's is one more directory:
        // "data\snd\snds0-0.dat" needs 2 directories, "save\" needs 1.
        std::size_t dirs = item.is_dir ? item.parts.size() : item.parts.size() - 1;
        for (std::size_t n = 1; n <= dirs; ++n) {
            bool is_dir = false;
            std::string dir = join(item.parts, n);
            if (exists(dir, &is_dir) && !is_dir) return refuse(program, dir + " already exists");
        }
        if (!item.is_dir && exists(item.name)) return refuse(program, item.name + " already exists");
    }

    Made made;
    unsigned file_count = 0;
    for (const ArchiveItem& item : items) {
        std::size_t dirs = item.is_dir ? item.parts.size() : item.parts.size() - 1;
        for (std::size_t n = 1; n <= dirs; ++n) {
            std::string dir = join(item.parts, n);
            // Directories that were there before are not recorded, so undo leaves them alone.
            if (exists(dir)) continue;
            if (crt::mkdir(dir.c_str()) != 0) {
                made.undo();
                return refuse(program, "cannot create " + dir);
            }
            made.dirs.push_back(dir);
        }
        if (item.is_dir) continue;
        ++file_count;
        // Recorded before the write, so that undo also removes a file that was only partly
        // written.
        made.files.push_back(item.name);
        if (!write_whole(item.name, image.data() + item.offset, item.size)) {
            made.undo();
            return refuse(program, "cannot write " + item.name);
        }
    }
    crt::printf("%s: %u files unpacked\n", program.c_str(), file_count);
    return 0;
}

void install_archive_runner(Machine&) {
    register_runner(
        "game archive",
        [](const Program& p) { return !p.path.empty() && is_game_archive(p.head.data(), p.head.size()); },
        [](const Invocation& inv) { return run_game_archive(inv.program.command, inv.program.path); });
}

}  // namespace pc::shell
