/*
 * Replaces a file's content by writing the bytes to a newly named file in the target's directory,
 * closing it, and then swapping names by rename. The commit step takes that file over: it ends up
 * renamed or is removed.
 */
#include "pirovane/world/file_commit.h"

#include <cstdio>
#include <cstring>

#include "pc/program.h"
#include "pirovane/platform/files.h"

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
        // Every failed open counts as a taken name, so a directory that does not exist uses up all
        // 100 draws.
        if (h < 0) continue;
        pc::crt::close(h);
        return true;
    }
    buffer[0] = '\0';
    return false;
}

void file_directory_of(const char* path, char* out, std::size_t size) {
    // cut stays just past the last separator: "C:\SAVE\A.DAT" gives "C:\SAVE\", and "A.DAT" gives
    // an empty string.
    const char* cut = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') cut = p + 1;
    std::size_t n = std::size_t(cut - path);
    if (n >= size) n = 0;
    std::memcpy(out, path, n);
    out[n] = '\0';
}

bool file_commit(const char* temporary, const char* target) {
    char directory[path_buffer_size];
    char old[path_buffer_size] = {};
    file_directory_of(target, directory, sizeof directory);
    const bool replacing = file_readable(target);
    if (replacing) {
        // The draw leaves an empty file under the name, which has to go before the rename can use
        // it.
        if (!file_fresh_name(directory, "OLD", old, sizeof old) || pc::crt::remove(old) ||
            pc::crt::rename(target, old)) {
            pc::crt::remove(temporary);
            return false;
        }
    }
    if (pc::crt::rename(temporary, target)) {
        if (replacing) pc::crt::rename(old, target);
        pc::crt::remove(temporary);
        return false;
    }
    // Removed only now, since until the second rename succeeds this is the sole copy of the old
    // content.
    if (replacing) pc::crt::remove(old);
    return true;
}

bool file_replace(const char* target, const void* data, std::size_t size) {
    char directory[path_buffer_size];
    char temporary[path_buffer_size];
    file_directory_of(target, directory, sizeof directory);
    if (!file_fresh_name(directory, "TMP", temporary, sizeof temporary)) return false;
    File* f = pc::crt::fopen(temporary, "wb");
    bool ok = f != nullptr;
    if (f) {
        ok = pc::crt::fwrite(data, 1, size, f) == size;
        // &= does not short-circuit, so the stream is closed even after a short write, before the
        // remove or rename below.
        ok &= pc::crt::fflush(f) == 0 && !pc::crt::ferror(f);
        ok &= pc::crt::fclose(f) == 0;
    }
    if (!ok) {
        pc::crt::remove(temporary);
        return false;
    }
    return file_commit(temporary, target);
}

}  // namespace pirovane
