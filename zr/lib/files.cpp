/*
 * Loads, saves and replaces whole files, returning an error code and leaving sizes and names in
 * the shared files state. load_file and load_file_next both go through load_into, which measures
 * and reads the file, lets files.data_file_routine decode it in place, takes the trailer off the
 * size and records the memory range for loaded_end. replace_file writes a fresh copy and swaps it
 * in by renames; recover_replaced_file later finishes or undoes a swap that was cut short.
 * descramble_data_file fits the data_file_routine call and reports the trailer's length, or -1.
 */
#include "zr/lib/files.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "pc/int_math.h"
#include "pc/program.h"
#include "zr/lib/data_trailer.h"

namespace zr {

FileState files;

// Reports a trailer of 0 bytes, so load_into keeps the file as it was read.
std::int32_t no_data_file_routine(std::uint8_t*, std::int32_t) { return 0; }

namespace {

// Closes the file however the load ends.
struct OpenFile {
    pc::crt::FILE* f;
    ~OpenFile() {
        if (f) pc::crt::fclose(f);
    }
};

// Opens and measures a file; leaves it positioned at its start.
LibErrorCode open_measured(const char* name, const char* mode, OpenFile& file, long& size) {
    file.f = pc::crt::fopen(name, mode);
    if (!file.f) return err::file_open;
    if (pc::crt::fseek(file.f, 0, 2) != 0) return err::file_seek;
    size = pc::crt::ftell(file.f);
    if (size < 0) return err::file_tell;
    if (pc::crt::fseek(file.f, 0, 0) != 0) return err::file_seek;
    return err::none;
}

// Files whose memory a load at [start, end) covers are no longer there.
void forget_loaded(const std::uint8_t* start, const std::uint8_t* end) {
    // Both ranges leave out their end, so a file that ends where the new one starts is kept.
    std::erase_if(files.loaded, [&](const FileState::Loaded& l) { return l.start < end && start < l.end; });
}

LibErrorCode load_into(const char* name, std::uint8_t* destination, std::size_t capacity) {
    OpenFile file{nullptr};
    long size = 0;
    // Read-only data files are common on a distribution disk: open for
    // reading only.
    if (LibErrorCode e = open_measured(name, "rb", file, size)) return e;
    // Checked before reading, so a file too large for its place leaves the destination untouched.
    // Sizes are kept as 32-bit signed numbers, hence the second limit.
    if (static_cast<unsigned long>(size) > capacity || size > INT32_MAX) return err::file_overflow;
    std::size_t count = size > 0 ? pc::crt::fread(destination, 1, static_cast<std::size_t>(size), file.f) : 0;
    // Done before the short-read check, because even a partial read has overwritten what lay
    // there. An empty file counts as one byte, so it also displaces a file loaded around
    // destination.
    forget_loaded(destination, destination + std::max<std::size_t>(count, 1));
    files.last_loaded_size = static_cast<std::int32_t>(count);
    if (count < static_cast<std::size_t>(size)) return err::file_read;
    std::int32_t trailer = files.data_file_routine(destination, files.last_loaded_size);
    // A negative result is the routine's refusal, such as a failed check sum; a trailer longer
    // than the file can't be right either.
    if (trailer < 0 || trailer > files.last_loaded_size) return err::file_read;
    files.last_loaded_size -= trailer;
    files.loaded.push_back({destination, destination + files.last_loaded_size});
    return err::none;
}

}  // namespace

LibErrorCode file_size(const char* name) {
    files.last_file_name = name;
    OpenFile file{nullptr};
    long size = 0;
    if (LibErrorCode e = open_measured(name, "rb", file, size)) return e;
    // Set only on success; after an error found_size still holds an earlier result.
    files.found_size = static_cast<std::int32_t>(std::min<long>(size, INT32_MAX));
    return err::none;
}

// Gives the end of the loaded file that p lies in, without its trailer, or null when p is in none.
// The end address itself no longer belongs to the file.
const std::uint8_t* loaded_end(const std::uint8_t* p) {
    for (const FileState::Loaded& l : files.loaded)
        if (p >= l.start && p < l.end) return l.end;
    return nullptr;
}

LibErrorCode load_file(const char* name, std::uint8_t* destination, std::size_t capacity) {
    // load_file_next takes one off before it calls here, so during its load bound_check is back at
    // its earlier value, while a direct load sees it one higher. Both leave it at -1.
    ++files.bound_check;
    files.last_file_name = name;
    // Cleared first, because load_file_next moves its pointer by this size even when the file
    // could not be opened.
    files.last_loaded_size = 0;
    LibErrorCode code = load_into(name, destination, capacity);
    files.bound_check = -1;
    return code;
}

LibErrorCode load_file_next(const char* name) {
    std::uint8_t* at = files.arena_pointer;
    if (!at) {
        // No arena has been set: there is nowhere to load to.
        files.last_file_name = name;
        files.last_loaded_size = 0;
        return err::file_overflow;
    }
    // With no end set, or the arena used up, the room is 0 and a file that isn't empty gets
    // err::file_overflow.
    std::size_t room = files.arena_end && at < files.arena_end ? static_cast<std::size_t>(files.arena_end - at) : 0;
    --files.bound_check;
    LibErrorCode code = load_file(name, at, room);
    auto address = reinterpret_cast<std::uintptr_t>(at);
    // Rounds up to a multiple of 4 for the next file: 10 bytes loaded at 0x1000 give 0x100D, cut
    // down to 0x100C.
    std::uintptr_t next = (address + static_cast<std::uintptr_t>(files.last_loaded_size) + 3) & ~std::uintptr_t{3};
    files.arena_pointer = at + (next - address);
    return code;
}

// Opening with "w+b" empties an existing file at once, so a failed save loses the old contents;
// replace_file avoids that. A size of 0 or less leaves an empty file.
LibErrorCode save_file(const char* name, const void* data, std::int32_t size) {
    files.last_file_name = name;
    OpenFile file{pc::crt::fopen(name, "w+b")};
    if (!file.f) return err::file_open;
    if (pc::crt::fseek(file.f, 0, 0) != 0) return err::file_seek;
    std::size_t want = size > 0 ? static_cast<std::size_t>(size) : 0;
    std::size_t count = want ? pc::crt::fwrite(data, 1, want, file.f) : 0;
    files.saved_size = static_cast<std::int32_t>(count);
    if (count < want) return err::file_write;
    // The bytes reach the disk only at the close: a full disk shows there.
    bool flushed = pc::crt::fflush(file.f) == 0;
    // Taking the pointer out of file keeps its destructor from closing it again. The close comes
    // before either result is judged, so it also happens after a failed flush.
    bool closed = pc::crt::fclose(std::exchange(file.f, nullptr)) == 0;
    if (!flushed) return err::file_write;
    if (!closed) return err::file_close;
    return err::none;
}

namespace {

bool exists(const std::string& name) { return pc::crt::access(name.c_str(), 0) == 0; }

// A copy read whole, when it is no larger than a file of its kind.
bool read_copy(const std::string& name, std::size_t max_size, std::vector<std::uint8_t>& bytes) {
    OpenFile file{pc::crt::fopen(name.c_str(), "rb")};
    if (!file.f) return false;
    // One byte more than allowed is asked for: with a limit of 100, a longer file yields 101 bytes
    // and is refused.
    bytes.assign(max_size + 1, 0);
    std::size_t got = pc::crt::fread(bytes.data(), 1, bytes.size(), file.f);
    if (pc::crt::ferror(file.f) || got > max_size) return false;
    bytes.resize(got);
    return true;
}

}  // namespace

// Gives the two copies names that fit DOS's three-letter extension, in the file's own directory:
// GAME.DAT gives GAME.DA# and GAME.DA~, and GAME without one gives GAME.__# and GAME.__~. The dot
// is looked for after the last separator, so one in a directory name doesn't count.
ReplaceNames replace_names(const char* name) {
    std::string whole = name;
    std::size_t start = whole.find_last_of("\\/:");
    start = start == std::string::npos ? 0 : start + 1;
    std::size_t dot = whole.find('.', start);
    std::string base = whole.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : whole.substr(dot + 1);
    std::string marked = (ext + "__").substr(0, 2);
    return ReplaceNames{base + "." + marked + "#", base + "." + marked + "~"};
}

// Writes the new data under the fresh name, moves the old file to the kept name, gives the fresh
// copy the real name and then removes the old one. In this order a whole copy, old or new, is on
// the disk at each step.
LibErrorCode replace_file(const char* name, const void* data, std::int32_t size) {
    const ReplaceNames copy = replace_names(name);
    LibErrorCode code = save_file(copy.fresh.c_str(), data, size);
    // save_file has stored the fresh copy's name here; the caller's name goes back.
    files.last_file_name = name;
    if (code != err::none) {
        pc::crt::remove(copy.fresh.c_str());
        return code;
    }
    const bool had_old = exists(name);
    if (had_old) {
        // An old copy beside a file that is there was left by a replace that
        // put its new file in place: the file is the one to keep.
        if (exists(copy.kept)) pc::crt::remove(copy.kept.c_str());
        if (pc::crt::rename(name, copy.kept.c_str()) != 0) {
            pc::crt::remove(copy.fresh.c_str());
            return err::file_write;
        }
    }
    if (pc::crt::rename(copy.fresh.c_str(), name) != 0) {
        // The old file gets its name back before the fresh copy is dropped.
        if (had_old && !exists(name)) pc::crt::rename(copy.kept.c_str(), name);
        pc::crt::remove(copy.fresh.c_str());
        return err::file_write;
    }
    // The new file has its name: an old copy that cannot go now goes at the
    // next start.
    if (had_old) pc::crt::remove(copy.kept.c_str());
    return err::none;
}

// A missing name means a replace stopped between its two renames, or a first save never finished.
// The fresh copy is preferred if whole accepts its bytes, then the kept one. A fresh copy that
// can't be read, or is over max_size, stays on the disk unless the name has its file again.
void recover_replaced_file(const char* name, std::size_t max_size, WholeCheck whole) {
    const ReplaceNames copy = replace_names(name);
    if (!exists(name)) {
        std::vector<std::uint8_t> bytes;
        bool fresh_read = exists(copy.fresh) && read_copy(copy.fresh, max_size, bytes);
        if (fresh_read && whole(bytes.data(), bytes.size())) pc::crt::rename(copy.fresh.c_str(), name);
        else if (exists(copy.kept)) pc::crt::rename(copy.kept.c_str(), name);
        // A first save cut short: nothing whole to put back.
        else if (fresh_read) pc::crt::remove(copy.fresh.c_str());
    }
    // Only a name that has its file again lets its copies go.
    if (!exists(name)) return;
    if (exists(copy.fresh)) pc::crt::remove(copy.fresh.c_str());
    if (exists(copy.kept)) pc::crt::remove(copy.kept.c_str());
}

// Decodes in place, so a file that fails the check has already been changed in the buffer. kind
// stays -1 when no known trailer is found, but is 1 or 2 when only the check sum failed.
std::int32_t descramble_data_file(std::uint8_t* buffer, std::int32_t size) {
    using namespace trailer;
    files.check_word = 0;
    files.trailer_size = 0;
    files.kind = -1;
    if (size < static_cast<std::int32_t>(tag_size)) return -1;
    const std::uint8_t* tag = buffer + size - tag_size;
    auto is = [&](const Tag& t) { return std::memcmp(tag, t.data(), tag_size) == 0; };

    std::uint32_t key;
    std::uint32_t sum;
    std::size_t dwords;
    std::int32_t trailer_bytes;
    if (is(tag_cod0) || is(tag_cod1)) {
        trailer_bytes = long_size;
        if (size < trailer_bytes) return -1;
        Trailer t;
        pc::record_read(long_trailer_codec(), t, buffer + size - long_size);
        files.kind = 1;
        files.check_word = t.check;
        key = long_key_start(t.key);
        sum = long_sum_start;
        // Whole dwords only: 1,003 bytes before the trailer make 250, and the last 3 bytes are
        // neither decoded nor summed.
        dwords = static_cast<std::size_t>(size - trailer_bytes) >> 2;
    } else if (is(tag_cod2)) {
        trailer_bytes = short_size;
        if (size < trailer_bytes) return -1;
        Trailer t;
        pc::record_read(short_trailer_codec(), t, buffer + size - short_size);
        files.kind = 2;
        files.check_word = t.check;
        key = short_key_start(pc::u16(t.key));
        sum = 0;
        dwords = std::min<std::size_t>(static_cast<std::size_t>(size - trailer_bytes), short_limit) >> 2;
    } else {
        return -1;
    }
    files.trailer_size = trailer_bytes;

    for (std::size_t i = 0; i < dwords; ++i) {
        std::uint8_t* p = buffer + 4 * i;
        std::uint32_t v = static_cast<std::uint32_t>(pc::get_le(p, 4, false)) ^ key;
        pc::put_le(p, v, 4);
        // The sum runs over the decoded values, so a wrong key shows up in it too.
        sum ^= v;
        key = std::rotl(key, step_rol);
    }
    // Folds the sum to 16 bits and compares it with the stored check: a sum of 0x12345678 folds to
    // 0x444C, and a stored 0x444C leaves 0.
    files.check_word = pc::u16(files.check_word ^ (sum & 0xFFFF) ^ (sum >> 16));
    return files.check_word == 0 ? trailer_bytes : -1;
}

// Otherwise trailer_size keeps what the last descramble_data_file call found, even when its check
// failed.
std::int32_t reset_trailer_size() {
    files.trailer_size = 0;
    return 0;
}

}  // namespace zr
