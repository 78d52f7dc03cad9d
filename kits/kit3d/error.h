// The kit's last error code: set by every operation that fails, read by the
// program to choose its message.
#pragma once
#include <string>

namespace kit3d {

enum Error {
    error_none = 0,
    error_no_memory = 1,      // an object could not be allocated
    error_bad_value = 2,      // an argument out of range, an unknown mode or code
    error_not_open = 3,       // the operation needs the open device
    error_no_update = 4,      // drawing outside a camera's begin and end update
    error_script = 5,         // a model script is malformed
    error_read = 10,          // a raster or texture file is malformed
    error_access = 14,        // a file cannot be found or opened on the shape paths
    error_device = 18,        // the device name is not one the kit offers
    error_internal = 74,      // the kit's own state is inconsistent
};

int last_error();
// The file the last error is about: the path of a file found but malformed
// (a script, a raster, a texture a script names), or the name asked for when
// none was found; "" when the last error is no file's.
const char* last_error_file();
// Sets the code and clears the file; set_file_error sets both.
void set_error(int code);
void set_file_error(int code, const std::string& file);

}  // namespace kit3d
