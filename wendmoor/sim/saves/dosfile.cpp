#include "wendmoor/sim/saves/dosfile.h"

#include "pc/program.h"

namespace wendmoor {

int dosfile_open(const char* path, int mode) {
    namespace crt = pc::crt;
    switch (mode) {
    case dosfile_read_only: return crt::open(path, crt::O_RDONLY | crt::O_BINARY);
    case dosfile_read_mode: return crt::open(path, crt::O_RDWR | crt::O_BINARY);
    case dosfile_create_mode: {
        // Created (or cut to nothing) with read, write and execute for its
        // owner, switched to untranslated mode and closed; then opened as
        // the program's other files are.
        const int fd = crt::open(path, crt::O_WRONLY | crt::O_CREAT | crt::O_TRUNC | crt::O_BINARY, 0700);
        if (fd < 0) return fd;
        crt::setmode(fd, crt::O_BINARY);
        crt::close(fd);
        return crt::open(path, crt::O_RDWR | crt::O_BINARY);
    }
    default: return -1;
    }
}

int dosfile_read(int handle, void* buffer, unsigned bytes) { return pc::crt::read(handle, buffer, bytes); }

int dosfile_write(int handle, const void* buffer, unsigned bytes) { return pc::crt::write(handle, buffer, bytes); }

void dosfile_close(int handle) { pc::crt::close(handle); }

}  // namespace wendmoor
