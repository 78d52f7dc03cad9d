// The DOS services behind interrupt 21h, as plain functions. Each returns
// 0 or a DOS error code. Used by the dispatcher and by the tests of pc/dos.
#pragma once
#include <cstdint>
#include <string_view>

#include "pc/dos/dos.h"
#include "pc/record_codec.h"

namespace pc::dos {

// --- handles ---
std::uint16_t file_open(std::string_view path, std::uint8_t access, std::uint16_t& handle);
std::uint16_t file_create(std::string_view path, std::uint16_t attrib, bool must_be_new, std::uint16_t& handle);
// A close after writes makes the host put the file on the disk first; a
// failure there (a full disk, an I/O error) is the close's answer, and the
// handle is free either way.
std::uint16_t file_close(std::uint16_t handle);
// 68h: puts what was written through the handle on the disk now.
std::uint16_t file_commit(std::uint16_t handle);
std::uint16_t file_read(std::uint16_t handle, std::uint8_t* buf, std::uint32_t n, std::uint32_t& done);
// n = 0 truncates or extends the file to the current position, as DOS does.
std::uint16_t file_write(std::uint16_t handle, const std::uint8_t* buf, std::uint32_t n, std::uint32_t& done);
std::uint16_t file_seek(std::uint16_t handle, std::int32_t offset, int whence, std::uint32_t& position);
// IOCTL 00h: device information word.
std::uint16_t handle_info(std::uint16_t handle, std::uint16_t& info);
std::uint16_t handle_stamp(std::uint16_t handle, bool set, std::uint16_t& time, std::uint16_t& date);
std::uint16_t handle_duplicate(std::uint16_t handle, std::uint16_t& copy);
// 46h: makes `target` a second handle of `handle`'s file (closing what it was).
std::uint16_t handle_force(std::uint16_t handle, std::uint16_t target);

// --- names ---
std::uint16_t file_delete(std::string_view path);
// The directories of both names are synced after the rename, so that it
// stands through a crash; a failure there is reported (the rename is done).
std::uint16_t file_rename(std::string_view from, std::string_view to);
std::uint16_t get_attributes(std::string_view path, std::uint16_t& attrib);
std::uint16_t set_attributes(std::string_view path, std::uint16_t attrib);
std::uint16_t make_directory(std::string_view path);
std::uint16_t remove_directory(std::string_view path);
std::uint16_t change_directory(std::string_view path);

// --- drives ---
// drive: 0 A, 1 B, ...; returns the number of drive letters.
std::uint8_t select_drive(std::uint8_t drive);
struct DiskFree {
    std::uint16_t sectors_per_cluster = 0, free_clusters = 0, bytes_per_sector = 0, total_clusters = 0;
};
// drive: 0 current, 1 A, ...
std::uint16_t disk_free(std::uint8_t drive, DiskFree& out);

// --- find first/next on a 43-byte disk transfer area ---
// The area as a search leaves it: DOS keeps its place in the first 21
// bytes, then comes what was found.
struct FindArea {
    std::uint8_t drive = 0;  // 1 A:, ...; 0 no search
    char pattern[11] = {};   // the name pattern in directory form
    std::uint8_t attrib_wanted = 0;
    std::uint16_t index = 0;  // of the next entry to look at
    std::uint32_t dir = 0;    // which directory is searched
    std::uint8_t spare[2] = {};
    std::uint8_t attrib = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t size = 0;
    char name[13] = {};
};
const RecordCodec<FindArea>& find_area_codec();

std::uint16_t find_first(std::string_view pattern, std::uint16_t attrib, std::uint8_t* dta);
std::uint16_t find_next(std::uint8_t* dta);

}  // namespace pc::dos
