#include "pirovane/world/file_replace.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "pc/program.h"

namespace pirovane {

bool file_readable(const char* name) {
    // A handle, not a stream: the same look-up without a stream's buffer.
    const int h = pc::crt::open(name, pc::crt::O_RDONLY | pc::crt::O_BINARY);
    if (h < 0) return false;
    pc::crt::close(h);
    return true;
}

bool file_fresh_name(const char* directory, const char* extension, char* buffer, std::size_t size) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::snprintf(buffer, size, "%sTMP%.5d.%s", directory, pc::crt::rand() % 32768, extension);
        // Created only when no file has the name: the test and the taking
        // are one call, so a file of that name is never truncated.
        const int h = pc::crt::open(buffer, pc::crt::O_WRONLY | pc::crt::O_CREAT | pc::crt::O_EXCL | pc::crt::O_BINARY);
        if (h < 0) continue;
        pc::crt::close(h);
        return true;
    }
    buffer[0] = '\0';
    return false;
}

ReplaceNames replace_names(const char* target) {
    ReplaceNames names{};
    const char* start = target;
    for (const char* p = target; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') start = p + 1;
    const char* dot = std::strchr(start, '.');
    const int base = int(dot ? dot - target : int(std::strlen(target)));
    char marked[3] = "__";
    if (dot)
        for (int i = 0; i < 2 && dot[1 + i]; ++i) marked[i] = dot[1 + i];
    // A name too long for the buffer gives empty names, which no open finds.
    if (std::snprintf(names.fresh, sizeof names.fresh, "%.*s.%s#", base, target, marked) >= int(sizeof names.fresh) ||
        std::snprintf(names.kept, sizeof names.kept, "%.*s.%s~", base, target, marked) >= int(sizeof names.kept))
        names = ReplaceNames{};
    return names;
}

Replaced file_replace_by(const char* target, ContentWriter write, const void* context) {
    const ReplaceNames copy = replace_names(target);
    if (!copy.fresh[0]) return Replaced::not_made;
    // Closed however the writing ends (a run stopped in it too).
    struct Stream {
        File* f;
        ~Stream() {
            if (f) pc::crt::fclose(f);
        }
    } stream{pc::crt::fopen(copy.fresh, "wb")};
    if (!stream.f) return Replaced::not_made;
    bool written = write(stream.f, context) == 0;
    written &= pc::crt::fflush(stream.f) == 0 && !pc::crt::ferror(stream.f);
    // The bytes are on the disk only once the close says so.
    written &= pc::crt::fclose(std::exchange(stream.f, nullptr)) == 0;
    if (!written) {
        pc::crt::remove(copy.fresh);
        return Replaced::not_written;
    }
    const bool had_old = file_readable(target);
    if (had_old) {
        // An old copy beside a file that is there was left by a replace
        // that had put its new file in place: the file is the one to keep.
        if (file_readable(copy.kept)) pc::crt::remove(copy.kept);
        if (pc::crt::rename(target, copy.kept)) {
            pc::crt::remove(copy.fresh);
            return Replaced::not_placed;
        }
    }
    if (pc::crt::rename(copy.fresh, target)) {
        if (had_old && !file_readable(target)) pc::crt::rename(copy.kept, target);
        pc::crt::remove(copy.fresh);
        return Replaced::not_placed;
    }
    // The new file has its name: an old copy that cannot go now goes at
    // the next start.
    if (file_readable(copy.kept)) pc::crt::remove(copy.kept);
    return Replaced::done;
}

namespace {

struct Bytes {
    const void* data;
    std::size_t size;
};

int bytes_write(File* f, const void* context) {
    const auto* bytes = static_cast<const Bytes*>(context);
    return pc::crt::fwrite(bytes->data, 1, bytes->size, f) == bytes->size ? 0 : 1;
}

}  // namespace

Replaced file_replace(const char* target, const void* data, std::size_t size) {
    const Bytes bytes{data, size};
    return file_replace_by(target, bytes_write, &bytes);
}

void file_recover(const char* target, WholeCheck whole) {
    const ReplaceNames copy = replace_names(target);
    if (!copy.fresh[0]) return;
    if (!file_readable(target)) {
        const bool fresh = file_readable(copy.fresh);
        if (fresh && whole(copy.fresh)) pc::crt::rename(copy.fresh, target);
        else if (file_readable(copy.kept)) pc::crt::rename(copy.kept, target);
        // A first replace stopped while its copy was written: nothing whole
        // to put back.
        else if (fresh) pc::crt::remove(copy.fresh);
    }
    // Only a name that has its file again lets its copies go.
    if (!file_readable(target)) return;
    if (file_readable(copy.fresh)) pc::crt::remove(copy.fresh);
    if (file_readable(copy.kept)) pc::crt::remove(copy.kept);
}

}  // namespace pirovane
