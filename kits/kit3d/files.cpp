/*
 * Turns a file name into a list of candidate paths and reads the first one that opens into memory,
 * through the machine's run-time. shape_path_add maintains the directory list in the kit's shared
 * state, and file_load walks it in order. A missing candidate passes the search on, but one that
 * opens and cannot be read whole ends it with an error.
 */
#include "kits/kit3d/files.h"

#include <cctype>

#include "kits/kit3d/device.h"
#include "kits/kit3d/error.h"
#include "kits/kit3d/state.h"
#include "pc/program.h"

namespace kit3d {

namespace {

// Names and shape paths must each be shorter than this; the joined path is not measured.
constexpr std::size_t path_max = 128;

bool has_directory(const std::string& name) { return name.find_first_of("\\/:") != std::string::npos; }

// A dot counts only after the last separator: "a.b\cube" has no extension.
bool has_extension(const std::string& name) {
    std::size_t slash = name.find_last_of("\\/:");
    std::size_t dot = name.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// 0 read, 1 not there, 2 there but unreadable.
int read_whole(const std::string& path, std::vector<std::uint8_t>* out) {
    int h = pc::crt::open(path.c_str(), pc::crt::O_RDONLY | pc::crt::O_BINARY);
    if (h < 0) return 1;
    long size = pc::crt::filelength(h);
    int result = 0;
    // Checked before the buffer is sized, so an oversized file allocates nothing.
    if (size < 0 || size > file_max_bytes) {
        result = 2;
    } else {
        out->assign(static_cast<std::size_t>(size), 0);
        std::size_t done = 0;
        while (done < out->size()) {
            unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(out->size() - done, 0x8000));
            int n = pc::crt::read(h, out->data() + done, chunk);
            // A read may return less than asked, so the loop goes on until the size is met; an
            // early end leaves done short and gives 2.
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (done != out->size()) result = 2;
    }
    pc::crt::close(h);
    return result;
}

}  // namespace

bool shape_path_add(const char* path, int mode) {
    // Checked before mode 0 clears the list, so a refused call leaves the paths as they were.
    if (!path || !*path || std::string(path).size() >= path_max || mode < 0 || mode > 2) {
        set_error(error_bad_value);
        return false;
    }
    auto& paths = kit().shape_paths;
    if (mode == 0) paths.clear();
    if (mode == 1)
        paths.insert(paths.begin(), path);
    else
        paths.push_back(path);
    return true;
}

bool file_load(const std::string& name, std::initializer_list<const char*> extensions, std::vector<std::uint8_t>* out,
               std::string* found) {
    if (name.empty() || name.size() >= path_max) {
        set_file_error(error_access, name);
        return false;
    }
    std::vector<std::string> bases;
    if (has_directory(name)) {
        bases.push_back(name);
    } else if (kit().shape_paths.empty()) {
        bases.push_back(name);
    } else {
        for (const std::string& p : kit().shape_paths) {
            std::string joined = p;
            // "shapes" becomes "shapes\", while "C:" stays as it is.
            if (!joined.empty() && joined.back() != '\\' && joined.back() != '/' && joined.back() != ':') joined += '\\';
            bases.push_back(joined + name);
        }
    }
    std::vector<std::string> suffixes;
    if (has_extension(name) || extensions.size() == 0)
        suffixes.push_back("");
    else
        for (const char* e : extensions) suffixes.push_back(e);
    // All extensions are tried in one directory before the next directory is looked at.
    for (const std::string& b : bases) {
        for (const std::string& s : suffixes) {
            int r = read_whole(b + s, out);
            if (r == 1) continue;
            if (r == 2) {
                set_file_error(error_read, b + s);
                return false;
            }
            if (found) *found = b + s;
            return true;
        }
    }
    set_file_error(error_access, name);
    return false;
}

std::string file_base_name(const std::string& name) {
    std::size_t slash = name.find_last_of("\\/:");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // Cuts at the first dot, so "Cube.v2.msx" gives "cube".
    std::size_t dot = base.find('.');
    if (dot != std::string::npos) base.resize(dot);
    for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return base;
}

}  // namespace kit3d
