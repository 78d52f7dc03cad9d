// The shape paths and reading a file found on them, through the machine's
// run-time.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kit3d {

// The largest file the kit reads.
constexpr long file_max_bytes = 16 * 1024 * 1024;

// Reads the first of name's candidates that opens: name as given when it
// holds a drive or directory, else name in each shape path in order (the
// current directory when there are none); each tried with the extensions
// given when name has none. False with error_access when none opens,
// error_read when it is too large or cannot be read.
bool file_load(const std::string& name, std::initializer_list<const char*> extensions,
               std::vector<std::uint8_t>* out, std::string* path = nullptr);

// "dir\NAME.EXT" -> "name": the lower-case base name without extension.
std::string file_base_name(const std::string& name);

}  // namespace kit3d
